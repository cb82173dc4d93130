#pragma once

// Writing archers and register persons: the logic behind the slots that add, edit and
// delete archers of the current competition and persons of the people register.
//
// Wiring (each slot keeps its refreshes; the functions below only read and write rows):
//   MainTabWidget::addMan(int man_id):
//       if (ArcherCommands::addFromRegister(currentCompetition, man_id)) {
//           api->archers(currentCompetition, 0); archers->updateData();
//           updateTablesData(true, false, false); }
//   MainWindow::updateMan(int man_id):
//       switch (ArcherCommands::updateFromRegister(currentCompetition, man_id)) {
//       case ArcherCommands::RegisterUpdate::NotInCompetition: tabWidget->addMan(man_id); break;
//       case ArcherCommands::RegisterUpdate::Updated: emit dataUpdated(true, false); break;
//       case ArcherCommands::RegisterUpdate::Ignored: break; }
//       (with the results table's itemChanged -> resultLevelChanged connection held off
//        around it, as the slot's own business)
//   MainTabWidget::editArcher(QModelIndex index)  (not for the shift and target columns):
//       if (ArcherCommands::editArcher(nullptr, archerId)) {
//           archers->updateData(); updateTablesData(true, false, false); }
//   MainTabWidget::deleteArcher():
//       if (ArcherCommands::confirmDeleteArcher(nullptr)) ArcherCommands::deleteArcher(archerId);
//       api->archers(currentCompetition, 0); archers->updateData();
//       updateTablesData(true, false, false);
//   Archers::cellChanged(row, column), by column:
//       7  ArcherCommands::setShift(id, item->text()); emit dataChanged();
//       8  item->setText(ArcherCommands::setTarget(id, item->text()))  (signals blocked);
//          emit dataChanged();
//       16 ArcherCommands::setFinal(id, item->checkState() == Qt::Checked);
//       17 when checked: ArcherCommands::askDropped(this, id);
// Peoples (the register window) uses the person functions itself.

#include "mainwindow/archerform.h"

#include <QString>

class QWidget;

namespace ArcherCommands {

// ---- persons of the register (`peoples`)

// Inserts a person (all fourteen person fields, the note included); returns the new id,
// 0 when the insert failed.
int insertPerson(const ArcherData &d);
// Writes all fourteen person fields of `peoples` row `id`.
void updatePerson(int id, const ArcherData &d);
// Reads a person; `found` tells whether the row exists.
ArcherData readPerson(int id, bool *found = nullptr);
// Deletes a person. Archers taken from that person keep their data but lose the link
// (people_id 0), so that a person who later receives the same id is not taken for them.
void deletePerson(int id);

// ---- archers of a competition (`archers`)

// The person becomes an archer of the competition with a copy of the person's data,
// unless an archer of the competition was already taken from that person, or there is
// no such person. Returns whether an archer was inserted.
bool addFromRegister(int compId, int manId);

enum class RegisterUpdate {
    Ignored,          // no person (an id of 0 or less, or no register row): nothing written
    NotInCompetition, // the caller adds the person (MainTabWidget::addMan)
    Updated           // the competition's copies carry the person's eleven fields now
};
// Carries an edited register person into the competition's archers taken from that person:
// names, birth date, level, division, city, gender, school, dept and region (not target,
// shift, results, coach or phone).
RegisterUpdate updateFromRegister(int compId, int manId);

ArcherData readArcher(int archerId, bool *found = nullptr);
// Writes an archer's form values (target in its stored form); with `updatePeople` also the
// person fields of the register entry the archer was taken from (when there is one).
void writeArcher(int archerId, const ArcherData &d, bool updatePeople);
// Runs the archer form for one archer ("Добавить в соревнования" hidden) and writes it when
// accepted. Returns whether it was accepted.
bool editArcher(QWidget *parent, int archerId);

// Asks "Вы уверены, что хотите удалить участника?" (OK / Cancel, Cancel the default).
bool confirmDeleteArcher(QWidget *parent);
// Deletes the archer and every row that belongs to it (series, shots, round and
// competition results, bracket rows and shots, team membership, manual final order; its
// bracket target slots and bracket opponent references are cleared), in one transaction.
// Returns false (and changes nothing) when a statement failed.
bool deleteArcher(int archerId);

// ---- in-place cells of the archers table

void setShift(int archerId, const QString &shift);
// Stores the target in its stored form (TargetAllocation::normalizeTarget) and returns it.
QString setTarget(int archerId, const QString &target);
void setFinal(int archerId, bool shootsFinals);
// dropped with a non-empty reason stores 1 and the reason; otherwise 0 and "".
void setDropped(int archerId, bool dropped, const QString &reason);
// Asks for the reason of a withdrawal ("Причина") and stores it; returns the stored flag.
bool askDropped(QWidget *parent, int archerId);

} // namespace ArcherCommands
