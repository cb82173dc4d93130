/*
 * Each public operation runs through change(), which opens a transaction, loads the team's bracket
 * rows into a Bracket::Progression, lets a short edit function alter that copy and then commits.
 * The edit passes the resulting differences to write(), so the bracket rules stay in Bracket and
 * the SQL stays here. Results of the single write statements are not looked at; a failure surfaces
 * when finish() tries to commit.
 */
#include "core/finals/teamprogression.h"

#include "core/finals/bracket.h"
#include "core/sql.h"

#include <QDebug>
#include <QSqlQuery>
#include <QVariant>

namespace TeamProgression {

namespace {

// The rows of the bracket the team plays in; *found is false when the team does not exist.
QList<Bracket::Row> readBracket(Sql::Transaction &tr, int compId, const QString &ttype, int teamId,
                                bool *found)
{
    *found = false;
    QSqlQuery team =
        tr.query(QStringLiteral("SELECT category, gender FROM teams WHERE id = ?"), {teamId});
    // A failed statement and a missing team both leave *found false, so the caller has to ask
    // tr.ok() first to tell them apart.
    if (!tr.ok() || !team.next())
        return {};
    *found = true;
    const int category = team.value(0).toInt();
    const int gender = team.value(1).toInt();
    team.finish();
    // The division and gender come from the joined teams row; a round row whose team no longer
    // exists drops out of the bracket here.
    QSqlQuery q = tr.query(
        QStringLiteral("SELECT tr.id, tr.team_id, tr.round, tr.pair, tr.competitor, tr.fn, "
                       "tr.winer, tr.target FROM team_rounds tr INNER JOIN teams t ON "
                       "t.id = tr.team_id WHERE tr.comp_id = ? AND tr.ttype = ? AND "
                       "t.category = ? AND t.gender = ? ORDER BY tr.id"),
        {compId, ttype, category, gender});
    if (!tr.ok())
        return {};
    return Bracket::readRows(q);
}

// Updates do not store the entrant or the stage, so a row in c.updated must still belong to the
// same team and round. Inserted rows leave the columns not named here, such as duel, at their
// table defaults.
void write(Sql::Transaction &tr, int compId, const QString &ttype, const Bracket::Changes &c)
{
    for (const Bracket::Row &r : c.removed)
        tr.exec(QStringLiteral("DELETE FROM team_rounds WHERE id = ?"), {r.id});
    for (const Bracket::Row &r : c.updated)
        tr.exec(QStringLiteral("UPDATE team_rounds SET pair = ?, competitor = ?, fn = ?, "
                               "winer = ?, target = ? WHERE id = ?"),
                {r.pair, r.competitor, r.fn, r.winner, r.target, r.id});
    for (const Bracket::Row &r : c.inserted)
        tr.exec(
            QStringLiteral("INSERT INTO team_rounds (comp_id, team_id, round, pair, "
                           "competitor, fn, winer, target, ttype) VALUES (?,?,?,?,?,?,?,?,?)"),
            {compId, r.entrant, r.stage, r.pair, r.competitor, r.fn, r.winner, r.target, ttype});
}

Outcome finish(Sql::Transaction &tr, QString *error)
{
    if (tr.commit())
        return Outcome::Changed;
    if (error)
        *error = tr.error();
    qWarning() << "team bracket not written:" << tr.error();
    return Outcome::Failed;
}

Outcome failed(const Sql::Transaction &tr, QString *error)
{
    if (error)
        *error = tr.error();
    return Outcome::Failed;
}

// One change of the bracket the team plays in, in one transaction: `edit` changes the
// progression read from the database (and may write rows of its own) and returns false when
// there is nothing to change; Nothing as well when the team does not exist.
template <typename Edit>
Outcome change(int compId, const QString &ttype, int teamId, QString *error, Edit edit)
{
    Sql::Transaction tr;
    bool found = false;
    const QList<Bracket::Row> rows = readBracket(tr, compId, ttype, teamId, &found);
    // Checked before `found`: a failed read would otherwise be reported as Nothing instead of
    // Failed.
    if (!tr.ok())
        return failed(tr, error);
    Bracket::Progression p(rows);
    // This path returns without a commit, so an edit must return false before it writes anything
    // that should be kept.
    if (!found || !edit(tr, p))
        return Outcome::Nothing;
    return finish(tr, error);
}

} // namespace

Outcome setWinner(int compId, const QString &ttype, int teamId, int stage, QString *error)
{
    qDebug() << Q_FUNC_INFO << compId << ttype << teamId << stage;
    return change(compId, ttype, teamId, error, [&](Sql::Transaction &tr, Bracket::Progression &p) {
        if (!p.setWinner(teamId, stage))
            return false;
        write(tr, compId, ttype, p.changes());
        return true;
    });
}

Outcome unsetWinner(int compId, const QString &ttype, int teamId, int stage, QString *error)
{
    qDebug() << Q_FUNC_INFO << compId << ttype << teamId << stage;
    return change(compId, ttype, teamId, error, [&](Sql::Transaction &tr, Bracket::Progression &p) {
        // The row is looked up first because unsetWinner() gives no result used here. A team with
        // a row in the stage therefore yields Changed even if its match had no winner.
        if (!p.find(teamId, stage))
            return false;
        p.unsetWinner(teamId, stage);
        write(tr, compId, ttype, p.changes());
        return true;
    });
}

Outcome setShootOff(int compId, const QString &ttype, int teamId, int stage, bool won,
                    QString *error)
{
    qDebug() << Q_FUNC_INFO << compId << ttype << teamId << stage << won;
    return change(compId, ttype, teamId, error, [&](Sql::Transaction &tr, Bracket::Progression &p) {
        const Bracket::Row *own = p.find(teamId, stage);
        if (!own)
            return false;
        // The duel column is not among those readBracket() loads, so the mark goes straight to the
        // table and not through the progression's changes.
        const QString mark = QStringLiteral("UPDATE team_rounds SET duel = ? WHERE comp_id = ? AND "
                                            "team_id = ? AND round = ? AND ttype = ?");
        tr.exec(mark, {won ? 1 : 0, compId, teamId, stage, ttype});
        // A competitor of 0 or below is no team to mark. If team 7 wins against team 9, row 7 gets
        // 1 and row 9 gets -1; taking the tick back sets both to 0. The opponent is read before
        // setWinner() alters the progression.
        if (own->competitor > 0)
            tr.exec(mark, {won ? -1 : 0, compId, own->competitor, stage, ttype});
        // When the progression refuses the winner, the shoot-off marks are still committed and the
        // outcome is Changed.
        if (won && p.setWinner(teamId, stage))
            write(tr, compId, ttype, p.changes());
        return true;
    });
}

} // namespace TeamProgression
