#pragma once

#include <QString>

namespace Sql {
class Transaction;
}

// Ticking and unticking the winner of an individual match in the database: the archer's
// bracket (his division and gender, or his division alone when its genders shoot together)
// is read, Bracket::Progression decides what changes, and the changes are written in one
// transaction together with the target marks of `final_targets` (a position taken by an
// archer who enters a stage is marked with him; the marks of removed rows are freed).
namespace IndividualProgress {

// Runs one tick (winner true) or untick in a transaction of its own. A tick that the rules
// refuse (no row in the stage, a negative competitor, a stage or pair outside the bracket
// table) writes nothing and succeeds. False, with nothing written, when a statement fails.
bool setWinner(int compId, int archerId, int stage, bool winner, bool keepRows = false,
               QString *error = nullptr);
// The same inside an open transaction (for a caller that writes more in it).
void setWinner(Sql::Transaction &t, int compId, int archerId, int stage, bool winner,
               bool keepRows = false);

// The statements of a tick, for a caller that must run the very same ones. `merged`: the
// archer's division shoots its genders together, so the bracket is bound by division alone
// (category) rather than by division and gender (category, gender).
namespace Statements {
// The archer's division, gender and whether its genders are merged: archer id.
QString archer();
// The bracket's rows up to a stage: comp id, stage, then the bracket.
QString bracketRows(bool merged);
// The target lists of the next stage and the medal matches: comp id, next stage, then the
// bracket.
QString targetLists(bool merged);
// pair, competitor, fn, winner, target, row id
QString updateRow();
// comp id, archer id, stage, pair, competitor, fn, winner, target
QString insertRow();
} // namespace Statements

} // namespace IndividualProgress
