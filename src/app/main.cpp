/*
 * Starts the desk program. After the command line is read, the process either carries out one step
 * of a self-update and ends, or creates the API object that everything else shares. That object
 * either forwards to a master, in which case no server listens, or is served to others over HTTP
 * by this process. The main window then works on the same object until the event loop ends, and
 * the parts are torn down in a fixed order.
 */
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

int main(int argc, char *argv[])
{
    auto app = std::make_unique<QApplication>(argc, argv);
    const CommandLine cl = parseCommandLine(QCoreApplication::arguments());

    if (cl.hasLog) {
        openLogFile(cl.logFile);
        qInstallMessageHandler(messageHandler);
    }

    // Last step of a self-update: the new version takes the old one's place.
    if (cl.update)
        return UpdateInstall::runUpdateStep(cl.updatePath,
                                            QCoreApplication::arguments().constFirst());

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
        // listen() returns the port actually bound, or 0 if it could not listen.
        const quint16 port = server->listen(QHostAddress::Any, quint16(cl.port));
        qDebug() << "port" << port;
        AppContext::instance()->httpPort = port;
    }

    qSetMessagePattern(QStringLiteral("%{file}(%{line}): %{message}"));

    auto window = std::make_unique<MainWindow>(api);
    qDebug() << "handle:" << window->db.driver()->handle();
    window->show();
    const int code = app->exec();

    // The window goes first, while the application object that widgets depend on still exists; the
    // application goes last.
    window.reset();
    server.reset();
    app.reset();
    return code;
}
