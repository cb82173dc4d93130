#pragma once

// The disciplines dialog "Дисциплины": one qualification title and one finals title per
// division and gender of a competition. The dialog writes nothing; storeDisciplines()
// replaces the competition's titles by the fields that are not empty.
//
// Wiring (MainWindow::editDisciplines, menu "Дисциплины"):
//     runDisciplines(this, currentCompetition);

#include <QDialog>
#include <QList>

class QFormLayout;
class QLineEdit;
class QTabWidget;

class Disciplines : public QDialog
{
    Q_OBJECT
public:
    Disciplines(QWidget *parent, int competitionId);
    ~Disciplines() override;

    int competitionId;
    QList<QLineEdit *> qualificationEdits;
    QList<int> qualificationCategories;
    QList<int> qualificationGenders;
    QList<QLineEdit *> finalEdits;
    QList<int> finalCategories;
    QList<int> finalGenders;

    QTabWidget *tabWidget;
};

// Deletes the competition's discipline titles and stores every non-empty field of the
// dialog (qualification with final 0, finals with final 1), in one transaction. Returns
// false (nothing changed, *error says why) when a statement failed.
bool storeDisciplines(const Disciplines &dialog, int compId, QString *error = nullptr);

// Runs the dialog modally; when it is accepted stores the titles (a failure is shown to the
// user). Returns whether it was accepted.
bool runDisciplines(QWidget *parent, int compId);
