#pragma once

#include "core/credentialstore.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class API;
class AppContext;
class ExcelReports;
class MainTabWidget;
class PrintReports;
class QAction;
class QActionGroup;
class QCloseEvent;
class QLabel;
class QSettings;
class QShortcut;
class Ui_MainWindow;
namespace ExchangeCommands {
struct Outcome;
}
class UpdateManager;

// The program's only top-level window. In normal mode it owns the database connection;
// in slave mode (the data service has a master address) it opens no database, hides its
// menu bar and only shows the master's data.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(API *api, QWidget *parent = nullptr);
    ~MainWindow() override;

    QSqlDatabase db;
    bool isMysql = false;
    API *api = nullptr;
    Ui_MainWindow *ui = nullptr;
    QSettings *settings = nullptr;
    int currentCompetition = -1;
    QStringList targetFaces;
    QShortcut *searchShortcut = nullptr;
    QString searchText;
    int searchIndex = 0;
    // The report preparer (owned; null in slave mode).
    PrintReports *printReports = nullptr;
    // The workbook writer, owned by the window; its menu entries are connected outside
    // slave mode, and its competition follows the current one.
    ExcelReports *excelReports = nullptr;
    AppContext *appContext = nullptr;
    QList<QHash<QString, QString>> divizions;
    QHash<QString, QString> divizionNames;
    QStringList divizionShortNames;
    QLabel *statusLabel = nullptr;
    MainTabWidget *tabWidget = nullptr;
    // The updater's one instance; not owned.
    UpdateManager *updater = nullptr;
    // The exclusive group of the two country entries of "Настройки" / "Страна".
    QActionGroup *countryGroup = nullptr;

    // Whether the window was built as a slave of another instance.
    bool slaveMode() const { return m_slave; }

signals:
    void dataUpdated(bool update_rounds, bool update_finals);

public slots:
    void createCompetition();
    void dataUpdatedSlot(bool update_rounds, bool update_finals);
    void onlysumChanged();
    void createCFromTemplate();
    void showPeoples();
    void updateMan(int man_id);
    void setTargets();
    void aboutAction();
    void showSearch();
    void searchChanged(QString text);
    void editDivizions();
    void changeCountry(QAction *action);
    void competition_changed(int current_competition);
    void editDisciplines();
    void changeDatabase();
    void checkUpdate();
    void fillFromTabs();
    void scheduleTemplates();
    void setNormatives();
    void editNormatives();
    void exportPeoples();
    void importPeoples();
    void exportCompetition();
    void importCompetition();
    void ImportIanseoCSV();
    void showSchedule();
    void printTeamCards();
    void templatesOptions();
    void FinalsD();
    void TeamsD();
    void FinalsTargets();
    // The bracket sheets and team grids; each seeds the brackets first when the current
    // competition has none.
    void printFinal();
    void printTeamsGrid();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showAtStartSize(bool geometryStored);
    void initDB();
    void parseCTemplates();
    void connectActions();
    void installTabViewHooks();
    // Makes a newly stored competition the current one and rebuilds the tab view for it.
    void showNewCompetition(int id);
    // Rereads the current competition's archers and refreshes its tables.
    void refreshArchers();
    // Shows a failed command's reason in a message box and a done one's in the status line.
    void reportOutcome(const QString &title, const ExchangeCommands::Outcome &outcome);

    bool m_slave = false;
    // Holds the database server's password between runs.
    CredentialStore m_credentialStore;
};
