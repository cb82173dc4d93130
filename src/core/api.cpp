#include "api.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

API::API(QObject *parent) : QObject(parent), manager(new QNetworkAccessManager(this)) {}
API::~API() = default;
QJsonObject API::test() { return {{QStringLiteral("result"), QStringLiteral("ok")}}; }
QJsonObject API::competitions() { return {}; }
QJsonObject API::divizions() { return {}; }
QJsonObject API::competition(int) { return {}; }
QJsonObject API::archers(int, int) { return {}; }
QJsonObject API::archersOf(int) { return {}; }
QJsonObject API::archer(int) { return {}; }
QJsonObject API::series(int) { return {}; }
QJsonObject API::teams(int) { return {}; }
bool API::serie(int, int, int, QJsonArray) { return false; }
bool API::serie_sum(int, int, int, int) { return false; }
ApiResult API::storeSerie(int, int, int, const QJsonArray &) { return {}; }
ApiResult API::storeSerieSum(int, int, int, int) { return {}; }
ApiResult API::checkSerieAddress(int, int, int, int *) { return {}; }
void API::setSlave(const QString &master) { slave = master; }
QNetworkReply *API::request(QString, QJsonObject, bool) { return nullptr; }
QNetworkReply *API::requestGet(QString, bool) { return nullptr; }
QNetworkReply *API::requestGzip(QString, QJsonObject) { return nullptr; }
bool API::replySucceeded(QNetworkReply *) { return false; }
QJsonObject API::parseReply(QNetworkReply *) { return {}; }
QJsonObject API::parseReply(QByteArray) { return {}; }
void API::compsReceived(QNetworkReply *) {}
