/*
 * Ranks teams by their stored figures and turns that order into first-stage rows of team_rounds.
 * seed() reads the teams of a kind once, splits them by division and gender, clears old entries
 * and scores, then inserts either one flat round or the pairs that Bracket::seedBracket() forms.
 * Those steps share one transaction, so old entries are not lost if the new ones cannot be
 * written. ranking() sorts by the same clause as seed(), which keeps a displayed order in line
 * with the seeding.
 */
#include "core/finals/teamseeding.h"

#include "core/finals/bracket.h"
#include "core/sql.h"

#include <QDebug>
#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace TeamSeeding {

namespace {

// The id makes the order total: teams 3 and 8 with equal figures come out as 3, 8 on every run.
// The leading space is needed because the text is appended directly to a WHERE condition.
const char kOrder[] = " ORDER BY points DESC, tens DESC, extras DESC, nines DESC, id";

// A count of 3 gives "?,?,?"; 0 gives an empty text, so callers must not build an IN list from no
// ids.
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Removes the entries of the teams that `teams` (a statement selecting team ids) names, with
// their match scores; bracket rows of other teams that named one of them are left without
// opponent.
void clearTeams(Sql::Transaction &tr, int compId, const QString &teams, const QVariantList &binds)
{
    // The competition id comes first because it fills the first mark of each statement below; the
    // marks inside `teams` follow. With the subselect of seed() the values are compId, compId,
    // ttype.
    const QVariantList all = QVariantList{compId} + binds;
    tr.exec(QStringLiteral("DELETE FROM team_shots WHERE comp_id = ? AND team_id IN (") + teams
                + QLatin1Char(')'),
            all);
    // There is no condition on the round, so entries in later stages go together with the first
    // stage.
    tr.exec(QStringLiteral("DELETE FROM team_rounds WHERE comp_id = ? AND team_id IN (") + teams
                + QLatin1Char(')'),
            all);
    tr.exec(QStringLiteral("UPDATE team_rounds SET competitor = 0 WHERE comp_id = ? AND "
                           "competitor IN (")
                + teams + QLatin1Char(')'),
            all);
}

} // namespace

QList<Group> groups(int compId, const QList<int> &divisionIds)
{
    QList<Group> out;
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT category, gender, COUNT(*) FROM teams "
                                               "WHERE comp_id = ? GROUP BY category, gender"),
                                {compId});
    if (!Sql::run(q))
        return out;
    // Counting into a hash frees the result from the order of the database rows: the loops below
    // decide it. A pair without teams reads as 0 and is skipped, and a division missing from
    // divisionIds is left out.
    QHash<QPair<int, int>, int> counts;
    while (q.next())
        counts.insert({q.value(0).toInt(), q.value(1).toInt()}, q.value(2).toInt());
    for (int category : divisionIds) {
        for (int gender = 0; gender <= 2; ++gender) {
            const int c = counts.value({category, gender});
            if (c > 0)
                out.append({category, gender, c});
        }
    }
    return out;
}

QList<int> ranking(int compId, const QString &ttype, int category, int gender)
{
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT id FROM teams WHERE comp_id = ? AND "
                                               "ttype = ? AND category = ? AND gender = ?")
                                    + QLatin1String(kOrder),
                                {compId, ttype, category, gender});
    QList<int> out;
    if (!Sql::run(q))
        return out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

bool seed(int compId, const Request &request, QString *error)
{
    qDebug() << Q_FUNC_INFO << compId << request.ttype << request.oneRound << request.clear
             << request.brackets.size();
    Sql::Transaction tr;
    // The mode is stored even when the request lists no bracket.
    tr.exec(QStringLiteral("UPDATE comp_final_set SET team_final_type = ? WHERE comp_id = ?"),
            {request.oneRound ? 1 : 0, compId});

    // The teams of the kind in seeding order, read once; each bracket keeps that order.
    QList<int> ranked;
    // Rows are appended as they arrive, so each list stays ranked. If the overall order is 5
    // (men), 8 (women), 2 (men) in one division, the men's list is 5, 2.
    QHash<QPair<int, int>, QList<int>> byBracket;
    QSqlQuery q = tr.query(QStringLiteral("SELECT id, category, gender FROM teams WHERE "
                                          "comp_id = ? AND ttype = ?")
                               + QLatin1String(kOrder),
                           {compId, request.ttype});
    while (tr.ok() && q.next()) {
        ranked << q.value(0).toInt();
        byBracket[{q.value(1).toInt(), q.value(2).toInt()}] << q.value(0).toInt();
    }
    q.finish();

    // Both cases clear the whole kind, whatever request.brackets lists; with `clear` alone the
    // listed brackets are still seeded afterwards.
    if (request.oneRound || request.clear) {
        clearTeams(tr, compId,
                   QStringLiteral("SELECT id FROM teams WHERE comp_id = ? AND ttype = ?"),
                   {compId, request.ttype});
    } else {
        QVariantList seeded;
        for (const Request::Bracket &b : request.brackets) {
            for (int id : byBracket.value({b.category, b.gender}))
                seeded << id;
        }
        // Without this test, brackets that have no teams would produce an empty IN list.
        if (!seeded.isEmpty())
            clearTeams(tr, compId, placeholders(seeded.size()), seeded);
    }

    // Prepared on the transaction's own connection, so the inserts belong to the same write as the
    // clearing; the statement is reused for each row.
    QSqlQuery insert = Sql::prepared(
        QStringLiteral("INSERT INTO team_rounds (comp_id, team_id, round, result, fn, ttype, pair, "
                       "competitor) VALUES (?,?,?,?,?,?,?,?)"),
        {}, tr.database());
    // Values are bound by position and must keep the order of the column list above.
    auto add = [&](int team, int round, int fn, int pair, int competitor) {
        for (const QVariant &v :
             QVariantList{compId, team, round, 0, fn, request.ttype, pair, competitor})
            insert.addBindValue(v);
        tr.run(insert);
    };
    if (request.oneRound) {
        // One-round entries have no seed, pair or opponent, hence the zeros.
        for (int team : std::as_const(ranked))
            add(team, 1, 0, 0, 0);
    } else {
        for (const Request::Bracket &b : request.brackets) {
            // Failing the transaction here also takes back the mode change and the clearing done
            // above, including for brackets already seeded in this loop.
            if (!Bracket::isStage(b.pairs)) {
                tr.fail(QStringLiteral("no such stage: %1").arg(b.pairs));
                break;
            }
            // The number of pairs doubles as the round number: a bracket starting with 8 pairs is
            // stored with round 8, and the seed goes into fn.
            for (const Bracket::Seeded &s :
                 Bracket::seedBracket(byBracket.value({b.category, b.gender}), b.pairs))
                add(s.id, b.pairs, s.seed, s.pair, s.competitor);
        }
    }
    if (!tr.commit()) {
        if (error)
            *error = tr.error();
        return false;
    }
    return true;
}

} // namespace TeamSeeding
