/*
 * Builds the tab view of competitions and keeps its tables in step with the competition currently
 * chosen. Clicks and commands arrive in slots, which call hooks for dialogs and then either
 * rebuild or refill. recreateCompetition rebuilds: it reads the competition and its archers from
 * the API, deletes the old round, bracket and team stage tables and creates new ones.
 * updateTablesData only refills the tables that exist. currentCompetition and m_competition are
 * the state shared by these paths, with -1 as the id for no competition. In slave mode the team
 * tabs, the brackets and the commands that add, edit or delete are left out.
 */
#include "scoring/maintabwidget.h"

#include "core/api.h"
#include "core/appcontext.h"
#include "core/finals/bracket.h"
#include "scoring/archerrows.h"
#include "scoring/archers.h"
#include "scoring/bracketstagetable.h"
#include "scoring/competitionslist.h"
#include "scoring/results.h"
#include "scoring/roundtable.h"
#include "scoring/teamstagetable.h"

#include <QAction>
#include <QDebug>
#include <QIcon>
#include <QJsonArray>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTabBar>

// Creates the table of one bracket stage; while it is empty, buildBracketTabs adds no tabs.
std::function<BracketStageTable *(QWidget *, int, int, const QJsonArray &)>
    MainTabWidget::bracketStageFactory;

MainTabWidget::MainTabWidget(QWidget *parent, API *api, PrintReports *reports, QLabel *statusLabel,
                             QSqlDatabase *db)
    : QTabWidget(parent), m_reports(reports), m_status(statusLabel), m_api(api)
{
    // The database is optional; QSqlDatabase is a handle, so the copy refers to the same
    // connection.
    if (db)
        m_db = *db;
    shifts = 1;
    // Stands for no competition and remains if there is no API or its answer has no "max".
    currentCompetition = -1;
    if (m_api) {
        // An answer without "max" (an unreachable master) means no competition.
        const QJsonValue max = m_api->competitions().value(QLatin1String("max"));
        if (!max.isUndefined())
            currentCompetition = max.toVariant().toInt();
    }
    // Must come first: recreateCompetition uses the competitions list, the results and the archers
    // table created here.
    initUI();
    recreateCompetition(currentCompetition);
    updateTablesData(true, false, false);
    emit competition_changed(currentCompetition);
}

MainTabWidget::~MainTabWidget()
{
    // Deleted here, while the members still exist; QWidget's own child cleanup would run only
    // after these lists were destroyed. Each deleted child leaves its parent, so it is not deleted
    // a second time.
    qDeleteAll(m_roundTables);
    m_roundTables.clear();
    qDeleteAll(m_teamRounds);
    m_teamRounds.clear();
    qDeleteAll(m_bracketTables);
    m_bracketTables.clear();
}

// Asked afresh on each call, but initUI lays out the tabs and commands only once, so the API's
// slave setting must stand before this widget is built. Without an API the view is not a slave.
bool MainTabWidget::slaveMode() const
{
    return m_api && !m_api->slave.isEmpty();
}

