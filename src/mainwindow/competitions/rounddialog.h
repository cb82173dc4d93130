#pragma once

// AddRound: the round dialog of the competition dialog. One dialog describes one round
// number as up to four columns (division, gender, distance, target face) that share the
// number of series and the number of shots.

#include "core/competitions/competitionstore.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class AddRound : public QDialog
{
    Q_OBJECT
public:
    explicit AddRound(QWidget *parent = nullptr);

    QList<QComboBox *> categories;
    QList<QComboBox *> genders;
    QList<QComboBox *> distances;
    QList<QComboBox *> targets;
    QComboBox *series = nullptr;
    QLineEdit *shots = nullptr;
    int categoryCount = 1;
    QStringList captions;

    // Pre-fills the dialog with the stored rows of one round number, one column per row.
    // Values that the lists do not offer (a distance, series count, face, gender or
    // division that an import or a template brought in) are added as extra items so that
    // they are shown and kept; a round of more than four rows gets a column for each.
    // When the rows differ in their series or shots, the series box shows «разные: 12, 10»
    // and the empty shots field the same hint: each row keeps its own value until the user
    // chooses another series count or types a number of shots for all.
    void prefill(const QList<CompetitionStore::RoundRow> &rows);

    // The rows the dialog describes, one per column, with round number n.
    QList<CompetitionStore::RoundRow> rows(int n) const;

    // Whether the pre-filled columns keep their own series or shots.
    bool keepsOwnSeries() const;
    bool keepsOwnShots() const;

public slots:
    void onOk();
    void categoryChanged();
    void addCategory();

private:
    void addColumn();

    QGridLayout *m_grid = nullptr;
    QPushButton *m_addButton = nullptr;
    QList<CompetitionStore::RoundRow> m_prefilled;
};
