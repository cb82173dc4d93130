#pragma once

#include <QString>

// Winners of team and mixed-team matches, stored in `team_rounds`. Each operation reads the
// rows of the team's bracket (its kind, division and gender in the competition), applies the
// shared bracket rules (Bracket::Progression) and writes what changed in one transaction.
//
// Team brackets have no target layout of their own: a team entering a later stage gets an
// empty target, which the organiser types in the match table.
namespace TeamProgression {

enum class Outcome {
    Changed, // the bracket was written
    Nothing, // nothing to do: no row in the stage, no such pair in the bracket path (a bye
             // round or the one-round mode), an opponent below 0
    Failed,  // a statement failed; the bracket is as it was
};

// Ticks the team as the winner of its match in `stage`.
Outcome setWinner(int compId, const QString &ttype, int teamId, int stage,
                  QString *error = nullptr);
// Unticks the team's match in `stage` and removes what came of it in later stages.
Outcome unsetWinner(int compId, const QString &ttype, int teamId, int stage,
                    QString *error = nullptr);
// The shoot-off tick: won stores 1 for the team and -1 for its opponent and decides the
// match for the team, as a match tick does; not won stores 0 for both and leaves the match.
Outcome setShootOff(int compId, const QString &ttype, int teamId, int stage, bool won,
                    QString *error = nullptr);

} // namespace TeamProgression
