#pragma once

#include <QMainWindow>
#include <QSqlDatabase>

class API;
class AppContext;
class QCloseEvent;
class QSettings;

// The program's only top-level window. In normal mode it owns the database connection;
// in slave mode (the data service has a master address) it opens no database.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(API *api, QWidget *parent = nullptr);
    ~MainWindow() override;

    QSqlDatabase db;
    bool isMysql = false;
    API *api = nullptr;
    QSettings *settings = nullptr;
    int currentCompetition = -1;
    AppContext *appContext = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void initDB();
    void reportDatabaseFailure(const QString &path, const QString &reason);
};
