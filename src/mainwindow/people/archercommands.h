#pragma once

// Writing register persons and archers through the archer form: the logic behind the
// people register and the archer editor of the tab view. The table-level archer rows
// (adding from the register, deleting, the in-place cells) are in scoring/archerrows.h.
//
// Wiring:
//   MainWindow::updateMan(int man_id):
//       switch (ArcherCommands::updateFromRegister(currentCompetition, man_id)) {
//       case ArcherCommands::RegisterUpdate::NotInCompetition: tabWidget->addMan(man_id); break;
//       case ArcherCommands::RegisterUpdate::Updated: emit dataUpdated(true, false); break;
//       case ArcherCommands::RegisterUpdate::Ignored: break; }
//   MainTabWidget::editArcherHook (set by the main window):
//       [](QWidget *parent, int archerId) { return ArcherCommands::editArcher(parent, archerId); }
// Peoples (the register window) uses the person functions itself.

#include "mainwindow/people/archerform.h"
#include "scoring/archerrows.h"

#include <QString>

class QWidget;

namespace ArcherCommands {

// ---- persons of the register (`peoples`)

// Inserts a person (all fourteen person fields, the note included); returns the new id,
// 0 when the insert failed or the person cannot be stored (a blank last name,
// storableArcher): then nothing is written and *error says why.
int insertPerson(const ArcherData &d, QString *error = nullptr);
// Writes all fourteen person fields of `peoples` row `id`. Returns false (nothing written,
// *error says why) for a person that cannot be stored or when the statement failed.
bool updatePerson(int id, const ArcherData &d, QString *error = nullptr);
// Reads a person; `found` tells whether the row exists.
ArcherData readPerson(int id, bool *found = nullptr);
// Deletes a person. Archers taken from that person keep their data but lose the link
// (people_id 0), so that a person who later receives the same id is not taken for them.
// Both in one transaction; returns false (nothing changed, *error says why) on failure.
bool deletePerson(int id, QString *error = nullptr);

// ---- archers of a competition (`archers`)

enum class RegisterUpdate {
    Ignored,          // no person (an id of 0 or less, or no register row): nothing written
    NotInCompetition, // the caller adds the person (MainTabWidget::addMan)
    Updated           // the competition's copies carry the person's eleven fields now
};
// Carries an edited register person into the competition's archers taken from that person:
// names, birth date, level, division, city, gender, school, dept and region (not target,
// shift, results, coach or phone). A person that cannot be stored as an archer (a blank
// last name from an older register) is Ignored: nothing written.
RegisterUpdate updateFromRegister(int compId, int manId);

ArcherData readArcher(int archerId, bool *found = nullptr);
// Writes an archer's form values (target in its stored form); with `updatePeople` also the
// person fields of the register entry the archer was taken from (when there is one). All
// in one transaction; returns false (nothing changed, *error says why) on failure, and
// for values that cannot be stored (storableArcher, the shift included).
bool writeArcher(int archerId, const ArcherData &d, bool updatePeople, QString *error = nullptr);
// Runs the archer form for one archer ("Добавить в соревнования" hidden) and writes it when
// accepted; a failed write is shown to the user. Returns whether something was stored.
bool editArcher(QWidget *parent, int archerId);

} // namespace ArcherCommands
