// What the engine produces: PDF text per page, pixels of frames and fills, the HTML document,
// and the print preview with its export actions.
#include "reportengine/reportengine.h"
#include "valuetable.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QtTest>

using namespace reportengine;

namespace {

// The macro must be a string literal, because it is joined with "/" at compile time.
QString dataFile(const char *name)
{
    return QStringLiteral(REPORT_TEST_DATA "/") + QLatin1String(name);
}

// Page texts of a PDF as pdftotext reads them.
QStringList pdfPages(const QString &file)
{
    QProcess p;
    // The last "-" sends the text to standard output, and -layout keeps the arrangement on the
    // page.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // The failure comes back as a one-page text that no test expects, so the compare fails with a
    // readable reason.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("<pdftotext failed>")};
    // pdftotext ends each page with a form feed, so three pages split into four parts. The empty
    // last part is removed so that the size of the list is the number of pages.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString readFile(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// The names run from Участник00 upwards, padded to two digits. For the 25 names used here none is
// part of another, so indexOf() finds the row that is meant.
QStringList names(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("Участник%1").arg(i, 2, 10, QLatin1Char('0')));
    return list;
}

QDomElement elementOf(const QString &xml)
{
    // Copies of a QDomDocument share one tree. The static list holds a copy for the rest of the
    // run, so the tree behind the returned element outlives this function.
    static QList<QDomDocument> keep;
    QDomDocument doc;
    doc.setContent(xml);
    keep.append(doc);
    return doc.documentElement();
}

// An engine painting onto an image at 5 device pixels per template unit.
struct ImageCanvas
{
    // At scale 5 the image covers 240 x 80 template units. It is declared before the engine and so
    // is destroyed after it, while the engine's painter works on it.
    QImage image{1200, 400, QImage::Format_RGB32};
    ReportEngine engine;
    ImageCanvas()
    {
        image.fill(Qt::white);
        engine.painter = new QPainter(&image);
        // Tests that need other proportions set both scales again before drawing, and their device
        // coordinates change with them.
        engine.scaleX = engine.scaleY = 5;
    }
    // Call this once, after the last drawing: it ends the painter, and the pixels are read from
    // the returned image only afterwards.
    QImage finish()
    {
        engine.painter->end();
        return image;
    }
};

} // namespace

// The tests work in three ways: single fields or bands painted onto an ImageCanvas and read back
// as pixels, whole reports exported to files and read back, and the preview dialog driven through
// its actions. Values reach the engine through a ValueTable, which also records what the engine
// asked for.
class TestReportOutput : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so values collected by one report do not leak
    // into the checks of the next.
    void init() { clearCollectedValues(); }

    void pdfTextOnTheRightPages();
    void pdfPrinterPageRange();
    void framesAndFills();
    void transparentFrameLeavesNothing();
    void fieldsWithoutLeftFollowEachOther();
    void autoHeightRaisesTheBand();
    void textStaysInItsFrame_data();
    void textStaysInItsFrame();
    void shapes_data();
    void shapes();
    void logoImageCentred();
    void richTextAsksItsVariables();
    void crossTabCellsPerDrawing();
    void lineArrowHeads_data();
    void lineArrowHeads();
    void pdfPagesKeepTheirOrientation();
    void htmlExactDocument();
    void htmlPagesStackDownwards();
    void exportsNeedALoadedTemplate();
    void previewOpensOnFirstPageAndExports();
    void runPrintReturnsWhenClosed();
};

void TestReportOutput::pdfTextOnTheRightPages()
{
    ReportEngine engine;
    ValueTable values;
    values.fixed = {{"header_height", "108"},
                    {"footer_height", "0"},
                    {"summary_height", "40"},
                    {"total", "Итого: 25"}};
    // One entry for the single report page of the template, with 25 records that spread over
    // several printed pages.
    values.pages = {ValueTable::rows(QStringLiteral("name"), names(25))};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateFile(dataFile("paging.xml")));
    // The tests that load a template file keep this order: attach the values, load, then supply
    // the record counts, and only then render.
    values.supplyCounts();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    QVERIFY(engine.exportToPdf(file, false));

    const QStringList pages = pdfPages(file);
    // 25 rows at ten per page make pages of 10, 10 and 5 rows.
    QCOMPARE(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        QVERIFY2(pages.at(p).contains(QStringLiteral("Протокол соревнований")),
                 qPrintable(pages.at(p)));
        // Starts again on each page, since positions count from the start of that page's text.
        // With -1 even a match at position 0 counts as later.
        int previous = -1;
        // Every name is looked for on every page, so a row that is repeated or on the wrong page
        // fails too. Row 9 gives 9 / 10 = 0, the first page, and row 10 gives 1, the second.
        for (int r = 0; r < 25; ++r) {
            const int at = pages.at(p).indexOf(names(25).at(r));
            QCOMPARE(at >= 0, r / 10 == p); // ten rows per page
            if (at >= 0) {
                QVERIFY2(at > previous, "rows keep their order");
                previous = at;
            }
        }
    }
    // The total belongs after the last row, so it may stand on the third page and not on the one
    // before.
    QVERIFY(pages.at(2).contains(QStringLiteral("Итого: 25")));
    QVERIFY(!pages.at(1).contains(QStringLiteral("Итого")));
}

