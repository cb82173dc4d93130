#pragma once

#include "reports/eliminationdata.h"

#include <QList>
#include <QString>

// The final standing of a division and gender after the eliminations. The winners list and
// the final results both order by it, so one protocol never disagrees with itself.
namespace FinalRanking {

// What orders one entrant (archer or team).
struct Standing
{
    int id = 0;
    bool inBracket = false; // has an entry in a stage of the bracket
    // Each won stage adds its number and each lost stage takes it away: from 1/8 the gold
    // medallist has 15, silver 13, bronze 11, fourth 9, the quarter-final losers 4 and the
    // 1/8 losers -8.
    int wins = 0;
    int lastMatchTotal = 0; // archers: every shot of the entrant's last stage
    int setResult = -1;     // teams: the quarter-final set result as a number, -1 without
    int stageTotal = 0;     // teams: the shots at the stage that decides ties
    int pair = 0;           // the match of the entrant's last stage
    int qualification = 0;  // qualification total or team points
};

// The standing of an entrant from its bracket rows. The placing rows (stage 0) count for
// nothing: the places follow from the won and lost matches.
Standing standing(const EliminationData::Brackets &brackets, int id, int qualification);

// Archers: bracket entrants first, by wins; then the total of their last match; then, in the
// set system, the qualification total (cumulative score repeats the match total); then the
// match number, the qualification total and the id.
void sortArchers(QList<Standing> &standings, bool cumulative);
// Teams: by wins, the quarter-final set result (as a number), the total at the deciding
// stage (`stageTotal`), the match number, then the points and the id.
void sortTeams(QList<Standing> &standings);

// The printed place of the position-th entrant of a group (from 1): 1 to 8 each their own,
// then shared: 9 (9 to 16), 17 (17 to 32) and 33 beyond.
QString placeText(int position);

} // namespace FinalRanking
