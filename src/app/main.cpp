#include "core/api.h"
#include "core/appcontext.h"
#include "core/commandline.h"
#include "core/log.h"
#include "core/routes.h"
#include "core/update/updateinstall.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QHostAddress>
#include <QHttpServer>
#include <QSqlDriver>

#include <memory>

namespace {

// Last step of a self-update: the downloader has moved the old executable aside (".old")
// and started us with the old path; we take its place and start from there.
int finishUpdate(const CommandLine &cl)
{
    if (cl.updatePath.isEmpty()) {
        qDebug() << "update: expected \"--update <path>\" as the first arguments, nothing done";
        return 0;
    }
    const QString self = QCoreApplication::applicationFilePath();
    qDebug() << cl.updatePath;
    qDebug() << self;
    // Reaching this point shows that this program loads and runs: the waiting program is
    // told so. The path it started us by is the one to report with; our own file's path
    // would follow the file if the waiting program had already withdrawn it.
    const QString started =
        UpdateInstall::reportStarted(QCoreApplication::arguments().constFirst());
    if (started.isEmpty()) {
        qWarning() << "update: the previous version stopped waiting for this one and stays "
                      "installed; nothing done";
        return 0;
    }
    const UpdateInstall::Result result = UpdateInstall::finishUpdate(started, cl.updatePath);
    if (!result.ok)
        qWarning() << "update:" << result.error;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    auto app = std::make_unique<QApplication>(argc, argv);
    const CommandLine cl = parseCommandLine(QCoreApplication::arguments());

    if (cl.hasLog) {
        openLogFile(cl.logFile);
        qInstallMessageHandler(messageHandler);
    }

    if (cl.update)
        return finishUpdate(cl);

    // Lives until the process ends; the context and the window only borrow it.
    API *api = new API();
    AppContext::instance()->api = api;

    auto server = std::make_unique<QHttpServer>();
    if (cl.hasSlave) {
        qDebug() << "test slave";
        qDebug() << cl.slaveIndex;
        api->setSlave(cl.slave);
    } else {
        qDebug() << "starting API Server";
        registerRoutes(*server, api);
        const quint16 port = server->listen(QHostAddress::Any, quint16(cl.port));
        qDebug() << "port" << port;
        AppContext::instance()->httpPort = port;
    }

    qSetMessagePattern(QStringLiteral("%{file}(%{line}): %{message}"));

    auto window = std::make_unique<MainWindow>(api);
    qDebug() << "handle:" << window->db.driver()->handle();
    window->show();
    const int code = app->exec();

    window.reset();
    server.reset();
    app.reset();
    return code;
}
