/*
 * Spreads the matches of the brackets over the butts that the competition's archers use and stores
 * the result. candidates() reduces the archers' targets to sorted positions, layoutStage() divides
 * them among the brackets of one stage, and assign() repeats this stage by stage, then matches
 * archers to the places. Each stage starts again from the first position. Within a bracket a line
 * number counts places from 1, two to a pair, and that number ties the stored target list to the
 * ticks of earlier stages.
 */
#include "core/finals/targetlayout.h"

#include "core/finals/bracket.h"
#include "core/scoring/resultsorder.h"
#include "core/scoring/scorerules.h"
#include "core/sql.h"

#include <QDebug>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace TargetLayout {

Candidates candidates(const QStringList &archerTargets)
{
    QStringList positions;
    for (const QString &raw : archerTargets) {
        const QString t = ScoreRules::normalizeTarget(raw);
        if (t.size() < 2 || !t.at(0).isDigit())
            continue;
        if (!positions.contains(t))
            positions.append(t);
    }
    // Sorted by number so that butt 10 follows butt 9; plain text order would put 10a before 9a
    // and scatter neighbouring pairs.
    std::sort(positions.begin(), positions.end(), [](const QString &x, const QString &y) {
        const int nx = ResultsOrder::leadingNumber(x);
        const int ny = ResultsOrder::leadingNumber(y);
        return nx != ny ? nx < ny : x < y;
    });
    // The lists overlap: positions 1a, 1b, 1c and 2a give 1a, 2a in `a` and 1a, 1c, 2a in `ac`.
    // Positions with other letters are in neither.
    Candidates c;
    for (const QString &t : std::as_const(positions)) {
        const QChar letter = t.back();
        if (letter == QLatin1Char('a'))
            c.a.append(t);
        if (letter == QLatin1Char('a') || letter == QLatin1Char('c'))
            c.ac.append(t);
    }
    return c;
}

QString neighbour(const QString &target)
{
    if (target.isEmpty())
        return target;
    const QChar last = target.back();
    const QChar lower = last.toLower();
    if (lower != QLatin1Char('a') && lower != QLatin1Char('c') && lower != QLatin1Char('e'))
        return target;
    // Stepping the original character keeps its case: 5a gives 5b and 5C gives 5D.
    return target.left(target.size() - 1) + QChar(last.unicode() + 1);
}

// Hands out one stretch of the position list per bracket, in the order given. Brackets with no
// pairs take neither positions nor a gap. When positions run short, pairs at the end of a bracket
// are missing from the placements, and the caller must expect that.
StageLayout layoutStage(const Candidates &candidates, const QList<BracketPairs> &brackets)
{
    StageLayout out;
    int total = 0;
    int cats = 0;
    for (const BracketPairs &b : brackets) {
        if (b.pairs > 0) {
            total += b.pairs;
            ++cats;
        }
    }
    if (total == 0)
        return out;
    out.usedAC = candidates.a.size() < total;
    const QStringList &list = out.usedAC ? candidates.ac : candidates.a;
    const int avail = int(list.size());
    // The gap is used when the pairs and two empty positions between neighbouring brackets all
    // fit. For 8 and 4 pairs on 16 positions, 16 >= 12 + 4 - 2, so the gap is 2 and spare is (16 -
    // 2 - 12) / 2 = 1: the first bracket takes 9 positions, two are skipped, and the second takes
    // the last 5.
    out.gap = cats >= 2 && avail >= total + 2 * cats - 2 ? 2 : 0;
    // Goes negative when positions are short, which shares the loss: 8 and 4 pairs on 10 positions
    // give -1, so they take 7 and 3. Division truncates toward zero, so on 11 positions spare is 0
    // and the last bracket gets the 3 that remain.
    out.spare = (avail - (cats - 1) * out.gap - total) / cats;

    int position = 0;
    for (const BracketPairs &b : brackets) {
        if (b.pairs <= 0)
            continue;
        const int remaining = std::max(0, avail - position);
        int take = b.pairs + out.spare;
        if (take < 0 || take > remaining)
            take = remaining;
        const QStringList slice = list.mid(position, take);
        position += take;
        // Pairs fill the slice from its start, so spare positions stay free between this bracket
        // and the next.
        for (int pair = 1; pair <= b.pairs && pair <= slice.size(); ++pair) {
            const QString t = slice.at(pair - 1);
            out.placements.append({b.category, b.gender, pair, t, neighbour(t)});
        }
        position += out.gap;
    }
    return out;
}

