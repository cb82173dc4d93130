/*
 * Checks archery series against the limits of their round and stores them with the figures derived
 * from them, either directly on a connection or through a background thread. A series passes the
 * tests of address, shots, sum and round total in turn; the write then replaces its rows, sums the
 * round again and has the team figures recomputed, all in one transaction. SeriesStore keeps its
 * prepared statements between calls, so a failure with kept statements leads to one more attempt
 * with fresh ones. SeriesWriter queues jobs under a mutex, writes neighbouring jobs for one
 * database as a batch and queues the results in the same order. Its store and connection belong to
 * the writer's thread.
 */
#include "core/seriesstore.h"

#include "core/database.h"
#include "core/finals/teampoints.h"
#include "core/scoring/scorerules.h"
#include "core/sql.h"

#include <QDebug>
#include <QJsonObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <unordered_map>

namespace {

// Rows inserted per multi-row INSERT: keeps the bound values far below the engines' limits.
constexpr int kShotsPerInsert = 100;

// The archer's division and gender with the rows of his competition's rounds (narrowed by
// `rounds`, in terms of r); one row with NULL round columns when none is left, none when
// the archer does not exist. Bound: the rounds' values, then the archer.
QString roundLimitsSql(const QString &rounds)
{
    // The filter goes into the ON clause, not into WHERE: there it would drop the archer's row as
    // well, and a missing round could not be told from a missing archer.
    return QStringLiteral("SELECT a.category, a.gender, r.n, r.series, r.shots, r.category, "
                          "r.gender, r.target FROM archers a LEFT JOIN rounds r "
                          "ON r.comp_id = a.comp_id%1 WHERE a.id = ?")
        .arg(rounds);
}

// The limits by round number from the rows of roundLimitsSql; whether the archer exists.
bool readRoundLimits(QSqlQuery &q, QMap<int, ScoreRules::RoundLimit> *limits)
{
    // Several rows may share a round number, so they are gathered first; limitFor is asked only
    // once all of them are in.
    QMap<int, ScoreRules::RoundRows> rounds;
    bool archerFound = false;
    int category = 0;
    int gender = 0;
    while (q.next()) {
        archerFound = true;
        category = q.value(0).toInt();
        gender = q.value(1).toInt();
        // If round 3 is asked for and the competition has only 1 and 2, this is the single row:
        // the archer is found but no limit is added, so checkAddress answers BadRequest, not
        // NotFound.
        if (q.value(2).isNull())
            continue;
        // The arguments are not in column order: category and gender (5 and 6) go before series
        // and shots (3 and 4).
        rounds[q.value(2).toInt()].add(q.value(5).toInt(), q.value(6).toInt(), q.value(3).toInt(),
                                       q.value(4).toInt(), q.value(7).toInt());
    }
    for (auto it = rounds.cbegin(); it != rounds.cend(); ++it)
        limits->insert(it.key(), it->limitFor(category, gender));
    return archerFound;
}

// Why a shot is no score of the face (ScoreRules::isScoreOf).
QString notAScore(const SeriesStore::Shot &shot, int face)
{
    // Expects a shot that isScoreOf has refused and finds the reason by elimination, so the order
    // of the tests matters. On a face that scores 8, a result of 8 with extra_ten 1 passes the
    // first three tests and ends at the last message.
    const QString name = ScoreRules::faceName(face);
    const QString target = name.isEmpty() ? QStringLiteral("the archer's target face")
                                          : QStringLiteral("the target face \"%1\"").arg(name);
    const QList<int> scores = ScoreRules::scoresOf(face);
    if (!scores.contains(shot.result)) {
        QStringList values;
        for (const int v : scores)
            values.append(QString::number(v));
        // Both texts go in with one arg call, so a percent sequence in the face name is not taken
        // for the place of the score list.
        return QStringLiteral("%1 is not a score of %2 (%3)")
            .arg(shot.result)
            .arg(target, values.join(QStringLiteral(", ")));
    }
    if (face == ScoreRules::SpecialFace)
        return QStringLiteral("%1 has no inner ten").arg(target);
    if (shot.extraTen != 1)
        return QStringLiteral("extra_ten %1 is neither 0 nor 1").arg(shot.extraTen);
    return QStringLiteral("only a 10 is an inner ten, not %1").arg(shot.result);
}

} // namespace

