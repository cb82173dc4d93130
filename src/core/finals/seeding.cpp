/*
 * Turns qualification sums into first-stage rows of `finals`. Snapshot::read loads the entrants
 * once; counting, ranking and tie detection then work on that copy without touching the database.
 * A caller that settles ties changes the copy with setOrder and lists the archers in
 * Plan::orderedIds, because write() stores manual orders just for those ids yet ranks by whatever
 * the snapshot holds. The seeding therefore depends on setOrder being called before write().
 */
#include "core/finals/seeding.h"

#include "core/exchange/columnrules.h"
#include "core/finals/bracket.h"
#include "core/sql.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace Seeding {

namespace {

bool mergesGenders(const DivizionRecord &division)
{
    return division.value(QStringLiteral("one_gender")) == QLatin1String("1");
}

bool inBracket(const Entrant &e, const BracketKey &key, bool mergedGenders)
{
    return e.category == key.category && (mergedGenders || e.gender == key.gender);
}

// -1, 0, 1 with the larger value first.
int descending(int a, int b)
{
    return a > b ? -1 : (a < b ? 1 : 0);
}

int resultCompare(const Entrant &a, const Entrant &b)
{
    // An archer whose rounds sum to 0 still goes ahead of one with no rounds, though both have a
    // total of 0. Two archers without rounds compare equal on the zeros that follow and so count
    // as tied.
    if (a.hasResult != b.hasResult)
        return a.hasResult ? -1 : 1;
    if (int c = descending(a.total, b.total))
        return c;
    if (int c = descending(a.tens, b.tens))
        return c;
    if (int c = descending(a.extraTens, b.extraTens))
        return c;
    return descending(a.nines, b.nines);
}

} // namespace

// Each subquery yields at most one row per archer, so joining them cannot multiply the round sums.
// The outer joins keep archers who have no rounds or no manual order, and COALESCE counts a NULL
// `dropped` as not withdrawn.
QString Snapshot::readSql()
{
    // Sums of the competition's round results, and the latest manual order of each archer.
    return QStringLiteral(
        "SELECT a.id, a.lastname, a.firstname, a.category, a.gender,"
        " r.s, r.tens, r.extras, r.nines, o.forder, o.comment"
        " FROM archers a"
        " LEFT JOIN (SELECT rr.archer_id, SUM(rr.result) AS s, SUM(rr.tens) AS tens,"
        "   SUM(rr.extra_tens) AS extras, SUM(rr.nines) AS nines"
        "   FROM round_results rr JOIN archers b ON b.id = rr.archer_id"
        "   WHERE b.comp_id = ? GROUP BY rr.archer_id) r ON r.archer_id = a.id"
        " LEFT JOIN (SELECT fo.archer_id, MAX(fo.id) AS last FROM final_add_order fo"
        "   JOIN archers c ON c.id = fo.archer_id WHERE c.comp_id = ?"
        "   GROUP BY fo.archer_id) lo ON lo.archer_id = a.id"
        " LEFT JOIN final_add_order o ON o.id = lo.last"
        " WHERE a.comp_id = ? AND a.final = 1 AND COALESCE(a.dropped, 0) <> 1"
        " ORDER BY a.id");
}

Snapshot Snapshot::read(int compId, QString *error)
{
    Snapshot s;
    s.compId = compId;
    QSqlQuery q = Sql::prepared(readSql(), {compId, compId, compId});
    if (!Sql::run(q)) {
        if (error)
            *error = q.lastError().text();
        return s;
    }
    while (q.next()) {
        Entrant e;
        e.id = q.value(0).toInt();
        e.lastname = q.value(1).toString();
        e.firstname = q.value(2).toString();
        e.category = q.value(3).toInt();
        e.gender = q.value(4).toInt();
        // An archer without rounds arrives with NULL from the outer join; it has to be noted here,
        // since toInt() below turns it into 0.
        e.hasResult = !q.isNull(5);
        e.total = q.value(5).toInt();
        e.tens = q.value(6).toInt();
        e.extraTens = q.value(7).toInt();
        e.nines = q.value(8).toInt();
        e.hasOrder = !q.isNull(9);
        e.order = q.value(9).toInt();
        e.comment = q.value(10).toString();
        s.entrants.append(e);
    }
    return s;
}

