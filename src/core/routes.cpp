#include "routes.h"

#include "api.h"

#include <QHttpServer>

void registerRoutes(QHttpServer &server, API *api)
{
    Q_UNUSED(server);
    Q_UNUSED(api);
}