void MainTabWidget::initUI()
{
    // Created without a parent; addTab makes the tab widget its owner.
    competitionsList = new CompetitionsList();
    m_personal = new QTabWidget(this);
    m_personal->setObjectName(QStringLiteral("personal_rounds"));
    m_teamTabs = new QTabWidget(this);
    m_teamTabs->setObjectName(QStringLiteral("team_rounds"));

    addTab(competitionsList, QStringLiteral("Соревнования"));
    addTab(m_personal, QStringLiteral("Личное первенство"));
    if (!slaveMode())
        addTab(m_teamTabs, QStringLiteral("Командное первенство"));
    else
        m_teamTabs->hide();

    results = new Results(nullptr);
    connect(results, &Results::writeFailed, this, [this](const QString &reason) {
        showOutcome(QStringLiteral("Исправление не сохранено: ") + reason, true);
    });
    connect(results, &Results::correctionStored, this,
            [this] { showOutcome(QStringLiteral("Исправление сохранено"), false); });
    archers = new Archers(this, m_api, 0);
    // "Участники" takes position 0 and "Результаты" follows; the round tables are later inserted
    // between them.
    m_personal->addTab(archers, QStringLiteral("Участники"));
    m_personal->addTab(results, QStringLiteral("Результаты"));

    if (!slaveMode()) {
        m_addArcher = new QPushButton(this);
        m_addArcher->setFlat(true);
        m_addArcher->setFixedSize(16, 16);
        m_addArcher->setIcon(QIcon(QStringLiteral(":/images/images/plus.png")));
        // Position 0 is the archers tab, which keeps that place because round tables go in from
        // position 1.
        m_personal->tabBar()->setTabButton(0, QTabBar::RightSide, m_addArcher);
        connect(m_addArcher, &QPushButton::pressed, this, &MainTabWidget::addArcher);

        m_deleteArcher = new QAction(QStringLiteral("Удалить"), archers);
        m_deleteArcher->setShortcut(QKeySequence::Delete);
        // Delete is also the shortcut of the competitions list and the team lists; the widget
        // context leaves the key to the table that has the focus.
        m_deleteArcher->setShortcutContext(Qt::WidgetShortcut);
        archers->addAction(m_deleteArcher);
        connect(m_deleteArcher, &QAction::triggered, this, &MainTabWidget::deleteArcher);

        m_deleteCompetition = new QAction(QStringLiteral("Удалить"), competitionsList);
        m_deleteCompetition->setShortcut(QKeySequence::Delete);
        m_publishCompetition = new QAction(QStringLiteral("Опубликовать"), competitionsList);
        m_publishCompetition->setShortcut(Qt::Key_F12);
        m_editCompetition = new QAction(QStringLiteral("Редактировать"), competitionsList);
        m_editCompetition->setShortcut(Qt::Key_Space);
        for (QAction *a : {m_deleteCompetition, m_publishCompetition, m_editCompetition}) {
            // Space, F12 and Delete act only while the competitions list itself has the focus, so
            // Space typed elsewhere opens no dialog.
            a->setShortcutContext(Qt::WidgetShortcut);
            competitionsList->addAction(a);
        }
        connect(m_publishCompetition, &QAction::triggered, this,
                &MainTabWidget::publishCompetition);
        connect(m_deleteCompetition, &QAction::triggered, this, &MainTabWidget::deleteCompetition);
        // The overload without arguments edits the list's current row; a double click passes its
        // own row and column instead.
        connect(m_editCompetition, &QAction::triggered, this,
                qOverload<>(&MainTabWidget::editCompetition));

        connect(competitionsList, &QTableWidget::cellDoubleClicked, this,
                qOverload<int, int>(&MainTabWidget::editCompetition));
        connect(archers, &QAbstractItemView::doubleClicked, this, &MainTabWidget::editArcher);
        connect(archers, &Archers::dataChanged, this, &MainTabWidget::archersDataChanged);
        // Comes last because it connects to results and archers and fills m_teamTabs.
        initTeamUI();
    }
    // Connected outside the block above, so a slave can switch competitions as well.
    connect(competitionsList, &QTableWidget::cellClicked, this, &MainTabWidget::selectCompetition);
}

void MainTabWidget::showOutcome(const QString &text, bool refused)
{
    if (!m_status)
        return;
    // An empty style sheet takes back the red left by an earlier refusal.
    m_status->setStyleSheet(refused ? QStringLiteral("color:red") : QString());
    m_status->setText(text);
}

// One click selects and a click on the current competition edits it: with 5 current, clicking the
// row of 7 switches to 7, and clicking it again opens its dialog. In slave mode the second click
// does nothing.
void MainTabWidget::selectCompetition(int row, int column)
{
    // The id is read from column 0 whichever column was clicked.
    QTableWidgetItem *it = competitionsList->item(row, 0);
    if (!it)
        return;
    const int id = it->text().toInt();
    if (id == currentCompetition) {
        if (!slaveMode())
            editCompetition(row, column);
        return;
    }
    currentCompetition = id;
    if (!slaveMode()) {
        // The report and workbook sides receive the new id before the tables are rebuilt.
        if (reportsCompIdHook)
            reportsCompIdHook(id);
        if (excelCompIdHook)
            excelCompIdHook(id);
    }
    if (m_api)
        m_api->archers(id, 0);
    recreateCompetition(id);
    emit competition_changed(id);
}

