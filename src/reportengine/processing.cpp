/*
 * Lays out the report pages and paints them on a printer or another paged device, in two passes.
 * render() first walks all pages with drawing off to learn totalPages, then walks them again and
 * paints. Both passes use processReport() and the band helpers, which advance y and call
 * beginNextPage() when a band does not fit, so a break decided differently in one pass would make
 * totalPages wrong. curPage, recNo, reportPage and the scale factors are members that must be set
 * before a band is drawn. outputMode 2 is the HTML export, which runs on without page headers and
 * footers.
 */
#include "reportengine/conversions.h"
#include "reportengine/reportengine.h"

#include <QDebug>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

using namespace reportengine;

namespace {

// Area inside the margins, in device pixels. QPrinter reports it itself; other devices, such as
// QPdfWriter, have it worked out from their layout and resolution. QPagedPaintDevice is no
// QObject, hence dynamic_cast.
QRect pageRectPixels(QPagedPaintDevice *device)
{
    if (auto *printer = dynamic_cast<QPrinter *>(device))
        return printer->pageRect(QPrinter::DevicePixel).toRect();
    return device->pageLayout().paintRectPixels(device->logicalDpiX());
}

QRect paperRectPixels(QPagedPaintDevice *device)
{
    if (auto *printer = dynamic_cast<QPrinter *>(device))
        return printer->paperRect(QPrinter::DevicePixel).toRect();
    return device->pageLayout().fullRectPixels(device->logicalDpiX());
}

} // namespace

// Receives the preview's paintRequested signal as well as direct prints, so each request from the
// preview runs both passes again.
void ReportEngine::printPreview(QPrinter *target)
{
    render(target);
}

bool ReportEngine::pageInRange() const
{
    // A toPage of 0 means no upper limit, and a fromPage of 0 lets every page from the first one
    // through.
    return fromPage <= curPage && (toPage == 0 || curPage <= toPage);
}

void ReportEngine::setPageBackground()
{
    if (painter && painter->isActive())
        painter->setBackgroundMode(Qt::TransparentMode);
}

bool ReportEngine::render(QPagedPaintDevice *device)
{
    if (pages.isEmpty() || !device)
        return false;
    if (!painter)
        painter = new QPainter;
    // Each print collects its own values: a value collected for an earlier print must not form
    // groups or line counts of this one.
    clearCollectedValues();
    m_warnedPages.clear();
    ++m_renderCount;
    lastOrientation = 0;
    // Must come before begin(): applyPageSetup() sets the paper size only while the painter is
    // inactive, and the first page takes its layout from the device at that moment.
    applyPageSetup(device, 0);
    if (!painter->begin(device)) {
        qWarning() << "Report not rendered: the painter cannot begin on the device";
        return false;
    }
    if (auto *p = dynamic_cast<QPrinter *>(device)) {
        fromPage = p->fromPage();
        toPage = p->toPage();
    } else {
        // Only a QPrinter carries a page range; any other device gets all pages.
        fromPage = 0;
        toPage = 0;
    }
    curPage = 1;

    // First pass: count the printed pages so that <TotalPages> is known while drawing.
    for (int i = 0; i < pages.size(); ++i) {
        SheetObject *sheet = pages.at(i);
        // A filter left over from a grouped report page would hide records of this one.
        groupRecordNumbers.clear();
        recNo = 0;
        // The header, footer and value functions find their sheet through reportPage, not through
        // a parameter.
        reportPage = i;
        applyPageSetup(device, i);
        int y = 0;
        setPageBackground();
        // Every report page starts on a new printed page.
        if (i > 0)
            ++curPage;
        int t = 0;
        if (BandObject *title = sheet->bandByType(ReportTitle)) {
            t = title->height;
            y = t;
        }
        if (BandObject *header = sheet->bandByType(PageHeader); header && outputMode != 2)
            y = t + header->height;
        processReport(device, &y, false, i);
        // Makes the same test as drawReportSummary() in the second pass, so that both passes count
        // this break.
        if (sheet->bandByType(ReportSummary) && summaryNeedsNewPage(y))
            ++curPage;
        totalPages = curPage;
    }

    lastOrientation = 0;
    if (painter->isActive())
        painter->resetTransform();
    // The second pass counts from 1 again and must arrive at the same page numbers as the first.
    curPage = 1;
    m_htmlOffset = 0;

    // Second pass: draw.
    for (int i = 0; i < pages.size(); ++i) {
        SheetObject *sheet = pages.at(i);
        groupRecordNumbers.clear();
        recNo = 0;
        reportPage = i;
        // Comes before newPage() below, because orientation and margins have to be set before the
        // page they apply to is started.
        applyPageSetup(device, i);
        int y = 0;
        setPageBackground();
        if (i > 0) {
            // Breaks only between two pages that are both printed. With the range 2 to 3, leaving
            // page 1 gives no break, so page 2 lands on the first sheet; leaving page 2 gives one,
            // and leaving page 3 gives none.
            if (curPage >= fromPage && (toPage == 0 || curPage + 1 <= toPage)) {
                device->newPage();
                setPageBackground();
            }
            ++curPage;
            emit newPage(curPage);
        }
        int t = 0;
        if (BandObject *title = sheet->bandByType(ReportTitle)) {
            if (pageInRange())
                drawBand(title, 0, true);
            t = title->height;
            y = t;
        }
        if (BandObject *header = sheet->bandByType(PageHeader); header && outputMode != 2) {
            if (pageInRange())
                drawBand(header, t, true);
            y = t + header->height;
        }
        if (i > 0)
            drawPageFooter(true);
        processReport(device, &y, true, i);
        drawReportSummary(device, &y, true);
        // In HTML every report page continues below the previous one.
        if (outputMode == 2)
            m_htmlOffset += y;
    }
    if (painter->isActive())
        painter->end();
    return true;
}

