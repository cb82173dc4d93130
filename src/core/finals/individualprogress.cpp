/*
 * Stores the ticking or unticking of a match winner in an individual bracket. It finds the
 * archer's division and gender, loads the rows of his bracket from the given stage on, lets
 * Bracket::Progression work out the result in memory, and writes the differences to `finals` and
 * `final_targets`. Everything runs in one Sql::Transaction, which the shorter setWinner opens and
 * commits itself. BracketFilter keeps each read, and the marking of taken targets, within the one
 * bracket.
 */
#include "core/finals/individualprogress.h"

#include "core/finals/bracket.h"
#include "core/sql.h"

#include <QDebug>
#include <QSqlQuery>

namespace IndividualProgress {

namespace {

// The condition that picks an archer's bracket out of rows joined with `archers` as `alias`.
struct BracketFilter
{
    int category = 0;
    int gender = 0;
    bool merged = false;

    // The number of placeholders must match binds() for the same `merged`. Callers put this
    // condition after their own placeholders, so its values are appended after theirs.
    QString sql(const QString &column) const
    {
        return merged ? QStringLiteral(" AND %1.category = ?").arg(column)
                      : QStringLiteral(" AND %1.category = ? AND %1.gender = ?").arg(column);
    }
    QVariantList binds() const
    {
        return merged ? QVariantList{category} : QVariantList{category, gender};
    }
};

} // namespace

namespace Statements {

QString archer()
{
    // The LEFT JOIN keeps an archer whose division has no row; one_gender is then NULL and the
    // bracket counts as not merged.
    return QStringLiteral("SELECT a.category, a.gender, d.one_gender"
                          " FROM archers a LEFT JOIN divizions d"
                          " ON d.id = a.category WHERE a.id = ?");
}

QString bracketRows(bool merged)
{
    BracketFilter bracket;
    bracket.merged = merged;
    // The column order is the one Bracket::readRows expects. `final <= ?` takes the given stage
    // and all later ones, which is as far as a tick or its undoing reaches.
    return QStringLiteral("SELECT f.id, f.archer_id, f.final, f.pair, f.competitor, f.fn,"
                          " f.winer, f.target FROM finals f JOIN archers a ON a.id = f.archer_id"
                          " WHERE f.comp_id = ? AND f.final <= ?")
           + bracket.sql(QStringLiteral("a")) + QStringLiteral(" ORDER BY f.id");
}

QString targetLists(bool merged)
{
    BracketFilter bracket;
    bracket.merged = merged;
    return QStringLiteral("SELECT final, target FROM final_targets WHERE comp_id = ? AND"
                          " final IN (?, 1)")
           + bracket.sql(QStringLiteral("final_targets")) + QStringLiteral(" ORDER BY id");
}

QString updateRow()
{
    // Entrant and stage are left out, as the progression never changes them on a stored row.
    return QStringLiteral("UPDATE finals SET pair = ?, competitor = ?, fn = ?, winer = ?,"
                          " target = ? WHERE id = ?");
}

QString insertRow()
{
    return QStringLiteral("INSERT INTO finals (comp_id, archer_id, final, pair, competitor,"
                          " fn, winer, target) VALUES (?,?,?,?,?,?,?,?)");
}

} // namespace Statements

// Returns nothing, so a caller learns of a failed statement only through `t`, and the commit is
// left to him.
void setWinner(Sql::Transaction &t, int compId, int archerId, int stage, bool winner, bool keepRows)
{
    qDebug() << Q_FUNC_INFO << "archer_id:" << archerId << "winner:" << winner << "final:" << stage
             << "keep rows:" << keepRows;
    QSqlQuery who = t.query(Statements::archer(), {archerId});
    if (!t.ok() || !who.next())
        return; // an archer without a row has no bracket
    BracketFilter bracket;
    bracket.category = who.value(0).toInt();
    bracket.gender = who.value(1).toInt();
    bracket.merged = who.value(2).toInt() == 1;
    qDebug() << "category: " << bracket.category << "gender: " << bracket.gender;

    QSqlQuery read = t.query(Statements::bracketRows(bracket.merged),
                             QVariantList{compId, stage} + bracket.binds());
    if (!t.ok())
        return;

    Bracket::Progression progression(Bracket::readRows(read));
    if (winner) {
        Bracket::TargetLists targets;
        // The next stage's list, and the medal matches' for a semifinal loser.
        QSqlQuery lists =
            t.query(Statements::targetLists(bracket.merged),
                    QVariantList{compId, Bracket::nextStage(stage)} + bracket.binds());
        if (!t.ok())
            return;
        while (lists.next())
            targets[lists.value(0).toInt()].append(lists.value(1).toString());
        // A refused tick has changed no row, so there is nothing to write.
        if (!progression.setWinner(archerId, stage, targets))
            return;
    } else {
        progression.unsetWinner(archerId, stage, keepRows);
    }

    const Bracket::Changes changes = progression.changes();
    for (const Bracket::Row &r : changes.removed) {
        t.exec(QStringLiteral("DELETE FROM finals WHERE id = ?"), {r.id});
        // Targets are freed by archer and stage, whatever target the removed row named.
        t.exec(QStringLiteral("UPDATE final_targets SET archer_id = 0"
                              " WHERE comp_id = ? AND final = ? AND archer_id = ?"),
               {compId, r.stage, r.entrant});
    }
    for (const Bracket::Row &r : changes.updated) {
        t.exec(Statements::updateRow(), {r.pair, r.competitor, r.fn, r.winner, r.target, r.id});
    }
    for (const Bracket::Row &r : changes.inserted) {
        t.exec(Statements::insertRow(),
               {compId, r.entrant, r.stage, r.pair, r.competitor, r.fn, r.winner, r.target});
    }
    for (const Bracket::Occupation &o : changes.occupied) {
        // An empty target means that the stage's list had no such line, so no layout row can be
        // marked.
        if (o.target.isEmpty())
            continue;
        // Another division or gender may have the same target in this stage; the bracket condition
        // keeps its row untouched.
        QString sql = QStringLiteral("UPDATE final_targets SET archer_id = ?"
                                     " WHERE comp_id = ? AND final = ? AND target = ?")
                      + bracket.sql(QStringLiteral("final_targets"));
        QVariantList binds = QVariantList{o.entrant, compId, o.stage, o.target} + bracket.binds();
        // Bronze match entries come with pair 0 and are matched by target alone. For the rest, the
        // pair is appended to both the text and the values, so it stays the last placeholder.
        if (o.pair > 0) {
            sql += QStringLiteral(" AND pair = ?");
            binds.append(o.pair);
        }
        t.exec(sql, binds);
    }
}

// `error` may be null and is written only on failure. An archer without a row, or a refused tick,
// is not reported as an error here: the commit alone decides the result.
bool setWinner(int compId, int archerId, int stage, bool winner, bool keepRows, QString *error)
{
    Sql::Transaction t;
    setWinner(t, compId, archerId, stage, winner, keepRows);
    if (t.commit())
        return true;
    qWarning() << "bracket progression not stored:" << t.error();
    if (error)
        *error = t.error();
    return false;
}

} // namespace IndividualProgress
