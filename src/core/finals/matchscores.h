#pragma once

#include "core/exchange/columnrules.h"

#include <QList>
#include <QString>
#include <QStringList>

// What an end of a match and a shoot-off arrow can score, as the match tables take them when
// typed. An arrow scores at most 10; an end is three arrows of one archer, two arrows of each
// of the three archers of a team, or of each of the two of a mixed team. The bounds stay
// within what the competition file takes back for `final_shots.result` and
// `team_shots.result`.
namespace MatchScores {

constexpr int MaxArrow = 10;
constexpr int IndividualEndArrows = 3;
constexpr int TeamEndArrows = 6;
constexpr int MixedEndArrows = 4;
// An individual match is shot in five ends, series 1 to 5 of `final_shots`; its shoot-off
// arrows are series 6, one row an arrow.
constexpr int IndividualMatchEnds = 5;
constexpr int IndividualShootOffSerie = IndividualMatchEnds + 1;
// A team match is shot in four ends, series 1 to 4 of `team_shots`; its shoot-off arrows are
// series 5, one row an arrow.
constexpr int TeamMatchEnds = 4;
constexpr int TeamShootOffSerie = TeamMatchEnds + 1;

// 0 to 30.
Exchange::ColumnRule individualEnd();
// 0 to 60 for a team, 0 to 40 for a mixed team.
Exchange::ColumnRule teamEnd(bool mixed);
// What the four ends of a team match score together (`team_rounds.result`): 0 to 240 for a
// team, 0 to 160 for a mixed team. The match table's sum column, its ends and the competition
// file all keep a match total within it.
Exchange::ColumnRule teamMatchTotal(bool mixed);
// 0 to 10.
Exchange::ColumnRule shootOffArrow();

// What a stored row of a match scores, by its series: an end (individualEnd, teamEnd) or a
// shoot-off arrow (shootOffArrow). The competition file holds its rows to these, as the match
// tables hold what is typed.
Exchange::ColumnRule individualMatchRow(int serie);
Exchange::ColumnRule teamMatchRow(int serie, bool mixed);

// The arrows typed into the shoot-off fields, in field order: a blank field holds no arrow
// and "." is a ten. False when a field holds anything else than a whole number the arrow can
// score; *why then names the field (counted from 1) and says what it takes and what was
// typed, and *arrows is left as it was.
bool shootOffArrows(const QStringList &fields, QList<int> *arrows, QString *why);

} // namespace MatchScores
