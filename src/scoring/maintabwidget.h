#pragma once

#include <QJsonObject>
#include <QList>
#include <QModelIndex>
#include <QSqlDatabase>
#include <QTabWidget>
#include <functional>

class API;
class Archers;
class CompetitionsList;
class ExcelReports;
class PrintReports;
class QAction;
class QLabel;
class QPushButton;
class QTableWidgetItem;
class Results;
class RoundTable;

// The central tab view: the competitions list, the archers, one scoring table per round
// and the results of the current competition. It decides which competition is current
// and rebuilds the per-competition tables whenever that changes.
class MainTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    MainTabWidget(QWidget *parent, API *api, PrintReports *reports, QLabel *statusLabel, QSqlDatabase *db);
    ~MainTabWidget() override;

    void recreateCompetition(int comp_id);
    void setOnlySum(bool onlysum);

    const QList<RoundTable *> &roundTables() const { return m_roundTables; }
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
    // Hooks through which the report preparer and the workbook writer learn the current
    // competition (and the preparer the list of round tables); wired by their owner.
    std::function<void(int)> reportsCompIdHook;
    std::function<void(const QList<RoundTable *> *)> reportsRoundTablesHook;
    std::function<void(int)> excelCompIdHook;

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
    void updateTablesData(bool update_rounds = true, bool update_finals = false, bool update_teams = false);
    void roundDataChanged();
    void archersDataChanged();

private:
    void initUI();
    bool slaveMode() const;
    // Bracket and team stage tables come with the eliminations.
    void updateFinals() {}
    void updateTeams() {}

    QTabWidget *m_personal = nullptr;
    QTabWidget *m_teamTabs = nullptr;
    QAction *m_deleteCompetition = nullptr;
    QAction *m_publishCompetition = nullptr;
    QAction *m_editCompetition = nullptr;
    QList<RoundTable *> m_roundTables;
    PrintReports *m_reports;
    bool m_onlySum = false;
    int m_teams = 0;
    int m_mixes = 0;
    QLabel *m_status;
    QPushButton *m_addArcher = nullptr;
    QSqlDatabase m_db;
    API *m_api;
    QJsonObject m_competition;
};
