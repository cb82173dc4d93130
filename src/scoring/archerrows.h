#pragma once

// Writing the rows of the current competition's archers that the tab view and the archers
// table change themselves: taking a person of the register into the competition, deleting
// an archer with everything that belongs to it, and the in-place cells of the archers table.
// The register persons and the archer form are in mainwindow/archercommands.h, which
// includes this header (same namespace).

#include <QString>

class QWidget;

namespace ArcherCommands {

// The person becomes an archer of the competition with a copy of every field of the person
// form (the note included), unless an archer of the competition was already taken from that
// person, or there is no such person, or no competition (compId < 1). Returns whether an
// archer was inserted.
// A person the archer form would not store (storableArcher: a blank last name, which an
// older register may hold) is refused, and so is a failed insert: *why (when given) then
// says why; it stays empty when nothing was to be done.
bool addFromRegister(int compId, int manId, QString *why = nullptr);

// Asks "Вы уверены, что хотите удалить участника?" (OK / Cancel, Cancel the default).
bool confirmDeleteArcher(QWidget *parent);
// Deletes the archer and every row that belongs to it (series, shots, round and
// competition results, bracket rows and shots, team membership, manual final order; its
// bracket target slots and bracket opponent references are cleared), in one transaction.
// Returns false (and changes nothing) when a statement failed; *error says why.
bool deleteArcher(int archerId, QString *error = nullptr);
// Tells the user that a command wrote nothing: a warning box (object name "writeFailed")
// with the title, the text and the reason.
void reportWriteFailure(QWidget *parent, const QString &title, const QString &text,
                        const QString &why);

// ---- in-place cells of the archers table

// Stores a typed shift: a whole number from 1 to 99 (blanks around it ignored). Anything
// else is refused, and so is a failed statement: false, nothing changed, *error says why
// (for a refused text what the shift takes).
bool setShift(int archerId, const QString &shift, QString *error = nullptr);
// The archer's shift as the table shows it ("" when there is none).
QString storedShift(int archerId);
// Stores the target in its stored form (ScoreRules::normalizeTarget) and returns it.
QString setTarget(int archerId, const QString &target);
void setFinal(int archerId, bool shootsFinals);
// dropped with a non-empty reason stores 1 and the reason; otherwise 0 and "". A withdrawn
// member no longer counts for a team: the archer's teams are recomputed in the same
// transaction. Returns false (and changes nothing) when a statement failed; *error says why.
bool setDropped(int archerId, bool dropped, const QString &reason, QString *error = nullptr);
// Asks for the reason of a withdrawal ("Причина") and stores it as setDropped does; returns
// the stored flag. When the write failed it returns false, nothing changed and *error (not
// empty) says why.
bool askDropped(QWidget *parent, int archerId, QString *error = nullptr);

} // namespace ArcherCommands
