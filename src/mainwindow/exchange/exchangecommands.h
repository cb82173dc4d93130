#pragma once

// The exchange commands of the main window: the competition and people exchange files and
// the Ianseo CSV import. Each asks for its file (and, for people, where to take them from
// or put them), runs the widget-free exporter or importer and says what it did; the main
// window's slots call them and refresh the tables. The file pickers and warnings go through
// mainwindow/dialoghooks.h.

#include <QString>

class QWidget;

namespace ExchangeCommands {

struct Outcome
{
    enum State {
        Cancelled, // the user closed a dialog: nothing to report
        Done,
        Failed,
    };
    State state = Cancelled;
    QString message;        // what was done, or why nothing was
    int competitionId = -1; // the competition an import created
};

// Writes the competition to a file the user picks.
Outcome exportCompetition(QWidget *parent, int compId);
// Reads a competition file into a new competition (not made current).
Outcome importCompetition(QWidget *parent);
// Writes the people register or the archers of compId (the user chooses) to a file.
Outcome exportPeoples(QWidget *parent, int compId);
// Reads a people file into the register or into competition compId (the user chooses).
Outcome importPeoples(QWidget *parent, int compId);
// Reads an Ianseo CSV archer list into competition compId.
Outcome importIanseoCsv(QWidget *parent, int compId);

// The small choice dialog of the people commands: a label, two radio buttons and "OK".
// Returns -1 when it was closed without "OK", 1 when the second button is checked, else 0.
int choose(QWidget *parent, const QString &title, const QString &label, const QString &first,
           const QString &second);

// Shows a failure as a warning; a done command's message goes to *statusText when given.
void report(QWidget *parent, const QString &title, const Outcome &outcome,
            QString *statusText = nullptr);

} // namespace ExchangeCommands