namespace SeriesWriteSql {

// Takes every row at the address, so duplicates go too; with no row there it deletes nothing and
// still succeeds.
QString deleteSeries()
{
    return QStringLiteral("DELETE FROM series WHERE archer_id = ? AND serie = ? AND round = ?");
}

QString deleteShots()
{
    return QStringLiteral("DELETE FROM shots WHERE archer_id = ? AND serie = ? AND round = ?");
}

// Needs rows to be at least 1, as the first group is fixed. Three rows give three groups with 15
// placeholders. The text depends on the count alone, so equal counts share one prepared statement.
QString insertShots(int rows)
{
    QString sql = QStringLiteral(
        "INSERT INTO shots (archer_id, serie, round, result,extra_ten) VALUES (?,?,?,?,?)");
    for (int i = 1; i < rows; ++i)
        sql += QStringLiteral(",(?,?,?,?,?)");
    return sql;
}

QString insertSeries()
{
    return QStringLiteral("INSERT INTO series (archer_id, serie, round,s) VALUES(?,?,?,?)");
}

// Each figure is a subselect of its own and COALESCE turns a sum over no rows into 0, so one row
// comes back even for an empty round. Stored sums of 50, -1 and 40 give 90 as the first figure and
// 89 as the second. A 10 with extra_ten 1 counts in both the tens and the extra tens.
QString roundFigures()
{
    // One statement; the round row is looked for rather than inferred from an UPDATE's
    // count, which engines report differently for a row whose values do not change.
    return QStringLiteral(
        "SELECT "
        "(SELECT COALESCE(SUM(CASE WHEN s > 0 THEN s ELSE 0 END),0) FROM series "
        "WHERE archer_id = ? AND round = ?), "
        "(SELECT COALESCE(SUM(s),0) FROM series WHERE archer_id = ? AND round = ?), "
        "(SELECT COALESCE(SUM(CASE WHEN result = 9 THEN 1 ELSE 0 END),0) FROM shots "
        "WHERE archer_id = ? AND round = ?), "
        "(SELECT COALESCE(SUM(CASE WHEN result = 10 THEN 1 ELSE 0 END),0) FROM shots "
        "WHERE archer_id = ? AND round = ?), "
        "(SELECT COALESCE(SUM(CASE WHEN extra_ten = 1 THEN 1 ELSE 0 END),0) FROM shots "
        "WHERE archer_id = ? AND round = ?), "
        "(SELECT COUNT(*) FROM round_results WHERE archer_id = ? AND round = ?)");
}

QString updateRoundResult()
{
    return QStringLiteral("UPDATE round_results SET result = ?, nines = ?, tens = ?, "
                          "extra_tens = ? WHERE archer_id = ? AND round = ?");
}

QString insertRoundResult()
{
    return QStringLiteral("INSERT INTO round_results (archer_id, round, result, nines, "
                          "tens, extra_tens) VALUES (?,?,?,?,?,?)");
}

} // namespace SeriesWriteSql

// The prepared statements, kept while the connection's driver lives.
struct SeriesStore::Statements
{
    // QPointer turns null when the driver is deleted, so a new driver that happens to get the old
    // address is not mistaken for it.
    QPointer<QSqlDriver> driver;
    // Keyed by the whole SQL text. The map owns the queries: a pointer handed out is good until
    // the map is cleared.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> queries;
};

SeriesStore::SeriesStore(const QString &connectionName)
    : m_connection(connectionName), m_statements(new Statements)
{}

// Defined here because the unique_ptr can only delete Statements where that type is complete.
SeriesStore::~SeriesStore() = default;

