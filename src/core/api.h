#pragma once

#include "core/apiresult.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class SeriesStore;
class SeriesWriter;

// The data service: every read of competition data and every series write goes through
// the one API object of the process. In slave mode (slave not empty) the reads and the
// series writes go to the master instance over HTTP instead of the local database.
class API : public QObject
{
    Q_OBJECT
public:
    explicit API(QObject *parent = nullptr);
    ~API() override;

    // ---- reads (JSON objects whose keys are the column names) ----
    QJsonObject test();
    QJsonObject competitions();
    QJsonObject divizions();
    QJsonObject competition(int id);
    // {"archers": [...]} of a competition; replaces archersCache. The second argument is unused.
    QJsonObject archers(int comp_id, int);
    // The same answer as archers(), leaving archersCache alone (served to tablets, whose
    // requests must not change which competition the desk's cache belongs to).
    QJsonObject archersOf(int comp_id);
    // archersOf() as compact JSON text, written straight from the rows (normal mode only).
    QByteArray archersJson(int comp_id);
    QJsonObject archer(int id);
    QJsonObject series(int archer_id);
    QJsonObject teams(int);

    // ---- series writes ----
    // Both replace one series (archer, series number, round number) and recompute the
    // archer's round row in one transaction. They return false, with nothing changed and
    // no signal emitted, when the series does not pass SeriesStore::check (more shots than
    // a series of the round holds, a shot its face cannot score, a sum or round total beyond
    // what its shots can score) or the database or the master refuses the write. A series
    // that is stored so already is taken (true) without a write, a cache patch or a signal.
    bool serie(int archer_id, int serie, int round, QJsonArray shots);
    bool serie_sum(int archer_id, int serie, int round, int sum);
    // The same writes with the reason of a failure.
    ApiResult storeSerie(int archer_id, int serie, int round, const QJsonArray &shots);
    ApiResult storeSerieSum(int archer_id, int serie, int round, int sum);
    // Checks that a series address can be written: the archer exists (NotFound otherwise),
    // its competition has the round, and serie lies in 1..that round's number of series.
    ApiResult checkSerieAddress(int archer_id, int serie, int round);

    // The writes of the tablets' HTTP routes: the series is checked as every series is
    // (SeriesStore::check: its address, its shots and sum, the round's total), then stored
    // as storeSerie() and storeSerieSum() store it, with the same cache patch and signals.
    // In normal mode the statements run in a thread of their own on a connection of their
    // own, so that this thread goes on serving while the disk commits; `done` runs in this
    // object's thread once the series is committed (after the patch and the signals) or
    // refused. Results are delivered in the order of the requests. In slave mode the master
    // is asked at once.
    void storeSerieLater(int archer_id, int serie, int round, const QJsonArray &shots,
                         std::function<void(const ApiResult &)> done);
    void storeSerieSumLater(int archer_id, int serie, int round, int sum,
                            std::function<void(const ApiResult &)> done);

    // The cached copy of an archer of the current competition; false when the cache does
    // not hold it.
    bool cachedArcher(int archer_id, QJsonObject *archer);

    // ---- HTTP client (slave mode and publishing) ----
    void setSlave(const QString &master);
    // POST body to the master (null in normal mode). With wait the call returns once the
    // reply has finished or the time-out has aborted it. The caller owns the reply.
    QNetworkReply *request(QString path, QJsonObject body, bool wait);
    // GET from the master (null in normal mode).
    QNetworkReply *requestGet(QString path, bool wait);
    // POSTs body as gzip-compressed JSON to a complete URL and waits for the reply (at most
    // requestTimeoutMs). Null, with nothing sent, when the body could not be compressed.
    QNetworkReply *requestGzip(QString url, QJsonObject body);
    // True when a finished reply carries a 2xx answer and no network error (time-out included).
    static bool replySucceeded(QNetworkReply *reply);
    QJsonObject parseReply(QNetworkReply *reply);
    QJsonObject parseReply(QByteArray bytes);

    QString slave;
    QNetworkAccessManager *manager = nullptr;
    QJsonArray archersCache;
    // Every request to the master or the web service is aborted after this many ms.
    int requestTimeoutMs = 10000;

signals:
    void gotCompetitions(QJsonObject *comps);
    void serieUpdated(int archer_id, int round, int serie, QJsonArray sserie);
    void serieUpdated(int archer_id, int round, int serie, int result);
    void updateResults(int archer_id, int round);

public slots:
    void compsReceived(QNetworkReply *reply);

private:
    friend class ApiReference;
    QJsonObject slaveRead(const QString &path);
    bool waitForReply(QNetworkReply *reply);
    ApiResult postToMaster(const QString &path, const QJsonObject &body);
    QJsonObject readArchers(int comp_id);
    // The straightforward reading (six statements per archer); kept to check readArchers.
    QJsonObject readArchersPerArcher(int comp_id);
    QJsonObject archerObject(int id, bool full);
    int cachedArcherIndex(int archer_id);
    void patchCacheSerie(int archer_id, int serie, int round, const QJsonArray &shots);
    void patchCacheSerieSum(int archer_id, int serie, int round, int sum);
    // After a stored series: the cache patch and the signals.
    void serieStored(int archer_id, int serie, int round, const QJsonArray &shots);
    void serieSumStored(int archer_id, int serie, int round, int sum);
    QHash<int, int> m_cacheIndex; // archer id -> position in archersCache (a hint)
    // Round, series and result of every cached shot of an archer, for the shots array they
    // were read from.
    struct ShotIndex
    {
        struct Address
        {
            int round;
            int serie;
            int result;
        };
        QJsonArray shots;
        QVector<Address> addresses;
    };
    QHash<int, ShotIndex> m_shotIndex;

    void postWrite(int archer_id, int serie, int round, bool sumOnly, const QJsonArray &shots,
                   int sum, std::function<void(const ApiResult &)> done);
    // Hands over the results of the writer that wait, in order.
    void deliverWrites();
    // Waits for the writer's jobs and delivers their results: a write of this thread must
    // come after every series a tablet had sent before it.
    void finishWrites();
    std::unique_ptr<SeriesStore> m_store; // on the default connection, for this thread
    std::unique_ptr<SeriesWriter> m_writer;
};
