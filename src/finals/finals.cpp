/*
 * Offers the brackets that have entrants and holds the user's choices until the caller reads them.
 * The constructor does nearly all the work: it turns the counts into rows of widgets, while
 * isChecked() and pairsOf() read them back by row number. The check boxes, stage boxes, count
 * labels and m_rows are appended together, so one index k means the same bracket in all four.
 * Closing the dialog stores nothing.
 */
#include "finals/finals.h"

#include "core/appcontext.h"
#include "core/finals/bracket.h"
#include "core/finals/teamstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

Finals::Finals(QHash<int, QHash<int, int>> counts, bool teams, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Finals"));
    setWindowTitle(tr("Заполнение сетки"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // Outside team mode teamType and oneRound stay null, so a caller must know the mode before
    // reading them.
    if (teams) {
        teamType = new QComboBox(this);
        teamType->addItems({QStringLiteral("Команды"), QStringLiteral("Миксы")});
        oneRound = new QCheckBox(this);
        grid->addWidget(new QLabel(QStringLiteral("Команды/Миксы"), this), 0, 0);
        grid->addWidget(teamType, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Нарастающий итог/один раунд"), this), 1, 0);
        grid->addWidget(oneRound, 1, 1);
    }
    // Kept in grid row 2 in both modes; without teams, rows 0 and 1 are simply empty.
    clearData = new QCheckBox(this);
    clearData->setChecked(true);
    grid->addWidget(new QLabel(QStringLiteral("Очистить данные"), this), 2, 0);
    grid->addWidget(clearData, 2, 1);

    const QStringList stages = Bracket::stageItems();
    // Bracket rows start below the options, so row k sits in grid row k + 3.
    int gridRow = 3;
    for (const DivizionRecord &d : AppContext::instance()->divizions()) {
        const QString idText = d.value(QStringLiteral("id"));
        if (idText.isEmpty())
            continue;
        const int category = idText.toInt();
        for (int gender = 0; gender <= (teams ? 2 : 1); ++gender) {
            // A division or gender missing from the counts reads as 0 and gets no row. With 12
            // entrants for gender 0 and none for gender 1, the division has one row.
            const int c = counts.value(category).value(gender, 0);
            if (c <= 0)
                continue;
            auto *check = new QCheckBox(this);
            check->setChecked(true);
            auto *stage = new QComboBox(this);
            // The items must keep the order of Bracket::stageItems(), because pairsOf() passes on
            // only the index.
            stage->addItems(stages);
            stage->setCurrentIndex(Bracket::preselectedIndex(c));
            auto *count = new QLabel(QString::number(c), this);
            grid->addWidget(check, gridRow, 0);
            grid->addWidget(new QLabel(d.value(QStringLiteral("name")) + QStringLiteral(", ")
                                           + TeamStore::genderWord(gender),
                                       this),
                            gridRow, 1);
            grid->addWidget(stage, gridRow, 2);
            grid->addWidget(count, gridRow, 3);
            rowChecks.append(check);
            rowStages.append(stage);
            rowCounts.append(count);
            m_rows.append({category, gender, c});
            ++gridRow;
        }
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// A row number out of range counts as unchecked.
bool Finals::isChecked(int k) const
{
    return k >= 0 && k < rowChecks.size() && rowChecks.at(k)->isChecked();
}

// Gives the pairs even when the row is unchecked, so isChecked() has to be asked as well; 0 means
// there is no such row.
int Finals::pairsOf(int k) const
{
    return k >= 0 && k < rowStages.size() ? Bracket::pairsAtIndex(rowStages.at(k)->currentIndex())
                                          : 0;
}