// Copies the sheet's size and margins into the members and derives the scale factors from them. It
// runs before begin() and again for each report page in both passes, so it has to work with an
// active and an inactive painter.
void ReportEngine::applyPageSetup(QPagedPaintDevice *device, int pageIndex)
{
    SheetObject *sheet = pages.at(pageIndex);
    pageHeight = sheet->pageHeight;
    pageWidth = sheet->pageWidth;
    marginsLeft = sheet->marginsLeft;
    marginsRight = sheet->marginsRight;
    marginsTop = sheet->marginsTop;
    marginsBottom = sheet->marginsBottom;
    if (pageHeight - marginsBottom - marginsTop <= 0
        || pageWidth - marginsRight - marginsLeft <= 0) {
        // A page without a usable size would give infinite scale factors: print it on A4.
        if (!m_warnedPages.contains(pageIndex))
            qWarning() << "Report page" << pageIndex << "has no printable area (" << pageWidth
                       << "x" << pageHeight << "); printed on A4";
        m_warnedPages.insert(pageIndex);
        const bool landscape = sheet->orientation == 1;
        // Template units are quarter millimetres: 840 by 1188 is 210 by 297 mm, and a margin of 40
        // is 10 mm. Only the members change; the sheet keeps its own values.
        pageWidth = landscape ? 1188 : 840;
        pageHeight = landscape ? 840 : 1188;
        marginsLeft = marginsRight = marginsTop = marginsBottom = 40;
    }

    device->setPageOrientation(sheet->orientation == 1 ? QPageLayout::Landscape
                                                       : QPageLayout::Portrait);
    const bool active = painter && painter->isActive() && painter->device() == device;
    if (!active)
        device->setPageSize(QPageSize(QPageSize::A4));
    device->setPageMargins(QMarginsF(marginsLeft / 4 + 0.01, marginsTop / 4 + 0.01,
                                     marginsRight / 4 + 0.01, marginsBottom / 4 + 0.01),
                           QPageLayout::Millimeter);
    const QRect pageRect = pageRectPixels(device);

    if (sheet->border && active) {
        const QPen saved = painter->pen();
        QPen pen(sheet->borderColor);
        pen.setWidth(sheet->borderWidth * 5);
        pen.setStyle(penStyleFromString(sheet->borderStyle));
        painter->setPen(pen);
        const QRect paper = paperRectPixels(device);
        // Subtracting the corner of pageRect turns paper positions into painter coordinates, which
        // start at the printable area. With a paper width of 1000 and a left offset of 50, the
        // frame runs from x = 42 to x = 849.
        painter->drawRect(QRect(QPoint(92 - pageRect.left(), 92 - pageRect.top()),
                                QPoint(paper.width() - 1 - pageRect.left() - 100,
                                       paper.height() - 1 - pageRect.top() - 100)));
        painter->setPen(saved);
    }

    if (lastOrientation != sheet->orientation) {
        lastOrientation = sheet->orientation;
        if (painter && painter->isActive())
            painter->resetTransform();
    }
    // Device pixels per template unit. A printable width of 3800 pixels for 840 - 40 - 40 = 760
    // units gives 5. The size check above keeps both divisors positive.
    scaleY = float(pageRect.height()) / float(pageHeight - marginsBottom - marginsTop);
    scaleX = float(pageRect.width()) / float(pageWidth - marginsRight - marginsLeft);
}

