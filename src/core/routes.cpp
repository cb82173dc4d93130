/*
 * Maps HTTP paths to calls on the API object and turns their results into JSON responses.
 * registerRoutes() binds the paths; a handler parses its captures with parseId(), checks the body
 * size, calls the API directly or through a Routes function, and respond() renders the resulting
 * RouteAnswer. Reading routes answer before their handler returns. The two routes that store a
 * series or its sum pass a callback instead, and a Later object holds the responder until the
 * result arrives.
 */
#include "routes.h"

#include "api.h"
#include "core/scoring/scorerules.h"

#include <QDebug>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QHttpServerRouter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace Routes {

// Leaves *value untouched on failure. The pattern comes first because toLongLong() alone would
// also accept surrounding blanks.
bool parseId(const QString &text, int *value)
{
    static const QRegularExpression re(QStringLiteral("\\A[+-]?\\d+\\z"));
    if (!re.match(text).hasMatch())
        return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok); // handles the leading '+'
    // Parsing into 64 bits lets the range check see the real number: "2147483648" converts but is
    // refused here, and a text too long even for 64 bits clears ok.
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *value = int(v);
    return true;
}

int httpStatus(ApiResult::Kind kind)
{
    switch (kind) {
    case ApiResult::Ok:
        return 200;
    case ApiResult::BadRequest:
        return 400;
    case ApiResult::NotFound:
        return 404;
    case ApiResult::TooLarge:
        return 413;
    case ApiResult::Failed:
        return 500;
    }
    // Reached only by a value outside the listed kinds. The switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return 500;
}

// A failed result drops the body and sends its message alone.
QJsonObject answerBody(const RouteAnswer &answer)
{
    if (answer.result.ok())
        return answer.body;
    return {{QStringLiteral("error"), answer.result.message}};
}

namespace {

RouteAnswer ok(const QJsonObject &body)
{
    return {ApiResult::success(), body};
}

RouteAnswer bad(const QString &message)
{
    return {ApiResult::failure(ApiResult::BadRequest, message), {}};
}

// The publication key is a credential of the desk: it never leaves over HTTP.
QJsonObject withoutCredential(QJsonObject competition)
{
    // The parameter is a copy, so the caller's object keeps its key; removing an absent key does
    // nothing.
    competition.remove(QStringLiteral("hedit"));
    return competition;
}

// A JSON number that is an integer, within [low, high].
bool integerIn(const QJsonValue &v, int low, int high, int *out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The range is checked before the cast, so int(d) can always hold the value. 10.0 passes as
    // 10, 9.5 fails the floor comparison, and *out is written only on success.
    if (!std::isfinite(d) || d != std::floor(d) || d < low || d > high)
        return false;
    *out = int(d);
    return true;
}

} // namespace

RouteAnswer competitions(API *api)
{
    QJsonObject answer = api->competitions();
    QJsonArray list = answer.value(QStringLiteral("competitions")).toArray();
    // Qt's JSON containers hand out copies, so each changed object must be put back into the list,
    // and the list back into the answer.
    for (int i = 0; i < list.size(); ++i)
        list.replace(i, withoutCredential(list.at(i).toObject()));
    answer.insert(QStringLiteral("competitions"), list);
    return ok(answer);
}

RouteAnswer competition(API *api, int id)
{
    return ok(withoutCredential(api->competition(id)));
}

RouteAnswer archers(API *api, int compId)
{
    // With slave set the answer is built as an object. Otherwise the JSON bytes go into
    // answer.json, which respond() sends as they are; if they are empty it falls back to the empty
    // body.
    if (!api->slave.isEmpty())
        return ok(api->archersOf(compId));
    // The largest answer of all: written straight from the rows.
    RouteAnswer answer = ok({});
    answer.json = api->archersJson(compId);
    return answer;
}

