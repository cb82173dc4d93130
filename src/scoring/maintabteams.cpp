// The team side of the tab view: the lists of teams and mixed teams, their commands, the
// tables of the team bracket stages, and keeping the teams' figures current.
#include "core/api.h"
#include "core/finals/teampoints.h"
#include "core/finals/teamstore.h"
#include "scoring/archers.h"
#include "scoring/maintabwidget.h"
#include "scoring/results.h"
#include "scoring/teams.h"
#include "scoring/teamstagetable.h"

#include <QAction>
#include <QDebug>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

// Shared by all instances of the widget. It is called with the parent, the stage and the mixed
// flag; while it is empty, rebuildTeamStages adds no stage tabs.
std::function<TeamStageTable *(QWidget *, int, int)> MainTabWidget::teamRoundFactory;

namespace {

QPushButton *addButton(QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setFlat(true);
    b->setFixedSize(16, 16);
    b->setIcon(QIcon(QStringLiteral(":/images/images/plus.png")));
    return b;
}

// Gives the table its own Delete action. The widget context makes the key act only while that
// table has the focus; several window-wide Delete shortcuts would be ambiguous and none would
// fire.
QAction *deleteAction(QWidget *table)
{
    auto *a = new QAction(table);
    a->setShortcut(QKeySequence::Delete);
    a->setShortcutContext(Qt::WidgetShortcut);
    table->addAction(a);
    return a;
}

} // namespace

void MainTabWidget::initTeamUI()
{
    // The second argument is the kind of list: 0 for teams, 1 for mixed teams, the same numbers
    // addTeam(int) hands to the editor hook.
    teams = new Teams(this, 0);
    mixTeams = new Teams(this, 1);
    m_teamTabs->addTab(teams, QStringLiteral("Команды"));
    m_teamTabs->addTab(mixTeams, QStringLiteral("Миксы"));

    m_addTeam = addButton(this);
    m_addMixTeam = addButton(this);
    // Positions 0 and 1 follow from the order of the addTab calls above; rebuildTeamStages counts
    // on the same two positions.
    m_teamTabs->tabBar()->setTabButton(0, QTabBar::RightSide, m_addTeam);
    m_teamTabs->tabBar()->setTabButton(1, QTabBar::RightSide, m_addMixTeam);
    connect(m_addTeam, &QPushButton::pressed, this, qOverload<>(&MainTabWidget::addTeam));
    connect(m_addMixTeam, &QPushButton::pressed, this, &MainTabWidget::addMixTeam);

    m_deleteTeam = deleteAction(teams);
    m_deleteMixTeam = deleteAction(mixTeams);
    // Both actions lead to one slot, which tells the lists apart by the action that sent the
    // signal.
    connect(m_deleteTeam, &QAction::triggered, this, &MainTabWidget::deleteTeam);
    connect(m_deleteMixTeam, &QAction::triggered, this, &MainTabWidget::deleteTeam);
    connect(teams, &QTableWidget::itemDoubleClicked, this, &MainTabWidget::editTeam);
    connect(mixTeams, &QTableWidget::itemDoubleClicked, this, &MainTabWidget::editTeam);
    teams->setAlternatingRowColors(true);

    // The stored figures of a team follow its members: a stored series, a corrected round
    // result or count and a withdrawal recompute the teams concerned in their own write
    // (a write they cannot follow is refused whole and reported by its table); once stored,
    // the lists that show the figures are refilled once per pass of the event loop.
    m_teamPoints = new TeamPointsFollower(m_api, this);
    connect(m_teamPoints, &TeamPointsFollower::teamsChanged, this,
            [this] { scheduleTeamListRefresh(); });
    // Needs results and archers to exist already, which is why initUI calls this method after
    // creating them.
    connect(results, &Results::roundResultsCorrected, m_teamPoints,
            &TeamPointsFollower::archerResultsChanged);
    connect(archers, &Archers::withdrawalChanged, m_teamPoints,
            &TeamPointsFollower::archerResultsChanged);
}

void MainTabWidget::rebuildTeamStages()
{
    // Deleting a page also removes its tab, so only the two fixed lists remain before the new
    // stages go in. m_teams, m_mixes and m_competition must already describe the new competition.
    qDeleteAll(m_teamRounds);
    m_teamRounds.clear();

    // Both tabs start disabled, and the branches below enable only the kinds this competition has.
    m_teamTabs->setTabEnabled(0, false);
    m_teamTabs->setTabEnabled(1, false);
    if (m_teams == 1) {
        m_addTeam->setEnabled(true);
        m_teamTabs->setTabEnabled(0, true);
        m_teamTabs->setCurrentIndex(0);
        teams->show();
    } else {
        teams->hide();
        m_addTeam->setEnabled(false);
    }
    if (m_mixes == 1) {
        m_teamTabs->setTabEnabled(1, true);
        m_addMixTeam->setEnabled(true);
        // The mixed list comes to the front only when there are no teams; otherwise "Команды"
        // stays the current tab.
        if (m_teams == 0)
            m_teamTabs->setCurrentIndex(1);
        mixTeams->show();
    } else {
        m_addMixTeam->setEnabled(false);
        mixTeams->hide();
    }

    if (!teamRoundFactory)
        return;
    const QJsonObject stages = m_competition.value(QLatin1String("team_rounds")).toObject();
    // Each kind goes in from position 2 (behind "Команды" and "Миксы"), its first stage
    // first; the mixed stages, inserted last, thus stand in front of the team stages.
    const struct
    {
        // The key selects the largest stage in "team_rounds" and is also stored in the table as
        // its ttype.
        const char *key;
        int mixed;
        // Appended behind the title despite its name, as in "1/4 Финала К".
        const char *prefix;
    } kinds[] = {{"t", 0, "К"}, {"m", 1, "М"}};
    for (const auto &kind : kinds) {
        const int max = stages.value(QLatin1String(kind.key)).toVariant().toInt();
        int position = 2;
        // Halves down to the final: a stored 8 gives the stages 8, 4, 2 and 1, titled "1/8 Финала
        // К" to "Финал К". A missing or zero value gives no table.
        for (int s = max; s >= 1; s /= 2) {
            TeamStageTable *table = teamRoundFactory(this, s, kind.mixed);
            // A null table ends this kind; its smaller stages are not asked for.
            if (!table)
                break;
            // Kind and competition are set before the first refill, which updateTeams starts
            // later.
            table->ttype = QString::fromLatin1(kind.key);
            table->compId = currentCompetition;
            connect(table, &TeamStageTable::writeFailed, this, &MainTabWidget::showTeamError);
            m_teamRounds.append(table);
            const QString title =
                s == 1 ? QStringLiteral("Финал ") : QStringLiteral("1/%1 Финала ").arg(s);
            m_teamTabs->insertTab(position++, table, title + QString::fromUtf8(kind.prefix));
        }
    }
}

