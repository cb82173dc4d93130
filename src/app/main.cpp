#include "core/api.h"
#include "core/routes.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QHttpServer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    API *api = new API();
    QHttpServer server;
    registerRoutes(server, api);
    MainWindow window(api);
    window.show();
    return app.exec();
}