// An entry that is not an object, or a field that is missing or not a whole number, reads as 0
// instead of being skipped, so count and positions stay those of the array.
QVector<SeriesStore::Shot> SeriesStore::shotsOf(const QJsonArray &shots)
{
    QVector<Shot> out;
    out.reserve(shots.size());
    for (const QJsonValue &v : shots) {
        const QJsonObject shot = v.toObject();
        out.append({shot.value(QLatin1String("result")).toInt(),
                    shot.value(QLatin1String("extra_ten")).toInt()});
    }
    return out;
}

// The prepared statement for sql on db (prepared on first use), or null when it cannot be
// prepared. The cache is dropped when the connection's driver is another one.
QSqlQuery *SeriesStore::statement(QSqlDatabase &db, const QString &sql, QString *error)
{
    // Closing and opening a connection again keeps the same driver object, so this test does not
    // notice it; write() and check() cover that case with their second attempt.
    if (m_statements->driver != db.driver()) {
        m_statements->queries.clear();
        m_statements->driver = db.driver();
    }
    auto it = m_statements->queries.find(sql);
    if (it == m_statements->queries.end()) {
        auto q = std::make_unique<QSqlQuery>(db);
        // A statement that fails here is not put into the cache, so the next call prepares it
        // again.
        if (!q->prepare(sql)) {
            qWarning() << "SQL prepare failed:" << q->lastError().text() << sql;
            *error = q->lastError().text();
            return nullptr;
        }
        it = m_statements->queries.emplace(sql, std::move(q)).first;
    }
    // The same text gives the same query object each time, so a caller must be done with its rows
    // before that text is run again.
    return it->second.get();
}

ApiResult SeriesStore::checkAddress(int archerId, int serie, int round,
                                    ScoreRules::RoundLimit *limit)
{
    // The false keeps Qt from opening a closed connection; preparing then fails and is reported
    // below.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QString error;
    QSqlQuery *q = statement(db, roundLimitsSql(QStringLiteral(" AND r.n = ?")), &error);
    if (q) {
        // The round is bound first because the join condition stands before the WHERE clause in
        // the text.
        q->bindValue(0, round);
        q->bindValue(1, archerId);
        if (!q->exec())
            error = q->lastError().text();
    }
    // Covers both a failed prepare and a failed exec; error holds the text of whichever it was.
    if (!q || !q->isActive()) {
        qWarning() << "series address not checked:" << error;
        return ApiResult::failure(ApiResult::Failed, error);
    }
    QMap<int, ScoreRules::RoundLimit> limits;
    const bool archerFound = readRoundLimits(*q, &limits);
    // Ends the read before any of the returns below, since the kept query outlives this call and
    // would go on holding its result.
    q->finish();
    if (!archerFound)
        return ApiResult::failure(ApiResult::NotFound, QStringLiteral("no such archer"));
    if (!limits.contains(round))
        return ApiResult::failure(ApiResult::BadRequest,
                                  QStringLiteral("the competition has no round %1").arg(round));
    const ScoreRules::RoundLimit found = limits.value(round);
    // A round of 6 series accepts 1 to 6; one with 0 series refuses every number.
    if (serie < 1 || serie > found.series)
        return ApiResult::failure(
            ApiResult::BadRequest,
            QStringLiteral("series %1 is outside 1..%2").arg(serie).arg(found.series));
    if (limit)
        *limit = found;
    return ApiResult::success();
}

// Prepares its statement for this one call, without the cache of a store. The empty filter brings
// in all rounds; an archer whose competition has none gives true with nothing added to limits.
bool archerRoundLimits(int archerId, QMap<int, ScoreRules::RoundLimit> *limits, QString *error,
                       const QSqlDatabase &db)
{
    QSqlQuery q = Sql::prepared(roundLimitsSql(QString()), {archerId}, db);
    if (!Sql::run(q)) {
        *error = q.lastError().text();
        return false;
    }
    if (!readRoundLimits(q, limits)) {
        *error = QStringLiteral("no such archer");
        return false;
    }
    return true;
}

