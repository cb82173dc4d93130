/*
 * Reduces an entrant's bracket rows to a Standing and sorts lists of them into final order.
 * standing() gathers wins and the last match, and the two sort functions compare tuples built from
 * those fields. The id ends each tuple, so equal entrants still get a fixed order.
 */
#include "reports/finalranking.h"

#include <algorithm>
#include <tuple>

namespace FinalRanking {

Standing standing(const EliminationData::Brackets &brackets, int id, int qualification)
{
    Standing s;
    s.id = id;
    s.qualification = qualification;
    int lowest = 0;
    for (const EliminationData::Entry &e : brackets.entriesOf(id)) {
        if (e.stage < 1)
            continue;
        s.inBracket = true;
        // The silver medallist from 1/8 gets 8 + 4 + 2 - 1 = 13.
        s.wins += e.winner * e.stage;
        // The lowest stage number is the latest match; 0 means none found yet.
        if (lowest == 0 || e.stage < lowest) {
            lowest = e.stage;
            s.pair = e.pair;
        }
    }
    if (lowest > 0)
        for (const EliminationData::Shot &shot : brackets.shots(id, lowest))
            s.lastMatchTotal += shot.result;
    return s;
}

void sortArchers(QList<Standing> &standings, bool cumulative)
{
    auto key = [cumulative](const Standing &s) {
        // Larger first: negate what sorts descending.
        return std::make_tuple(!s.inBracket, -s.wins, -s.lastMatchTotal,
                               cumulative ? -s.lastMatchTotal : -s.qualification, s.pair,
                               -s.qualification, s.id);
    };
    std::stable_sort(standings.begin(), standings.end(),
                     [&key](const Standing &a, const Standing &b) { return key(a) < key(b); });
}

void sortTeams(QList<Standing> &standings)
{
    // standing() leaves setResult and stageTotal at their defaults, so the caller must fill them
    // before sorting.
    auto key = [](const Standing &s) {
        return std::make_tuple(!s.inBracket, -s.wins, -s.setResult, -s.stageTotal, s.pair,
                               -s.qualification, s.id);
    };
    std::stable_sort(standings.begin(), standings.end(),
                     [&key](const Standing &a, const Standing &b) { return key(a) < key(b); });
}

QString placeText(int position)
{
    if (position <= 8)
        return QString::number(position);
    if (position <= 16)
        return QStringLiteral("9");
    if (position <= 32)
        return QStringLiteral("17");
    return QStringLiteral("33");
}

} // namespace FinalRanking
