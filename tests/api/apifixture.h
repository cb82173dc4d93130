#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QString>
#include <QVariantList>

#include <memory>

class API;
class QHttpServer;

class TestDatabase;

// The shared test database (a fresh SQLite file as the default connection, full schema)
// with the few shapes of rows the data-service tests use.
class ApiDb
{
public:
    ApiDb();
    ~ApiDb();
    bool isOpen() const;
    TestDatabase &db() { return *m_db; }

    // Runs one statement with "?" values; returns the last insert id (or -1 on failure).
    qlonglong exec(const QString &sql, const QVariantList &values = {});
    int addCompetition(const QString &title, const QString &cdate);
    int addRound(int compId, int n, int series, int shots, int category = 0, int gender = 0);
    int addArcher(int compId, const QString &lastname, int category = 2, int gender = 0);
    // Every row of every table: equal dumps mean equal data.
    QString dump();

private:
    std::unique_ptr<TestDatabase> m_db;
};

// The data service with its routes served on 127.0.0.1 at a free port.
class ApiServer
{
public:
    explicit ApiServer(API *api);
    ~ApiServer();
    quint16 port() const { return m_port; }
    QString address() const;

private:
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
};

// One finished HTTP exchange.
struct HttpAnswer
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    bool ok = false; // the exchange completed (whatever the status)
};

// Sends one request with any method and waits for the whole answer (raw socket, so that
// the bytes and headers are exactly what the server wrote).
HttpAnswer httpRequest(quint16 port, const QByteArray &method, const QByteArray &path,
                       const QByteArray &body = {});

QByteArray compact(const QJsonObject &o);

// The statement that creates the trigger "fail", which refuses every statement of `event`
// (such as "BEFORE INSERT ON series") with `message`, in the syntax of the test's engine.
QString failTrigger(const QString &event, const QString &message);
