/*
 * Computes elimination brackets in memory: which stage to start at, who meets whom, where a winner
 * goes next, and what ticking or unticking a match changes. seedBracket gives the first stage, and
 * bracketTable, built once from lineOrder, gives the step out of each pair. Progression works on a
 * copy of the rows it is given, follows those steps in setWinner, undoes their results in
 * unsetWinner, and finds the difference from the untouched originals in changes. Stage numbers
 * halve from stage to stage, so a later stage is always a smaller number.
 */
#include "core/finals/bracket.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace Bracket {

QStringList stageItems()
{
    // The order has to match stagePairs, because a choice index is used for both.
    return {QStringLiteral("1/32"), QStringLiteral("1/16"), QStringLiteral("1/8"),
            QStringLiteral("1/4"),  QStringLiteral("1/2"),  QStringLiteral("Финал")};
}

QList<Row> readRows(QSqlQuery &query)
{
    QList<Row> rows;
    while (query.next()) {
        Row r;
        // Columns are read by position, so every query passed in must select them in this order. A
        // NULL number reads as 0, which means no opponent or an undecided match.
        r.id = query.value(0).toLongLong();
        r.entrant = query.value(1).toInt();
        r.stage = query.value(2).toInt();
        r.pair = query.value(3).toInt();
        r.competitor = query.value(4).toInt();
        r.fn = query.value(5).toInt();
        r.winner = query.value(6).toInt();
        r.target = query.value(7).toString();
        rows.append(r);
    }
    return rows;
}

int pairsAtIndex(int index)
{
    return index >= 0 && index < int(stagePairs.size()) ? stagePairs[size_t(index)] : 0;
}

int indexOfStage(int pairs)
{
    const auto it = std::find(stagePairs.begin(), stagePairs.end(), pairs);
    return it == stagePairs.end() ? -1 : int(it - stagePairs.begin());
}

// The places of a stage equal the pairs of the stage before it, so stagePairs[i] >= entrants says
// that the next smaller stage still holds them all. With 20 entrants only 32 passes, giving index
// 1: the 1/16 stage with its 32 places.
int preselectedIndex(int entrants)
{
    // One step down the choice for every stage (but the final) whose places hold them all.
    int index = 0;
    for (size_t i = 0; i + 1 < stagePairs.size(); ++i) {
        if (stagePairs[i] >= entrants)
            ++index;
    }
    return index;
}

bool isStage(int stage)
{
    return indexOfStage(stage) >= 0;
}

int nextStage(int stage)
{
    return stage / 2;
}

QList<int> stagesFrom(int first)
{
    QList<int> stages;
    for (int s = first; s >= 1; s /= 2)
        stages.append(s);
    return stages;
}

QString stageTitle(int stage)
{
    if (stage == 1)
        return QStringLiteral("Финал");
    return QStringLiteral("1/%1 Финала").arg(stage);
}

// The mapping is its own inverse: with 8 pairs, seed 3 meets 14 and seed 14 meets 3.
int opponentSeed(int seed, int pairs)
{
    return 2 * pairs + 1 - seed;
}

int pairOfSeed(int seed, int pairs)
{
    return seed <= pairs ? seed : opponentSeed(seed, pairs);
}

QList<Seeded> seedBracket(const QList<int> &ranked, int pairs)
{
    QList<Seeded> out;
    if (pairs < 1)
        return out;
    // Byes fall to the best seeds. With 4 pairs and 6 entrants, seeds 1 and 2 would meet 8 and 7,
    // which are not placed, so their competitor is 0, while 3 meets 6 and 4 meets 5.
    const int placed = std::min<int>(int(ranked.size()), 2 * pairs);
    for (int seed = 1; seed <= placed; ++seed) {
        const int other = opponentSeed(seed, pairs);
        out.append({ranked.at(seed - 1), seed, pairOfSeed(seed, pairs),
                    other <= placed ? ranked.at(other - 1) : 0});
    }
    return out;
}

// The recursion ends at {1, 2}. For 4 pairs that becomes {1, 4, 3, 2}, and for 8 pairs {1, 8, 5,
// 4, 3, 6, 7, 2}. Swapping the order at odd indexes alternates which side of a match the lower
// number takes.
QList<int> lineOrder(int pairs)
{
    if (pairs == 2)
        return {1, 2};
    if (pairs < 4 || pairs > 32 || (pairs & (pairs - 1)) != 0)
        return {};
    const QList<int> half = lineOrder(pairs / 2);
    QList<int> out;
    for (int i = 0; i < half.size(); ++i) {
        const int k = half.at(i);
        const int mirror = pairs + 1 - k;
        if (i % 2 == 0)
            out << k << mirror;
        else
            out << mirror << k;
    }
    return out;
}