// Rebuilds the whole view for the id, also when it is already current, as after a change of its
// rounds. The order matters: the results signal is cut, old tables are deleted, the competition is
// read, new tables are built and filled, and the signal is connected again.
void MainTabWidget::recreateCompetition(int id)
{
    qDebug() << Q_FUNC_INFO << id;
    currentCompetition = id;
    // Filling the results changes items too; while cut off, those changes are not taken for levels
    // chosen by the user.
    disconnect(results, &QTableWidget::itemChanged, results, &Results::resultLevelChanged);

    // Remembered because updateData refills the list. The row is selected again only if it still
    // exists: row 4 is dropped when just four rows remain.
    const int row = competitionsList->currentRow();
    competitionsList->updateData();
    if (row >= 0 && row < competitionsList->rowCount())
        competitionsList->selectRow(row);

    // Deleting a table also removes its tab and its connections to the API, so no queued update
    // reaches an old table.
    for (RoundTable *t : std::as_const(m_roundTables))
        delete t;
    m_roundTables.clear();
    qDeleteAll(m_bracketTables);
    m_bracketTables.clear();

    results->clear();
    results->compId = id;

    // Round tables get a pointer to this member, so it is replaced only after the old tables are
    // gone; the new ones point to the same object with its new content.
    m_competition = m_api ? m_api->competition(id) : QJsonObject();
    shifts = m_competition.value(QLatin1String("shifts")).toVariant().toInt();
    m_teams = m_competition.value(QLatin1String("teams")).toVariant().toInt();
    m_mixes = m_competition.value(QLatin1String("mixes")).toVariant().toInt();
    // An empty object reads as 0 shifts above; without a competition one shift is assumed, as in
    // the constructor.
    if (m_competition.isEmpty())
        shifts = 1;

    // Fetched once here and handed to the round tables, the brackets and the archers table, so
    // that all start from the same list.
    const QJsonArray archerList =
        m_api ? m_api->archers(id, 0).value(QLatin1String("archers")).toArray() : QJsonArray();

    // One table per round number, in the order shot (as the results table numbers its
    // columns); a round whose rows differ by division takes the most series and shots of
    // any of them, as a series write admits them.
    struct RoundSize
    {
        int series = 0;
        int shots = 0;
    };
    // QMap iterates in ascending key order, which puts the tables in the order of their round
    // numbers whatever the order of the rows.
    QMap<int, RoundSize> sizes;
    const QJsonArray rounds = m_competition.value(QLatin1String("rounds")).toArray();
    for (const QJsonValue &v : rounds) {
        const QJsonObject r = v.toObject();
        // The first row of a round creates its entry with zeros; later rows of the same number
        // only raise it. Rows of 6 series with 6 shots and 12 series with 3 shots give a table of
        // 12 series with 6 shots.
        RoundSize &size = sizes[r.value(QLatin1String("n")).toVariant().toInt()];
        size.series = qMax(size.series, r.value(QLatin1String("series")).toVariant().toInt());
        size.shots = qMax(size.shots, r.value(QLatin1String("shots")).toVariant().toInt());
    }
    int k = 0; // the table's place among the rounds, as the status line names it
    for (auto round = sizes.cbegin(); round != sizes.cend(); ++round) {
        // The stored number n identifies the round to its table, while k is only its place: rounds
        // numbered 1 and 3 appear as "1 круг" and "2 круг".
        const int n = round.key();
        ++k;
        auto *table = new RoundTable(this, n, round->series, round->shots, id, m_onlySum,
                                     QJsonValue(n), &m_competition);
        table->setArchers(archerList);
        // Queued because the slot refills the very table that sent the signal; it runs after that
        // table has finished its own handling.
        connect(table, &RoundTable::dataChanged, this, &MainTabWidget::roundDataChanged,
                Qt::QueuedConnection);
        connect(table, &RoundTable::serieNotStored, this,
                [this, k](int, int serie, const QString &reason) {
                    // The operator must see at once that the sheet was not taken and why,
                    // also in slave mode where the master may be unreachable.
                    QString text =
                        QStringLiteral("Серия %1 круга %2 не сохранена").arg(serie).arg(k);
                    if (!reason.isEmpty())
                        text += QStringLiteral(": ") + reason;
                    showOutcome(text, true);
                });
        // The lambdas capture k by value, so each table keeps its own place after the loop has
        // moved on.
        connect(table, &RoundTable::serieStored, this, [this, k](int, int serie) {
            showOutcome(QStringLiteral("Серия %1 круга %2 сохранена").arg(serie).arg(k), false);
        });
        if (m_api) {
            // Both overloads are connected: one brings an update with a JSON array, the other with
            // four integers. Being queued, they run from the event loop and not inside the API's
            // call.
            connect(m_api, qOverload<int, int, int, QJsonArray>(&API::serieUpdated), table,
                    qOverload<int, int, int, QJsonArray>(&RoundTable::serieUpdated),
                    Qt::QueuedConnection);
            connect(m_api, qOverload<int, int, int, int>(&API::serieUpdated), table,
                    qOverload<int, int, int, int>(&RoundTable::serieUpdated), Qt::QueuedConnection);
        }
        m_roundTables.append(table);
        // Position k puts the first round right behind "Участники" and pushes "Результаты" one
        // place further each time.
        m_personal->insertTab(k, table, QString::number(k) + QStringLiteral(" круг "));
    }
    results->setRoundColumns(int(sizes.size()));
    // Without round tables nothing refills the results: leave no rows of the previous view.
    if (m_roundTables.isEmpty())
        results->setRowCount(0);

    if (!slaveMode()) {
        // Has to follow the round tabs, since the brackets are placed relative to "Результаты".
        buildBracketTabs(id, archerList);
        rebuildTeamStages();
    }

    archers->setCompId(id);
    archers->setArchers(archerList);
    if (!slaveMode() && reportsCompIdHook)
        reportsCompIdHook(id);
    // Passes the address of the list, not a copy, so the receiver sees the list as it stands after
    // later rebuilds; the pointer is valid only as long as this widget lives.
    if (!slaveMode() && reportsRoundTablesHook)
        reportsRoundTablesHook(&m_roundTables);

    archers->updateData();
    updateTablesData(true, true, true);
    // updateTablesData makes the same connection but returns early without round tables, so it is
    // repeated here. UniqueConnection keeps a second one from forming, which would handle each
    // level change twice.
    connect(results, &QTableWidget::itemChanged, results, &Results::resultLevelChanged,
            Qt::UniqueConnection);
}

