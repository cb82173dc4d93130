/*
 * Shows one country's normative thresholds in a grid that is built once, when the dialog is
 * constructed. The constructor creates the table and the buttons and then calls fill, which reads
 * the sets and turns them into cells. The two heading rows are ordinary table cells, and below
 * them comes a pair of rows for each set with something to show. A threshold's cell is computed
 * from its gender and level, so the column constants, the heading texts and the row pairs have to
 * change together.
 */
#include "mainwindow/normatives/editnormatives.h"

#include "core/appcontext.h"
#include "core/normatives/normatives.h"
#include "mainwindow/dialogbuttons.h"
#include "scoring/tableitems.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Columns 0 to 2 describe the set and the gender, and level 1 starts at column 3, so level 4 is in
// column 6.
constexpr int kFirstLevelColumn = 3;
constexpr int kColumns = kFirstLevelColumn + Normatives::MaxLevel;

// The item has no owner until the caller passes it to setItem, which gives it to the table.
NullRowItem *cell(const QString &text)
{
    return new NullRowItem(text, 0);
}

} // namespace

EditNormatives::EditNormatives(QWidget *parent, QString country) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditNormatives"));
    setWindowTitle(QStringLiteral("Нормативов"));
    resize(800, 300);
    setMaximumWidth(800);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    tableWidget = new QTableWidget(0, 5, this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setHorizontalHeaderLabels({QStringLiteral("Дисциплина"),
                                            QStringLiteral("Дивизион"), QStringLiteral("Дистанции"),
                                            QStringLiteral("Пол"), QStringLiteral("Нормативы")});
    // The labels set above stay hidden; fill draws its own headings in rows 0 and 1, where one
    // heading can span several columns.
    tableWidget->horizontalHeader()->setVisible(false);
    tableWidget->horizontalHeader()->setMinimumSectionSize(20);
    tableWidget->horizontalHeader()->setDefaultSectionSize(40);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->verticalHeader()->setVisible(false);
    tableWidget->verticalHeader()->setMinimumSectionSize(17);
    tableWidget->verticalHeader()->setDefaultSectionSize(17);
    layout->addWidget(tableWidget);

    pushButton = new QPushButton(this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setIcon(QIcon(QStringLiteral(":/images/images/plus.png")));
    pushButton->setMaximumSize(32, 32);
    pushButton->setFlat(true);
    layout->addWidget(pushButton);

    buttonBox = okCancelButtons(this);
    layout->addWidget(buttonBox);

    // This has to come last, because fill uses both the table and the plus button.
    fill(country);
}

void EditNormatives::fill(const QString &country)
{
    const QString path = Normatives::resourcePath(country);
    // Without a file the table keeps its five initial columns and no rows.
    if (!QFile::exists(path))
        return;
    const QList<Normatives::Set> sets = Normatives::read(path);

    tableWidget->setColumnCount(kColumns);
    const int widths[] = {100, 80, 100, 80};
    for (int i = 0; i < 4; ++i)
        tableWidget->setColumnWidth(i, widths[i]);
    tableWidget->setRowCount(2);
    const QStringList heading{QStringLiteral("Дисциплина"), QStringLiteral("Дистанции"),
                              QStringLiteral("Пол"), QStringLiteral("Нормативы")};
    for (int column = 0; column < kColumns; ++column) {
        // There are four heading texts, for columns 0 to 3; later columns get an empty cell so
        // that the grey background runs through the row.
        auto *top = cell(column < heading.size() ? heading.at(column) : QString());
        top->setBackground(QColor(QStringLiteral("lightgray")));
        tableWidget->setItem(0, column, top);
        // Column 3 gives level 1. Columns 0 to 2 give zero or less, and the test below keeps those
        // from being looked up as a level.
        const int level = column - kFirstLevelColumn + 1;
        auto *levels = cell(column >= kFirstLevelColumn ? sportLevelName(level) : QString());
        levels->setBackground(QColor(QStringLiteral("#EEEEEE")));
        tableWidget->setItem(1, column, levels);
    }
    tableWidget->setSpan(0, kFirstLevelColumn, 1, Normatives::MaxLevel);

    // Rows 0 and 1 are the headings. This is the upper row of the next pair and moves on only
    // after a set is shown, so a skipped set leaves no gap.
    int row = 2;
    for (const Normatives::Set &set : sets) {
        QList<Normatives::Normative> shown;
        for (const Normatives::Normative &n : set.normatives) {
            // The table has a column for the levels 1 to 9 and a row for men and women only.
            if (Normatives::isUsable(n))
                shown.append(n);
        }
        if (shown.isEmpty())
            continue;
        // The pair must exist before its spans and items are set, since the table ignores items
        // placed outside its range.
        tableWidget->setRowCount(row + 2);
        tableWidget->setSpan(row, 0, 2, 1);
        tableWidget->setSpan(row, 1, 2, 1);
        for (int column = 0; column < kColumns; ++column) {
            // Each cell gets an item first, because item() returns null for a cell never set and
            // the setText calls below use it unchecked.
            tableWidget->setItem(row, column, cell(QString()));
            tableWidget->setItem(row + 1, column, cell(QString()));
        }
        tableWidget->item(row, 0)->setText(set.title);
        tableWidget->item(row, 2)->setText(QStringLiteral("М"));
        tableWidget->item(row + 1, 2)->setText(QStringLiteral("Ж"));
        // A later row of the same gender and level replaces an earlier one (the one-round
        // variants follow the totals); a level without a threshold stays empty.
        for (const Normatives::Normative &n : std::as_const(shown)) {
            // Gender 0 is the upper row and 1 the lower: in the first pair, gender 1 with level 3
            // goes to row 3, column 5. A result of zero or less does not clear an earlier value.
            if (n.result > 0)
                tableWidget->item(row + n.gender, n.level + kFirstLevelColumn - 1)
                    ->setText(QString::number(n.result));
        }
        row += 2;
    }
    // A second call of fill would connect the button again and make one press add two rows.
    connect(pushButton, &QPushButton::pressed, this, &EditNormatives::addNormative);
}

void EditNormatives::addNormative()
{
    tableWidget->insertRow(tableWidget->rowCount());
}
