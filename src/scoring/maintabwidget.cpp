#include "scoring/maintabwidget.h"

#include "core/api.h"
#include "core/appcontext.h"
#include "scoring/archers.h"
#include "scoring/competitionslist.h"
#include "scoring/results.h"
#include "scoring/roundtable.h"

#include <QAction>
#include <QDebug>
#include <QIcon>
#include <QJsonArray>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

MainTabWidget::MainTabWidget(QWidget *parent, API *api, PrintReports *reports, QLabel *statusLabel, QSqlDatabase *db)
    : QTabWidget(parent)
    , m_reports(reports)
    , m_status(statusLabel)
    , m_api(api)
{
    if (db)
        m_db = *db;
    shifts = 1;
    currentCompetition = -1;
    if (m_api) {
        // An answer without "max" (an unreachable master) means no competition.
        const QJsonValue max = m_api->competitions().value(QLatin1String("max"));
        if (!max.isUndefined())
            currentCompetition = max.toVariant().toInt();
    }
    initUI();
    recreateCompetition(currentCompetition);
    updateTablesData(true, false, false);
    emit competition_changed(currentCompetition);
}

MainTabWidget::~MainTabWidget()
{
    qDeleteAll(m_roundTables);
    m_roundTables.clear();
}

bool MainTabWidget::slaveMode() const
{
    return m_api && !m_api->slave.isEmpty();
}

void MainTabWidget::initUI()
{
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
    archers = new Archers(this, m_api, 0);
    m_personal->addTab(archers, QStringLiteral("Участники"));
    m_personal->addTab(results, QStringLiteral("Результаты"));

    if (!slaveMode()) {
        // The archer and competition commands are not available yet: their buttons and
        // actions are shown disabled and lead nowhere.
        m_addArcher = new QPushButton(this);
        m_addArcher->setFlat(true);
        m_addArcher->setFixedSize(16, 16);
        m_addArcher->setIcon(QIcon(QStringLiteral(":/images/images/plus.png")));
        m_addArcher->setEnabled(false);
        m_personal->tabBar()->setTabButton(0, QTabBar::RightSide, m_addArcher);

        m_deleteCompetition = new QAction(QStringLiteral("Удалить"), competitionsList);
        m_deleteCompetition->setShortcut(QKeySequence::Delete);
        m_publishCompetition = new QAction(QStringLiteral("Опубликовать"), competitionsList);
        m_publishCompetition->setShortcut(Qt::Key_F12);
        m_editCompetition = new QAction(QStringLiteral("Редактировать"), competitionsList);
        m_editCompetition->setShortcut(Qt::Key_Space);
        for (QAction *a : {m_deleteCompetition, m_publishCompetition, m_editCompetition}) {
            a->setShortcutContext(Qt::WidgetShortcut);
            a->setEnabled(false);
            competitionsList->addAction(a);
        }
        connect(archers, &Archers::dataChanged, this, &MainTabWidget::archersDataChanged);
    }
    connect(competitionsList, &QTableWidget::cellClicked, this, &MainTabWidget::selectCompetition);
}

