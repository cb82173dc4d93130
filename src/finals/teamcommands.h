#pragma once

#include "core/appcontext.h"
#include "scoring/maintabwidget.h"

#include <QList>
#include <QString>

class QWidget;

// The team editor run for the tab view's team commands: a new team or mixed team, or a
// stored one, written when the editor is accepted (with the team's figures, in one
// transaction).
namespace TeamCommands {

// mix 1 opens the editor for a mixed team.
MainTabWidget::TeamEdit addTeam(QWidget *parent, int compId, int mix);
MainTabWidget::TeamEdit editTeam(QWidget *parent, int compId, int teamId);

enum class SeedOutcome { Cancelled, Stored, Failed };
// Seeds team or mixed-team brackets: asks in "Заполнение сетки" (team mode) which kind, which
// brackets at which stage, or one round for all, and stores the choice in one transaction.
// Cancel writes nothing. `divisions` in display order.
SeedOutcome seedTeams(int compId, const QList<DivizionRecord> &divisions, QString *error = nullptr);

} // namespace TeamCommands