void TestReportOutput::pdfPrinterPageRange()
{
    ReportEngine engine;
    ValueTable values;
    values.fixed = {{"header_height", "108"}};
    values.pages = {ValueTable::rows(QStringLiteral("name"), names(25))};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateFile(dataFile("paging.xml")));
    values.supplyCounts();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("range.pdf")));
    // Only the second page is asked for, which holds rows 10 to 19.
    printer.setFromTo(2, 2);
    // Renders straight to the given printer, without a dialog.
    engine.printPreview(&printer);

    const QStringList pages = pdfPages(printer.outputFileName());
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.at(0).contains(names(25).at(10)));
    QVERIFY(pages.at(0).contains(names(25).at(19)));
    // Rows 9 and 20 are the neighbours just outside the range, so a page break shifted by one row
    // is noticed.
    QVERIFY(!pages.at(0).contains(names(25).at(9)));
    QVERIFY(!pages.at(0).contains(names(25).at(20)));
    // Rows of the pages left out are still evaluated and collected.
    QCOMPARE(values.printedPageOf(QStringLiteral("name"), 24), 3);
}

void TestReportOutput::framesAndFills()
{
    ImageCanvas canvas;
    FieldObject field;
    field.element =
        elementOf(QStringLiteral("<f left='40' top='10' width='100' height='20' border='#000000' "
                                 "backgroundColor='rgba(255,0,0,255)' value=''/>"));
    field.setProperty(&canvas.engine, field.element);
    // Called directly instead of through a band, so the field's own top of 10 units gives the
    // device top of 50.
    canvas.engine.drawField(&field, 0, true);
    const QImage img = canvas.finish();
    // Device rectangle: x 200, top 50, width 495 (99 units), height 100; pen 5 pixels wide.
    QCOMPARE(img.pixelColor(400, 50), QColor(Qt::black));  // top border
    QCOMPARE(img.pixelColor(400, 150), QColor(Qt::black)); // bottom border
    QCOMPARE(img.pixelColor(200, 100), QColor(Qt::black)); // left border
    QCOMPARE(img.pixelColor(695, 100), QColor(Qt::black)); // right border
    QCOMPARE(img.pixelColor(400, 100), QColor(Qt::red));   // fill
    // The pen is centred on the edge and covers about two pixels on each side of x 200, so 205 is
    // already fill.
    QCOMPARE(img.pixelColor(205, 100), QColor(Qt::red));
    QCOMPARE(img.pixelColor(400, 44), QColor(Qt::white)); // outside the frame
    // The right border is centred on 695 and ends near 697.
    QCOMPARE(img.pixelColor(702, 100), QColor(Qt::white));
}

// A field with neither border nor background must not even paint white lines over its
// surroundings, so the whole image is compared and not single points.
void TestReportOutput::transparentFrameLeavesNothing()
{
    ImageCanvas canvas;
    FieldObject field;
    field.element =
        elementOf(QStringLiteral("<f left='40' top='10' width='100' height='20' value=''/>"));
    field.setProperty(&canvas.engine, field.element);
    canvas.engine.drawField(&field, 0, true);
    const QImage img = canvas.finish();
    QImage white(img.size(), img.format());
    // A new QImage holds undefined pixels until it is filled. Size and format are taken from the
    // drawn image, because the compare needs both to match.
    white.fill(Qt::white);
    QVERIFY(img == white);
}

