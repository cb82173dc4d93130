/*
 * Accepts loopback connections, gathers the bytes of each socket until a whole HTTP request has
 * arrived, records it and hands it to the handler registered for its path. The handler answers
 * through the static helpers, at once or later, or leaves the client waiting. Everything is driven
 * by socket signals, so the thread that owns the server must run an event loop for requests to be
 * served.
 */
#include "fakehttpserver.h"

#include <QTcpSocket>

FakeHttpServer::FakeHttpServer()
{
    // Port 0 lets the system pick a free port, so parallel runs do not collide; port() and url()
    // give the real one afterwards.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onConnection);
}

FakeHttpServer::~FakeHttpServer()
{
    m_server.close();
}

QString FakeHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

// A second handler for the same path replaces the first. Paths are matched without their query, so
// register them without one.
void FakeHttpServer::on(const QString &path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

int FakeHttpServer::count(const QString &path) const
{
    int n = 0;
    for (const Request &r : m_requests)
        n += r.path == path.toUtf8() ? 1 : 0;
    return n;
}

void FakeHttpServer::onConnection()
{
    // One newConnection signal can stand for several waiting clients, so the queue is emptied each
    // time.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

// May run many times for one request, since TCP delivers it in arbitrary pieces; nothing is
// recorded until head and body are complete.
void FakeHttpServer::onData(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    Request request;
    // "POST /a?b=1 HTTP/1.1" gives the method POST and the path /a. value() yields an empty array
    // for a missing part instead of failing.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1).split('?').value(0);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                   lines.at(i).mid(colon + 1).trimmed());
    }
    // Without a Content-Length the body counts as empty.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's "\r\n\r\n": with headEnd 100 and a length of 50, 154 bytes must be
    // there.
    if (buffer.size() < headEnd + 4 + length)
        return; // the body is still on its way
    request.body = buffer.mid(headEnd + 4, length);
    // Emptied before the handler runs, so later data on this socket is not parsed together with
    // this request.
    buffer.clear();
    m_requests.append(request);

    const Handler handler = m_handlers.value(QString::fromUtf8(request.path));
    if (handler)
        handler(request, socket);
    else
        reply(socket, 404, "<html><body>Not Found</body></html>");
}

namespace {

QByteArray head(int status, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    for (const auto &kv : headers)
        h += kv.first + ": " + kv.second + "\r\n";
    return h;
}

} // namespace

void FakeHttpServer::reply(QTcpSocket *socket, int status, const QByteArray &body, Framing framing,
                           const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QByteArray out = head(status, headers) + "Connection: close\r\n";
    switch (framing) {
    case Framing::Length:
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        break;
    case Framing::Chunked:
        out += "Transfer-Encoding: chunked\r\n\r\n";
        // A body of 2500 bytes goes out as chunks of 1000, 1000 and 500, with the hexadecimal
        // sizes 3e8, 3e8 and 1f4. An empty body has just the closing zero chunk.
        for (qsizetype at = 0; at < body.size(); at += 1000) {
            const QByteArray piece = body.mid(at, 1000);
            out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        out += "0\r\n\r\n";
        break;
    case Framing::Close:
        out += "\r\n" + body;
        break;
    }
    socket->write(out);
    // Closes once everything has been written.
    socket->disconnectFromHost();
}

void FakeHttpServer::redirect(QTcpSocket *socket, const QString &location, int status)
{
    reply(socket, status, "moved", Framing::Length, {{"Location", location.toUtf8()}});
}

// Announces the full size of body but sends only its first part and leaves the connection open, so
// the client keeps waiting for the rest.
void FakeHttpServer::stall(QTcpSocket *socket, const QByteArray &body, int sent)
{
    socket->write(head(200, {}) + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                  + body.left(sent));
    socket->flush();
}