// Without a group header the data band simply runs through all records. With one, each distinct
// value of the grouping field gets its own run, with groupRecordNumbers as the filter. y enters as
// the first free position and leaves below the last band.
void ReportEngine::processReport(QPagedPaintDevice *device, int *y, bool draw, int pageIndex)
{
    SheetObject *sheet = pages.at(pageIndex);
    recNo = 0;
    BandObject *groupHeader = sheet->bandByType(DataGroupHeader);
    if (!groupHeader) {
        drawMasterHeader(y, draw);
        drawPageFooter(draw);
        processMasterData(device, y, draw, pageIndex);
        drawMasterFooter(device, y, draw);
        return;
    }

    BandObject *masterData = sheet->bandByType(MasterData);
    BandObject *masterHeader = sheet->bandByType(MasterHeader);
    BandObject *masterFooter = sheet->bandByType(MasterFooter);
    BandObject *groupFooter = sheet->bandByType(DataGroupFooter);
    BandObject *pageFooter = sheet->bandByType(PageFooter);
    if (masterData)
        collectBandValues(masterData);
    if (collectedValues.isEmpty())
        return;
    const int count = pageRecordCounts.value(pageIndex, 0);
    for (int r = 0; r < count; ++r) {
        recNo = r;
        // Collects the grouping value of every record before the first group is printed, since a
        // group takes in all its records, adjacent or not.
        evaluateText(groupHeader->groupingField, false, true, QString());
    }

    groupValues.clear();
    groupRecordNumbers.clear();
    lineNo = 0;
    int groupCount = 0;
    if (masterHeader && !masterHeader->showInGroup)
        drawMasterHeader(y, draw);

    const QString &grouping = groupHeader->groupingField;
    // Walks by index and copies the entry, because printing the records can append to
    // collectedValues and would invalidate iterators and references.
    for (qsizetype index = 0; index < collectedValues.size(); ++index) {
        const ParamValue entry = collectedValues.at(index);
        if (entry.reportPage != pageIndex || entry.paramName != grouping)
            continue;
        const QString value = entry.paramValue.toString();
        // Groups appear in the order of their first record: for A, B, A the first group holds
        // records 0 and 2, the second record 1.
        const bool seen = groupValues.contains(value);
        if (seen)
            continue;
        groupRecordNumbers.clear();
        for (const ParamValue &other : std::as_const(collectedValues))
            if (other.reportPage == pageIndex && other.paramName == grouping
                && other.paramValue.toString() == value)
                groupRecordNumbers.append(other.recNo);

        ++groupCount;
        const int pageFooterHeight = pageFooter ? pageFooter->height : 0;
        const int masterFooterHeight = masterFooter ? masterFooter->height : 0;
        groupValues.append(value);
        // The first group stays on the page already begun; a break there would leave that page
        // without data.
        if (groupHeader->startNewPage && groupCount != 1)
            beginNextPage(device, y, draw);
        // The group header shows the values of the group's first record.
        recNo = entry.recNo;
        if (draw && pageInRange())
            drawBand(groupHeader, *y, true);
        *y += groupHeader->height;
        if (masterHeader && masterHeader->showInGroup)
            drawMasterHeader(y, draw);
        drawPageFooter(draw);
        processMasterData(device, y, draw, pageIndex);
        if (masterFooter && masterFooter->showInGroup)
            drawMasterFooter(device, y, draw);
        // processMasterData() has moved recNo on, so it is set back for the group footer.
        recNo = entry.recNo;
        if (groupFooter) {
            // Keeps room for the footers below. With 1100 printable, 40 and 60 reserved, y at 980
            // and a group footer of 30, 1000 is less than 1010 and a new page begins.
            if (printableHeight() - masterFooterHeight - pageFooterHeight
                < *y + groupFooter->height)
                beginNextPage(device, y, draw);
            if (draw && pageInRange())
                drawBand(groupFooter, *y, true);
            *y += groupFooter->height;
        }
    }
    if (masterFooter && !masterFooter->showInGroup)
        drawMasterFooter(device, y, draw);
}

void ReportEngine::processMasterData(QPagedPaintDevice *device, int *y, bool draw, int pageIndex)
{
    const int count = pageRecordCounts.value(pageIndex, 0);
    SheetObject *sheet = pages.at(pageIndex);
    BandObject *band = sheet->bandByType(MasterData);
    if (count <= 0 || !band)
        return;
    BandObject *pageFooter = sheet->bandByType(PageFooter);
    for (int r = 0; r < count; ++r) {
        recNo = r;
        // recNo is the record index within the report page; records of other groups are passed
        // over before lineNo counts them.
        if (!groupRecordNumbers.isEmpty() && !groupRecordNumbers.contains(r))
            continue;
        ++lineNo;
        // A measuring run: it sets actualHeight for this record, which the fit test below and the
        // advance of y need.
        drawBand(band, *y, false);
        if (printableHeight() - (pageFooter ? pageFooter->height : 0) < *y + band->actualHeight
            && outputMode != 2) {
            beginNextPage(device, y, draw);
            drawMasterHeader(y, draw);
        }
        // Records that are not painted, in the counting pass or outside the page range, are still
        // collected, so line counts cover the whole report page.
        if (draw && pageInRange())
            drawBand(band, *y, true);
        else
            collectBandValues(band);
        *y += band->actualHeight;
    }
}

