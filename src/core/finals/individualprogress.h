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

} // namespace IndividualProgress
