#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A small HTTP/1.1 server on loopback for the network tests, written on plain sockets so
// that a test can answer the way real servers misbehave: without a size, chunked, closing
// the connection to end the body, with a redirect, with an error page, stalling half-way
// or not at all.
//
//     FakeHttpServer server;
//     server.on("/vantrel/updates.json", [](const FakeHttpServer::Request &, QTcpSocket *s) {
//         FakeHttpServer::reply(s, 200, R"({"updates": {}})");
//     });
//     const QString url = server.url("/vantrel/updates.json");
//
// A path without a handler answers 404. Every request is recorded.
class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;                      // without the query
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    using Handler = std::function<void(const Request &, QTcpSocket *)>;

    enum class Framing {
        Length,  // Content-Length
        Chunked, // Transfer-Encoding: chunked, in pieces
        Close,   // no size: the body ends when the connection closes
    };

    FakeHttpServer();
    ~FakeHttpServer() override;

    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path) const;
    void on(const QString &path, Handler handler);
    const QList<Request> &requests() const { return m_requests; }
    int count(const QString &path) const;

    // Writes a whole answer and closes the connection once it is sent.
    static void reply(QTcpSocket *socket, int status, const QByteArray &body,
                      Framing framing = Framing::Length,
                      const QList<QPair<QByteArray, QByteArray>> &headers = {});
    static void redirect(QTcpSocket *socket, const QString &location, int status = 302);
    // Sends the head and the first `sent` bytes of a body announced as `announced` bytes
    // long, and then nothing more.
    static void stall(QTcpSocket *socket, const QByteArray &body, int sent);

private:
    void onConnection();
    void onData(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, Handler> m_handlers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
};
