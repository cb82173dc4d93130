#include "mainwindow.h"

#include "core/api.h"

MainWindow::MainWindow(API *api, QWidget *parent)
    : QMainWindow(parent)
    , m_api(api)
{
    setWindowTitle(QStringLiteral("Vantrel"));
}

MainWindow::~MainWindow() = default;
