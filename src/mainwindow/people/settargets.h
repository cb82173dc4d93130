#pragma once

// The target allocation dialog "Распределение по щитам": number of butts, target faces per
// butt, number of shifts and whether the old allocation is cleared. It stores nothing; the
// caller reads parameters() after exec() returned Accepted. A butt with more than six faces
// is refused on OK.
//
// Wiring (MainWindow::setTargets, menu "Распределение по щитам"):
//     runSetTargets(nullptr, currentCompetition, tabWidget->shifts,
//                   TargetAllocation::divisionIds(divizions), api);
//     tabWidget->updateTablesData(true, false, false);   // in every case, also after Cancel
//     tabWidget->archers->updateData();

#include "core/people/targetallocation.h"

#include <QDialog>

class API;
class QCheckBox;
class QSpinBox;
class QTableWidget;

class SetTargets : public QDialog
{
    Q_OBJECT
public:
    explicit SetTargets(int shifts, QWidget *parent = nullptr);
    ~SetTargets() override;

    // The values as the allocation reads them.
    TargetAllocation::Parameters parameters() const;
    // Butts (from 1) whose face count is above six.
    QList<int> oversizedButts() const;

    QSpinBox *targets;
    QSpinBox *shifts;
    QCheckBox *clear_r;
    QTableWidget *tableWidget;

public slots:
    void targetsChanged(int targets);
    void accept() override;
};

// Runs the dialog with the competition's number of shifts; when it is accepted allocates
// the competition's archers (divisions in `divisionOrder`) and has `api` (when given) re-read
// the competition's archers. When the allocation cannot be stored nothing is changed and the
// user is told why. Returns whether the dialog was accepted.
bool runSetTargets(QWidget *parent, int compId, int shifts, const QList<int> &divisionOrder,
                   API *api);
