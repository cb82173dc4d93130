#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QSqlQuery;

// Rules of the elimination brackets that individual and team brackets share, free of widgets
// and of SQL: stages, the seed pairing, the path of a winner through the bracket and what
// ticking or unticking a match winner changes.
//
// A stage is stored as the number of its pairs: 32 for the 1/32 stage down to 2 for the
// semifinals, 1 for the medal matches (pair 1 the gold match, pair 2 the bronze match) and
// 0 for the placings (pair 1 places 1 and 2, pair 3 places 3 and 4).
namespace Bracket {

// The stages a bracket can start at, in the order of the stage choice.
constexpr std::array<int, 6> stagePairs{32, 16, 8, 4, 2, 1};

// The items of a stage choice: "1/32", "1/16", "1/8", "1/4", "1/2", "Финал"; item i stands
// for stagePairs[i].
QStringList stageItems();
// Pairs of the stage at a choice index; 0 for an index outside the choice.
int pairsAtIndex(int index);
// Choice index of a stage; -1 when it is none of stagePairs.
int indexOfStage(int pairs);
// The choice index preselected for a bracket of `entrants`: the smallest stage whose 2N
// places hold them all, "1/32" when there are more than 64.
int preselectedIndex(int entrants);
// Whether a stage is one of stagePairs (the stages a match is shot in).
bool isStage(int stage);
// The stage after `stage`: stage / 2 (0, the placings, after the medal matches).
int nextStage(int stage);
// The stages of a bracket whose largest stage is `first`: first, first / 2, ..., 1.
QList<int> stagesFrom(int first);
// Title of a stage's tab: "1/8 Финала", "Финал" for the medal matches.
QString stageTitle(int stage);

// ---- Seeding ---------------------------------------------------------------------------
// A bracket of N pairs has 2N places seeded 1 to 2N; seed p meets seed 2N + 1 - p in pair p
// (the pair of seed p > N is 2N + 1 - p).
int opponentSeed(int seed, int pairs);
int pairOfSeed(int seed, int pairs);

// One entrant's first-stage entry.
struct Seeded
{
    int id = 0;         // archer or team
    int seed = 0;       // fn: 1 .. 2N
    int pair = 0;       // 1 .. N
    int competitor = 0; // the opponent's id; 0 for a bye
    bool operator==(const Seeded &o) const
    {
        return id == o.id && seed == o.seed && pair == o.pair && competitor == o.competitor;
    }
};
// The first-stage entries of a bracket of `pairs` pairs from its entrants in ranking order:
// the first 2N are placed, the rest stay out; a place beyond the entrants is a bye.
QList<Seeded> seedBracket(const QList<int> &ranked, int pairs);

// ---- The path through the bracket -------------------------------------------------------
// Where the winner of one pair goes.
struct Step
{
    int toPair = 0;   // the pair (match) of the next stage he enters
    int toField = 0;  // his position (fn) there
    int toTarget = 0; // the line, from 1, of the next stage's target list whose target he takes
    bool operator==(const Step &o) const
    {
        return toPair == o.toPair && toField == o.toField && toTarget == o.toTarget;
    }
};
// The order in which the winners of a stage of `pairs` pairs (2 to 32) take the lines of the
// next stage's target list; built from the order of half the pairs, each entry k at index i
// becoming k, 2M + 1 - k (i even) or 2M + 1 - k, k (i odd). Empty for other sizes.
QList<int> lineOrder(int pairs);
// For every stage of stagePairs, one step per pair (index pair - 1).
const QMap<int, QList<Step>> &bracketTable();
// The step of a pair of a stage; nothing when the table holds none.
std::optional<Step> step(int stage, int pair);

// ---- Progression -----------------------------------------------------------------------
// One row of a bracket: an entrant (archer or team) in one stage.
struct Row
{
    qint64 id = 0; // database row id; 0 for a row the progression adds
    int entrant = 0;
    int stage = 0;
    int pair = 0;
    int competitor = 0; // the opponent's entrant id; 0 while there is none
    int fn = 0;         // position in the stage: seed, previous pair, or final place
    int winner = 0;     // 1 won, -1 lost, 0 undecided
    QString target;
    bool operator==(const Row &o) const;
    bool operator!=(const Row &o) const { return !(*this == o); }
};

// The stored rows of a bracket, individual or team, read to the end of a query whose
// columns are id, entrant, stage, pair, competitor, fn, winner and target.
QList<Row> readRows(QSqlQuery &query);

// The target lists of the stages, stage to targets in line order (line 1 first). A stage
// without a list, or a line beyond its list, gives an empty target.
using TargetLists = QMap<int, QStringList>;

// A target that an entrant took on entering a stage (individual brackets mark it taken in
// their target layout). Pair 0: the target is looked up in any pair of the stage.
struct Occupation
{
    int entrant = 0;
    int stage = 0;
    int pair = 0;
    QString target;
    bool operator==(const Occupation &o) const
    {
        return entrant == o.entrant && stage == o.stage && pair == o.pair && target == o.target;
    }
};

// What an operation changed, to be written to the database.
struct Changes
{
    QList<Row> removed;  // stored rows to delete
    QList<Row> inserted; // new rows (id 0)
    QList<Row> updated;  // stored rows with a changed pair, competitor, fn, winner or target
    QList<Occupation> occupied;
    bool isEmpty() const
    {
        return removed.isEmpty() && inserted.isEmpty() && updated.isEmpty() && occupied.isEmpty();
    }
};

// Ticking and unticking match winners on the rows of one bracket (one division and gender,
// every stage), in memory. The caller reads the bracket's rows, runs one operation and
// writes changes() in one transaction.
//
// Ticking the winner W of his match in stage S (pair p):
//  - W is marked 1 and every row of S that has W as its competitor -1;
//  - W enters the next stage at bracketTable's pair and position, with the target of the
//    step's line; an entrant already waiting in that pair becomes his competitor and he
//    theirs. A row W already has there keeps its target and only moves;
//  - in the semifinals the loser enters the bronze match (stage 1, pair 2) at position 3, or
//    4 when the entrant already there holds 3; in the medal matches the loser enters the
//    placings after the winner (places 2 and 4). Both placing rows name each other;
//  - a bye (competitor 0) makes no loser row, and ticking again (the shoot-off tick after
//    the match tick) finds the rows made the first time and adds none.
// Unticking W in stage S resets the marks of that match and undoes everything that came of
// it: the rows of W and of his opponent in later stages are removed, and so is whatever
// came of the matches those rows played (their opponents' marks are reset and their later
// rows removed, and so on). No remaining row names a removed one as its competitor.
class Progression
{
public:
    explicit Progression(const QList<Row> &rows);

    // Ticks `entrant` as the winner in `stage`. False, changing nothing, when he has no row
    // there, his competitor is below 0, or the stage or his pair is not in bracketTable.
    bool setWinner(int entrant, int stage, const TargetLists &targets = {});
    // Unticks the match of `entrant` in `stage`. With keepRows the marks of the same matches
    // are reset but no row is removed.
    void unsetWinner(int entrant, int stage, bool keepRows = false);

    const QList<Row> &rows() const { return m_rows; }
    // The row of an entrant in a stage; null when there is none.
    const Row *find(int entrant, int stage) const;
    // Everything changed since construction.
    Changes changes() const;

private:
    Row *findRow(int entrant, int stage);
    Row *firstInPair(int stage, int pair, int except);
    Row &enter(int entrant, int stage, int pair, int competitor, int fn, const QString &target);

    QList<Row> m_original;
    QList<Row> m_rows;
    QList<Occupation> m_occupied;
};

} // namespace Bracket