// One table per stage of the individual brackets, from the largest stage stored down to the
// medal matches, after "Результаты".
void MainTabWidget::buildBracketTabs(int compId, const QJsonArray &archerList)
{
    if (!bracketStageFactory)
        return;
    // A missing value reads as 0.
    const int max = m_competition.value(QLatin1String("max_final")).toVariant().toInt();
    // Looked up now because the round tabs have moved "Результаты": with two rounds it stands at
    // 3, so the first stage goes to 4.
    int position = m_personal->indexOf(results) + 1;
    for (const int stage : Bracket::stagesFrom(max)) {
        // The factory must return a table for each stage it is asked for.
        BracketStageTable *table = bracketStageFactory(this, stage, compId, archerList);
        // Queued for the same reason as the round tables: the refill may include the sender, which
        // must finish first.
        connect(table, &BracketStageTable::updateTablesData, this, &MainTabWidget::updateTablesData,
                Qt::QueuedConnection);
        connect(table, &BracketStageTable::writeFailed, this, [this](const QString &message) {
            if (m_status) {
                m_status->setStyleSheet(QStringLiteral("color:red"));
                m_status->setText(message);
            }
        });
        m_bracketTables.append(table);
        m_personal->insertTab(position++, table, Bracket::stageTitle(stage));
    }
}

void MainTabWidget::updateFinals()
{
    for (BracketStageTable *t : std::as_const(m_bracketTables))
        t->updateData();
}