// Checks the whole body before the API sees any of it, so a bad last shot means that nothing of
// the series is stored. Each refusal answers and returns at once. An empty array passes the checks
// and is handed on.
void serie(API *api, int archerId, int serie, int round, const QByteArray &body,
           const Answer &answer)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return answer(bad(QStringLiteral("the body is not a JSON object")));
    const QJsonValue shotsValue = doc.object().value(QStringLiteral("serie"));
    if (!shotsValue.isArray())
        return answer(bad(QStringLiteral("\"serie\" is not an array")));
    const QJsonArray shots = shotsValue.toArray();
    for (qsizetype i = 0; i < shots.size(); ++i) {
        if (!shots.at(i).isObject())
            return answer(bad(QStringLiteral("shot %1 is not an object").arg(i + 1)));
        const QJsonObject shot = shots.at(i).toObject();
        int value = 0;
        // A missing "result" is no number and is refused like 7.5. The parsed value serves only
        // this check; the array is passed on unchanged. Messages count shots from 1.
        if (!integerIn(shot.value(QStringLiteral("result")), 0, ScoreRules::MaxShotValue, &value))
            return answer(bad(QStringLiteral("shot %1: \"result\" is not an integer in 0..%2")
                                  .arg(i + 1)
                                  .arg(ScoreRules::MaxShotValue)));
        // A shot without "extra_ten" is no inner ten.
        if (shot.contains(QStringLiteral("extra_ten"))
            && !integerIn(shot.value(QStringLiteral("extra_ten")), 0, 1, &value))
            return answer(bad(QStringLiteral("shot %1: \"extra_ten\" is not 0 or 1").arg(i + 1)));
    }
    // The callback captures answer by value because it may run after this function has returned,
    // when the reference would no longer be valid.
    api->storeSerieLater(archerId, serie, round, shots, [answer](const ApiResult &r) {
        answer({r, {}});
    });
}

void serieSum(API *api, int archerId, int serie, int round, int sum, const Answer &answer)
{
    api->storeSerieSumLater(archerId, serie, round, sum, [answer](const ApiResult &r) {
        answer({r, {}});
    });
}

} // namespace Routes

namespace {

using Status = QHttpServerResponder::StatusCode;

QHttpServerResponse respond(const RouteAnswer &answer)
{
    // Ready-made bytes are used only for a successful result and go out with the default status
    // 200; a failure takes its status from the result's kind.
    if (answer.result.ok() && !answer.json.isEmpty())
        return QHttpServerResponse(QByteArrayLiteral("application/json"), answer.json);
    return QHttpServerResponse(Routes::answerBody(answer),
                               Status(Routes::httpStatus(answer.result.kind)));
}

// A capture that does not fit an int is a path that matches no route.
QHttpServerResponse notFound(const QHttpServerRequest &req)
{
    qDebug() << "missing handler:" << req.url().path();
    return QHttpServerResponse(Status::NotFound);
}

QHttpServerResponse tooLarge()
{
    return respond(
        {ApiResult::failure(ApiResult::TooLarge, QStringLiteral("request body too large")), {}});
}

bool oversized(const QHttpServerRequest &req)
{
    // A body of exactly kMaxBodySize bytes is still accepted.
    return req.body().size() > Routes::kMaxBodySize;
}

// The responder of a route that may answer after its handler returned. The answer is
// written once, and only while the connection is still there (a tablet that gave up has
// gone, and its socket with it).
class Later
{
public:
    // The responder can only be moved, while a std::function needs a callable that can be copied.
    // Shared state lets each copy of Later refer to the one responder.
    explicit Later(QHttpServerResponder &&responder)
        : m_state(std::make_shared<State>(std::move(responder)))
    {}

    void send(const QHttpServerResponse &response) const
    {
        // The first write moves the responder away, so a second must never happen; the flag sits
        // in the shared state and so holds for all copies. The QPointer turns null once the socket
        // is destroyed.
        if (m_state->sent || !m_state->socket
            || m_state->socket->state() != QAbstractSocket::ConnectedState)
            return;
        m_state->sent = true;
        response.write(std::move(m_state->responder));
        // Out now rather than at the next pass of the event loop: the tablet is waiting.
        m_state->socket->flush();
    }
    Routes::Answer answer() const
    {
        // Capturing a copy of this object keeps the state alive for as long as the callback
        // exists, even after the route handler has returned.
        return [later = *this](const RouteAnswer &a) { later.send(respond(a)); };
    }

private:
    struct State
    {
        // Members are initialised in the order of their declaration, so responder must stay
        // declared before socket: socket is read from the member after the move, not from the
        // emptied parameter.
        explicit State(QHttpServerResponder &&r)
            : responder(std::move(r)), socket(responder.socket())
        {}
        QHttpServerResponder responder;
        QPointer<QTcpSocket> socket;
        bool sent = false;
    };
    std::shared_ptr<State> m_state;
};

// A route without captures: answers whatever the handler gives.
void routePlain(QHttpServer &server, const QString &path,
                const std::function<QHttpServerResponse()> &handler)
{
    // The handler is copied into the route because the caller's argument is gone by the time a
    // request arrives.
    server.route(path, [handler](const QHttpServerRequest &req) {
        if (oversized(req))
            return tooLarge();
        return handler();
    });
}

// A route with one id capture. An id that does not fit an int is a path that matches no route.
void routeById(QHttpServer &server, const QString &path,
               const std::function<RouteAnswer(int)> &handler)
{
    server.route(path, [handler](const QString &a, const QHttpServerRequest &req) {
        int id;
        // The id is parsed before the size is checked, so a number beyond the int range gives 404
        // even with an oversized body. From here on id is set.
        if (!Routes::parseId(a, &id))
            return notFound(req);
        if (oversized(req))
            return tooLarge();
        return respond(handler(id));
    });
}

} // namespace

