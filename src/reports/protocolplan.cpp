/*
 * Tests the selection flags one after another and appends as it goes, so the order of the if
 * blocks is the printing order; a selection with no flag set gives an empty list.
 */
#include "reports/protocolplan.h"

namespace ProtocolPlan {

QList<Document> documents(const Sections &sections, bool hasTeams)
{
    QList<Document> out;
    if (sections.fullResults)
        out.append(Document::Winners);
    if (sections.results)
        out.append(Document::QualificationResults);
    if (sections.teams && hasTeams)
        out.append(Document::TeamList);
    if (sections.finalGrids)
        out.append(Document::BracketSheets);
    if (sections.finalResults)
        out.append(Document::FinalResults);
    // One flag yields two documents, the grids before their results; without teams neither is
    // added.
    if (sections.teamsResults && hasTeams) {
        out.append(Document::TeamGrids);
        out.append(Document::TeamFinalResults);
    }
    if (sections.judgesList)
        out.append(Document::Judges);
    if (sections.regionsList)
        out.append(Document::Regions);
    return out;
}

} // namespace ProtocolPlan