QList<BracketCount> Snapshot::brackets(const QList<DivizionRecord> &divisions) const
{
    QList<BracketCount> out;
    for (const DivizionRecord &d : divisions) {
        const QString idText = d.value(QStringLiteral("id"));
        if (idText.isEmpty())
            continue;
        const bool merged = mergesGenders(d);
        // A merged division runs once with gender 0, and inBracket then ignores gender: 5 men and
        // 3 women give one bracket of 8, otherwise two brackets of 5 and 3.
        for (int gender = 0; gender <= (merged ? 0 : 1); ++gender) {
            const BracketKey key{idText.toInt(), gender};
            const int count =
                int(std::count_if(entrants.cbegin(), entrants.cend(),
                                  [&](const Entrant &e) { return inBracket(e, key, merged); }));
            if (count > 0)
                out.append({key, count});
        }
    }
    return out;
}

QHash<int, QHash<int, int>> Snapshot::counts(const QList<DivizionRecord> &divisions) const
{
    QHash<int, QHash<int, int>> out;
    for (const BracketCount &b : brackets(divisions))
        out[b.key.category][b.key.gender] = b.count;
    return out;
}

QList<Entrant> Snapshot::ranking(const BracketKey &key, bool mergedGenders) const
{
    QList<Entrant> out;
    for (const Entrant &e : entrants) {
        if (inBracket(e, key, mergedGenders))
            out.append(e);
    }
    std::sort(out.begin(), out.end(), ranksBefore);
    return out;
}

void Snapshot::setOrder(int archerId, int order, const QString &comment)
{
    // An id that is not in the snapshot changes nothing. Rankings taken earlier are copies and
    // keep the old order, so ranking() must be called again.
    for (Entrant &e : entrants) {
        if (e.id == archerId) {
            e.hasOrder = true;
            e.order = order;
            e.comment = comment;
        }
    }
}

bool ties(const Entrant &a, const Entrant &b)
{
    return resultCompare(a, b) == 0;
}

bool ranksBefore(const Entrant &a, const Entrant &b)
{
    // The manual order matters just among equal results. The id as last key leaves no two
    // different archers equal, so std::sort, which does not keep the order of equal elements,
    // still gives one fixed ranking.
    if (int c = resultCompare(a, b))
        return c < 0;
    if (a.hasOrder != b.hasOrder)
        return !a.hasOrder;
    if (a.order != b.order)
        return a.order < b.order;
    return a.id < b.id;
}

QList<QList<Entrant>> tieGroups(const QList<Entrant> &ranking)
{
    QList<QList<Entrant>> groups;
    // Comparing with the first member of a group is enough because the ranking puts equal results
    // side by side. With totals 600, 590, 590, 580 and equal tens and nines, i = 1 runs j to 3 and
    // mid(1, 2) is the one group; single entrants are skipped.
    for (int i = 0; i < ranking.size();) {
        int j = i + 1;
        while (j < ranking.size() && ties(ranking.at(i), ranking.at(j)))
            ++j;
        if (j - i > 1)
            groups.append(ranking.mid(i, j - i));
        i = j;
    }
    return groups;
}

