#pragma once

#include "reports/placing.h"
#include "reports/reportcontext.h"
#include "reports/reportdocument.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The rows of the printed documents, built from the database set-wise (a statement per
// table for the whole competition) and without rendering. Each document's print slot puts
// them into a page; tests call them directly.
namespace DocumentRows {

// Participants list: the archers of the given shifts, grouped by division (display order)
// and gender (men first), within a group by shift, butt number and position letter. NN
// counts within the group and goes on where one-gender divisions print both genders under
// one heading.
QList<ReportRecord> participants(const ReportContext &context, const QList<int> &shifts,
                                 const ReportRecord &columns);

// One group of the qualification ranking: a division and gender (one group for a one-gender
// division, headed as men) with its archers in ranking order, the withdrawn ones last
// without a place.
struct QualificationGroup
{
    int category = 0;
    int gender = 0; // the heading's gender
    QList<Placing::Placed<ReportArcher>> archers;
};
// The qualification ranking of the given archers (their round results added): groups in the
// order of the divisions' display order, men before women; within a group by total, then
// tens, inner tens and nines, all summed over the archers' round rows (which hold the counts
// typed in the results table), then the manual order. Archers of a division that is not
// listed are in no group. The printed results and the results workbook both place and
// order their archers through it, so the two never disagree.
QList<QualificationGroup> qualificationGroups(const ReportContext &context,
                                              const QList<ReportArcher> &archers);

// Qualification results of the given shifts.
struct Results
{
    QList<ReportRecord> rows;
    int rounds = 0;      // distinct round numbers
    int groupTitles = 0; // distinct headings among the rows
    bool usex = true;
};
// Rows of the archers of the given shifts grouped and ranked by qualificationGroups; places
// restart per group. Withdrawn archers follow the ranked ones of their group without a place
// and shift no place.
// columns: the column option variables copied into every row; places (optional) receives
// archer id -> place. Row heights follow the page-fit rule for a summary band of
// summaryHeight.
Results qualificationResults(const ReportContext &context, const QList<int> &shifts,
                             const ReportRecord &columns, int summaryHeight,
                             QHash<int, int> *places = nullptr);
// "70", "70/60", "70/60/ 50" ... for the distances of the rounds sharing one number.
QString joinedDistances(const QStringList &distances);
// The page-fit rule: rows become 26 high when the summary and the rows at 20 per row and
// heading would pass 950.
bool tallRows(int summaryHeight, int groupTitles, int rows);

QList<ReportRecord> judges(const ReportContext &context, const ReportRecord &columns);
QList<ReportRecord> regions(const ReportContext &context, const ReportRecord &columns);

// Team results: one row per member, ranked within division and team gender by points and
// the tie counts; memberless teams print nothing but take their place.
struct Teams
{
    QList<ReportRecord> rows;
    bool printExtras = false; // some round has more than 30 shots: X column, ranks by X, 10
};
Teams teamResults(const ReportContext &context, QHash<int, int> *places = nullptr);

// Schedule: one row per item; a day's date is the competition's first day plus the day
// number less one.
QList<ReportRecord> schedule(const ReportContext &context);

} // namespace DocumentRows
