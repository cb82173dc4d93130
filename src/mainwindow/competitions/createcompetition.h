#pragma once

// CreateCompetition: the competition dialog, used to create a competition (from scratch
// or from a built-in template) and to edit a stored one. Apart from the rounds list,
// which stores every change at once (rows with comp_id -1 while the competition is not
// stored yet), the dialog writes nothing: the caller reads values() after exec() and
// stores them (see competitioncommands.h).

#include "core/appcontext.h"
#include "core/competitions/competitionstore.h"
#include "core/competitions/roundscores.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QModelIndex>

class AddRound;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class QToolButton;

class CreateCompetition : public QDialog
{
    Q_OBJECT
public:
    CreateCompetition(QWidget *parent, bool);

    QLineEdit *title = nullptr;
    QLineEdit *city = nullptr;
    QLineEdit *shifts = nullptr;
    QLineEdit *leftLogo = nullptr;
    QLineEdit *rightLogo = nullptr;
    QDateEdit *date = nullptr;
    QDateEdit *date2 = nullptr;
    QRadioButton *useX = nullptr;
    QRadioButton *use10 = nullptr;
    QCheckBox *teamCheckbox = nullptr;
    QCheckBox *mixCheckbox = nullptr;
    QComboBox *scheduleTemplates = nullptr;
    QTableWidget *rounds = nullptr;
    QTableWidget *judges = nullptr;

    QList<int> roundIds;
    int compId = -1;
    int scheduleEdited = 0;
    QHash<int, QComboBox *> finalTypeBoxes;
    QHash<int, QComboBox *> normBoxes;
    QHash<int, QComboBox *> teamFinalTypeBoxes;

    // Re-reads the rounds list of compId from the database.
    void refreshRounds();
    // Stores the columns of an accepted round dialog as round number n, all or none.
    bool insertRounds(AddRound *dialog, int n);

    // Fills the widgets from a stored competition (editing).
    void setValues(const CompetitionStore::Competition &competition);
    // What the widgets hold, ready to be stored; roundIds included.
    CompetitionStore::Competition values() const;

    // Makes current the item of box whose item data equals value (compared as text);
    // leaves the box without a current item when none does.
    static void selectByData(QComboBox *box, const QVariant &value);

    // OK: a value that cannot be stored (CompetitionStore::storable, or a judge's position
    // that is no whole number) is named in a warning and the dialog stays open.
    void accept() override;

public slots:
    void addRound();
    void removeRound();
    void addJudge();
    void removeJudge();
    void dateChanged(QDate date);
    void editRound(QModelIndex index);
    void browse();
    void editSchedule();

private:
    // The round number and competition of the row shown in a line of the rounds list.
    bool lineRound(int line, int *n, int *owner) const;
    // Stores a change of the rounds of owner. When it would leave scores that the rounds no
    // longer hold, the user is asked first: going on removes them with the change,
    // cancelling keeps the rounds as they were. False when nothing was stored.
    bool changeRounds(int owner, const RoundScores::Change &change);
    void buildForm();
    void buildDivisionRows();
    void appendJudge(const CompetitionStore::Judge &judge);

    QList<DivizionRecord> m_divizions;
    QGridLayout *m_typesLayout = nullptr;
};