ApiResult SeriesStore::write(int archerId, int serie, int round, const QVector<Shot> *shots,
                             int sum)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return ApiResult::failure(ApiResult::Failed, QStringLiteral("database is not open"));
    // Noted before the attempt, which fills the cache itself. If it was empty, every statement was
    // fresh and a second attempt would only repeat the first.
    const bool hadStatements = !m_statements->queries.empty();
    const ApiResult first = writeOnce(db, archerId, serie, round, shots, sum);
    if (first.ok() || !hadStatements)
        return first;
    // A statement kept from before the connection was closed and opened again no longer
    // runs: try once more with freshly prepared ones (the failed attempt was rolled back).
    m_statements->queries.clear();
    return writeOnce(db, archerId, serie, round, shots, sum);
}

ApiResult SeriesStore::writeOnce(QSqlDatabase &db, int archerId, int serie, int round,
                                 const QVector<Shot> *shots, int sum)
{
    Sql::Transaction t(db);
    QString step;
    bool unchanged = false;
    writeIn(t, db, archerId, serie, round, shots, sum, &step, &unchanged);
    // step names the last statement begun. If none failed, only the commit is left to fail, so the
    // message must name that instead.
    if (t.ok())
        step = QStringLiteral("commit");
    if (t.commit()) {
        ApiResult done = ApiResult::success();
        done.unchanged = unchanged;
        return done;
    }
    const QString message = step + QStringLiteral(": ") + t.error();
    qWarning() << "series write rolled back:" << message;
    return ApiResult::failure(ApiResult::Failed, message);
}

ApiResult SeriesStore::check(const Series &s)
{
    const bool hadStatements = !m_statements->queries.empty();
    const ApiResult first = checkOnce(s);
    // Only Failed is worth repeating: BadRequest and NotFound are answers drawn from rows that
    // could be read, and fresh statements would not change them.
    if (first.kind != ApiResult::Failed || !hadStatements)
        return first;
    // As for a write: statements kept from before the connection was opened again no
    // longer run.
    m_statements->queries.clear();
    return checkOnce(s);
}

ApiResult SeriesStore::checkOnce(const Series &s)
{
    ScoreRules::RoundLimit size;
    // The address comes first because it also supplies the limits that every later test uses.
    const ApiResult address = checkAddress(s.archerId, s.serie, s.round, &size);
    if (!address.ok())
        return address;
    const auto refuse = [](const QString &message) {
        return ApiResult::failure(ApiResult::BadRequest, message);
    };
    // A sum-only series counts as no shots even if its list is filled, which skips the shot tests;
    // the writers likewise pass no shots for it.
    const int shots = s.sumOnly ? 0 : int(s.shots.size());
    if (shots > size.seriesShots)
        return refuse(QStringLiteral("series %1 of round %2 holds at most %3 shots, not %4")
                          .arg(s.serie)
                          .arg(s.round)
                          .arg(size.seriesShots)
                          .arg(shots));
    for (int i = 0; i < shots; ++i) {
        const Shot &shot = s.shots.at(i);
        if (!ScoreRules::isScoreOf({shot.result, shot.extraTen}, size.face))
            return refuse(QStringLiteral("shot %1: %2").arg(i + 1).arg(notAScore(shot, size.face)));
    }
    // The bound depends on the round's limits alone, not on the number of shots sent, so a
    // sum-only series is held to the same one.
    const qint64 maxSum = size.seriesMax();
    if (s.sum < 0 || s.sum > maxSum)
        return refuse(QStringLiteral("the series sum %1 is outside 0..%2").arg(s.sum).arg(maxSum));

    // The round as it stands without this series, and this series as it stands.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QString error;
    QSqlQuery *q = statement(
        db,
        QStringLiteral(
            "SELECT "
            "(SELECT COALESCE(SUM(CASE WHEN s > 0 THEN s ELSE 0 END),0) FROM series "
            "WHERE archer_id = ? AND round = ? AND serie <> ?), "
            "(SELECT COALESCE(SUM(CASE WHEN s > 0 THEN s ELSE 0 END),0) FROM series "
            "WHERE archer_id = ? AND round = ? AND serie = ?), "
            "(SELECT COUNT(*) FROM shots WHERE archer_id = ? AND round = ? AND serie <> ?), "
            "(SELECT COUNT(*) FROM shots WHERE archer_id = ? AND round = ? AND serie = ?)"),
        &error);
    if (q) {
        // The 12 placeholders are four groups of archer, round and serie; i = 2, for example,
        // fills positions 6, 7 and 8.
        for (int i = 0; i < 4; ++i) {
            q->bindValue(3 * i, s.archerId);
            q->bindValue(3 * i + 1, s.round);
            q->bindValue(3 * i + 2, s.serie);
        }
        if (!q->exec() || !q->next())
            error = q->lastError().text();
    }
    // isValid() is true only while the query stands on a row, so this catches a failed prepare, a
    // failed exec and a missing row alike.
    if (!q || !q->isValid()) {
        if (q)
            q->finish();
        qWarning() << "round total not checked:" << error;
        return ApiResult::failure(ApiResult::Failed, error);
    }
    const qint64 otherTotal = q->value(0).toLongLong();
    const qint64 storedSum = q->value(1).toLongLong();
    const qint64 otherShots = q->value(2).toLongLong();
    const qint64 storedShots = q->value(3).toLongLong();
    q->finish();

    const qint64 total = otherTotal + s.sum;
    const qint64 maxTotal = size.totalMax();
    // Both conditions are needed so that an overfull round can be lowered. With a maximum of 300,
    // other series at 280 and 30 stored here, a new sum of 25 gives 305 but passes, as it is no
    // higher than 30; 35 is refused.
    if (total > maxTotal && s.sum > storedSum)
        return refuse(QStringLiteral("the total of round %1 would be %2, above the %3 that its "
                                     "%4 shots can score")
                          .arg(s.round)
                          .arg(total)
                          .arg(maxTotal)
                          .arg(size.shots));
    // The same rule for shots: with room for 30, 27 in other series and 6 stored here, sending 4
    // makes 31 but passes, while 7 is refused. A sum-only series has 0 shots and so cannot fail
    // here.
    if (otherShots + shots > size.shots && shots > storedShots)
        return refuse(QStringLiteral("round %1 would hold %2 shots, more than its %3")
                          .arg(s.round)
                          .arg(otherShots + shots)
                          .arg(size.shots));
    return ApiResult::success();
}

