#pragma once

#include <QJsonObject>
#include <QList>
#include <QModelIndex>
#include <QSqlDatabase>
#include <QTabWidget>
#include <functional>

class API;
class Archers;
class BracketStageTable;
class CompetitionsList;
class ExcelReports;
class PrintReports;
class QAction;
class QLabel;
class QPushButton;
class QTableWidgetItem;
class Results;
class RoundTable;
class TeamPointsFollower;
class Teams;
class TeamStageTable;

// The central tab view: the competitions list, the archers, one scoring table per round
// and the results of the current competition. It decides which competition is current
// and rebuilds the per-competition tables whenever that changes.
class MainTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    MainTabWidget(QWidget *parent, API *api, PrintReports *reports, QLabel *statusLabel,
                  QSqlDatabase *db);
    ~MainTabWidget() override;

    void recreateCompetition(int comp_id);
    void setOnlySum(bool onlysum);

    const QList<RoundTable *> &roundTables() const { return m_roundTables; }
    const QList<BracketStageTable *> &bracketTables() const { return m_bracketTables; }
    QTabWidget *personalRounds() const { return m_personal; }
    QTabWidget *teamRounds() const { return m_teamTabs; }

    int currentCompetition = -1;
    // The current competition's number of shifts (1 before any competition is read).
    int shifts = 1;
    // The tables the tab view owns for the whole run.
    CompetitionsList *competitionsList = nullptr;
    Archers *archers = nullptr;
    Results *results = nullptr;
    // Set by the main window outside slave mode; may stay null.
    ExcelReports *excelReports = nullptr;
    // The team lists "Команды" and "Миксы" (null in slave mode).
    Teams *teams = nullptr;
    Teams *mixTeams = nullptr;
    const QList<TeamStageTable *> &teamStageTables() const { return m_teamRounds; }
    QPushButton *addTeamButton() const { return m_addTeam; }
    QPushButton *addMixTeamButton() const { return m_addMixTeam; }

    // ---- Hooks to the main-window side --------------------------------------------------
    // The report preparer, the workbook writer, the archer form, the people register, the
    // competition dialog and publishing live in libraries that link this one, so the tab view
    // reaches them through these callbacks. The main window sets all of them right after constructing the
    // tab view, outside slave mode (in slave mode it sets none). A hook left empty makes its
    // command do nothing (it is logged), so a forgotten hook never writes anything.
    //
    //   reportsCompIdHook       [reports](int id) { reports->compId = id; }
    //                           the report preparer follows the current competition.
    //   reportsRoundTablesHook  [reports](const QList<RoundTable *> *l) { reports->roundTables = l; }
    //                           the list object stays the same for the tab view's whole life.
    //   excelCompIdHook         [excel](int id) { excel->compId = id; }
    //   editArcherHook          [](QWidget *parent, int archerId) {
    //                               return ArcherCommands::editArcher(parent, archerId); }
    //                           runs the archer form for one archer and stores it when accepted;
    //                           true when something was stored (the tab view then refreshes).
    //   showPeoplesHook         [window]() { window->showPeoples(); }
    //                           opens the people register exactly as the main window's own menu
    //                           does: its addMan(int) to this tab view's addMan(int), its
    //                           updateMan(int) to MainWindow::updateMan(int).
    //   editCompetitionHook     [](QWidget *parent, int compId) {
    //                               return CompetitionCommands::editCompetition(parent, compId); }
    //                           true when the competition was stored (the tab view rebuilds).
    //   deleteCompetitionHook   [](QWidget *parent, int compId) {
    //                               const auto r = CompetitionCommands::deleteCompetition(parent, compId);
    //                               return MainTabWidget::CompetitionDeletion{r.deleted, r.nextCurrent}; }
    //                           asks, deletes every row of the competition and names the one to
    //                           show next (-1: none is left).
    //   publishHook             [api](QWidget *parent, int compId, QLabel *status) {
    //                               PublishCompetition::run(parent, api, compId, status); }
    //                           sends the competition to the web service (F12).
    struct CompetitionDeletion
    {
        bool deleted = false;
        int nextCurrent = -1;
    };
    std::function<void(int)> reportsCompIdHook;
    std::function<void(const QList<RoundTable *> *)> reportsRoundTablesHook;
    std::function<void(int)> excelCompIdHook;
    std::function<bool(QWidget *parent, int archerId)> editArcherHook;
    std::function<void()> showPeoplesHook;
    std::function<bool(QWidget *parent, int compId)> editCompetitionHook;
    std::function<CompetitionDeletion(QWidget *parent, int compId)> deleteCompetitionHook;
    std::function<void(QWidget *parent, int compId, QLabel *status)> publishHook;
    //   addTeamHook             [](QWidget *parent, int compId, int mix) {
    //                               return TeamCommands::addTeam(parent, compId, mix); }
    //   editTeamHook            [](QWidget *parent, int compId, int teamId) {
    //                               return TeamCommands::editTeam(parent, compId, teamId); }
    //                           run the team editor and store the team when it is accepted.
    struct TeamEdit
    {
        bool stored = false;
        QString error; // why nothing was stored although the editor was accepted
    };
    std::function<TeamEdit(QWidget *parent, int compId, int mix)> addTeamHook;
    std::function<TeamEdit(QWidget *parent, int compId, int teamId)> editTeamHook;
    // Builds the table of one team bracket stage. Static, because the tab view builds its
    // first competition's tables while it is constructed: the main window sets it before.
    // Left empty, no team stage tables are built.
    static std::function<TeamStageTable *(QWidget *parent, int stage, int mixed)> teamRoundFactory;
    // Builds the table of one individual bracket stage. Set by the main window before it
    // builds the tab view (the constructor already lays out the current competition); the
    // tab view shows no bracket tabs while it is empty.
    //   bracketStageFactory = &FinalsCommands::makeStageTable;
    static std::function<BracketStageTable *(QWidget *parent, int stage, int compId,
                                             const QJsonArray &archers)>
        bracketStageFactory;
    // ---------------------------------------------------------------------------------------

