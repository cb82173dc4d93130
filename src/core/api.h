#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

// The data service: every read of competition data and every series write goes through
// the one API object of the process.
class API : public QObject
{
    Q_OBJECT
public:
    explicit API(QObject *parent = nullptr);

    void setSlave(const QString &master);
    QJsonObject divizions();

    QString slave;
    QJsonArray archersCache;
};
