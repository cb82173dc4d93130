/*
 * Gives the tests a database with simple row builders, a local HTTP server for the data service
 * and a raw client to call it. ApiDb passes its work to TestDatabase and fills in the columns the
 * tests do not vary. Server and client share one thread, so httpRequest() runs the event loop
 * itself while it collects and parses the answer.
 */
#include "apifixture.h"

#include "core/api.h"
#include "core/routes.h"
#include "testdatabase.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTest>

ApiDb::ApiDb() : m_db(new TestDatabase) {}

// Defined here, where TestDatabase is a complete type, as unique_ptr needs to delete it.
ApiDb::~ApiDb() = default;

bool ApiDb::isOpen() const
{
    return m_db->isOpen();
}

qlonglong ApiDb::exec(const QString &sql, const QVariantList &values)
{
    return m_db->exec(sql, values).lastInsertId().toLongLong();
}

int ApiDb::addCompetition(const QString &title, const QString &cdate)
{
    return m_db->addCompetition(
        title, cdate,
        {{QStringLiteral("city"), QStringLiteral("Town")}, {QStringLiteral("cdate2"), cdate}});
}

int ApiDb::addRound(int compId, int n, int series, int shots, int category, int gender)
{
    return m_db->addRound(compId, n, 70, series, shots, 1, category, gender);
}

int ApiDb::addArcher(int compId, const QString &lastname, int category, int gender)
{
    // First name and target are the same for each archer, so tests tell archers apart by last name
    // or id.
    return m_db->addArcher(compId, lastname, QStringLiteral("A"), category, gender,
                           {{QStringLiteral("target"), QStringLiteral("1a")}});
}

QString ApiDb::dump()
{
    return m_db->dump();
}

ApiServer::ApiServer(API *api) : m_server(new QHttpServer)
{
    registerRoutes(*m_server, api);
    // Port 0 lets the system pick a free port; listen() returns the chosen one, or 0 on failure.
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
}

ApiServer::~ApiServer() = default;

QString ApiServer::address() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(m_port);
}

HttpAnswer httpRequest(quint16 port, const QByteArray &method, const QByteArray &path,
                       const QByteArray &body)
{
    HttpAnswer answer;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // "Connection: close" makes the end of the connection usable as the end of an answer that
    // states no length.
    QByteArray request = method + ' ' + path
                         + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                           "Connection: close\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    QByteArray data;
    bool connected = false;
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        connected = true;
        socket.write(request);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { data += socket.readAll(); });

    // The server runs in this thread: spin the event loop until the answer is complete.
    QElapsedTimer timer;
    timer.start();
    qsizetype headerEnd = -1;
    qsizetype length = -1;
    // After 20 seconds the loop gives up and ok stays false, though status may already be set.
    while (timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The header can arrive in pieces; it is parsed once, as soon as its blank line is there.
        if (headerEnd < 0 && (headerEnd = data.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = data.left(headerEnd).split('\n');
            // "HTTP/1.1 404 Not Found" split at spaces gives 404 as its second part.
            answer.status = lines.value(0).split(' ').value(1).toInt();
            for (const QByteArray &l : lines) {
                const qsizetype colon = l.indexOf(':');
                // Header names are case-insensitive, hence the lower case; trimming the value
                // removes the "\r" left by splitting at "\n".
                const QByteArray name = l.left(colon).trimmed().toLower();
                const QByteArray value = l.mid(colon + 1).trimmed();
                if (name == "content-length")
                    length = value.toLongLong();
                else if (name == "content-type")
                    answer.contentType = value;
            }
        }
        // The 4 is the blank-line separator: with headerEnd 100 and length 20, the answer is
        // complete at 124 bytes.
        if (headerEnd >= 0 && length >= 0 && data.size() >= headerEnd + 4 + length) {
            answer.body = data.mid(headerEnd + 4, length);
            answer.ok = true;
            break;
        }
        // Without a Content-Length, the closed connection marks the end of the body.
        if (connected && socket.state() == QAbstractSocket::UnconnectedState && headerEnd >= 0) {
            answer.body = data.mid(headerEnd + 4);
            answer.ok = true;
            break;
        }
    }
    return answer;
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString failTrigger(const QString &event, const QString &message)
{
    // The message goes between single quotes as it is, so it must not contain one.
    if (TestDatabase::isMysql())
        return QStringLiteral("CREATE TRIGGER fail %1 FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
                              "MESSAGE_TEXT = '%2'")
            .arg(event, message);
    return QStringLiteral("CREATE TRIGGER fail %1 BEGIN SELECT RAISE(ABORT, '%2'); END")
        .arg(event, message);
}
