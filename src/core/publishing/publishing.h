#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

// Publishing a competition to the web service that shows it to the public: the document
// sent, and what is kept of the service's answer. Free of widgets; reads and writes the
// default connection.
//
// The service takes the document as gzip-compressed JSON POSTed to <base>/api/publish
// and answers with the competition's edit key ("hedit", sent back as "hash" the next
// time), the key of its public page ("hpub", shown at <base>/c/<hpub>) and its own ids of
// the archers ("archers": [{"id", "ext_id"}, ...]).
namespace Publishing {

// The settings key that holds the service's base address (scheme, host, port).
inline constexpr char settingsKey[] = "publish_url";

// Whether a base address may be used: https, or plain http to this machine (a service
// on loopback); the edit key travels with every publication.
bool isAllowedServiceAddress(const QString &base);
// <base>/api/publish
QString publishUrl(const QString &base);
// <base>/c/<hpub>
QString publicPageUrl(const QString &base, const QString &hpub);
// Whether a public page key is safe to put into an address: 1 to 128 characters of
// letters, digits, "-" and "_".
bool isValidPublicKey(const QString &hpub);

// {"competition": {...}} with the competition's row, its archers (each with "series",
// "shots", "round_results", "finals", "final_shots" and "final_add_order"), its teams
// (each with "team_shots", "team_rounds" and "team_members"), the user divisions and the
// competition's rounds, disciplines, judges, elimination and normative settings. Every
// array is present, empty when there is nothing. An empty object when the competition
// does not exist or cannot be read (*error tells why).
QJsonObject buildDocument(int compId, QString *error = nullptr);

// The archer ids a document carries.
QSet<int> archerIds(const QJsonObject &document);

struct Answer
{
    bool ok = false;
    QString error; // why nothing is stored, when !ok
    QJsonValue hedit;
    QString hpub;
    struct ArcherId
    {
        int id;
        int extId;
    };
    QList<ArcherId> archers;
};

// Reads the service's answer. Only a 2xx answer whose body is a JSON object holding
// "hedit" and a valid "hpub" is usable; a numeric "hedit" must be a whole number within
// 64 bits, and a numeric archer "id" or "ext_id" a whole number within 32 bits (one that is
// no number reads as 0).
Answer readAnswer(int httpStatus, const QByteArray &body);

// Stores a usable answer in one transaction: hedit and hpub of the competition, and the
// service's id of every archer that belongs to the competition and was sent
// (`sentArcherIds`); other ids in the answer are left alone. False with *error when the
// database refused; nothing is then stored.
bool storeAnswer(int compId, const Answer &answer, const QSet<int> &sentArcherIds,
                 QString *error = nullptr);

} // namespace Publishing
