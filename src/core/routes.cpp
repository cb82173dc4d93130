#include "routes.h"

#include "api.h"

#include <QDebug>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QHttpServerRouter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <limits>

namespace Routes {

bool parseId(const QString &text, int *value)
{
    static const QRegularExpression re(QStringLiteral("\\A[+-]?\\d+\\z"));
    if (!re.match(text).hasMatch())
        return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok); // handles the leading '+'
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
    return 500;
}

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
    competition.remove(QStringLiteral("hedit"));
    return competition;
}

// A JSON number that is an integer, within [low, high].
bool integerIn(const QJsonValue &v, int low, int high, int *out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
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
    if (!api->slave.isEmpty())
        return ok(api->archersOf(compId));
    // The largest answer of all: written straight from the rows.
    RouteAnswer answer = ok({});
    answer.json = api->archersJson(compId);
    return answer;
}

RouteAnswer serie(API *api, int archerId, int serie, int round, const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return bad(QStringLiteral("the body is not a JSON object"));
    const QJsonValue shotsValue = doc.object().value(QStringLiteral("serie"));
    if (!shotsValue.isArray())
        return bad(QStringLiteral("\"serie\" is not an array"));
    const QJsonArray shots = shotsValue.toArray();
    for (qsizetype i = 0; i < shots.size(); ++i) {
        if (!shots.at(i).isObject())
            return bad(QStringLiteral("shot %1 is not an object").arg(i + 1));
        const QJsonObject shot = shots.at(i).toObject();
        int value = 0;
        if (!integerIn(shot.value(QStringLiteral("result")), 0, 11, &value))
            return bad(QStringLiteral("shot %1: \"result\" is not an integer in 0..11").arg(i + 1));
        // A shot without "extra_ten" is no inner ten.
        if (shot.contains(QStringLiteral("extra_ten"))
            && !integerIn(shot.value(QStringLiteral("extra_ten")), 0, 1, &value))
            return bad(QStringLiteral("shot %1: \"extra_ten\" is not 0 or 1").arg(i + 1));
    }
    const ApiResult address = api->checkSerieAddress(archerId, serie, round);
    if (!address.ok())
        return {address, {}};
    return {api->storeSerie(archerId, serie, round, shots), {}};
}

RouteAnswer serieSum(API *api, int archerId, int serie, int round, int sum)
{
    int maxSum = 0;
    const ApiResult address = api->checkSerieAddress(archerId, serie, round, &maxSum);
    if (!address.ok())
        return {address, {}};
    if (sum < 0 || (maxSum > 0 && sum > maxSum))
        return bad(QStringLiteral("the series sum %1 is outside 0..%2").arg(sum).arg(maxSum));
    return {api->storeSerieSum(archerId, serie, round, sum), {}};
}

} // namespace Routes

namespace {

using Status = QHttpServerResponder::StatusCode;

QHttpServerResponse respond(const RouteAnswer &answer)
{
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
    return req.body().size() > Routes::kMaxBodySize;
}

// A route without captures: answers whatever the handler gives.
void routePlain(QHttpServer &server, const QString &path,
                const std::function<QHttpServerResponse()> &handler)
{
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
        if (!Routes::parseId(a, &id))
            return notFound(req);
        if (oversized(req))
            return tooLarge();
        return respond(handler(id));
    });
}

} // namespace

void registerRoutes(QHttpServer &server, API *api)
{
    // Captures are taken as text of an optional sign and digits and parsed by the handlers,
    // so that a number beyond the int range is refused instead of wrapped.
    server.router()->addConverter(QMetaType::fromType<QString>(), QLatin1String("[+-]?\\d+"));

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
    routeById(server, QStringLiteral("/archer/<arg>"), [api](int id) {
        return RouteAnswer{ApiResult::success(), api->archer(id)};
    });
    routeById(server, QStringLiteral("/teams/<arg>"), [api](int id) {
        return RouteAnswer{ApiResult::success(), api->teams(id)};
    });
    routeById(server, QStringLiteral("/series/<arg>"), [api](int id) {
        return RouteAnswer{ApiResult::success(), api->series(id)};
    });
    server.route(QStringLiteral("/serie_sum/<arg>/<arg>/<arg>/<arg>"),
                 [api](const QString &a, const QString &s, const QString &r, const QString &v,
                       const QHttpServerRequest &req) {
                     int archer, serie, round, sum;
                     if (!Routes::parseId(a, &archer) || !Routes::parseId(s, &serie)
                         || !Routes::parseId(r, &round) || !Routes::parseId(v, &sum))
                         return notFound(req);
                     if (oversized(req))
                         return tooLarge();
                     return respond(Routes::serieSum(api, archer, serie, round, sum));
                 });
    server.route(
        QStringLiteral("/serie/<arg>/<arg>/<arg>"),
        [api](const QString &a, const QString &s, const QString &r, const QHttpServerRequest &req) {
            int archer, serie, round;
            if (!Routes::parseId(a, &archer) || !Routes::parseId(s, &serie)
                || !Routes::parseId(r, &round))
                return notFound(req);
            if (oversized(req))
                return tooLarge();
            return respond(Routes::serie(api, archer, serie, round, req.body()));
        });
}