// A field without a left attribute starts where the one before it ends. Each field of width 100
// counts as 99 units, so neighbours share a border line: the lefts are 0, 0 + 99 = 99 and 99 + 99
// = 198, or 0, 495 and 990 in device pixels.
void TestReportOutput::fieldsWithoutLeftFollowEachOther()
{
    ImageCanvas canvas;
    QVERIFY(canvas.engine.loadTemplateText(
        QStringLiteral("<Reports><Report pageWidth='840' pageHeight='1188'><ReportBand "
                       "type='MasterData' height='20'>"
                       "<TContainerField left='0' width='100' height='20' border='#000000'/>"
                       "<TContainerField width='100' height='20' border='#000000'/>"
                       "<TContainerField width='100' height='20' border='#000000'/>"
                       "</ReportBand></Report></Reports>")));
    BandObject *band = canvas.engine.pages.at(0)->bands.at(0);
    canvas.engine.drawBand(band, 0, true);
    const QImage img = canvas.finish();
    // These values are read after the band was drawn: each field holds the left and width of its
    // predecessor, from which its own left is worked out.
    QCOMPARE(band->fieldList.at(1)->previousLeft, 0);
    QCOMPARE(band->fieldList.at(1)->previousWidth, 99);
    QCOMPARE(band->fieldList.at(2)->previousLeft, 99);
    QCOMPARE(band->fieldList.at(2)->previousWidth, 99);
    // Left edges at device x 0, 495 and 990; the last right edge at 1485 is off the image.
    for (int x : {495, 990})
        QCOMPARE(img.pixelColor(x, 50), QColor(Qt::black));
    // Halfway between the two edges, inside the second field, where a wrongly placed border would
    // show.
    QCOMPARE(img.pixelColor(740, 50), QColor(Qt::white));
}

// A band grows to fit its tallest automatic field and must fall back to the template height once
// the text is short again.
void TestReportOutput::autoHeightRaisesTheBand()
{
    ImageCanvas canvas;
    canvas.engine.scaleX = canvas.engine.scaleY = 2;
    // 360 characters cannot fit into 30 units of height when wrapped at a width of 100. The second
    // field stays short, so the raised height comes from the first one alone.
    const QString longText = QStringLiteral("слово ").repeated(60);
    QVERIFY(canvas.engine.loadTemplateText(
        QStringLiteral(
            "<Reports><Report pageWidth='840' pageHeight='1188'><ReportBand type='MasterData' "
            "height='30'>"
            "<TContainerField left='0' width='100' height='30' autoHeight='1' value='%1'/>"
            "<TContainerField left='100' width='100' height='30' autoHeight='1' value='коротко'/>"
            "</ReportBand></Report></Reports>")
            .arg(longText)));
    BandObject *band = canvas.engine.pages.at(0)->bands.at(0);
    canvas.engine.drawBand(band, 0, false);
    const int raised = band->actualHeight;
    QVERIFY2(raised > 30, qPrintable(QString::number(raised)));
    // Both values of the last argument must give the same height. Adding to the height left by the
    // call before would make it grow from drawing to drawing.
    canvas.engine.drawBand(band, 0, true);
    QCOMPARE(band->actualHeight, raised); // the next drawing starts from 30 again
    // Both the parsed value and the template attribute are replaced, so the short text holds
    // whichever of them the drawing reads.
    band->fieldList.at(0)->value = QStringLiteral("коротко");
    band->fieldList.at(0)->element.setAttribute(QStringLiteral("value"), QStringLiteral("коротко"));
    canvas.engine.drawBand(band, 0, false);
    // The height returns to 30: nothing of the raised height is kept in the band.
    QCOMPARE(band->actualHeight, 30);
    canvas.finish();
}

void TestReportOutput::textStaysInItsFrame_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asBefore"); // drawn exactly as the template says

    const QString name = QStringLiteral("Константинопольский Александр Александрович");
    // clang-format off
    QTest::newRow("fits: drawn as the template says") << "width='100' height='20'" << "Лучник" << true;
    // textWrap='0' forbids a second line, so the width is what the text exceeds here.
    QTest::newRow("one line too long") << "width='45' height='20' textWrap='0'" << name << false;
    QTest::newRow("far too long for one line") << "width='25' height='20' textWrap='0'" << name << false;
    // Four units are 20 device pixels, too low for the lines that a width of 60 needs.
    QTest::newRow("wrapped lines too many") << "width='60' height='4'" << name << false;
    // The two copies are joined without a blank, which makes one very long word in the middle that
    // wrapping at blanks cannot break.
    QTest::newRow("wrapped, far too long") << "width='25' height='6'" << name + name << false;
    // clang-format on
}

