#pragma once

#include <QMainWindow>
#include <QSqlDatabase>

class API;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(API *api, QWidget *parent = nullptr);
    ~MainWindow() override;

    QSqlDatabase db;
    bool isMysql = false;

private:
    API *m_api;
};
