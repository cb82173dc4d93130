#pragma once

// The competition commands of the main window and the tab view, as plain functions that
// their slots call. Each slot stays a few lines:
//
//   MainWindow::createCompetition()    int id = CompetitionCommands::createCompetition(this);
//                                      if (id > 0) { currentCompetition = id; printReports->compId = id;
//                                        excelReports->compId = id; tabWidget->recreateCompetition(id);
//                                        tabWidget->updateTablesData(true, false, false); }
//   MainWindow::parseCTemplates()      for (QAction *a : CompetitionCommands::fillTemplateMenu(
//                                              ui->createCFromTemplate_2, country, ui->actionOtherComp))
//                                        connect(a, &QAction::triggered, this, &MainWindow::createCFromTemplate);
//   MainWindow::createCFromTemplate()  int id = CompetitionCommands::createFromTemplate(
//                                              this, qobject_cast<QAction *>(sender()));
//                                      then as createCompetition (the list is refilled by recreateCompetition)
//   MainWindow::changeCountry(action)  settings->setValue("country", action->data().toString());
//                                      (template entries keep creating from the file they came from)
//   MainWindow::aboutAction()          CompetitionCommands::about();
//   MainWindow::scheduleTemplates()    CompetitionCommands::scheduleTemplates();
//   MainTabWidget::editCompetition(row, col)
//                                      if (CompetitionCommands::editCompetition(this, id)) { make id current,
//                                        reports->compId = id; recreateCompetition(id);
//                                        competitionsList->updateData(); updateTablesData(true, false, false); }
//   MainTabWidget::deleteCompetition() auto r = CompetitionCommands::deleteCompetition(this, currentCompetition);
//                                      if (r.deleted) { if (r.nextCurrent > 0) { make it current, reports->compId,
//                                        recreateCompetition, emit competition_changed } else { currentCompetition = -1;
//                                        competitionsList->updateData(); emit competition_changed(-1); } }
//
// MainTabWidget lives in vantrel_scoring, which vantrel_mainwindow links, so its two slots
// cannot include this header without a library cycle: MainWindow can hand the tab view the
// two calls as callbacks (for example std::function members set right after constructing
// it), and the slots call those.
//
// Questions to the user (warnings, the delete confirmation, the logo file picker) go
// through mainwindow/dialoghooks.h.

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace CompetitionCommands {

// Runs the competition dialog for a new competition and stores it when accepted.
// Returns the new id; -1 when cancelled (error stays empty) or when storing failed (then
// nothing of it is stored, the user has been told and *error says why).
int createCompetition(QWidget *parent, QString *error = nullptr);

// The same, with the dialog filled from template `templateId` of the country's file.
// Returns -1 without a dialog when the file has no such template.
int createFromTemplate(QWidget *parent, const QString &country, int templateId,
                       QString *error = nullptr);
// The same for an entry of the template submenu.
int createFromTemplate(QWidget *parent, QAction *templateEntry, QString *error = nullptr);

// Appends the country's templates to the submenu (title as text, id as data, the country
// as the entry's own property), then a separator and otherAction. Returns the template
// entries, for the caller to connect.
QList<QAction *> fillTemplateMenu(QMenu *menu, const QString &country, QAction *otherAction);

// The country and template id a template entry stands for. Returns false for another action.
bool templateOf(const QAction *entry, QString *country, int *templateId);

// Opens the competition dialog filled from the stored competition and writes it back when
// accepted. Returns true when the competition was stored; false when cancelled, when the
// competition does not exist (no dialog) or when storing failed (the user has been told).
bool editCompetition(QWidget *parent, int compId, QString *error = nullptr);

struct DeleteOutcome
{
    bool deleted = false;
    int nextCurrent = -1; // the competition to make current; -1 when none is left
};

// Asks for confirmation and deletes the competition with every row that belongs to it.
DeleteOutcome deleteCompetition(QWidget *parent, int compId, QString *error = nullptr);

// The about box, run modally.
void about();

// The schedule templates editor for the general templates, run modally.
void scheduleTemplates();

} // namespace CompetitionCommands