// A text that fits is drawn as before; one that does not fit keeps its ink inside its frame,
// and the engine tells what it drew where.
void TestReportOutput::textStaysInItsFrame()
{
    QFETCH(QString, attributes);
    QFETCH(QString, text);
    QFETCH(bool, asBefore);
    ImageCanvas canvas;
    FieldObject field;
    field.setProperty(&canvas.engine,
                      elementOf(QStringLiteral("<f left='40' top='10' %1 fontSize='8' value='%2'/>")
                                    .arg(attributes, text)));
    // Collects one entry per signal, so its size also shows that the field was reported once and
    // not once per line or attempt.
    QList<QPair<QRect, QString>> told;
    // Both objects live in one thread, so the slot runs during drawField() and the references it
    // is given are still valid.
    connect(
        &canvas.engine, &ReportEngine::textDrawn, this,
        [&](const FieldObject &, const QRect &box, const QString &evaluated, const QString &drawn) {
            // A failing QCOMPARE leaves only this lambda. Nothing is appended then, and the size
            // check after the drawing fails as well.
            QCOMPARE(evaluated, text);
            told.append({box, drawn});
        });
    canvas.engine.drawField(&field, 0, true);
    const QImage img = canvas.finish();

    // One unit less than the template width, as for every frame: a width of 45 gives 44 * 5 = 220
    // pixels.
    const int width = int((field.rect.width() - 1) * 5);
    const QRect frame(200, 50, width, field.rect.height() * 5);
    // The text keeps 10 pixels away from the left edge and 5 from the right, hence 15 less in
    // width. With a frame of 220 the box runs from 210 and is 205 wide.
    const QRect textBox(frame.left() + 10, frame.top(), width - 15, frame.height());
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).first, textBox);
    // For a fitting text the same box, font and flags are drawn with a plain QPainter and every
    // pixel is compared. Fitting the text must therefore leave this case wholly untouched.
    if (asBefore) {
        QCOMPARE(told.at(0).second, text);
        QImage expected(img.size(), img.format());
        expected.fill(Qt::white);
        QPainter p(&expected);
        p.setFont(field.font);
        p.drawText(textBox, int(field.alignment) | Qt::TextDontClip | Qt::TextWordWrap, text);
        p.end();
        QVERIFY(img == expected);
        return;
    }
    // Either the full text was made to fit, or it was cut and shows an ellipsis.
    QVERIFY(told.at(0).second == text || told.at(0).second.contains(QStringLiteral("…")));
    // Grows into the bounding rectangle of all pixels that are not pure white, so the faint edges
    // of letters count as ink too. Uniting with the empty start value gives just the first pixel.
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != QColor(Qt::white))
                ink |= QRect(x, y, 1, 1);
    // Checked on its own, so that a text that was not drawn at all is told apart from one that
    // left its frame.
    QVERIFY(!ink.isEmpty());
    // One pixel of tolerance at the top, right and bottom, and none on the left. The message gives
    // the ink rectangle in device pixels.
    QVERIFY2(frame.adjusted(0, -1, 1, 1).contains(ink), qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                                                                       .arg(ink.x())
                                                                       .arg(ink.y())
                                                                       .arg(ink.width())
                                                                       .arg(ink.height())));
}

void TestReportOutput::shapes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QPoint>("filled");
    QTest::addColumn<QPoint>("clear");
    // Device rectangle x 0..495, top 0, height 300 (100 x 60 units at scale 5).
    // clang-format off
    QTest::newRow("circle fills its middle")   << "circle" << QPoint(247, 150) << QPoint(10, 10);
    // The lower left corner lies outside a rhombus whose points are at the middle of the sides.
    QTest::newRow("rhombus leaves corners")    << "rhombus" << QPoint(247, 150) << QPoint(20, 280);
    // The point is at the top, so the filled test point is low, at y 250 of 300, and the clear one
    // is in the upper left corner.
    QTest::newRow("triangle leaves top left")  << "triangle" << QPoint(247, 250) << QPoint(20, 20);
    // A rectangle has no clear point inside its frame, so the clear one is taken at x 600, right
    // of the frame's end at 495.
    QTest::newRow("rectangle fills corner")    << "reactangle" << QPoint(10, 10) << QPoint(600, 150);
    // clang-format on
}

void TestReportOutput::shapes()
{
    QFETCH(QString, type);
    QFETCH(QPoint, filled);
    QFETCH(QPoint, clear);
    ImageCanvas canvas;
    FieldObject field;
    field.setProperty(&canvas.engine,
                      elementOf(QStringLiteral("<f type='%1' left='0' top='0' width='100' "
                                               "height='60' backgroundColor='rgba(0,0,255,255)'/>")
                                    .arg(type)));
    canvas.engine.drawField(&field, 0, true);
    const QImage img = canvas.finish();
    QCOMPARE(img.pixelColor(filled), QColor(Qt::blue));
    QCOMPARE(img.pixelColor(clear), QColor(Qt::white));
}

