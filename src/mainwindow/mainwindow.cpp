#include "mainwindow.h"

#include "core/api.h"
#include "core/appcontext.h"
#include "core/database.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTime>
#include <QTimer>

MainWindow::MainWindow(API *api, QWidget *parent)
    : QMainWindow(parent)
    , api(api)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Vantrel"));
    showMaximized();

    settings = new QSettings(QDir::homePath() + QStringLiteral("/.vantrel.conf"), QSettings::IniFormat);

    const bool slave = api && !api->slave.isEmpty();
    if (!slave)
        initDB();

    if (settings->value(QStringLiteral("header_color")).isNull())
        settings->setValue(QStringLiteral("header_color"), QStringLiteral("#8FFFFF"));

    // Bytes the toolkit cannot read are ignored by restoreGeometry.
    const QByteArray geometry = settings->value(QStringLiteral("mainwindow_geometry")).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);

    currentCompetition = -1;
    appContext = AppContext::instance();
    appContext->api = api;

    if (slave)
        menuBar()->hide();
}

MainWindow::~MainWindow()
{
    delete settings;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    AppContext::instance()->settings->setValue(QStringLiteral("mainwindow_geometry"), saveGeometry());
    QMainWindow::closeEvent(event);
}

void MainWindow::initDB()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO;
    const QString path = Database::chooseSqlitePath();
    qDebug() << path;

    const QString dbtype = settingText(settings, QStringLiteral("dbtype"), QStringLiteral("sqlite"));
    if (dbtype != QLatin1String("sqlite")) {
        // The database server is not supported by this build yet: no connection is made.
        qDebug() << "database server not available, dbtype" << dbtype;
        return;
    }

    QString error;
    const bool opened = Database::openSqlite(path, &error);
    db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    isMysql = false;
    if (!opened) {
        qWarning() << "cannot open database" << path << error;
        reportDatabaseFailure(path, error);
        return;
    }
    Database::upgrade(db, isMysql);
}

void MainWindow::reportDatabaseFailure(const QString &path, const QString &reason)
{
    // Shown once the event loop runs, without blocking start-up: the window and the
    // HTTP server must come up even when the file cannot be used.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("База данных"),
                                QStringLiteral("Не удалось открыть файл базы данных:\n%1\n\n%2").arg(path, reason),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QTimer::singleShot(0, box, [box] { box->open(); });
}
