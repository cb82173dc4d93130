#pragma once

#include <QString>

// Which built-in template prints a document for a competition of a given shape: one table,
// scanned in order, whose first matching row wins; later rows of a document are its
// fallbacks. A document without a matching row (or whose resource is missing) has no
// layout for that competition, and the user is told so.
namespace ReportTemplates {

enum class Document {
    Participants,
    QualificationResults,
    FinalResults,
    TeamFinalResults,
    WinnersList,
    Judges,
    Regions,
    TeamResults,
    ArcherCards,
    ScoreCards,
    FinalCards,
    TeamCards,
    Schedule,
};

struct Choice
{
    QString resource;      // empty: no layout fits
    QString columns;       // report name of the column options (empty: none)
    bool complete = false; // a whole template file; otherwise bands put into a generated page
    QString error;         // why no layout fits, for the user
};

// rounds: the competition's number of distinct round numbers; shots: its largest number of
// shots of a round; arrowsPerEnd: the arrows of one end of that round (0: unknown). The
// archer cards count rounds by the largest round number instead. Documents that do not
// depend on them ignore them.
Choice choose(Document document, int rounds = 0, int shots = 0, int arrowsPerEnd = 0);

// The bracket grid of a bracket sheet or team grid whose largest stage is `largestStage`
// (1, 2, 4, 8, 16 or 32); none for another stage.
Choice chooseGrid(int largestStage);

} // namespace ReportTemplates