// The picture keeps its proportions: 200 x 100 is enlarged to the frame width of 254 and so
// becomes 127 high. Of the 256 pixels of height 129 are left over, about 64 above and 64 below,
// which puts red roughly between y 64 and 191.
void TestReportOutput::logoImageCentred()
{
    ImageCanvas canvas;
    canvas.engine.scaleX = canvas.engine.scaleY = 2;
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QStringList asked;
    // The engine asks by signal and the slot answers by filling the image reference. This works
    // because the slot runs before the emit returns.
    connect(&canvas.engine, &ReportEngine::setValueImage, this,
            [&](int, QString name, QImage &image, int) {
                asked.append(name);
                if (name == QLatin1String("logo1"))
                    image = logo;
            });
    FieldObject field;
    field.setProperty(
        &canvas.engine,
        elementOf(QStringLiteral(
            "<f type='labelImage' left='0' top='0' width='128' height='128' value='[logo1]'/>")));
    canvas.engine.drawField(&field, 0, true);
    // Frame 254 x 256 pixels; the logo is scaled to 254 x 127 and centred vertically.
    const QImage img = canvas.finish();
    // The name arrives without its brackets, and one drawing asks for it once.
    QCOMPARE(asked, QStringList({"logo1"}));
    QCOMPARE(img.pixelColor(127, 128), QColor(Qt::red));
    // Just inside the upper edge of the picture, while y 60 and y 196 below lie just outside its
    // edges.
    QCOMPARE(img.pixelColor(127, 66), QColor(Qt::red));
    QCOMPARE(img.pixelColor(127, 60), QColor(Qt::white));
    QCOMPARE(img.pixelColor(127, 196), QColor(Qt::white));
}

void TestReportOutput::richTextAsksItsVariables()
{
    ImageCanvas canvas;
    ValueTable values;
    values.fixed = {{"name", "Лучник"}};
    values.attach(&canvas.engine);
    FieldObject field;
    // The &lt; in the attribute is decoded by the XML parser, so the field value is a paragraph of
    // HTML around the variable.
    field.setProperty(
        &canvas.engine,
        elementOf(QStringLiteral("<f type='textRich' left='0' top='0' width='200' height='40' "
                                 "fontSize='20' value='&lt;p>[name]&lt;/p>'/>")));
    canvas.engine.drawField(&field, 0, true);
    const QImage img = canvas.finish();
    // One drawing asks for the variable exactly once, although rich text could be laid out more
    // than once.
    QCOMPARE(values.requests.size(), 1);
    QCOMPARE(values.requests.at(0).name, QStringLiteral("name"));
    bool inked = false;
    // The field takes 200 x 40 units, or 1000 x 200 pixels at scale 5. Both loops stop at the
    // first pixel that is not white, because the test asks only for some ink and not for the shape
    // of the letters.
    for (int y = 0; y < 200 && !inked; ++y)
        for (int x = 0; x < 1000 && !inked; ++x)
            inked = img.pixelColor(x, y) != QColor(Qt::white);
    QVERIFY(inked);
}

// The cells of a cross table are built anew for each record. Cells kept from the drawing before
// would make the count grow with every record instead of staying at 24.
void TestReportOutput::crossTabCellsPerDrawing()
{
    ImageCanvas canvas;
    QVERIFY(canvas.engine.loadTemplateText(
        QStringLiteral("<Reports><Report pageWidth='840' pageHeight='1188'><ReportBand "
                       "type='MasterData' height='50'>"
                       "<TContainerField type='crossTab' left='0' top='0' width='200' height='50'/>"
                       "</ReportBand></Report></Reports>")));
    BandObject *band = canvas.engine.pages.at(0)->bands.at(0);
    for (int record = 0; record < 3; ++record) {
        // The record number is set by hand, since the test calls drawBand() itself and no print
        // loop counts the records.
        canvas.engine.recNo = record;
        canvas.engine.drawBand(band, 0, true);
        QCOMPARE(band->fieldList.at(0)->crossTab->cellFields.size(), 24);
    }
    canvas.finish();
}

// At scale 5 the line runs from x 100 to 600. The end head covers x 550 to 600 and the start head
// 100 to 150, so 570 and 130 lie in one head each. Both points are 15 pixels below the line, where
// only a head can leave ink.
void TestReportOutput::lineArrowHeads_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QPoint>("inked");
    QTest::addColumn<QPoint>("clear");
    // Lines on y 20 units (device 100); arrow heads are 50 pixels long.
    // clang-format off
    QTest::newRow("end head points right")  << "lineStartX='20' lineEndX='120' arrowEnd='1'" << QPoint(570, 115) << QPoint(130, 115);
    QTest::newRow("start head points left") << "lineStartX='20' lineEndX='120' arrowStart='1'" << QPoint(130, 115) << QPoint(570, 115);
    // Start and end are both at x 300. Without a length there is no direction to point a head in,
    // but the spot itself is still inked.
    QTest::newRow("zero length: no head")   << "lineStartX='60' lineEndX='60' arrowStart='1' arrowEnd='1'" << QPoint(300, 100) << QPoint(280, 115);
    // clang-format on
}

