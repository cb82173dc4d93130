#pragma once

#include <QList>
#include <QString>

// The score of one match as the elimination documents print it: the set result as typed,
// followed by the ends (or their total) and the shoot-off. One function builds every form
// the bracket sheets, the team grids and the two final results documents use.
namespace ScoreText {

// What one side of a match stored.
struct Match
{
    QString setResult;           // as typed in the stage table
    QList<int> ends;             // the regular ends, in end order
    QList<int> shootOff;         // the shoot-off arrows, in the order they were stored
    bool duel = false;           // this side is ticked as the winner of the shoot-off
    QList<int> opponentShootOff; // the opponent's shoot-off arrows, in stored order
};

// "R (28,27,29)" on the bracket sheets and team grids, "R 28,27,29" in the results lists.
enum class Frame { Parenthesised, Spaced };

// How the shoot-off is written after the ends, and when the winner gets the "*" of a
// shoot-off won on equal score (decided by the arrow closest to the centre):
//  - Arrows: "T" and every arrow joined by ","; "*" after the last arrow when it equals
//    the opponent's last arrow (individual brackets, team grids);
//  - Total: "T" and the sum of the arrows; "*" after it when the two sums are equal
//    (team final results).
// The "*" only ever goes to the side ticked as the shoot-off winner.
enum class ShootOff { Arrows, Total };

// The score text; empty when the side has neither ends nor shoot-off arrows. Cumulative
// score (final type 1) prints the sum of the ends, the set system every end.
QString text(const Match &match, bool cumulative, Frame frame, ShootOff shootOff);

// A typed set result as a number for ordering ("10" after "9"): its leading whole number,
// or -1 when it does not start with one (an empty set result comes last).
int setResultValue(const QString &setResult);

} // namespace ScoreText
