#pragma once

#include <QList>
#include <QSet>
#include <QString>

// The rows of one stage of the individual brackets as the stage table shows them, read
// set-wise and ordered without widgets.
namespace StageRows {

struct Row
{
    int archerId = 0;
    QString lastname;
    QString firstname;
    QString target;
    int category = 0;
    int gender = 0;
    int pair = 0;
    int fn = 0;
    int winner = 0; // winer
    int duel = 0;
    QString setResult;
    int ends[5] = {0, 0, 0, 0, 0};
    bool hasEnd[5] = {false, false, false, false, false};
    QList<int> shootOff; // the shoot-off arrows in the order they were stored
    // The match sum: ends 1 to 5 only, never shoot-off arrows.
    int sum() const;
    bool hasShots() const; // any end stored
};

// The stage's rows of a competition with their ends and shoot-off arrows, in two reads.
// `error` is set when a read fails (the list is then empty).
QList<Row> read(int compId, int stage, QString *error = nullptr);

// The columns that order the table: 0 archer id, 1 last name, 2 target (butt number, then
// letter), 10 set result, 11 match sum, 12 pair (the initial order).
bool isSortColumn(int column);

// Orders rows by division id, then gender (not for divisions whose genders shoot together,
// so both opponents of a match stay in one group), then the sort column in its direction,
// then the pair, the position and the archer id. Rows without a sum come before every sum
// in ascending order.
void sort(QList<Row> &rows, int column, bool ascending, const QSet<int> &mergedDivisions);

} // namespace StageRows