void TestReportOutput::lineArrowHeads()
{
    QFETCH(QString, xml);
    QFETCH(QPoint, inked);
    QFETCH(QPoint, clear);
    ImageCanvas canvas;
    FieldObject field;
    field.setProperty(
        &canvas.engine,
        elementOf(QStringLiteral("<f type='line' lineStartY='20' lineEndY='20' %1/>").arg(xml)));
    // Lines are drawn by their own method here and not through drawField(). The 0 leaves the
    // template's y as it is.
    canvas.engine.drawLineField(&field, 0);
    const QImage img = canvas.finish();
    QCOMPARE(img.pixelColor(inked), QColor(Qt::black));
    QCOMPARE(img.pixelColor(clear), QColor(Qt::white));
}

void TestReportOutput::pdfPagesKeepTheirOrientation()
{
    ReportEngine engine;
    ValueTable values;
    // One record for each of the two report pages, with different words so that the order of the
    // pages can be checked in the text as well.
    values.pages = {ValueTable::rows(QStringLiteral("name"), {"портрет"}),
                    ValueTable::rows(QStringLiteral("name"), {"альбом"})};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateFile(dataFile("twopages.xml")));
    values.supplyCounts();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("two.pdf"));
    QVERIFY(engine.exportToPdf(file, false));
    QProcess info;
    // With a page range pdfinfo prints one size line per page instead of a single size for the
    // document.
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                           QStringLiteral("-l"), QStringLiteral("2"), file});
    QVERIFY(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // From "Page 1 size: 595 x 842 pts" this takes the page number, the width and the height, in
    // points.
    static const QRegularExpression size(
        QStringLiteral("Page +(\\d) size: +([\\d.]+) x ([\\d.]+)"));
    QStringList shapes;
    for (auto it = size.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        // Only the proportion counts: 595 < 842 is portrait. Exact sizes would tie the test to
        // rounding.
        shapes.append(m.captured(2).toDouble() < m.captured(3).toDouble()
                          ? QStringLiteral("portrait")
                          : QStringLiteral("landscape"));
    }
    QCOMPARE(shapes, QStringList({"portrait", "landscape"}));
    const QStringList pages = pdfPages(file);
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages.at(0).contains(QStringLiteral("портрет")));
    QVERIFY(pages.at(1).contains(QStringLiteral("альбом")));
}

void TestReportOutput::htmlExactDocument()
{
    ReportEngine engine;
    ValueTable values;
    // Contains the characters that HTML must escape, so the expected text below has &amp;, &lt;,
    // &gt; and &quot; in their place.
    values.pages = {ValueTable::rows(QStringLiteral("name"), {QStringLiteral("A & <b>\"")})};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateFile(dataFile("html.xml")));
    values.supplyCounts();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.html"));
    QVERIFY(engine.exportToHtml(file, false));
    // The whole file is compared, so the order of the style entries counts too. The second field
    // has no left of its own and starts at 40 + 99 = 139, one unit under the first one's right
    // edge. A field without a border gets white lines here.
    const QString expected = QStringLiteral(
        "<HTML><HEAD><meta charset=\"UTF-8\"></HEAD><BODY>"
        "<div style='color:#000000;background:#ffffff;border-left: solid thin #000000;"
        "border-right: solid thin #000000;border-top: solid thin #000000;border-bottom: solid thin "
        "#000000;"
        "text-align:center;font-size:13px;position: absolute; left: 40;top: 70;width: 100;height: "
        "20;"
        "font-weight: bold;'>Лучник</div>\n"
        "<div style='color:#000000;background:#ffffff;border-left: solid thin #ffffff;"
        "border-right: solid thin #ffffff;border-top: solid thin #ffffff;border-bottom: solid thin "
        "#ffffff;"
        "text-align:left;font-size:13px;position: absolute; left: 139;top: 70;width: 50;height: "
        "20;'>"
        "A &amp; &lt;b&gt;&quot;</div>\n"
        "</BODY></HTML>");
    QCOMPARE(readFile(file), expected);

    // A file that cannot be written: nothing is rendered and nothing is opened.
    QList<QUrl> opened;
    // Takes the place of opening a file on the desktop. Returning true reports success, so only
    // the list tells whether the engine tried to open anything.
    engine.setUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    // The number of values asked for so far. If it is the same after the failed export, no field
    // was evaluated and the file was tried before rendering.
    const int asked = int(values.requests.size());
    // Has to be announced before the call. Qt Test also fails the test when the expected warning
    // does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("HTML export failed"));
    // The folder "missing" does not exist, so the file cannot be created. The true asks for
    // opening the result, which must not happen after a failure.
    QVERIFY(!engine.exportToHtml(dir.filePath(QStringLiteral("missing/r.html")), true));
    QVERIFY(opened.isEmpty());
    QCOMPARE(values.requests.size(), asked);
}