namespace {

QMap<int, QList<Step>> buildTable()
{
    QMap<int, QList<Step>> table;
    for (const int n : stagePairs) {
        QList<Step> steps;
        // Handled apart because lineOrder(1) is empty, and because this stage has two matches
        // although its number is 1.
        if (n == 1) {
            steps = {{1, 1, 1}, {3, 3, 2}}; // gold match to places 1-2, bronze to 3-4
        } else {
            const QList<int> lines = lineOrder(n);
            for (int p = 1; p <= n; ++p)
                steps.append({p <= n / 2 ? p : n + 1 - p, p, lines.at(p - 1)});
        }
        table.insert(n, steps);
    }
    return table;
}

} // namespace

const QMap<int, QList<Step>> &bracketTable()
{
    static const QMap<int, QList<Step>> table = buildTable();
    return table;
}

std::optional<Step> step(int stage, int pair)
{
    const auto it = bracketTable().constFind(stage);
    // The bound is the number of steps, not the stage number, so that pair 2 of stage 1, the
    // bronze match, is found.
    if (it == bracketTable().cend() || pair < 1 || pair > it->size())
        return std::nullopt;
    return it->at(pair - 1);
}

bool Row::operator==(const Row &o) const
{
    return id == o.id && entrant == o.entrant && stage == o.stage && pair == o.pair
           && competitor == o.competitor && fn == o.fn && winner == o.winner && target == o.target;
}

Progression::Progression(const QList<Row> &rows) : m_original(rows), m_rows(rows) {}

// The pointer leads into m_rows and must not be kept across a call that changes the rows.
const Row *Progression::find(int entrant, int stage) const
{
    for (const Row &r : m_rows) {
        if (r.entrant == entrant && r.stage == stage)
            return &r;
    }
    return nullptr;
}

Row *Progression::findRow(int entrant, int stage)
{
    // Non-const iteration: the rows detach from the original ones before they are changed.
    for (Row &r : m_rows) {
        if (r.entrant == entrant && r.stage == stage)
            return &r;
    }
    return nullptr;
}

// `except` keeps an entrant from being found as his own opponent when his row is already in the
// pair, as on a repeated tick.
Row *Progression::firstInPair(int stage, int pair, int except)
{
    for (Row &r : m_rows) {
        if (r.stage == stage && r.pair == pair && r.entrant != except)
            return &r;
    }
    return nullptr;
}

// Puts an entrant into a stage: his row there moves (keeping its target), or a new row is
// added with the target given. The returned reference is valid until the next change.
Row &Progression::enter(int entrant, int stage, int pair, int competitor, int fn,
                        const QString &target)
{
    if (Row *r = findRow(entrant, stage)) {
        r->pair = pair;
        r->competitor = competitor;
        r->fn = fn;
        return *r;
    }
    // The id stays 0, by which changes() knows the row as one to insert.
    Row row;
    row.entrant = entrant;
    row.stage = stage;
    row.pair = pair;
    row.competitor = competitor;
    row.fn = fn;
    row.target = target;
    m_rows.append(row);
    return m_rows.last();
}