QVector<ApiResult> SeriesStore::checkAndWrite(const QVector<const Series *> &all)
{
    QVector<ApiResult> results(all.size());
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen()) {
        results.fill(ApiResult::failure(ApiResult::Failed, QStringLiteral("database is not open")));
        return results;
    }
    if (all.size() > 1) {
        Sql::Transaction t(db);
        QString step;
        for (int i = 0; i < all.size() && t.ok(); ++i) {
            const Series &s = *all.at(i);
            // Checked inside the transaction, so it sees the series of this batch written before
            // it. With a maximum of 300 and 250 stored, two new series of 30 each would fit alone,
            // but the second is refused at 310.
            results[i] = check(s);
            // A refused series is only left out; it does not fail the transaction, and the others
            // are still committed.
            if (results.at(i).ok())
                writeIn(t, db, s.archerId, s.serie, s.round, s.sumOnly ? nullptr : &s.shots, s.sum,
                        &step, &results[i].unchanged);
        }
        if (t.commit())
            return results;
    }
    // One series, or a write of the batch failed (and nothing of it is stored): each in a
    // transaction of its own.
    for (int i = 0; i < all.size(); ++i) {
        const Series &s = *all.at(i);
        // The check is repeated because an earlier one may have counted rows that have since been
        // rolled back.
        results[i] = check(s);
        if (results.at(i).ok())
            results[i] = write(s.archerId, s.serie, s.round, s.sumOnly ? nullptr : &s.shots, s.sum);
    }
    return results;
}

// Runs a kept statement of t with values bound in order; null once the transaction failed.
QSqlQuery *SeriesStore::run(Sql::Transaction &t, QSqlDatabase &db, const char *what,
                            const QString &sql, std::initializer_list<QVariant> values,
                            QString *step)
{
    // Lets callers issue statements in a row without testing each one. Returning before step is
    // set keeps the name of the statement that failed first.
    if (!t.ok())
        return nullptr;
    *step = QLatin1String(what);
    QString error;
    QSqlQuery *q = statement(db, sql, &error);
    if (!q) {
        // Without this the transaction would go on and commit with a statement left out.
        t.fail(error);
        return nullptr;
    }
    int i = 0;
    for (const QVariant &v : values)
        q->bindValue(i++, v);
    return t.run(*q) ? q : nullptr;
}