// Counts the page in both passes but touches the device and emits newPage only when drawing. y
// returns to the top, except in HTML, where the content continues; the page header then moves y
// down again.
void ReportEngine::beginNextPage(QPagedPaintDevice *device, int *y, bool draw)
{
    if (draw && curPage >= fromPage && (toPage == 0 || curPage + 1 <= toPage)) {
        device->newPage();
        setPageBackground();
    }
    ++curPage;
    if (draw)
        emit newPage(curPage);
    if (outputMode != 2)
        *y = 0;
    drawPageHeader(y, draw);
    drawPageFooter(draw);
}

void ReportEngine::drawPageHeader(int *y, bool draw)
{
    BandObject *band = pages.at(reportPage)->bandByType(PageHeader);
    if (!band || outputMode == 2)
        return;
    if (draw && pageInRange())
        drawBand(band, *y, true);
    *y += band->height;
}

void ReportEngine::drawPageFooter(bool draw)
{
    BandObject *band = pages.at(reportPage)->bandByType(PageFooter);
    if (!band || outputMode == 2)
        return;
    // Placed from the bottom edge, so it neither depends on y nor changes it.
    if (draw && pageInRange())
        drawBand(band, printableHeight() - band->height, true);
}

void ReportEngine::drawMasterHeader(int *y, bool draw)
{
    BandObject *band = pages.at(reportPage)->bandByType(MasterHeader);
    if (!band)
        return;
    if (draw && pageInRange())
        drawBand(band, *y, true);
    *y += band->height;
}

void ReportEngine::drawMasterFooter(QPagedPaintDevice *device, int *y, bool draw)
{
    BandObject *band = pages.at(reportPage)->bandByType(MasterFooter);
    if (!band)
        return;
    // The master footer is never split: if its full height does not fit below y, it moves to a new
    // page.
    if (*y > printableHeight() - band->height)
        beginNextPage(device, y, draw);
    if (draw && pageInRange())
        drawBand(band, *y, true);
    *y += band->height;
}

// The summary keeps twice its height free below y, and never runs into the page footer.
bool ReportEngine::summaryNeedsNewPage(int y) const
{
    const SheetObject *sheet = pages.at(reportPage);
    const BandObject *band = sheet->bandByType(ReportSummary);
    if (!band)
        return false;
    const BandObject *footer = outputMode == 2 ? nullptr : sheet->bandByType(PageFooter);
    const int footerHeight = footer ? footer->height : 0;
    // With 1000 printable, a summary of 100 and a footer of 150, y = 780 passes the first test
    // (880 against 900) but fails the second (880 against 850), so a new page begins. In HTML the
    // footer counts as 0.
    return y + band->height > printableHeight() - band->height
           || y + band->height > printableHeight() - footerHeight;
}

void ReportEngine::drawReportSummary(QPagedPaintDevice *device, int *y, bool draw)
{
    BandObject *band = pages.at(reportPage)->bandByType(ReportSummary);
    if (!band)
        return;
    if (summaryNeedsNewPage(*y))
        beginNextPage(device, y, draw);
    if (draw && pageInRange())
        drawBand(band, *y, true);
    *y += band->height;
}

// Works in two runs, because the band's height is settled only after all its fields have been
// measured. The first run skips line fields (type 10); the second paints everything visible. With
// draw off only the measuring happens.
void ReportEngine::drawBand(BandObject *band, int y, bool draw)
{
    // Starts from the template height, so that a height reached for an earlier record does not
    // carry over.
    band->actualHeight = band->height;
    runningX = 0;
    runningWidth = 0;
    m_runningXUnits = 0;
    m_runningWidthUnits = 0;
    for (FieldObject *field : std::as_const(band->fieldList)) {
        if (field->fieldType == 10 || !isFieldVisible(field))
            continue;
        field->setProperty(this, field->element);
        drawField(field, y, false);
    }
    if (!draw)
        return;
    // The painting run must start from the same running position as the measuring run.
    runningX = 0;
    runningWidth = 0;
    m_runningXUnits = 0;
    m_runningWidthUnits = 0;
    for (FieldObject *field : std::as_const(band->fieldList)) {
        if (!isFieldVisible(field))
            continue;
        if (field->fieldType == 10)
            drawLineField(field, y);
        else
            drawField(field, y, true);
    }
}