// HTML has no page breaks, so each report page starts below the one before. Rows of 50 units put
// the first page at 0 and 50, and the second starts at 2 * 50 = 100 and goes on in steps of 40.
void TestReportOutput::htmlPagesStackDownwards()
{
    ReportEngine engine;
    ValueTable values;
    values.pages = {ValueTable::rows(QStringLiteral("name"), {"p0r0", "p0r1"}),
                    ValueTable::rows(QStringLiteral("name"), {"p1r0", "p1r1"})};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateFile(dataFile("twopages.xml")));
    values.supplyCounts();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("two.html"));
    QVERIFY(engine.exportToHtml(file, false));
    const QString html = readFile(file);
    QStringList tops;
    // Digits are required after "top:", which passes over the border-top entries. The rest of the
    // style is skipped up to the closing bracket, and the cell text names page and row.
    static const QRegularExpression top(QStringLiteral("top: (\\d+);[^>]*>(p\\dr\\d)<"));
    for (auto it = top.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        tops.append(m.captured(2) + QLatin1Char('@') + m.captured(1));
    }
    QCOMPARE(tops, QStringList({"p0r0@0", "p0r1@50", "p1r0@100", "p1r1@140"}));
}

void TestReportOutput::exportsNeedALoadedTemplate()
{
    // Two ways to be without a usable template: one engine has loaded nothing, and the other has
    // loaded a good template and then failed on a second one.
    ReportEngine fresh;
    ReportEngine reloaded;
    QVERIFY(reloaded.loadTemplateText(QStringLiteral("<Reports><Report/></Reports>")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Report template not loaded"));
    // The inner Report element is not closed, so the text is not well-formed XML and the load
    // returns false.
    QVERIFY(!reloaded.loadTemplateText(QStringLiteral("<Reports><Report></Reports>")));
    QCOMPARE(reloaded.pages.size(), 1); // the previous template stays, but is not exported

    QTemporaryDir dir;
    // Both engines must refuse both formats with a warning. The warnings are announced one at a
    // time, each right before its export.
    for (ReportEngine *engine : {&fresh, &reloaded}) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("PDF export failed: no report template"));
        QVERIFY(!engine->exportToPdf(dir.filePath(QStringLiteral("r.pdf")), false));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("HTML export failed: no report template"));
        QVERIFY(!engine->exportToHtml(dir.filePath(QStringLiteral("r.html")), false));
        // A refused export must not leave an empty file behind either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
}