bool SeriesStore::storedAlready(Sql::Transaction &t, QSqlDatabase &db, int archerId, int serie,
                                int round, const QVector<Shot> *shots, int sum, QString *step)
{
    QSqlQuery *q = run(t, db, "read the series",
                       QStringLiteral("SELECT "
                                      "(SELECT COUNT(*) FROM series WHERE archer_id = ? AND "
                                      "serie = ? AND round = ?), "
                                      "(SELECT MIN(s) FROM series WHERE archer_id = ? AND "
                                      "serie = ? AND round = ?), "
                                      "(SELECT COUNT(*) FROM round_results WHERE archer_id = ? "
                                      "AND round = ?)"),
                       {archerId, serie, round, archerId, serie, round, archerId, round}, step);
    if (!q)
        return false;
    // The count must be exactly 1 for MIN(s) to stand for the stored sum; two equal duplicates are
    // therefore written anew. The null test matters because a NULL sum would read as 0 and match a
    // sum of 0.
    const bool same = q->next() && q->value(0).toLongLong() == 1 && !q->value(1).isNull()
                      && q->value(1).toLongLong() == sum && q->value(2).toLongLong() > 0;
    q->finish();
    if (!same)
        return false;
    // Read only when the sum already matches. The comparison goes by position in id order, so the
    // same shots in another order count as a change.
    q = run(t, db, "read the shots",
            QStringLiteral("SELECT result, extra_ten FROM shots WHERE archer_id = ? AND "
                           "serie = ? AND round = ? ORDER BY id"),
            {archerId, serie, round}, step);
    if (!q)
        return false;
    // No shots and an empty list mean the same here: a sum-only series matches only if no shots
    // are stored for it.
    const QVector<Shot> none;
    const QVector<Shot> &wanted = shots ? *shots : none;
    qsizetype i = 0;
    bool equal = true;
    while (equal && q->next()) {
        equal = i < wanted.size() && q->value(0).toInt() == wanted.at(i).result
                && q->value(1).toInt() == wanted.at(i).extraTen;
        ++i;
    }
    q->finish();
    // Catches a stored list that is too short: with 10, 9 stored and 10, 9, 8 wanted, the loop
    // ends equal at i = 2, which is not 3.
    return equal && i == wanted.size();
}

