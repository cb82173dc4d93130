/*
 * Builds the stage table's rows in memory and orders them. read() first collects the bracket rows
 * with an index by archer, then hands each stored shot to its row, so the number of queries does
 * not grow with the archers. Series 1 to 5 become ends and later ones shoot-off arrows, and sort()
 * uses the flags set on the way to tell a missing sum from a sum of 0.
 */
#include "core/finals/stagerows.h"

#include "core/scoring/resultsorder.h"
#include "core/sql.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace StageRows {

int Row::sum() const
{
    int s = 0;
    for (int i = 0; i < 5; ++i)
        s += hasEnd[i] ? ends[i] : 0;
    return s;
}

bool Row::hasShots() const
{
    return std::any_of(std::begin(hasEnd), std::end(hasEnd), [](bool b) { return b; });
}

QList<Row> read(int compId, int stage, QString *error)
{
    QList<Row> rows;
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT a.id, a.lastname, a.firstname, f.target, a.category, a.gender,"
                       " f.pair, f.fn, f.winer, f.duel, f.set_result"
                       " FROM finals f JOIN archers a ON a.id = f.archer_id"
                       " WHERE a.comp_id = ? AND f.final = ? ORDER BY f.id"),
        {compId, stage});
    if (!Sql::run(q)) {
        if (error)
            *error = q.lastError().text();
        return rows;
    }
    // Holds positions, not pointers, because the list may reallocate while it grows.
    QHash<int, int> indexOf;
    while (q.next()) {
        Row r;
        r.archerId = q.value(0).toInt();
        r.lastname = q.value(1).toString();
        r.firstname = q.value(2).toString();
        r.target = q.value(3).toString();
        r.category = q.value(4).toInt();
        r.gender = q.value(5).toInt();
        r.pair = q.value(6).toInt();
        r.fn = q.value(7).toInt();
        r.winner = q.value(8).toInt();
        r.duel = q.value(9).toInt();
        r.setResult = q.value(10).toString();
        indexOf.insert(r.archerId, int(rows.size()));
        rows.append(r);
    }

    QSqlQuery shots = Sql::prepared(QStringLiteral("SELECT archer_id, serie, result"
                                                   " FROM final_shots"
                                                   " WHERE comp_id = ? AND final = ?"
                                                   " ORDER BY archer_id, serie, id"),
                                    {compId, stage});
    if (!Sql::run(shots)) {
        if (error)
            *error = shots.lastError().text();
        // The bracket rows already read are thrown away, so a failed second read cannot pass for
        // matches without scores.
        return {};
    }
    while (shots.next()) {
        const auto it = indexOf.constFind(shots.value(0).toInt());
        // A shot whose archer has no row in this stage is dropped.
        if (it == indexOf.cend())
            continue;
        Row &r = rows[*it];
        const int serie = shots.value(1).toInt();
        const int result = shots.value(2).toInt();
        // Shots come by series and then id, so a repeated end keeps the result stored last, while
        // arrows past series 5 are all appended. A series below 1 is ignored.
        if (serie >= 1 && serie <= 5) {
            r.ends[serie - 1] = result;
            r.hasEnd[serie - 1] = true;
        } else if (serie > 5) {
            r.shootOff.append(result);
        }
    }
    return rows;
}

bool isSortColumn(int column)
{
    return column == 0 || column == 1 || column == 2 || column == 10 || column == 11
           || column == 12;
}

namespace {

template <typename T>
int cmp(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int keyCompare(const Row &a, const Row &b, int column)
{
    switch (column) {
    case 0:
        return cmp(a.archerId, b.archerId);
    case 1:
        return cmp(a.lastname, b.lastname);
    case 2: {
        // Butts compare as numbers: 2 comes before 12, where plain text would put 12 first. The
        // last character decides within a butt.
        const int c =
            cmp(ResultsOrder::leadingNumber(a.target), ResultsOrder::leadingNumber(b.target));
        return c != 0 ? c : cmp(a.target.right(1), b.target.right(1));
    }
    case 10:
        return cmp(a.setResult, b.setResult);
    case 11:
        // -1 puts a row with no ends below one whose ends sum to 0.
        return cmp(a.hasShots() ? a.sum() : -1, b.hasShots() ? b.sum() : -1);
    default:
        return cmp(a.pair, b.pair);
    }
}

} // namespace

void sort(QList<Row> &rows, int column, bool ascending, const QSet<int> &mergedDivisions)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        if (a.category != b.category)
            return a.category < b.category;
        if (!mergedDivisions.contains(a.category) && a.gender != b.gender)
            return a.gender < b.gender;
        int c = keyCompare(a, b, column);
        // Reversed before the tie-breaks, so pair, position and archer id stay ascending in both
        // directions. With the sum descending, opponents on 28 each still appear with the lower fn
        // first.
        if (!ascending)
            c = -c;
        if (c == 0)
            c = cmp(a.pair, b.pair);
        if (c == 0)
            c = cmp(a.fn, b.fn);
        if (c == 0)
            c = cmp(a.archerId, b.archerId);
        return c < 0;
    });
}

} // namespace StageRows
