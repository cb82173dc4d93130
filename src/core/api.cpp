#include "api.h"

API::API(QObject *parent)
    : QObject(parent)
{
}

void API::setSlave(const QString &master)
{
    slave = master;
}

QJsonObject API::divizions()
{
    return {};
}