void TestReportOutput::previewOpensOnFirstPageAndExports()
{
    ReportEngine engine;
    ValueTable values;
    values.fixed = {{"header_height", "108"}};
    values.pages = {ValueTable::rows(QStringLiteral("name"), names(25))};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateFile(dataFile("paging.xml")));
    values.supplyCounts();

    QTemporaryDir dir;
    // The answer of the next file dialog. The provider below captures it by reference, so the test
    // changes this variable before each trigger.
    QString nextName;
    QStringList captions;
    // Replaces the file dialog, which would block the test. An empty answer stands for a cancelled
    // dialog.
    engine.setFileNameProvider([&](const QString &caption, const QString &filter) {
        captions.append(caption + QLatin1Char('|') + filter);
        return nextName;
    });
    QList<QUrl> opened;
    engine.setUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });

    // The caller owns the dialog. It is declared after the engine and so is destroyed before it,
    // while the engine it renders from still exists.
    std::unique_ptr<QPrintPreviewDialog> dialog(engine.createPreviewDialog());
    QAction *previousPage = nullptr;
    // The action is found by its English text, because QPrintPreviewDialog offers no access to it.
    // The check below stops the test if the text differs.
    for (QAction *action : dialog->findChildren<QAction *>())
        if (action->text() == QLatin1String("Previous page"))
            previousPage = action;
    QVERIFY(previousPage);
    // Counts from before the first showing, so the single signal expected later covers both
    // showings.
    QSignalSpy previousTriggered(previousPage, &QAction::triggered);
    dialog->show();
    QVERIFY(engine.previewWidget);
    // The preview renders its pages from the event loop, so the page count has to be waited for.
    QTRY_COMPARE(engine.previewWidget->pageCount(), 3);
    QCOMPARE(engine.previewWidget->currentPage(), 1);
    // Shown again after paging on, the preview is stepped back by the engine's handling of its
    // Show event (on the first showing the dialog's "Previous page" is still disabled).
    engine.previewWidget->setCurrentPage(2);
    dialog->hide();
    dialog->show();
    // A disabled action emits nothing when triggered, so the first showing adds no signal and the
    // second adds one, from page 2 back to page 1.
    QCOMPARE(previousTriggered.count(), 1);
    QCOMPARE(engine.previewWidget->currentPage(), 1);

    QToolBar *toolbar = dialog->findChild<QToolBar *>();
    QVERIFY(toolbar);
    const QList<QAction *> actions = toolbar->actions();
    QVERIFY(actions.size() >= 2);
    // The engine's own actions stand at the end of the dialog's toolbar, PDF before HTML, so they
    // are taken from the back.
    QAction *pdf = actions.at(actions.size() - 2);
    QAction *htmlAction = actions.last();
    QCOMPARE(pdf->text(), QStringLiteral("Save as PDF"));
    QCOMPARE(htmlAction->text(), QStringLiteral("Save as HTML"));
    QVERIFY(!pdf->icon().isNull() && !htmlAction->icon().isNull());
    // QIcon has no compare operator, so both icons are rendered at the same size and compared as
    // images.
    QVERIFY(pdf->icon().pixmap(24).toImage() != htmlAction->icon().pixmap(24).toImage());

    // Cancelled: nothing is written.
    nextName.clear();
    // The file name is still asked for, as the captured caption shows, but an empty one ends the
    // export without a file.
    pdf->trigger();
    QCOMPARE(captions, QStringList({"Save File|PDF Files (*.pdf)"}));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

    nextName = dir.filePath(QStringLiteral("report.pdf"));
    pdf->trigger();
    QCOMPARE(pdfPages(nextName).size(), 3);
    QVERIFY(opened.isEmpty()); // the PDF is not opened
    QFile pdfFile(nextName);
    QVERIFY(pdfFile.open(QIODevice::ReadOnly));
    // Kept to show after the HTML export that the PDF was not written again.
    const QByteArray pdfBytes = pdfFile.readAll();
    pdfFile.close();

    const QString htmlName = dir.filePath(QStringLiteral("report.html"));
    nextName = htmlName;
    htmlAction->trigger();
    QVERIFY(readFile(htmlName).contains(names(25).at(24)));
    // Unlike the PDF, the HTML file is handed to the opener after it was written.
    QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(htmlName)}));

    // The exports leave the earlier file and the preview's printer alone.
    QVERIFY(pdfFile.open(QIODevice::ReadOnly));
    QCOMPARE(pdfFile.readAll(), pdfBytes);
    // An export switches the output for its own run only. A value left behind would send the next
    // preview refresh to the wrong output.
    QCOMPARE(engine.outputMode, 0);
    // A file name left on the preview's printer would direct later printing into the exported
    // file.
    QVERIFY(engine.printer->outputFileName().isEmpty());
    QVERIFY(engine.printer->outputFormat() != QPrinter::PdfFormat
            || engine.printer->outputFileName().isEmpty());
    // Renders once more after both exports: three pages again show that the record position and
    // the page count were not disturbed.
    engine.previewWidget->updatePreview();
    QTRY_COMPARE(engine.previewWidget->pageCount(), 3);
    dialog->close();
}

void TestReportOutput::runPrintReturnsWhenClosed()
{
    ReportEngine engine;
    ValueTable values;
    values.pages = {ValueTable::rows(QStringLiteral("name"), names(3))};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateFile(dataFile("paging.xml")));
    values.supplyCounts();
    // Stays 0 if there is no preview when the timer fires, which makes the compare with page 1
    // fail.
    int shownPage = 0;
    // runPrint() blocks in a modal dialog. The timer is set before the call and fires within that
    // dialog's event loop.
    QTimer::singleShot(0, this, [&] {
        if (engine.previewWidget)
            shownPage = engine.previewWidget->currentPage();
        // Closing the window lets runPrint() return. If it stayed open, the test would hang.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    engine.runPrint(false, false, QString());
    QCOMPARE(shownPage, 1);
    QCOMPARE(values.printedPageOf(QStringLiteral("name"), 2), 1); // the preview rendered the rows
}

QTEST_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
