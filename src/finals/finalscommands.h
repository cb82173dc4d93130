#pragma once

#include "core/appcontext.h"
#include "core/finals/targetlayout.h"

#include <QJsonArray>
#include <QList>
#include <QString>

class BracketStageTable;
class QWidget;

// The main window's elimination commands: the dialogs and the calls into the rules.
namespace FinalsCommands {

enum class Outcome { Cancelled, Stored, Failed };

// Seeds the individual brackets of a competition: reads the ranking once, asks which
// brackets to fill and at which stage ("Заполнение сетки"), asks the order of every group
// of tied entrants of a chosen bracket ("Одинаковые результаты спортсменов") and stores
// everything in one transaction. Cancel in any dialog stops the seeding with nothing
// written. `divisions` in display order.
Outcome seedIndividual(int compId, const QList<DivizionRecord> &divisions,
                       QString *error = nullptr);

// Lays out the targets of every bracket stage; see TargetLayout::assign.
bool assignTargets(int compId, const QList<DivizionRecord> &divisions,
                   TargetLayout::Outcome *outcome, QString *error = nullptr);
// The status line after the targets were laid out.
QString targetsMessage(const TargetLayout::Outcome &outcome);

// Builds the stage table of one individual stage for the tab view.
BracketStageTable *makeStageTable(QWidget *parent, int stage, int compId,
                                  const QJsonArray &archers);

} // namespace FinalsCommands
