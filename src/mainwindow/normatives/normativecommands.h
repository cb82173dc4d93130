#pragma once

// The normatives commands of the main window: awarding the achieved levels of the current
// competition and showing the normatives viewer. Both use the normatives of the country
// chosen in the settings, or the Russian ones when the program carries none for it: the
// same sets that the competition dialog offers.

#include "mainwindow/exchange/exchangecommands.h"

#include <QString>

class QWidget;

namespace NormativeCommands {

// The country whose normatives file the program reads (see Normatives::countryWithNormatives).
QString country();

// Writes the levels achieved by the archers of compId. Fails, writing nothing, when there is
// no such competition or no division of it has a normative set with thresholds.
ExchangeCommands::Outcome assign(int compId);

// Runs the normatives viewer modally.
void showViewer(QWidget *parent);

} // namespace NormativeCommands
