/*
 * Asks how many butts and shifts there are and how many positions each butt has, then hands the
 * answers to TargetAllocation::allocate. The spin box for butts drives the table through
 * targetsChanged(), one row per butt. parameters() turns the widgets into the allocation's input,
 * and accept() uses the same values to hold the dialog open while a butt has too many positions.
 * runSetTargets() ties this together and reports a failed allocation.
 */
#include "mainwindow/people/settargets.h"

#include "core/api.h"
#include "mainwindow/dialogbuttons.h"
#include "scoring/archerrows.h"
#include "scoring/tableitems.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

SetTargets::SetTargets(int shiftCount, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetTargets"));
    setWindowTitle(QStringLiteral("Распределение по щитам"));
    resize(352, 194);

    auto *verticalLayout_2 = new QVBoxLayout(this);
    auto *verticalLayout = new QVBoxLayout;
    auto *formLayout = new QFormLayout;

    targets = new QSpinBox(this);
    targets->setObjectName(QStringLiteral("targets"));
    targets->setRange(0, 99);
    shifts = new QSpinBox(this);
    shifts->setObjectName(QStringLiteral("shifts"));
    shifts->setRange(0, 99);
    clear_r = new QCheckBox(this);
    clear_r->setObjectName(QStringLiteral("clear_r"));

    auto *label = new QLabel(QStringLiteral("Колличество щитов"), this);
    label->setObjectName(QStringLiteral("label"));
    auto *label_3 = new QLabel(QStringLiteral("Смен"), this);
    label_3->setObjectName(QStringLiteral("label_3"));
    auto *label_2 = new QLabel(QStringLiteral("Очистить существующее распределение"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    formLayout->addRow(label, targets);
    formLayout->addRow(label_3, shifts);
    formLayout->addRow(label_2, clear_r);

    tableWidget = new QTableWidget(1, 2, this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setHorizontalHeaderLabels({QStringLiteral("Щит"), QStringLiteral("Мишеней")});
    tableWidget->horizontalHeader()->setMinimumSectionSize(16);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->verticalHeader()->hide();
    tableWidget->verticalHeader()->setDefaultSectionSize(16);

    verticalLayout->addLayout(formLayout);
    verticalLayout->addWidget(tableWidget);
    verticalLayout_2->addLayout(verticalLayout);

    auto *buttonBox = okCancelButtons(this);
    verticalLayout_2->addWidget(buttonBox);

    // The spin box limits the value to its range, so a shift count above 99 is shown as 99.
    shifts->setValue(shiftCount);
    connect(targets, &QSpinBox::valueChanged, this, &SetTargets::targetsChanged);
}

SetTargets::~SetTargets() = default;

// Row numbers are rewritten, but a position count already in the table is kept. Going from 3 butts
// to 5 leaves the first three counts as typed and gives butts 4 and 5 the default 4. Rows cut off
// by a smaller number lose their counts.
void SetTargets::targetsChanged(int count)
{
    tableWidget->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        tableWidget->setItem(i, 0, new NumberItem(i + 1));
        if (!tableWidget->item(i, 1))
            tableWidget->setItem(i, 1, new NumberItem(4));
    }
}

TargetAllocation::Parameters SetTargets::parameters() const
{
    TargetAllocation::Parameters p;
    p.clear = clear_r->isChecked();
    p.butts = targets->text().toInt();
    p.shifts = shifts->text().toInt();
    // Runs to the number of butts, not the row count, so the one row the table starts with is
    // ignored while targets is 0. An empty cell or one that holds no whole number counts as 0
    // positions.
    for (int i = 0; i < p.butts; ++i) {
        const QTableWidgetItem *item = tableWidget->item(i, 1);
        p.positions.append(item ? item->text().trimmed().toInt() : 0);
    }
    return p;
}

QList<int> SetTargets::oversizedButts() const
{
    QList<int> butts;
    const TargetAllocation::Parameters p = parameters();
    for (int i = 0; i < p.positions.size(); ++i)
        if (p.positions.at(i) > TargetAllocation::maxPositions)
            butts.append(i + 1);
    return butts;
}

void SetTargets::accept()
{
    const QList<int> oversized = oversizedButts();
    if (!oversized.isEmpty()) {
        QStringList numbers;
        for (int b : oversized)
            numbers << QString::number(b);
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("На щите может быть не больше %1 мишеней (позиции a–f). "
                                       "Исправьте число мишеней на щитах: %2.")
                            .arg(TargetAllocation::maxPositions)
                            .arg(numbers.join(QStringLiteral(", "))),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("tooManyPositions"));
        box.exec();
        // Without QDialog::accept() the dialog's exec() goes on, and the user can correct the
        // counts with the other input intact.
        return;
    }
    QDialog::accept();
}

// Returns true once the dialog was accepted, even when the allocation failed; the failure is only
// reported to the user. False means that the dialog was cancelled and nothing was allocated.
bool runSetTargets(QWidget *parent, int compId, int shifts, const QList<int> &divisionOrder,
                   API *api)
{
    qDebug() << Q_FUNC_INFO << compId << shifts;
    SetTargets dialog(shifts, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog is closed by now but still exists on the stack, so its widgets can be read.
    const TargetAllocation::Outcome outcome =
        TargetAllocation::allocate(compId, dialog.parameters(), divisionOrder);
    if (!outcome.ok)
        ArcherCommands::reportWriteFailure(
            parent, dialog.windowTitle(), QStringLiteral("Мишени не распределены:"), outcome.error);
    // Called after a failed allocation too; a null api skips it.
    if (api)
        api->archers(compId, 0);
    return true;
}