bool write(const Snapshot &snapshot, const Plan &plan, QString *error)
{
    const int compId = snapshot.compId;
    // The competition file takes back no other order than a whole number of 0 or more.
    const Exchange::ColumnRule &orderRule =
        Exchange::columnRule(QStringLiteral("final_add_order"), QStringLiteral("forder"));
    // Checked before the transaction opens, so a refused order returns with no statement run.
    // Orders of archers outside orderedIds are not looked at, since they are not stored.
    for (const Entrant &e : snapshot.entrants) {
        QVariant stored;
        QString why;
        if (plan.orderedIds.contains(e.id)
            && !Exchange::typedValue(orderRule, QString::number(e.order), &stored, &why)) {
            if (error)
                *error = QStringLiteral("Итоговый порядок спортсмена %1 %2: %3")
                             .arg(e.lastname, e.firstname, why);
            return false;
        }
    }
    Sql::Transaction t;
    if (plan.clearAll) {
        t.exec(QStringLiteral("DELETE FROM final_shots WHERE comp_id = ?"), {compId});
        t.exec(QStringLiteral("DELETE FROM finals WHERE comp_id = ?"), {compId});
    }
    for (const int id : plan.orderedIds) {
        const auto it = std::find_if(snapshot.entrants.cbegin(), snapshot.entrants.cend(),
                                     [id](const Entrant &e) { return e.id == id; });
        if (it == snapshot.entrants.cend())
            continue;
        // Deleting first leaves the archer a single row, the one readSql() will find as his
        // latest.
        t.exec(QStringLiteral("DELETE FROM final_add_order WHERE archer_id = ?"), {id});
        t.exec(QStringLiteral(
                   "INSERT INTO final_add_order (archer_id, forder, comment) VALUES (?,?,?)"),
               {id, it->order, it->comment});
    }
    for (const Choice &choice : plan.brackets) {
        // The bracket's archers, whether they shoot the finals now or not: their old rows
        // and end scores go, so that nothing of the previous bracket shows in the new one.
        QString archersOf =
            QStringLiteral("SELECT id FROM archers WHERE comp_id = ? AND category = ?");
        // The competition id is bound twice because the outer condition and the archers subquery
        // each have a placeholder for it. The gender must be bound last, to match the text added
        // at the end of the subquery.
        QVariantList binds{compId, compId, choice.key.category};
        if (!choice.mergedGenders) {
            archersOf += QStringLiteral(" AND gender = ?");
            binds.append(choice.key.gender);
        }
        t.exec(QStringLiteral("DELETE FROM final_shots WHERE comp_id = ? AND archer_id IN (%1)")
                   .arg(archersOf),
               binds);
        t.exec(QStringLiteral("DELETE FROM finals WHERE comp_id = ? AND archer_id IN (%1)")
                   .arg(archersOf),
               binds);

        const QList<Entrant> ranking = snapshot.ranking(choice.key, choice.mergedGenders);
        QList<int> ids;
        // Points into `ranking`, which must stay unchanged until the inserts are done.
        QHash<int, const Entrant *> byId;
        for (const Entrant &e : ranking) {
            ids.append(e.id);
            byId.insert(e.id, &e);
        }
        QSqlQuery insert = Sql::prepared(
            QStringLiteral("INSERT INTO finals (comp_id, archer_id, final, result, fn, pair,"
                           " competitor) VALUES (?,?,?,?,?,?,?)"),
            {}, t.database());
        for (const Bracket::Seeded &s : Bracket::seedBracket(ids, choice.pairs)) {
            const Entrant *e = byId.value(s.id);
            insert.addBindValue(compId);
            insert.addBindValue(s.id);
            insert.addBindValue(choice.pairs);
            // NULL rather than 0 keeps an archer without rounds distinct from one who scored 0.
            insert.addBindValue(e->hasResult ? QVariant(e->total) : QVariant());
            insert.addBindValue(s.seed);
            insert.addBindValue(s.pair);
            insert.addBindValue(s.competitor);
            // Leaves just this bracket's loop; whether the whole write succeeded is read from
            // commit().
            if (!t.run(insert))
                break;
        }
    }
    const bool ok = t.commit();
    if (!ok) {
        qWarning() << "seeding not stored:" << t.error();
        if (error)
            *error = t.error();
    }
    return ok;
}

} // namespace Seeding
