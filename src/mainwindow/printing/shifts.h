#pragma once

#include <QDialog>
#include <QList>
#include <optional>

class QCheckBox;
class Ui_Shifts;

// "Смены": one checked box per shift of the competition, in shift order.
class Shifts : public QDialog
{
    Q_OBJECT
public:
    explicit Shifts(int count, QWidget *parent = nullptr);
    ~Shifts() override;

    // Element i is the box of shift i + 1; its accessible name is the shift number.
    QList<QCheckBox *> shiftBoxes;

    // The shift numbers of the ticked boxes, in order.
    QList<int> chosenShifts() const;

    // Runs the dialog for count shifts; the ticked shifts when it is accepted, nullopt when
    // it is cancelled.
    static std::optional<QList<int>> choose(int count, QWidget *parent = nullptr);

private:
    Ui_Shifts *ui;
};
