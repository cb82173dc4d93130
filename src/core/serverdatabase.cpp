/*
 * Builds a QMYSQL connection from the given facts, opens it, and turns a failure into one line of
 * text for the caller.
 */
#include "serverdatabase.h"

#include <QDebug>
#include <QObject>
#include <QSqlError>

namespace ServerDatabase {

QString connectOptions()
{
    return QStringLiteral("CLIENT_FOUND_ROWS=1;MYSQL_OPT_CONNECT_TIMEOUT=10");
}

bool openServer(const QString &host, const QString &user, const QString &password,
                const QString &database, QString *error, int port, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    if (!db.isValid()) {
        qDebug() << "Cannot create database";
        if (error)
            *error = QObject::tr("драйвер QMYSQL недоступен");
        return false;
    }
    qDebug() << " open";
    db.setHostName(host);
    db.setUserName(user);
    db.setPort(port);
    db.setPassword(password);
    db.setDatabaseName(database);
    // Qt reads these options while connecting, so they have to be set before open().
    db.setConnectOptions(connectOptions());
    const bool opened = db.open();
    qDebug() << "opened" << opened;
    if (!opened && error) {
        const QSqlError e = db.lastError();
        *error = e.driverText();
        // The server's own text is added only when there is one, so the message does not end in a
        // bare ": ".
        if (!e.databaseText().isEmpty())
            *error += QStringLiteral(": ") + e.databaseText();
    }
    return opened;
}

} // namespace ServerDatabase
