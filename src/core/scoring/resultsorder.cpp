/*
 * Compares rows and archers for the competition's tables, as less-than functions fit for a
 * standard sort. Results rows go through resultLess: division id, gender, the chosen key from
 * keyCompare, then the row id, so tied rows still get a fixed order. Archers come as JSON objects
 * through archerLess or archersListLess, which ask groupLess first and look at the sort column
 * only inside one group. In both paths the descending flag turns the column around but leaves the
 * groups as they are. The archer comparisons report ties as equal, so their order depends on the
 * sort that uses them.
 */
#include "core/scoring/resultsorder.h"

#include <QDate>

#include "core/scoring/scorerules.h"

#include <QJsonArray>
#include <algorithm>
#include <optional>

namespace ResultsOrder {

int leadingNumber(const QString &text)
{
    int i = 0;
    const QString t = text.trimmed();
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    // QChar::isDigit also accepts digits of other scripts, hence the ASCII limit. A lone sign or a
    // number too large for int fails to convert and gives 0.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    return ScoreRules::textValue(t.left(i));
}

// With two rounds, columns 3 and 4 are rounds 0 and 1, columns 5 to 8 sort by the total and column
// 9 by the level. Column 2 has no key of its own and falls through to the name.
ResultSortKey resultSortForColumn(int column, int roundCount, bool descending)
{
    ResultSortKey key;
    key.descending = descending;
    if (column == 0)
        key.kind = ResultSort::Name;
    else if (column == 1)
        key.kind = ResultSort::Target;
    else if (column >= 3 && column < 3 + roundCount) {
        key.kind = ResultSort::Round;
        key.roundIndex = column - 3;
    } else if (column >= roundCount + 3 && column <= roundCount + 6)
        key.kind = ResultSort::Total;
    else if (column == roundCount + 7)
        key.kind = ResultSort::Level;
    else
        key.kind = ResultSort::Name; // the hidden id column is never clicked
    return key;
}

namespace {

// -1, 0, 1 in ascending sense
template <typename T>
int cmp(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Gives a three-way result in ascending sense, so that resultLess can reverse it by changing the
// sign.
int keyCompare(const ResultRow &a, const ResultRow &b, const ResultSortKey &key)
{
    switch (key.kind) {
    case ResultSort::Name:
        return cmp(a.lastname, b.lastname);
    case ResultSort::Target: {
        // The number goes first so that "2A" comes before "12A", which plain text order would
        // reverse.
        const int c = cmp(leadingNumber(a.target), leadingNumber(b.target));
        return c != 0 ? c : cmp(a.target.right(1), b.target.right(1));
    }
    case ResultSort::Round:
        // A row with fewer rounds than the index compares as 0 here, because value() returns a
        // default outside the list.
        return cmp(a.rounds.value(key.roundIndex), b.rounds.value(key.roundIndex));
    case ResultSort::Total: {
        int c = cmp(a.sum, b.sum);
        if (c == 0)
            c = cmp(a.tens, b.tens);
        if (c == 0)
            c = cmp(a.extraTens, b.extraTens);
        if (c == 0)
            c = cmp(a.nines, b.nines);
        return c;
    }
    case ResultSort::Level:
        return cmp(a.resultLevel, b.resultLevel);
    }
    return 0;
}

// The group order that comes before any sort column: division by its display order (then
// by id), then gender. Empty when both archers are in the same group.
std::optional<bool> groupLess(const QJsonObject &a, const QJsonObject &b,
                              const QHash<int, int> &divisionOd)
{
    const int ca = a.value(QLatin1String("category")).toInt();
    const int cb = b.value(QLatin1String("category")).toInt();
    if (ca != cb) {
        // A division missing from the map gets 0 and so comes before those with a positive display
        // order.
        const int oa = divisionOd.value(ca, 0);
        const int ob = divisionOd.value(cb, 0);
        if (oa != ob)
            return oa < ob;
        // Divisions that share a display order are kept apart by id; otherwise their archers would
        // mix in one block.
        return ca < cb;
    }
    const int ga = a.value(QLatin1String("gender")).toInt();
    const int gb = b.value(QLatin1String("gender")).toInt();
    if (ga != gb)
        return ga < gb;
    return std::nullopt;
}

} // namespace

bool resultLess(const ResultRow &a, const ResultRow &b, const ResultSortKey &key)
{
    if (a.category != b.category)
        return a.category < b.category;
    if (a.gender != b.gender)
        return a.gender < b.gender;
    int c = keyCompare(a, b, key);
    // The sign changes before the id is looked at, so ids 3 and 7 with equal keys stay in that
    // order in both directions.
    if (key.descending)
        c = -c;
    if (c != 0)
        return c < 0;
    return a.id < b.id;
}

void sortResults(QList<ResultRow> &rows, const ResultSortKey &key)
{
    std::sort(rows.begin(), rows.end(),
              [&key](const ResultRow &a, const ResultRow &b) { return resultLess(a, b, key); });
}

// The first entry for the round wins; an archer without one counts as 0, the same as a stored
// zero.
int roundResultOf(const QJsonObject &archer, int round)
{
    const QJsonArray rr = archer.value(QLatin1String("round_results")).toArray();
    for (const QJsonValue &v : rr) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("round")).toInt() == round)
            return o.value(QLatin1String("result")).toInt();
    }
    return 0;
}

bool archerLess(const QJsonObject &a, const QJsonObject &b, const ArcherOrder &order)
{
    if (const std::optional<bool> less = groupLess(a, b, order.divisionOd))
        return *less;
    // Descending swaps the operands instead of negating the answer: a negated less-than would call
    // two equal archers each less than the other, which std::sort does not allow.
    const QJsonObject &x = order.descending ? b : a;
    const QJsonObject &y = order.descending ? a : b;
    switch (order.kind) {
    case ArcherSort::Target:
        return ScoreRules::targetTextLess(x.value(QLatin1String("target")).toString(),
                                          y.value(QLatin1String("target")).toString());
    case ArcherSort::Total:
        return roundResultOf(x, order.round) < roundResultOf(y, order.round);
    case ArcherSort::Name:
        break;
    }
    return x.value(QLatin1String("lastname")).toString()
           < y.value(QLatin1String("lastname")).toString();
}

bool archersListLess(const QJsonObject &a, const QJsonObject &b, const QString &key,
                     bool descending, const QHash<int, int> &divisionOd)
{
    if (const std::optional<bool> less = groupLess(a, b, divisionOd))
        return *less;
    const QJsonObject &x = descending ? b : a;
    const QJsonObject &y = descending ? a : b;
    const QJsonValue vx = x.value(key);
    const QJsonValue vy = y.value(key);
    // As text "02.01.2000" would come before "31.12.1990"; parsed dates put the older one first.
    if (key == QLatin1String("bdate")) {
        const QString f = QStringLiteral("dd.MM.yyyy");
        return QDate::fromString(vx.toString(), f) < QDate::fromString(vy.toString(), f);
    }
    if (key == QLatin1String("target"))
        return ScoreRules::targetTextLess(vx.toString(), vy.toString());
    // Going through QVariant reads both a JSON number and a numeric string; QJsonValue::toInt
    // would turn the string into 0.
    if (key == QLatin1String("level") || key == QLatin1String("shift"))
        return vx.toVariant().toInt() < vy.toVariant().toInt();
    return vx.toString() < vy.toString();
}

} // namespace ResultsOrder
