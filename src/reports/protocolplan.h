#pragma once

#include <QList>

// The combined protocol: which documents it prints, in which order.
namespace ProtocolPlan {

// The sections of the print selection; the defaults are the dialog's.
struct Sections
{
    bool fullResults = true;  // "Результаты": the winners and prize-winners
    bool results = true;      // "Результаты квалификации"
    bool finalResults = true; // "Результаты финалов"
    bool finalGrids = true;   // "Финальные сетки"
    bool teams = true;        // "Список команд"
    bool teamsResults = true; // "Командные финалы": the team grids and team final results
    bool judgesList = true;   // "Судейская справка"
    bool regionsList = false; // "Список регионов"

    bool anyChosen() const
    {
        return fullResults || results || finalResults || finalGrids || teams || teamsResults
               || judgesList || regionsList;
    }
};

enum class Document {
    Winners,
    QualificationResults,
    TeamList,
    BracketSheets,
    FinalResults,
    TeamGrids,
    TeamFinalResults,
    Judges,
    Regions,
};

// The documents to prepare, in printing order: the winners first, the qualification results
// before the final results (which print their places) and the team list before the team
// final results. Team documents only for a competition with teams or mixed teams.
QList<Document> documents(const Sections &sections, bool hasTeams);

} // namespace ProtocolPlan