signals:
    void competition_changed(int current_competition);

public slots:
    void selectCompetition(int row, int column);
    void deleteCompetition();
    void publishCompetition();
    void editCompetition();
    void editCompetition(int row, int column);
    void editArcher(QModelIndex index);
    void addArcher();
    void addMan(int man_id);
    void deleteArcher();
    void editTeam(QTableWidgetItem *item);
    void deleteTeam();
    void addTeam(int mix);
    void addTeam();
    void addMixTeam();
    void updateTablesData(bool update_rounds = true, bool update_finals = false,
                          bool update_teams = false);
    void roundDataChanged();
    void archersDataChanged();

private:
    void initUI();
    bool slaveMode() const;
    // The status line shows the latest outcome of what was typed into the round and results
    // tables: a refusal in red with its reason, a stored entry in the ordinary colour, so that
    // an earlier refusal never stands for an entry that was taken after it.
    void showOutcome(const QString &text, bool refused);
    void buildBracketTabs(int compId, const QJsonArray &archerList);
    void updateFinals();
    // Team lists and team stages (maintabteams.cpp).
    void initTeamUI();
    void rebuildTeamStages();
    void updateTeams();
    void updateTeamLists();
    void scheduleTeamListRefresh();
    void showTeamError(const QString &message);

    QTabWidget *m_personal = nullptr;
    QTabWidget *m_teamTabs = nullptr;
    QAction *m_deleteArcher = nullptr;
    QAction *m_deleteCompetition = nullptr;
    QAction *m_publishCompetition = nullptr;
    QAction *m_editCompetition = nullptr;
    QList<RoundTable *> m_roundTables;
    QList<BracketStageTable *> m_bracketTables;
    PrintReports *m_reports;
    bool m_onlySum = false;
    int m_teams = 0;
    int m_mixes = 0;
    QLabel *m_status;
    QPushButton *m_addArcher = nullptr;
    QPushButton *m_addTeam = nullptr;
    QPushButton *m_addMixTeam = nullptr;
    QAction *m_deleteTeam = nullptr;
    QAction *m_deleteMixTeam = nullptr;
    QList<TeamStageTable *> m_teamRounds;
    TeamPointsFollower *m_teamPoints = nullptr;
    bool m_teamListRefreshPending = false;
    QSqlDatabase m_db;
    API *m_api;
    QJsonObject m_competition;
};