namespace {

struct BracketRowRef
{
    qint64 id = 0;
    int archer = 0;
    int stage = 0;
    int pair = 0;
    int fn = 0;
    int category = 0;
    int gender = 0;
};

// The line of a stage's positions (from 1, in the order of final_targets) that a tick gave
// to a row of a stage after its bracket's first: the winner of pair p of the stage before
// enters at position p and takes that step's line, a semifinal loser's bronze position (3
// or 4) is its line. 0 for a row whose position no tick gives.
int tickedLine(int stage, const BracketRowRef &row)
{
    if (stage == 1 && row.pair == 2)
        return row.fn == 3 || row.fn == 4 ? row.fn : 0;
    // The row's fn is taken as the number of the pair its archer won, so the step is looked up in
    // the stage with twice the pairs. A step that leads to another pair or field means that no
    // tick put the row here.
    const std::optional<Bracket::Step> step = Bracket::step(2 * stage, row.fn);
    return step && step->toPair == row.pair && step->toField == row.fn ? step->toTarget : 0;
}

struct LayoutBracket
{
    int category = 0;
    int gender = 0;
    bool merged = false;
    bool holds(const BracketRowRef &r) const
    {
        return r.category == category && (merged || r.gender == gender);
    }
};

} // namespace

// Reads everything before the transaction opens, then rebuilds the competition's final_targets and
// rewrites the targets of the bracket rows in that one transaction. `outcome` is filled only after
// a successful commit.
bool assign(int compId, const QList<DivizionRecord> &divisions, Outcome *outcome, QString *error)
{
    auto fail = [error](const QString &why) {
        qWarning() << "bracket targets not stored:" << why;
        if (error)
            *error = why;
        return false;
    };

    QSqlQuery targetsQuery =
        Sql::prepared(QStringLiteral("SELECT target FROM archers WHERE comp_id = ?"), {compId});
    if (!Sql::run(targetsQuery))
        return fail(targetsQuery.lastError().text());
    QStringList archerTargets;
    while (targetsQuery.next())
        archerTargets.append(targetsQuery.value(0).toString());
    const Candidates list = candidates(archerTargets);

    QSqlQuery rowsQuery = Sql::prepared(
        QStringLiteral("SELECT f.id, f.archer_id, f.final, f.pair, f.fn, a.category, a.gender"
                       " FROM finals f JOIN archers a ON a.id = f.archer_id"
                       " WHERE f.comp_id = ? AND a.comp_id = ?"
                       " ORDER BY f.final DESC, f.pair, f.fn, f.id"),
        {compId, compId});
    if (!Sql::run(rowsQuery))
        return fail(rowsQuery.lastError().text());
    QList<BracketRowRef> rows;
    while (rowsQuery.next()) {
        rows.append({rowsQuery.value(0).toLongLong(), rowsQuery.value(1).toInt(),
                     rowsQuery.value(2).toInt(), rowsQuery.value(3).toInt(),
                     rowsQuery.value(4).toInt(), rowsQuery.value(5).toInt(),
                     rowsQuery.value(6).toInt()});
    }

    QList<LayoutBracket> brackets;
    for (const DivizionRecord &d : divisions) {
        const QString idText = d.value(QStringLiteral("id"));
        if (idText.isEmpty())
            continue;
        const bool merged = d.value(QStringLiteral("one_gender")) == QLatin1String("1");
        for (int gender = 0; gender <= (merged ? 0 : 1); ++gender)
            brackets.append({idText.toInt(), gender, merged});
    }

    Sql::Transaction t;
    t.exec(QStringLiteral("DELETE FROM final_targets WHERE comp_id = ?"), {compId});
    QSqlQuery insert = Sql::prepared(
        QStringLiteral("INSERT INTO final_targets (comp_id, final, category, gender, pair,"
                       " target, archer_id) VALUES (?,?,?,?,?,?,?)"),
        {}, t.database());
    QSqlQuery update = Sql::prepared(QStringLiteral("UPDATE finals SET target = ? WHERE id = ?"),
                                     {}, t.database());

    Outcome result;
    QList<int> counters(brackets.size(), 0);
    QList<int> firstStages(brackets.size(), 0); // the largest stage with rows, per bracket
    for (const int stage : Bracket::stagePairs) {
        QList<BracketPairs> pairs;
        QList<QList<BracketRowRef>> stageRows;
        for (int b = 0; b < brackets.size(); ++b) {
            QList<BracketRowRef> own;
            QSet<int> distinctPairs;
            for (const BracketRowRef &r : std::as_const(rows)) {
                if (r.stage == stage && brackets.at(b).holds(r)) {
                    own.append(r);
                    distinctPairs.insert(r.pair);
                }
            }
            // The first stage found counts the pairs that have rows; from then on the number comes
            // from nextStage(), so later stages get targets before anyone has reached them. The
            // floor of 2 leaves room in stage 1 for the bronze match beside the final.
            int n = counters.at(b);
            if (n == 0) {
                n = int(distinctPairs.size());
                if (n > 0)
                    firstStages[b] = stage;
            }
            if (n > 0)
                counters[b] = std::max(Bracket::nextStage(stage), 2);
            pairs.append({brackets.at(b).category, brackets.at(b).gender, n});
            stageRows.append(own);
        }
        const StageLayout layout = layoutStage(list, pairs);
        qDebug() << "bracket targets, stage" << stage << "spare" << layout.spare << "gap"
                 << layout.gap << "A/C butts" << layout.usedAC;

        for (int b = 0; b < brackets.size(); ++b) {
            const LayoutBracket &bracket = brackets.at(b);
            // The stage's positions in the order of its target list, the list a tick takes
            // its line from: the pairs in order, the listed position before its neighbour.
            QList<Placement> placed;
            QHash<int, int> placementOfPair;
            QStringList lines;
            for (const Placement &p : layout.placements) {
                if (p.category == bracket.category && p.gender == bracket.gender) {
                    placementOfPair.insert(p.pair, int(placed.size()));
                    placed.append(p);
                    lines << p.first << p.second;
                }
            }
            QList<int> archerOnLine(lines.size(), 0);
            // The rows of a pair in seed order. In the bracket's first stage the higher seed
            // takes the listed position; a later stage's rows take the lines their ticks gave
            // them, so that laying out again moves no one who has already been placed.
            QHash<int, QList<BracketRowRef>> rowsOfPair;
            for (const BracketRowRef &r : stageRows.at(b))
                rowsOfPair[r.pair].append(r);
            QHash<qint64, QString> targetOfRow;
            for (auto it = rowsOfPair.begin(); it != rowsOfPair.end(); ++it) {
                std::stable_sort(
                    it->begin(), it->end(),
                    [](const BracketRowRef &x, const BracketRowRef &y) { return x.fn < y.fn; });
                bool pairPlaced = true;
                for (int i = 0; i < it->size(); ++i) {
                    const BracketRowRef &r = it->at(i);
                    int line = stage == firstStages.at(b) ? 0 : tickedLine(stage, r);
                    if (line == 0 && i < 2 && placementOfPair.contains(it.key()))
                        line = 2 * placementOfPair.value(it.key()) + i + 1;
                    const QString target = lines.value(line - 1);
                    targetOfRow.insert(r.id, target);
                    if (target.isEmpty())
                        pairPlaced = false;
                    else
                        archerOnLine[line - 1] = r.archer;
                }
                // One row without a target makes the whole pair count as unplaced. Pairs that have
                // no rows yet are in neither count.
                if (pairPlaced)
                    ++result.pairsPlaced;
                else
                    ++result.pairsWithoutTarget;
            }
            // Both places of a placed pair are stored, taken or not; archer id 0 marks one that is
            // still free.
            for (int k = 0; k < placed.size(); ++k) {
                const Placement &p = placed.at(k);
                for (int i = 0; i < 2; ++i) {
                    insert.addBindValue(compId);
                    insert.addBindValue(stage);
                    insert.addBindValue(p.category);
                    insert.addBindValue(p.gender);
                    insert.addBindValue(p.pair);
                    insert.addBindValue(lines.at(2 * k + i));
                    insert.addBindValue(archerOnLine.at(2 * k + i));
                    t.run(insert);
                }
            }
            // Rows that found no line are written as well, so they do not keep a target from an
            // earlier layout.
            for (auto it = targetOfRow.cbegin(); it != targetOfRow.cend(); ++it) {
                update.addBindValue(it.value());
                update.addBindValue(it.key());
                t.run(update);
            }
        }
    }
    if (!t.commit())
        return fail(t.error());
    if (outcome)
        *outcome = result;
    return true;
}

} // namespace TargetLayout