// Refills the existing tables group by group, as the three flags ask; it creates and deletes none.
// Finals and teams are skipped in slave mode, where they are not built.
void MainTabWidget::updateTablesData(bool update_rounds, bool update_finals, bool update_teams)
{
    qDebug() << Q_FUNC_INFO << update_rounds << update_finals << update_teams;
    // Without round tables nothing at all is refilled, the finals and teams included;
    // recreateCompetition empties the results itself in that case.
    if (m_roundTables.isEmpty())
        return;
    if (update_rounds) {
        for (RoundTable *t : std::as_const(m_roundTables))
            t->updateData();
        // Comes after the round tables have been refilled.
        results->updateData();
        if (m_status) {
            // A refresh of the rounds replaces whatever message stood in the status line, along
            // with its red colour.
            m_status->setStyleSheet(QString());
            m_status->setText(QStringLiteral("Спортсменов: ")
                              + QString::number(archers->archerCount()));
        }
    }
    if (update_finals && !slaveMode())
        updateFinals();
    if (update_teams && !slaveMode())
        updateTeams();
    connect(results, &QTableWidget::itemChanged, results, &Results::resultLevelChanged,
            Qt::UniqueConnection);
    qDebug() << Q_FUNC_INFO << "done";
}

void MainTabWidget::roundDataChanged()
{
    updateTablesData(true, false, false);
    results->updateData();
}

void MainTabWidget::archersDataChanged()
{
    if (m_api)
        m_api->archers(currentCompetition, 0);
    // The finals are refilled too, since they also show archers; the team tables are left alone.
    updateTablesData(true, true, false);
}

void MainTabWidget::setOnlySum(bool onlysum)
{
    for (RoundTable *t : std::as_const(m_roundTables))
        t->setOnlySum(onlysum);
    // Kept so that tables built later by recreateCompetition start in the same mode.
    m_onlySum = onlysum;
}

// Serves the menu action and its key, which carry no cell: the list's current cell is used.
void MainTabWidget::editCompetition()
{
    editCompetition(competitionsList->currentRow(), competitionsList->currentColumn());
}

void MainTabWidget::editCompetition(int row, int column)
{
    qDebug() << Q_FUNC_INFO << row << column;
    // Column 0 holds the id; without a row or item the id becomes 0 and the check below ends the
    // call.
    const QTableWidgetItem *it = row >= 0 ? competitionsList->item(row, 0) : nullptr;
    const int id = it ? it->text().toInt() : 0;
    // No row under the cursor (an empty list): there is nothing to edit.
    if (id < 1)
        return;
    if (!editCompetitionHook) {
        qWarning() << Q_FUNC_INFO << "no competition dialog is wired";
        return;
    }
    // Taken before the dialog opens, as the state the present tables were built from; after a
    // cancel it is compared with the rounds now stored.
    const QJsonValue roundsShown = m_competition.value(QLatin1String("rounds"));
    if (!editCompetitionHook(this, id)) {
        // The rounds list stores its changes at once, also when the dialog is cancelled: the
        // tables of the competition shown follow the rounds as they stand now, so that a
        // figure typed under a heading lands in that heading's round.
        if (id == currentCompetition && m_api
            && m_api->competition(id).value(QLatin1String("rounds")) != roundsShown) {
            // Only a real difference in the rounds leads here, so a plain cancel keeps the tables
            // and what is open in them.
            recreateCompetition(id);
            updateTablesData(true, false, false);
        }
        return;
    }
    // Must be worked out before the next line overwrites the current id.
    const bool changed = id != currentCompetition;
    currentCompetition = id;
    if (!slaveMode() && reportsCompIdHook)
        reportsCompIdHook(id);
    recreateCompetition(id);
    competitionsList->updateData();
    updateTablesData(true, false, false);
    // Editing another row than the current one makes it current: the main window's copy
    // of the id (and the workbook writer's) must follow, or its commands act on the old one.
    if (changed)
        emit competition_changed(id);
}

