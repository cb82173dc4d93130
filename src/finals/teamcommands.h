#pragma once

#include "scoring/maintabwidget.h"

class QWidget;

// The team editor run for the tab view's team commands: a new team or mixed team, or a
// stored one, written when the editor is accepted (with the team's figures, in one
// transaction).
namespace TeamCommands {

// mix 1 opens the editor for a mixed team.
MainTabWidget::TeamEdit addTeam(QWidget *parent, int compId, int mix);
MainTabWidget::TeamEdit editTeam(QWidget *parent, int compId, int teamId);

} // namespace TeamCommands
