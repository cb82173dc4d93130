#pragma once

// The target allocation dialog "Распределение по щитам": number of butts, target faces per
// butt, number of shifts and whether the old allocation is cleared. It stores nothing; the
// caller reads parameters() after exec() returned Accepted (see targetallocation.h for the
// wiring of MainWindow::setTargets). A butt with more than six faces is refused on OK.

#include "mainwindow/targetallocation.h"

#include <QDialog>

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