bool Progression::setWinner(int entrant, int stage, const TargetLists &targets)
{
    const Row *own = find(entrant, stage);
    if (!own || own->competitor < 0)
        return false;
    const std::optional<Step> s = step(stage, own->pair);
    if (!s)
        return false;
    const int loser = own->competitor;
    const int next = nextStage(stage);
    const QStringList nextTargets = targets.value(next);
    const QString target = nextTargets.value(s->toTarget - 1);

    for (Row &r : m_rows) {
        if (r.stage != stage)
            continue;
        if (r.entrant == entrant)
            r.winner = 1;
        else if (r.competitor == entrant)
            r.winner = -1;
    }

    const Row *waitingRow = firstInPair(next, s->toPair, entrant);
    // The id is copied out because enter may append to m_rows and move the rows; the waiting row
    // is looked up again afterwards.
    const int waiting = waitingRow ? waitingRow->entrant : 0;
    enter(entrant, next, s->toPair, waiting, s->toField, target);
    m_occupied.append({entrant, next, s->toPair, target});
    if (waiting > 0)
        findRow(waiting, next)->competitor = entrant;

    if (loser > 0 && stage == 1) {
        // The placing one below the winner's, in the same pair of the placings.
        Row &placing = enter(loser, 0, s->toPair, entrant, s->toField + 1, target);
        placing.competitor = entrant;
        // When the winner's placing row was entered, the loser may not have had one yet, so the
        // link back to him is set here.
        findRow(entrant, 0)->competitor = loser;
        m_occupied.append({loser, 0, s->toPair, target});
    } else if (loser > 0 && stage == 2) {
        Row *present = firstInPair(1, 2, loser);
        const int presentId = present ? present->entrant : 0;
        // The first loser gets 3 and the second 4. On a repeated tick the other loser's fn
        // decides, so each keeps his position. Positions 3 and 4 are also the lines of the medal
        // matches' target list.
        const int position = present && present->fn != 4 ? 4 : 3;
        // Done before enter, which may move the rows and leave `present` dangling.
        if (present)
            present->competitor = loser;
        const QString bronzeTarget = targets.value(1).value(position - 1);
        enter(loser, 1, 2, presentId, position, bronzeTarget);
        m_occupied.append({loser, 1, 0, bronzeTarget});
    }
    return true;
}

void Progression::unsetWinner(int entrant, int stage, bool keepRows)
{
    const Row *own = find(entrant, stage);
    const int opponent = own ? own->competitor : 0;
    if (Row *r = findRow(entrant, stage))
        r->winner = 0;
    if (Row *r = opponent > 0 ? findRow(opponent, stage) : nullptr)
        r->winner = 0;

    // The rows that came of the match: both entrants' rows of later stages, then, for every
    // such row, what came of the match it played from its opponent's side.
    auto laterRows = [this](int who, int after, QList<int> *queue) {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).entrant == who && m_rows.at(i).stage < after)
                queue->append(i);
        }
    };
    QList<int> queue;
    laterRows(entrant, stage, &queue);
    if (opponent > 0)
        laterRows(opponent, stage, &queue);

    QSet<int> undone; // row indexes
    // The queue grows while it is walked, hence the index loop, and `undone` stops two opponents
    // from queueing each other forever. If A beat B in stage 4 and C in stage 2, unticking A in
    // stage 4 undoes A's rows from stage 2 on, resets C's mark in stage 2 and undoes C's bronze
    // row.
    for (int k = 0; k < queue.size(); ++k) {
        const int index = queue.at(k);
        if (undone.contains(index))
            continue;
        undone.insert(index);
        Row &row = m_rows[index];
        row.winner = 0;
        if (row.competitor <= 0)
            continue;
        for (int i = 0; i < m_rows.size(); ++i) {
            Row &other = m_rows[i];
            if (other.entrant == row.competitor && other.stage == row.stage && !undone.contains(i))
                other.winner = 0;
        }
        laterRows(row.competitor, row.stage, &queue);
    }
    if (keepRows)
        return;

    QSet<QPair<int, int>> removed; // (entrant, stage)
    QList<Row> kept;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (undone.contains(i))
            removed.insert({m_rows.at(i).entrant, m_rows.at(i).stage});
        else
            kept.append(m_rows.at(i));
    }
    // The opponents that stay wait again with no competitor, instead of naming a removed row.
    for (Row &r : kept) {
        if (r.competitor > 0 && removed.contains({r.competitor, r.stage}))
            r.competitor = 0;
    }
    m_rows = kept;
    // A target taken by a row that is gone is no longer taken.
    m_occupied.erase(std::remove_if(m_occupied.begin(), m_occupied.end(),
                                    [&removed](const Occupation &o) {
                                        return removed.contains({o.entrant, o.stage});
                                    }),
                     m_occupied.end());
}

// Compares contents rather than recording operations, so a stored row that ends as it began is not
// reported.
Changes Progression::changes() const
{
    Changes c;
    QHash<qint64, const Row *> now;
    for (const Row &r : m_rows) {
        if (r.id == 0)
            c.inserted.append(r);
        else
            now.insert(r.id, &r);
    }
    for (const Row &before : m_original) {
        const Row *after = before.id != 0 ? now.value(before.id) : nullptr;
        if (!after)
            c.removed.append(before);
        else if (*after != before)
            c.updated.append(*after);
    }
    c.occupied = m_occupied;
    return c;
}

} // namespace Bracket
