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
    // The report preparer and the workbook writer are not part of this build; they stay
    // null, and the menu entries that would reach them are disabled.
    PrintReports *printReports = nullptr;
    ExcelReports *excelReports = nullptr;
    AppContext *appContext = nullptr;
    QList<QHash<QString, QString>> divizions;
    QHash<QString, QString> divizionNames;
    QStringList divizionShortNames;
    QLabel *statusLabel = nullptr;
    MainTabWidget *tabWidget = nullptr;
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
    void scheduleTemplates();
    void FinalsD();
    void TeamsD();
    void FinalsTargets();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void initDB();
    void parseCTemplates();
    void disableUnavailableActions();
    void connectActions();
    void installTabViewHooks();
    // Makes a newly stored competition the current one and rebuilds the tab view for it.
    void showNewCompetition(int id);

    bool m_slave = false;
    // Holds the database server's password between runs.
    CredentialStore m_credentialStore;
};