// The handlers keep the raw api pointer, so it must outlive the server's use of these routes.
void registerRoutes(QHttpServer &server, API *api)
{
    // Captures are taken as text of an optional sign and digits and parsed by the handlers,
    // so that a number beyond the int range is refused instead of wrapped.
    server.router()->addConverter(QMetaType::fromType<QString>(), QLatin1String("[+-]?\\d+"));

    // The converter above has to be in place first, since route() builds a path's pattern from the
    // converters known at that moment.
    routePlain(server, QStringLiteral("/"),
               [] { return QHttpServerResponse(QStringLiteral("Hello world")); });
    routePlain(server, QStringLiteral("/test"), [api] {
        return respond({ApiResult::success(), api->test()});
    });
    routePlain(server, QStringLiteral("/competitions"),
               [api] { return respond(Routes::competitions(api)); });
    routePlain(server, QStringLiteral("/divizions"), [api] {
        return respond({ApiResult::success(), api->divizions()});
    });
    routeById(server, QStringLiteral("/competition/<arg>"),
              [api](int id) { return Routes::competition(api, id); });
    routeById(server, QStringLiteral("/archers/<arg>"),
              [api](int id) { return Routes::archers(api, id); });
    // The lookup returns a bare object without a result kind, so the answer is marked a success
    // whatever the object holds.
    routeById(server, QStringLiteral("/archer/<arg>"), [api](int id) {
        return RouteAnswer{ApiResult::success(), api->archer(id)};
    });
    routeById(server, QStringLiteral("/teams/<arg>"), [api](int id) {
        return RouteAnswer{ApiResult::success(), api->teams(id)};
    });
    routeById(server, QStringLiteral("/series/<arg>"), [api](int id) {
        return RouteAnswer{ApiResult::success(), api->series(id)};
    });
    // The captures are archer, series, round and sum: /serie_sum/12/3/1/27 stores 27 for series 3
    // of round 1 of archer 12.
    server.route(QStringLiteral("/serie_sum/<arg>/<arg>/<arg>/<arg>"),
                 [api](const QString &a, const QString &s, const QString &r, const QString &v,
                       const QHttpServerRequest &req, QHttpServerResponder &&responder) {
                     const Later later(std::move(responder));
                     int archer, serie, round, sum;
                     // Parsing stops at the first failure, so the four numbers may be used only
                     // after this test has passed.
                     if (!Routes::parseId(a, &archer) || !Routes::parseId(s, &serie)
                         || !Routes::parseId(r, &round) || !Routes::parseId(v, &sum))
                         return later.send(notFound(req));
                     if (oversized(req))
                         return later.send(tooLarge());
                     Routes::serieSum(api, archer, serie, round, sum, later.answer());
                 });
    server.route(QStringLiteral("/serie/<arg>/<arg>/<arg>"),
                 [api](const QString &a, const QString &s, const QString &r,
                       const QHttpServerRequest &req, QHttpServerResponder &&responder) {
                     const Later later(std::move(responder));
                     int archer, serie, round;
                     if (!Routes::parseId(a, &archer) || !Routes::parseId(s, &serie)
                         || !Routes::parseId(r, &round))
                         return later.send(notFound(req));
                     if (oversized(req))
                         return later.send(tooLarge());
                     // The body is parsed before serie() returns, so nothing refers to the request
                     // when the late answer is sent.
                     Routes::serie(api, archer, serie, round, req.body(), later.answer());
                 });
}