void MainTabWidget::updateTeams()
{
    updateTeamLists();
    for (TeamStageTable *t : std::as_const(m_teamRounds)) {
        // Refilling must not store anything, and each table keeps one connection of each.
        disconnect(t, &QTableWidget::cellChanged, t, &TeamStageTable::cellChangedTeam);
        // updateTablesData can lead back into this method, so this signal too is cut while the
        // table refills. On the first pass nothing is connected yet and disconnect just returns
        // false.
        disconnect(t, &TeamStageTable::updateData, this, &MainTabWidget::updateTablesData);
        t->compId = currentCompetition;
        t->updateData2();
        connect(t, &QTableWidget::cellChanged, t, &TeamStageTable::cellChangedTeam);
        connect(t, &TeamStageTable::updateData, this, &MainTabWidget::updateTablesData);
    }
}

void MainTabWidget::updateTeamLists()
{
    // Cleared first, so that a direct refresh also settles a scheduled one: the waiting timer
    // finds the flag down and does nothing.
    m_teamListRefreshPending = false;
    // In slave mode initTeamUI does not run, so there are no lists to fill.
    if (!teams)
        return;
    for (Teams *t : {teams, mixTeams}) {
        t->compId = currentCompetition;
        t->updateData();
    }
}

// Merges bursts of changes: three teamsChanged signals before control returns to the event loop
// start one timer and cause one refill.
void MainTabWidget::scheduleTeamListRefresh()
{
    if (m_teamListRefreshPending)
        return;
    m_teamListRefreshPending = true;
    // A zero timer fires once the event loop runs again; passing this as context drops the call if
    // the widget is gone by then.
    QTimer::singleShot(0, this, [this] {
        if (m_teamListRefreshPending)
            updateTeamLists();
    });
}

// The message is logged in any case, since the status label may be absent.
void MainTabWidget::showTeamError(const QString &message)
{
    qWarning() << message;
    if (m_status) {
        m_status->setStyleSheet(QStringLiteral("color:red"));
        m_status->setText(message);
    }
}

void MainTabWidget::addTeam(int mix)
{
    qDebug() << Q_FUNC_INFO << mix << currentCompetition;
    if (!addTeamHook) {
        qWarning() << Q_FUNC_INFO << "no team editor is wired";
        return;
    }
    const TeamEdit outcome = addTeamHook(nullptr, currentCompetition, mix);
    // Error and stored are judged separately: an error is shown first, and the tables are still
    // refreshed if the team was stored.
    if (!outcome.error.isEmpty())
        showTeamError(QStringLiteral("Команда не сохранена: ") + outcome.error);
    if (!outcome.stored)
        return;
    updateTablesData(false, false, true);
}

// The form without an argument serves the plus button, whose pressed signal carries none.
void MainTabWidget::addTeam()
{
    addTeam(0);
}

void MainTabWidget::addMixTeam()
{
    addTeam(1);
}

void MainTabWidget::editTeam(QTableWidgetItem *item)
{
    // The list is taken from the clicked item itself, so one slot serves both lists; with no item
    // the id becomes 0 and nothing opens.
    auto *table = item ? qobject_cast<Teams *>(item->tableWidget()) : nullptr;
    const int id = table ? table->teamIdAt(item->row()) : 0;
    qDebug() << Q_FUNC_INFO << id;
    if (id <= 0)
        return; // a heading row
    if (!editTeamHook) {
        qWarning() << Q_FUNC_INFO << "no team editor is wired";
        return;
    }
    const TeamEdit outcome = editTeamHook(nullptr, currentCompetition, id);
    if (!outcome.error.isEmpty())
        showTeamError(QStringLiteral("Команда не сохранена: ") + outcome.error);
    if (!outcome.stored)
        return;
    updateTablesData(false, false, true);
}

void MainTabWidget::deleteTeam()
{
    Teams *table = sender() == m_deleteMixTeam ? mixTeams : teams;
    qDebug() << Q_FUNC_INFO << (table ? table->mix() : -1);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Удалить?"),
                    QStringLiteral("Вы уверены, что хотите удалить команду?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    // Enter on the freshly opened question cancels instead of deleting.
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() == QMessageBox::Ok && table) {
        // The row is read after the dialog closes; a heading row yields no positive id, so nothing
        // is removed.
        const int id = table->teamIdAt(table->currentRow());
        QString error;
        if (id > 0 && !TeamStore::remove(id, &error))
            showTeamError(QStringLiteral("Команда не удалена: ") + error);
    }
    // Runs after a cancelled or refused deletion too, so the lists again show what is stored.
    updateTablesData(false, false, true);
}
