#pragma once

#include "reports/reportdocument.h"

#include <QString>

// The band at the end of a generated page: the withdrawn archers (on the qualification
// results) and a card per judge marked for printing, four cards to a row.
struct SummaryBand
{
    QString xml;
    int height = 0; // of the band, also what the page-fit rule of the results counts
    int judgesCount = 0;
    int droppedCount = 0;

    // Card rows lie this far apart; a row is as high as its cards.
    static constexpr int cardRowStep = 150;
    static constexpr int cardHeight = 130;
    static constexpr int lineStep = 30;

    // Builds the band of competition compId; its texts become page values of page (see
    // ReportPage::addText), so the XML holds none of them.
    static SummaryBand build(int compId, bool withDropped, ReportPage &page);
};
