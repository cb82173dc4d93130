#pragma once

#include "reports/reportdocument.h"

#include <QList>
#include <QString>
#include <QStringList>

// The slots of a printed bracket sheet and what goes into them, free of SQL and rendering.
// The individual bracket sheets and the team grids share it, and so does the tool that
// generates the grid templates.
//
// All slots of a sheet are numbered in one sequence, stage after stage from the sheet's
// largest stage down to the medal matches: a stage of N pairs takes 2N slots, the medal
// matches 4 (gold 1-2, bronze 3-4), and the three place lines follow. A bracket entry at
// position fn of a stage sits in slot base(stage) + fn.
namespace BracketSheet {

// The grids that exist: one per largest stage.
const QList<int> &gridSizes();
// The stages of a sheet whose largest stage is `largest`: largest, largest / 2, ..., 1.
QList<int> stagesOf(int largest);
// Slots a stage takes: 2N, or 4 for the medal matches (1).
int slotCount(int stage);
// The number of the slot before the stage's first one; -1 when the stage is not on the sheet.
int stageBase(int largest, int stage);
// The number of the slot before the first place line (the lines are base + 1 to base + 3).
int placeBase(int largest);
// The place lines a grid prints: 2 on the sheet of the medal matches alone, else 3.
int placeLines(int largest);

// The positions of a stage column top to bottom: 1, 2 for two slots; for 2m slots each
// value s at index i of the order for m becomes s, 2m + 1 - s (i even) or 2m + 1 - s, s
// (i odd). 1, 4, 3, 2 for the semifinals. Empty for sizes that are no power of two.
QList<int> gridOrder(int count);
// The positions of a stage column top to bottom as the sheet draws them: gridOrder of the
// stage's slots, and for the medal matches the gold match above the bronze match.
QList<int> columnOrder(int stage);

// Which position of a stage takes each line of the stage's target list (index line - 1).
// The first stage of a bracket is seeded: line 2p - 1 belongs to the higher seed of pair p
// and line 2p to the lower. Later stages are entered through the bracket's path, which
// gives the winner of pair p of the stage before position p and a line of its own.
QList<int> targetPositions(int largest, int stage);

// One entry of a stage: an archer or a team at a position.
struct Entry
{
    int stage = 0;
    int fn = 0;
    QString name;   // as printed: a blank, then the name
    QString score;  // ScoreText of the entry's match; empty without ends
    QString target; // the entry's own butt; empty when none was given yet
};

// A row of the stage's target list: the targets of the pairs in pair order, the two rows of
// a pair the higher seed's first.
struct TargetRow
{
    int stage = 0;
    int pair = 0;
    int indexInPair = 0; // 0 or 1
    QString target;
};

struct Sheet
{
    int largest = 0;          // the largest stage: the grid to print on
    QList<Entry> entries;     // every stage 1 .. largest
    QList<Entry> placings;    // fn 1-4 the final places (names only)
    QList<TargetRow> targets; // empty for team grids
    ReportRecord titles;      // header, final, footertitle, headertitle
};

// The sheet's one record: the titles; "field" + K the name of slot K, "field" + K + "n" its
// number, "field" + K + "r" the score and "field" + K + "t" the target; "bye" in the empty
// slots of the largest stage after its last entry; the place lines from the placings.
// Entries and target rows outside the sheet's slots are left out, each noted in `skipped`.
ReportRecord record(const Sheet &sheet, QStringList *skipped = nullptr);

} // namespace BracketSheet