void MainTabWidget::selectCompetition(int row, int column)
{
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

void MainTabWidget::recreateCompetition(int id)
{
    qDebug() << Q_FUNC_INFO << id;
    currentCompetition = id;
    disconnect(results, &QTableWidget::itemChanged, results, &Results::resultLevelChanged);

    const int row = competitionsList->currentRow();
    competitionsList->updateData();
    if (row >= 0 && row < competitionsList->rowCount())
        competitionsList->selectRow(row);

    for (RoundTable *t : std::as_const(m_roundTables))
        delete t;
    m_roundTables.clear();

    results->clear();
    results->compId = id;

    m_competition = m_api ? m_api->competition(id) : QJsonObject();
    shifts = m_competition.value(QLatin1String("shifts")).toVariant().toInt();
    m_teams = m_competition.value(QLatin1String("teams")).toVariant().toInt();
    m_mixes = m_competition.value(QLatin1String("mixes")).toVariant().toInt();
    if (m_competition.isEmpty())
        shifts = 1;

    const QJsonArray archerList =
        m_api ? m_api->archers(id, 0).value(QLatin1String("archers")).toArray() : QJsonArray();

    QList<int> seen;
    const QJsonArray rounds = m_competition.value(QLatin1String("rounds")).toArray();
    for (const QJsonValue &v : rounds) {
        const QJsonObject r = v.toObject();
        const int n = r.value(QLatin1String("n")).toInt();
        if (seen.contains(n))
            continue;
        seen.append(n);
        const int k = seen.size();
        auto *table = new RoundTable(this, n, r.value(QLatin1String("series")).toInt(),
                                     r.value(QLatin1String("shots")).toInt(), id, m_onlySum, QJsonValue(n),
                                     &m_competition);
        table->setArchers(archerList);
        connect(table, &RoundTable::dataChanged, this, &MainTabWidget::roundDataChanged, Qt::QueuedConnection);
        if (m_api) {
            connect(m_api, qOverload<int, int, int, QJsonArray>(&API::serieUpdated), table,
                    qOverload<int, int, int, QJsonArray>(&RoundTable::serieUpdated), Qt::QueuedConnection);
            connect(m_api, qOverload<int, int, int, int>(&API::serieUpdated), table,
                    qOverload<int, int, int, int>(&RoundTable::serieUpdated), Qt::QueuedConnection);
        }
        m_roundTables.append(table);
        m_personal->insertTab(k, table, QString::number(k) + QStringLiteral(" круг "));
    }
    results->setRoundColumns(seen.size());

    // Bracket tables and team stages are built with the eliminations.

    archers->setCompId(id);
    archers->setArchers(archerList);
    if (!slaveMode() && reportsCompIdHook)
        reportsCompIdHook(id);
    if (!slaveMode() && reportsRoundTablesHook)
        reportsRoundTablesHook(&m_roundTables);

    archers->updateData();
    updateTablesData(true, true, true);
    connect(results, &QTableWidget::itemChanged, results, &Results::resultLevelChanged, Qt::UniqueConnection);
}

void MainTabWidget::updateTablesData(bool update_rounds, bool update_finals, bool update_teams)
{
    qDebug() << Q_FUNC_INFO << update_rounds << update_finals << update_teams;
    if (m_roundTables.isEmpty())
        return;
    if (update_rounds) {
        for (RoundTable *t : std::as_const(m_roundTables))
            t->updateData();
        results->updateData();
        if (m_status)
            m_status->setText(QStringLiteral("Спортсменов: ") + QString::number(archers->archerCount()));
    }
    if (update_finals && !slaveMode())
        updateFinals();
    if (update_teams && !slaveMode())
        updateTeams();
    connect(results, &QTableWidget::itemChanged, results, &Results::resultLevelChanged, Qt::UniqueConnection);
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
    updateTablesData(true, true, false);
}

void MainTabWidget::setOnlySum(bool onlysum)
{
    for (RoundTable *t : std::as_const(m_roundTables))
        t->setOnlySum(onlysum);
    m_onlySum = onlysum;
}

// The commands below arrive with the competition, archer and team editors.
void MainTabWidget::deleteCompetition() { qDebug() << Q_FUNC_INFO << "not available yet"; }
void MainTabWidget::publishCompetition() { qDebug() << Q_FUNC_INFO << "not available yet"; }
void MainTabWidget::editCompetition() { editCompetition(competitionsList->currentRow(), competitionsList->currentColumn()); }
void MainTabWidget::editCompetition(int row, int column) { qDebug() << Q_FUNC_INFO << row << column << "not available yet"; }
void MainTabWidget::editArcher(QModelIndex index) { qDebug() << Q_FUNC_INFO << index << "not available yet"; }
void MainTabWidget::addArcher() { qDebug() << Q_FUNC_INFO << "not available yet"; }
void MainTabWidget::addMan(int man_id) { qDebug() << Q_FUNC_INFO << man_id << "not available yet"; }
void MainTabWidget::deleteArcher() { qDebug() << Q_FUNC_INFO << "not available yet"; }
void MainTabWidget::editTeam(QTableWidgetItem *) { qDebug() << Q_FUNC_INFO << "not available yet"; }
void MainTabWidget::deleteTeam() { qDebug() << Q_FUNC_INFO << "not available yet"; }
void MainTabWidget::addTeam(int mix) { qDebug() << Q_FUNC_INFO << mix << "not available yet"; }
void MainTabWidget::addTeam() { addTeam(0); }
void MainTabWidget::addMixTeam() { addTeam(1); }
