#pragma once

#include "reports/eliminationdata.h"
#include "reports/reportcontext.h"
#include "reports/reportdocument.h"

#include <QHash>
#include <QList>

// The rows of the elimination documents, built set-wise from the stored brackets and without
// rendering (the other documents' row builders are in documentrows.h).
namespace DocumentRows {

// One bracket sheet: its record and the largest stage, which picks the grid.
struct BracketSheetPage
{
    ReportRecord record;
    int largestStage = 0;
};

// Individual bracket sheets: one per division and gender with bracket entries, men first;
// a one-gender division has one sheet for both. Slots, byes, targets and place lines as
// BracketSheet::record fills them; scores in the bracket form "R (ends)".
QList<BracketSheetPage> bracketSheets(const ReportContext &context);

// Team grids: one per division and team gender (men, women, mixed) with team entries; none
// at all when the team stage is shot as one cumulative round.
QList<BracketSheetPage> teamGrids(const ReportContext &context);

// Final results: every archer per division and gender group in final order, with the places
// and the score of every stage shot; withdrawn archers follow the others of their group
// without a place.
struct FinalResults
{
    QList<ReportRecord> rows;
    int groupTitles = 0;
    bool tallRows = false; // rows 25 and headings 26 high instead of 20 and 21
};
// columns: the column option variables of "final_results"; judgesCount: the judges of the
// page's summary band; places (optional): archer id to qualification place.
FinalResults finalResults(const ReportContext &context, const ReportRecord &columns,
                          int judgesCount, const QHash<int, int> *places = nullptr);

// The teams of one division and team gender in final order: by the matches won, the set
// result at the quarter-finals, the total at the stage that decides ties, the match number,
// then the points. The team final results, the winners list and the team results workbook
// all order their teams through it.
QList<EliminationData::Team> rankedTeams(const QList<EliminationData::Team> &all, int category,
                                         int gender, const EliminationData::Brackets &brackets,
                                         const EliminationData::FinalSettings &settings);

// Team final results: every team per division and team gender in final order.
QList<ReportRecord> teamFinalResults(const ReportContext &context, const ReportRecord &columns,
                                     const QHash<int, int> *places = nullptr);

// The winners and prize-winners: the first three places of every individual group (filled
// up to three lines; a withdrawn archer is never among them), then, when the competition has
// teams or mixed teams, of every team group.
QList<ReportRecord> winners(const ReportContext &context, bool startNewPage);

} // namespace DocumentRows