void SeriesStore::writeIn(Sql::Transaction &t, QSqlDatabase &db, int archerId, int serie, int round,
                          const QVector<Shot> *shots, int sum, QString *step, bool *unchanged)
{
    // A series sent again as it is stored (a tablet that did not hear the answer) changes
    // nothing: the round keeps a total or count typed over it in the results table.
    *unchanged = storedAlready(t, db, archerId, serie, round, shots, sum, step);
    // A failed read also ends here, leaving the reason in t for the caller's commit to report.
    if (*unchanged || !t.ok())
        return;

    auto exec = [&](const char *what, const QString &sql,
                    std::initializer_list<QVariant> values) -> QSqlQuery * {
        return run(t, db, what, sql, values, step);
    };

    exec("delete series", SeriesWriteSql::deleteSeries(), {archerId, serie, round});
    // Runs for a sum-only series too, so shots stored earlier do not stay beside a sum that
    // replaced them.
    exec("delete shots", SeriesWriteSql::deleteShots(), {archerId, serie, round});

    if (shots) {
        for (int from = 0; t.ok() && from < shots->size(); from += kShotsPerInsert) {
            // 250 shots go in as 100, 100 and 50, which needs just two statement texts.
            const int n = qMin(kShotsPerInsert, int(shots->size()) - from);
            *step = QStringLiteral("insert shots");
            QString error;
            // Does not go through run(), whose initializer_list needs a number of values fixed in
            // the source.
            QSqlQuery *q = statement(db, SeriesWriteSql::insertShots(n), &error);
            if (!q) {
                t.fail(error);
                break;
            }
            // Each shot takes five places in a row: the second one of a statement fills 5 to 9.
            for (int i = 0; i < n; ++i) {
                const Shot &shot = shots->at(from + i);
                q->bindValue(5 * i, archerId);
                q->bindValue(5 * i + 1, serie);
                q->bindValue(5 * i + 2, round);
                q->bindValue(5 * i + 3, shot.result);
                q->bindValue(5 * i + 4, shot.extraTen);
            }
            t.run(*q);
        }
    }

    // Must come before the round is summed, or the figures would lack this series.
    exec("insert series", SeriesWriteSql::insertSeries(), {archerId, serie, round, sum});

    // Totals and counts over every series of the round as stored now, and whether the
    // round row exists.
    QSqlQuery *q = exec("sum the round", SeriesWriteSql::roundFigures(),
                        {archerId, round, archerId, round, archerId, round, archerId, round,
                         archerId, round, archerId, round});
    if (q && !q->next())
        t.fail(QStringLiteral("no row"));
    // q can be used without a test here because run() is relied on to give null only once the
    // transaction has failed.
    if (t.ok()) {
        const qlonglong positiveTotal = q->value(0).toLongLong();
        const qlonglong total = q->value(1).toLongLong();
        const qlonglong nines = q->value(2).toLongLong();
        const qlonglong tens = q->value(3).toLongLong();
        const qlonglong extraTens = q->value(4).toLongLong();
        const bool exists = q->value(5).toLongLong() > 0;
        q->finish(); // releases the read before the writes below
        if (exists)
            exec("update round result", SeriesWriteSql::updateRoundResult(),
                 {positiveTotal, nines, tens, extraTens, archerId, round});
        else
            exec("insert round result", SeriesWriteSql::insertRoundResult(),
                 {archerId, round, total, nines, tens, extraTens});
    } else if (q) {
        q->finish();
    }

    // The archer's teams are ranked by their members' figures: they follow in the same
    // transaction, so a team never shows a total that its members' rows do not give.
    if (t.ok()) {
        *step = QStringLiteral("team figures");
        QString error;
        // Gets db so that it works on this connection and sees the rows not yet committed; a
        // failure here undoes the series as well.
        if (!TeamPoints::recomputeTeamsOf(archerId, nullptr, &error, db))
            t.fail(error);
    }
}

// ---------------------------------------------------------------- the writer thread

SeriesWriter::SeriesWriter(std::function<void()> resultWaiting)
    : m_resultWaiting(std::move(resultWaiting))
{
    // The constructor does not start the thread: posted jobs wait until start() is called.
    setObjectName(QStringLiteral("series writer"));
}

SeriesWriter::~SeriesWriter()
{
    {
        QMutexLocker lock(&m_mutex);
        // Set under the mutex, so the writer cannot test the flag, miss this wake-up and then
        // sleep for good.
        m_stopping = true;
        m_wake.wakeAll();
    }
    // The lock is released by now, as run() needs the mutex to finish. Waiting here keeps the
    // members alive until the thread has ended.
    wait();
}

QString SeriesWriter::defaultConnectionKey()
{
    const QSqlDatabase db =
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isOpen())
        return QString();
    // A change in any of these six, such as the port, gives another key; a connection that is not
    // open gives an empty one.
    return QStringList{db.driverName(), db.databaseName(),
                       db.hostName(),   QString::number(db.port()),
                       db.userName(),   db.connectOptions()}
        .join(QLatin1Char('\n'));
}

void SeriesWriter::post(Job job)
{
    QMutexLocker lock(&m_mutex);
    m_jobs.push_back(std::move(job));
    // Waking one is enough, since only the writer's thread waits on m_wake.
    m_wake.wakeOne();
}

void SeriesWriter::waitIdle()
{
    QMutexLocker lock(&m_mutex);
    // An empty queue is not enough: run() takes jobs out before it writes them, and m_busy covers
    // that time.
    while (!m_jobs.empty() || m_busy)
        m_idle.wait(&m_mutex);
}

