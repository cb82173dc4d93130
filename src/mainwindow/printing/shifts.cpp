/*
 * Builds a column of ticked boxes numbered from 1 and returns the numbers still ticked; accepting
 * with none ticked gives an empty list, which differs from the nullopt of a cancelled dialog.
 */
#include "mainwindow/printing/shifts.h"

#include "ui_shifts.h"

#include <QCheckBox>

Shifts::Shifts(int count, QWidget *parent) : QDialog(parent), ui(new Ui_Shifts)
{
    ui->setupUi(this);
    for (int i = 1; i <= count; ++i) {
        auto *box = new QCheckBox(QString::number(i), this);
        // chosenShifts() parses this name back into the number, so it must stay a bare integer.
        box->setAccessibleName(QString::number(i));
        box->setChecked(true);
        ui->layout->addWidget(box, i - 1, 0);
        shiftBoxes.append(box);
    }
}

Shifts::~Shifts()
{
    delete ui;
}

QList<int> Shifts::chosenShifts() const
{
    QList<int> shifts;
    for (const QCheckBox *box : shiftBoxes)
        if (box->isChecked())
            shifts.append(box->accessibleName().toInt());
    return shifts;
}

std::optional<QList<int>> Shifts::choose(int count, QWidget *parent)
{
    Shifts dialog(count, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenShifts();
}
