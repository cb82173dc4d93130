#pragma once

#include "core/api.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <utility>

class QHttpServer;

// Registers the HTTP/JSON routes that tablets and slave instances use.
void registerRoutes(QHttpServer &server, API *api);

// What a route answers, before it is turned into an HTTP response. The handlers below know
// nothing of the transport: they parse and check their input, call the data service and
// say what kind of answer it is; httpStatus() alone maps the kind to a status code.
struct RouteAnswer
{
    RouteAnswer(ApiResult result = {}, QJsonObject body = {}, QByteArray json = {})
        : result(std::move(result)), body(std::move(body)), json(std::move(json))
    {}

    ApiResult result;
    QJsonObject body; // answered when result is Ok
    QByteArray json;  // when not empty: the body, already serialised compactly
};

namespace Routes {

// Bodies above this size are refused (413) before any handler runs.
constexpr qsizetype kMaxBodySize = 1024 * 1024;

// An id capture: optional sign and decimal digits that fit a 32-bit int.
bool parseId(const QString &text, int *value);

int httpStatus(ApiResult::Kind kind);
// The JSON body of an answer: the handler's object, or {"error": message}.
QJsonObject answerBody(const RouteAnswer &answer);

RouteAnswer competitions(API *api);
RouteAnswer competition(API *api, int id);
RouteAnswer archers(API *api, int compId);

// The series writes answer once the series is committed (or refused): `answer` runs then,
// in the API object's thread, perhaps after the call returned.
using Answer = std::function<void(const RouteAnswer &)>;
// Route 11: body is the raw request body, {"serie": [{"result": r, "extra_ten": x}, ...]}.
void serie(API *api, int archerId, int serie, int round, const QByteArray &body,
           const Answer &answer);
void serieSum(API *api, int archerId, int serie, int round, int sum, const Answer &answer);

} // namespace Routes
