#pragma once

#include "core/apiresult.h"
#include "core/scoring/scorerules.h"

#include <QJsonArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVariant>
#include <QVector>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>

class QSqlDatabase;
class QSqlQuery;
namespace Sql {
class Transaction;
}

// The statements of a series write, as SeriesStore runs them (bound in the order of their
// "?"), for a caller that must run the very same ones.
namespace SeriesWriteSql {
// archer, serie, round
QString deleteSeries();
QString deleteShots();
// `rows` shots of archer, serie, round, result, extra_ten each
QString insertShots(int rows);
// archer, serie, round, sum
QString insertSeries();
// The round's positive total, total, nines, tens and extra tens over what is stored now,
// and whether its round row exists: archer and round six times over.
QString roundFigures();
// result, nines, tens, extra_tens, archer, round
QString updateRoundResult();
// archer, round, result, nines, tens, extra_tens
QString insertRoundResult();
} // namespace SeriesWriteSql

// The series write on one connection: the check of a series address and the replacement of
// one series with its archer's round row recomputed, in one transaction. The statements are
// prepared once per connection and kept; compiling them anew for every series costs as much
// as running them. Used from one thread at a time (the connection's own).
class SeriesStore
{
public:
    struct Shot
    {
        int result = 0;
        int extraTen = 0;
    };

    explicit SeriesStore(const QString &connectionName);
    ~SeriesStore();
    SeriesStore(const SeriesStore &) = delete;
    SeriesStore &operator=(const SeriesStore &) = delete;

    // The archer exists (NotFound otherwise), its competition has the round, and serie lies
    // in 1..that round's number of series. On success *limit (when given) receives what the
    // round lets the archer shoot and score (ScoreRules::RoundRows).
    ApiResult checkAddress(int archerId, int serie, int round,
                           ScoreRules::RoundLimit *limit = nullptr);

    // Replaces one series (archer, series number, round number) and recomputes the archer's
    // round row, all in one transaction: either every statement takes effect or none does.
    // shots null stores the sum only. A series stored exactly so already is left as it is
    // (the result says unchanged): the round row keeps a total or count typed over it. A
    // closed connection is a failure, never reopened here.
    ApiResult write(int archerId, int serie, int round, const QVector<Shot> *shots, int sum);

    // The shots of a series as the data service receives them ("result", "extra_ten").
    static QVector<Shot> shotsOf(const QJsonArray &shots);

    // A series as a tablet sends it.
    struct Series
    {
        int archerId = 0;
        int serie = 0;
        int round = 0;
        bool sumOnly = false; // the sum alone, which must fit the round's shots
        QVector<Shot> shots;
        int sum = 0;
    };
    // Whether the series may be stored (BadRequest with the reason otherwise): its address
    // (checkAddress), no more shots than a series of the round holds, each shot a score of
    // the archer's face (ScoreRules::isScoreOf), a sum within what those shots can score on
    // it (ScoreRules::maxScore), and the round, with the archer's other series as stored
    // now, within its shots and what they can score. A round that an older version left
    // beyond that still takes a series that lowers it, so that it can be mended.
    ApiResult check(const Series &s);

    // Checks every series (check) and writes
    // those that pass, all in one transaction with one commit. When a write fails, that
    // transaction is rolled back and every series is written again in one of its own, so
    // that a series that cannot be stored fails alone. The results are in request order.
    QVector<ApiResult> checkAndWrite(const QVector<const Series *> &all);

private:
    ApiResult checkOnce(const Series &s);
    ApiResult writeOnce(QSqlDatabase &db, int archerId, int serie, int round,
                        const QVector<Shot> *shots, int sum);
    // The statements of one series in t; *step names the one that failed. *unchanged tells
    // that the series was stored so already and nothing was written.
    void writeIn(Sql::Transaction &t, QSqlDatabase &db, int archerId, int serie, int round,
                 const QVector<Shot> *shots, int sum, QString *step, bool *unchanged);
    // Whether exactly this series is stored (its one series row with this sum and these
    // shots in order) and its round has a row.
    bool storedAlready(Sql::Transaction &t, QSqlDatabase &db, int archerId, int serie, int round,
                       const QVector<Shot> *shots, int sum, QString *step);
    QSqlQuery *run(Sql::Transaction &t, QSqlDatabase &db, const char *what, const QString &sql,
                   std::initializer_list<QVariant> values, QString *step);
    QSqlQuery *statement(QSqlDatabase &db, const QString &sql, QString *error);

    QString m_connection;
    struct Statements;
    std::unique_ptr<Statements> m_statements;
};

// What every round of an archer's competition lets him shoot and score, by round number, read
// on db (a round's rows through ScoreRules::RoundRows). False, with *error, when the rows
// cannot be read or there is no such archer.
bool archerRoundLimits(int archerId, QMap<int, ScoreRules::RoundLimit> *limits, QString *error,
                       const QSqlDatabase &db);

// Series writes in a thread of their own, on a connection of their own to the database of the
// default connection (opened by Database::openClone, and opened anew when the default
// connection has been replaced). The desk's event loop hands a tablet's series over and goes on
// serving while the disk commits it; the results come back in posting order, which is the
// order of the commits. The jobs that wait while a commit is made are written together in
// the next transaction: with many tablets at once the disk is flushed once for all of them.
class SeriesWriter : public QThread
{
public:
    struct Job
    {
        SeriesStore::Series series;
        QJsonArray shotObjects; // handed back with the result (never read by the writer)
        QString connection;     // identifies the default connection's database
        std::function<void(const ApiResult &)> done; // run by the taker of the result
    };
    // Jobs written in one transaction at most: they wait for the same commit.
    static constexpr int kMaxJobsPerCommit = 64;

    // `resultWaiting` runs in the writer's thread whenever a result is ready and none was
    // waiting before: it must only schedule takeDone() in the taker's thread.
    explicit SeriesWriter(std::function<void()> resultWaiting);
    // Finishes the jobs already posted, then ends the thread.
    ~SeriesWriter() override;

    void post(Job job);
    // Blocks until every posted job is done (its result waiting or taken).
    void waitIdle();
    // The oldest result not taken yet; false when none waits.
    bool takeDone(Job *job, ApiResult *result);

    // Text that changes when the default connection points to another database.
    static QString defaultConnectionKey();

protected:
    void run() override;

private:
    QVector<ApiResult> process(const std::vector<Job> &jobs);
    void closeConnection();

    std::function<void()> m_resultWaiting;
    QMutex m_mutex;
    QWaitCondition m_wake; // a job was posted, or the writer must stop
    QWaitCondition m_idle; // a job is done
    std::deque<Job> m_jobs;
    std::deque<std::pair<Job, ApiResult>> m_done;
    bool m_busy = false;
    bool m_stopping = false;

    // Only touched in the writer's thread.
    QString m_connectionName;
    QString m_connectionKey;
    QString m_openError;
    bool m_haveConnection = false;
    std::unique_ptr<SeriesStore> m_store;
};