// Acts on the current competition, not on the row that happens to be highlighted in the list.
void MainTabWidget::deleteCompetition()
{
    qDebug() << Q_FUNC_INFO << currentCompetition;
    if (currentCompetition < 1)
        return;
    if (!deleteCompetitionHook) {
        qWarning() << Q_FUNC_INFO << "no competition deletion is wired";
        return;
    }
    const CompetitionDeletion outcome = deleteCompetitionHook(this, currentCompetition);
    // A deletion that did not take place leaves the view as it was.
    if (!outcome.deleted)
        return;
    // With no competition left the view empties itself (current id -1), so that no table
    // or command keeps working on the deleted one.
    const int next = outcome.nextCurrent > 0 ? outcome.nextCurrent : -1;
    currentCompetition = next;
    if (reportsCompIdHook)
        reportsCompIdHook(next);
    // The id is -1 if nothing is left; an empty answer for it gives no round tables, and the
    // results are emptied.
    recreateCompetition(next);
    emit competition_changed(next);
}

void MainTabWidget::publishCompetition()
{
    qDebug() << Q_FUNC_INFO << currentCompetition;
    if (!publishHook) {
        qDebug() << "publishCompetition: no publishing hook set, nothing done";
        return;
    }
    // The hook also receives the status label, which may be null.
    publishHook(this, currentCompetition, m_status);
}

void MainTabWidget::editArcher(QModelIndex index)
{
    if (!index.isValid())
        return;
    const int id = archers->archerIdAt(index.row());
    qDebug() << Q_FUNC_INFO << index.row() << index.column() << id;
    if (id <= 0)
        return; // a heading row
    // Shift and target are edited in place; the other columns open the archer form.
    if (index.column() == Archers::ShiftColumn || index.column() == Archers::TargetColumn) {
        archers->edit(index); // stored by the table itself when the editor closes
        return;
    }
    if (!editArcherHook) {
        qWarning() << Q_FUNC_INFO << "no archer form is wired";
        return;
    }
    // A false answer means there is nothing new to show, so no table is refilled.
    if (!editArcherHook(nullptr, id))
        return;
    archers->updateData();
    updateTablesData(true, false, false);
}

// Only opens the people register; the adding itself is the work of addMan.
void MainTabWidget::addArcher()
{
    qDebug() << Q_FUNC_INFO;
    if (showPeoplesHook)
        showPeoplesHook();
    else
        qWarning() << Q_FUNC_INFO << "no people register is wired";
}

void MainTabWidget::addMan(int man_id)
{
    qDebug() << Q_FUNC_INFO << man_id << currentCompetition;
    QString why;
    // A refusal comes in two kinds, told apart by the reason: an empty one ends quietly, while a
    // filled one is reported to the user.
    if (!ArcherCommands::addFromRegister(currentCompetition, man_id, &why)) {
        // Already an archer here, no such person or no competition: nothing to say.
        if (!why.isEmpty())
            ArcherCommands::reportWriteFailure(this, QStringLiteral("Спортсмен не добавлен"),
                                               QStringLiteral("Человек из списка не добавлен в "
                                                              "соревнование:"),
                                               why);
        return;
    }
    // The API is asked for the archers before the tables are refilled, here as in the other places
    // where the archers have changed.
    if (m_api)
        m_api->archers(currentCompetition, 0);
    archers->updateData();
    updateTablesData(true, false, false);
}

void MainTabWidget::deleteArcher()
{
    qDebug() << Q_FUNC_INFO;
    if (ArcherCommands::confirmDeleteArcher(nullptr)) {
        // Read after the confirmation; a heading row has no positive id, so nothing is deleted.
        const int id = archers->archerIdAt(archers->currentRow());
        QString why;
        if (id > 0 && !ArcherCommands::deleteArcher(id, &why))
            ArcherCommands::reportWriteFailure(this, QStringLiteral("Участник не удалён"),
                                               QStringLiteral("Участника не удалось удалить:"),
                                               why);
    }
    // From here on the steps run after a cancelled or refused deletion as well, so the tables
    // again match what is stored.
    if (m_api)
        m_api->archers(currentCompetition, 0);
    archers->updateData();
    updateTablesData(true, false, false);
    // The archer's teams lost a member (their figures were recomputed with the deletion).
    if (!slaveMode())
        updateTeamLists();
}