bool SeriesWriter::takeDone(Job *job, ApiResult *result)
{
    // The caller must go on taking until this returns false: resultWaiting is called only when the
    // list was empty, so a result left behind brings no further call. Running the job's done
    // function is also left to the caller.
    QMutexLocker lock(&m_mutex);
    if (m_done.empty())
        return false;
    *job = std::move(m_done.front().first);
    *result = m_done.front().second;
    m_done.pop_front();
    return true;
}

void SeriesWriter::run()
{
    static QAtomicInt instances;
    // The counter gives each writer its own name, as Qt's connection names are shared by the whole
    // process.
    m_connectionName =
        QStringLiteral("vantrel-series-writer-%1").arg(instances.fetchAndAddRelaxed(1));
    while (true) {
        std::vector<Job> jobs;
        {
            QMutexLocker lock(&m_mutex);
            while (m_jobs.empty() && !m_stopping)
                m_wake.wait(&m_mutex);
            // Tested instead of m_stopping, so jobs still queued at the stop are written before
            // the loop ends.
            if (m_jobs.empty())
                break;
            // The jobs for one database that wait now share the next commit.
            const QString connection = m_jobs.front().connection;
            // Takes only from the front to keep the posting order: jobs for databases A, A, B, A
            // become the batches A A, B and A.
            while (!m_jobs.empty() && int(jobs.size()) < kMaxJobsPerCommit
                   && m_jobs.front().connection == connection) {
                jobs.push_back(std::move(m_jobs.front()));
                m_jobs.pop_front();
            }
            // Set under the same lock that emptied the queue, so waitIdle() never finds both
            // conditions met while jobs are under way.
            m_busy = true;
        }
        // Runs without the mutex, so post() and takeDone() need not wait for the disk.
        const QVector<ApiResult> results = process(jobs);
        bool first = false;
        {
            QMutexLocker lock(&m_mutex);
            first = m_done.empty();
            for (size_t i = 0; i < jobs.size(); ++i)
                m_done.emplace_back(std::move(jobs[i]), results.at(int(i)));
            m_busy = false;
            m_idle.wakeAll();
        }
        // Called after the mutex is released, so the taker it alerts is not held up by this
        // thread.
        if (first)
            m_resultWaiting();
    }
    // Done in this thread because Qt lets a connection be used only in the thread that created it.
    closeConnection();
}

void SeriesWriter::closeConnection()
{
    // The store goes first: its kept queries still use the connection, which Qt requires to be
    // unused when it is removed.
    m_store.reset();
    if (!m_haveConnection)
        return;
    // The temporary handle is gone at the end of this statement, before removeDatabase runs.
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_haveConnection = false;
}

QVector<ApiResult> SeriesWriter::process(const std::vector<Job> &jobs)
{
    // The first job speaks for all, since run() puts only jobs with equal keys into a batch.
    if (jobs.front().connection != m_connectionKey) {
        // The default connection points elsewhere now (or this is the first job).
        closeConnection();
        m_connectionKey = jobs.front().connection;
        m_openError.clear();
        // Set before the attempt to open, so that closeConnection() also removes a connection
        // whose opening failed.
        m_haveConnection = true;
        if (!Database::openClone(m_connectionName, &m_openError))
            qWarning() << "the series writer has no connection:" << m_openError;
        m_store = std::make_unique<SeriesStore>(m_connectionName);
    }
    // The key is kept after a failed opening too, so later jobs with that key get this same error;
    // a new attempt comes with a different key.
    if (!m_openError.isEmpty())
        return QVector<ApiResult>(int(jobs.size()),
                                  ApiResult::failure(ApiResult::Failed, m_openError));
    QVector<const SeriesStore::Series *> all;
    all.reserve(int(jobs.size()));
    // These pointers lead into the batch held by run(), which outlives this call. Keeping its
    // order lets run() pair results with jobs by index.
    for (const Job &job : jobs)
        all.append(&job.series);
    return m_store->checkAndWrite(all);
}
