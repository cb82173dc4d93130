#pragma once

#include "core/appcontext.h"

#include <QList>
#include <QString>
#include <QStringList>

// Target butts for the matches of the individual brackets. The butts come from the
// qualification allocation: every stage starts again at the first butt, the brackets follow
// each other in division order (men before women), each pair shoots side by side on one
// butt (A and B, or C and D when the A butts alone are too few), a bracket leaves its share
// of the spare butts free and, when there is room, two more before the next bracket.
namespace TargetLayout {

// The positions the matches can use: each distinct archer position with the letter A, and
// with the letter A or C, in butt number order (A before C on one butt). Positions are taken
// in their stored form ("12a").
struct Candidates
{
    QStringList a;
    QStringList ac;
};
Candidates candidates(const QStringList &archerTargets);

// The position next to a listed one on its butt: A gives B, C gives D, E gives F (in the
// letter's case). Any other text is returned unchanged.
QString neighbour(const QString &target);

// The pairs of one bracket in one stage.
struct BracketPairs
{
    int category = 0;
    int gender = 0;
    int pairs = 0;
};

// The two positions of one pair.
struct Placement
{
    int category = 0;
    int gender = 0;
    int pair = 0;
    QString first;  // the listed position, for the higher seed
    QString second; // its neighbour
    bool operator==(const Placement &o) const
    {
        return category == o.category && gender == o.gender && pair == o.pair && first == o.first
               && second == o.second;
    }
};

struct StageLayout
{
    QList<Placement> placements; // pairs without a position are left out
    bool usedAC = false;
    int gap = 0;
    int spare = 0;
};

// Lays out one stage. `brackets` in layout order; brackets with 0 pairs take no room.
StageLayout layoutStage(const Candidates &candidates, const QList<BracketPairs> &brackets);

struct Outcome
{
    int pairsWithoutTarget = 0; // pairs with archers that got no position
    int pairsPlaced = 0;        // pairs with archers that got one
};

// Lays out every stage (32 to 1) of the competition's brackets in `divisions` order and gives
// each bracket row its position, in one transaction: `final_targets` is replaced and every
// row of a laid-out stage gets its position, or an empty one when its pair got none. In a
// bracket's first stage the higher seed of a pair takes the listed position and the other
// its neighbour; a row of a later stage takes the line of the stage's list that ticking its
// match gave it (Bracket::Step::toTarget), so a run in the middle of the finals (after an
// import, say) places everyone where the ticks did. A division whose genders shoot together
// is laid out as one bracket. False, writing nothing, when a statement fails.
bool assign(int compId, const QList<DivizionRecord> &divisions, Outcome *outcome = nullptr,
            QString *error = nullptr);

} // namespace TargetLayout
