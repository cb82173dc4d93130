// Report processing and value evaluation: record numbers, pagination, groups, summaries and
// the value protocol, observed through a value table that answers and records every request.
#include "reportengine/reportengine.h"
#include "valuetable.h"

#include <QtTest>

using namespace reportengine;

namespace {

// The macro is joined to the "/" by literal concatenation, so the build must define
// REPORT_TEST_DATA as a quoted string; a variable would not compile here.
QString dataFile(const char *name)
{
    return QStringLiteral(REPORT_TEST_DATA "/") + QLatin1String(name);
}

// Texts of the HTML export's text entries, in painting order.
QStringList htmlTexts(ReportEngine &engine)
{
    // The export goes to a temporary directory that is deleted on return, so the whole file is
    // read into memory before the function ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.html"));
    // A failed export returns a one-entry marker list, which makes a comparison fail with a
    // readable text instead of looking like a report with no entries.
    if (!engine.exportToHtml(file, false))
        return {QStringLiteral("<export failed>")};
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    const QString html = QString::fromUtf8(f.readAll());
    QStringList texts;
    // Matches only a div with a single-quoted style and no nested tags. Text is captured as it
    // stands in the markup, so character entities are not decoded, and an empty div gives an empty
    // entry.
    static const QRegularExpression entry(QStringLiteral("<div style='[^']*'>([^<]*)</div>"));
    for (auto it = entry.globalMatch(html); it.hasNext();)
        texts.append(it.next().captured(1));
    return texts;
}

} // namespace

// Qt Test runs the private slots in declaration order and pairs a slot with its table by the _data
// suffix, so renaming one means renaming the other. Any further private slot without that suffix
// becomes a test of its own, apart from reserved names such as init.
class TestReportProcessing : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. The collected values are global, not part
    // of an engine, so entries left by one test would otherwise add to the sizes and line counts
    // seen by the next.
    void init() { clearCollectedValues(); }

    void evaluateText_data();
    void evaluateText();
    void visibility_data();
    void visibility();
    void collectingKeepsFirstAnswer();
    void lineNumbersAndCount();
    void highlighting();

    void pagination_data();
    void pagination();
    void masterHeaderRepeatsAfterBreak();
    void summaryPlacement_data();
    void summaryPlacement();
    void groupsFollowFirstOccurrence();
    void groupStartsNewPage();
    void noPagesPaintsNothing();
    void pageWithoutSizeFallsBack();
    void valuesClearedBetweenPrints();
};

// Each row checks two results: the text produced and the exact list of variables requested. The
// second shows that built-in names such as the page number are resolved without asking the value
// table.
void TestReportProcessing::evaluateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expression");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("asked");
    // The table answers: name "Лучник", n "3.5", s "abc", big "1234.5"; "missing" is unanswered.
    // clang-format off
    QTest::newRow("literal only")        << "Итого" << false << "" << "Итого" << QStringList();
    QTest::newRow("variable in text")    << "Имя: [name]!" << false << "" << "Имя: Лучник!" << QStringList{"name"};
    QTest::newRow("page then word")      << "<Page> стр." << false << "" << "7 стр." << QStringList();
    QTest::newRow("total pages")         << "<Page>/<TotalPages>" << false << "" << "7/9" << QStringList();
    // An unknown name in angle brackets is passed through unchanged, not replaced by an empty
    // text.
    QTest::newRow("unknown angle name")  << "<Foo>" << false << "" << "<Foo>" << QStringList();
    QTest::newRow("open bracket only")   << "[name" << false << "" << "[name" << QStringList();
    // The angle brackets take their content as one unit, so the variable inside is neither
    // replaced nor requested.
    QTest::newRow("bracket inside angle") << "<[name]>" << false << "" << "<[name]>" << QStringList();
    // An unanswered variable leaves nothing in the text, but the request is still made and
    // recorded.
    QTest::newRow("unanswered is empty") << "a[missing]b" << false << "" << "ab" << QStringList{"missing"};
    // The format applies to the variable's value alone: 1234.5 becomes "1 234.5", and the literal
    // " N" after it stays as written.
    QTest::newRow("format on variable")  << "[big] N" << false << "N# ###.##1" << "1 234.5 N" << QStringList{"big"};
    QTest::newRow("expression number")   << "[n]" << true << "" << "3.5" << QStringList{"n"};
    // In an expression a text answer is put in quotes, while the numeric answer of the row above
    // stays bare.
    QTest::newRow("expression text")     << "[s] != 'x'" << true << "" << "'abc' != 'x'" << QStringList{"s"};
    // A missing value becomes a pair of quotes, so the expression keeps an operand where plain
    // text mode would leave a gap.
    QTest::newRow("expression empty")    << "[missing]" << true << "" << "''" << QStringList{"missing"};
    // A lone "<" with no closing ">" is kept, so comparisons survive the replacement of
    // angle-bracket names.
    QTest::newRow("expression keeps <")  << "[n] < 4" << true << "" << "3.5 < 4" << QStringList{"n"};
    // clang-format on
}

void TestReportProcessing::evaluateText()
{
    QFETCH(QString, text);
    QFETCH(bool, expression);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QFETCH(QStringList, asked);
    ReportEngine engine;
    ValueTable values;
    values.fixed = {{"name", "Лучник"}, {"n", "3.5"}, {"s", "abc"}, {"big", "1234.5"}};
    values.attach(&engine);
    // Set by hand because no print runs here; these are the 7 and 9 expected by the page rows.
    engine.curPage = 7;
    engine.totalPages = 9;
    QCOMPARE(engine.evaluateText(text, expression, false, format), expected);
    QStringList names;
    for (const auto &r : values.requests)
        names.append(r.name);
    // Compares order and number as well as names, so a repeated or needless request fails the row.
    QCOMPARE(names, asked);
}

// A literal is decided without any request, while a bracketed name must reach the value table.
// Visibility follows the resulting text read as an integer: nonzero shows the field, while zero,
// an empty text or a word hides it.
void TestReportProcessing::visibility_data()
{
    QTest::addColumn<QString>("printing");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("asks");
    // clang-format off
    QTest::newRow("one")                 << "1" << "" << true << false;
    QTest::newRow("ten")                 << "10" << "" << true << false;
    QTest::newRow("zero")                << "0" << "" << false << false;
    QTest::newRow("empty")               << "" << "" << false << false;
    QTest::newRow("variable answers 2")  << "[v]" << "2" << true << true;
    QTest::newRow("variable answers 0")  << "[v]" << "0" << false << true;
    QTest::newRow("variable answers word") << "[v]" << "yes" << false << true;
    QTest::newRow("comparison is no integer") << "[v] != 'header'" << "header" << false << true;
    // clang-format on
}

void TestReportProcessing::visibility()
{
    QFETCH(QString, printing);
    QFETCH(QString, answer);
    QFETCH(bool, visible);
    QFETCH(bool, asks);
    ReportEngine engine;
    ValueTable values;
    values.fixed = {{"v", answer}};
    values.attach(&engine);
    FieldObject field;
    field.printing = printing;
    QCOMPARE(engine.isFieldVisible(&field), visible);
    QCOMPARE(!values.requests.isEmpty(), asks);
}

// The returned text and the collected entry are separate: the second call returns the new answer
// "second", yet the entry for the same name and record still holds "first".
void TestReportProcessing::collectingKeepsFirstAnswer()
{
    ReportEngine engine;
    ValueTable values;
    values.fixed = {{"x", "first"}};
    values.attach(&engine);
    engine.recNo = 2;
    engine.reportPage = 1;
    engine.evaluateText(QStringLiteral("[x]"), false, true, QString());
    values.fixed[QStringLiteral("x")] = QStringLiteral("second");
    QCOMPARE(engine.evaluateText(QStringLiteral("[x]"), false, true, QString()),
             QStringLiteral("second"));
    QCOMPARE(collectedValues.size(), 1);
    // The entry is stored under the name with its brackets, so a lookup must include them.
    QCOMPARE(collectedValues.at(0).paramName, QStringLiteral("[x]"));
    QCOMPARE(collectedValues.at(0).paramValue.toString(), QStringLiteral("first"));
    QCOMPARE(collectedValues.at(0).recNo, 2);
    QCOMPARE(collectedValues.at(0).reportPage, 1);
    engine.recNo = 3; // another record is a new entry
    engine.evaluateText(QStringLiteral("[x]"), false, true, QString());
    QCOMPARE(collectedValues.size(), 2);
}

void TestReportProcessing::lineNumbersAndCount()
{
    ReportEngine engine;
    ValueTable values;
    values.attach(&engine);
    for (int r = 0; r < 5; ++r) {
        // Each pass uses a different record number; repeating one would add no entry, and the
        // count below would fall short of 5. The variable is unanswered, which shows that empty
        // values count too.
        engine.recNo = r;
        engine.evaluateText(QStringLiteral("[a]"), false, true, QString());
    }
    engine.recNo = 1;
    QCOMPARE(
        engine.evaluateText(QStringLiteral("<LineNo> из <LineCount>"), false, false, QString()),
        QStringLiteral("2 из 5"));
    engine.reportPage = 1; // nothing collected on this report page
    QCOMPARE(engine.evaluateText(QStringLiteral("<LineCount>"), false, false, QString()),
             QStringLiteral("1"));
    // Once group values are set, the line number comes from the engine's own counter: recNo is
    // still 1 and would give 2, but 4 is printed.
    engine.groupValues = {QStringLiteral("A")};
    engine.lineNo = 4;
    QCOMPARE(engine.evaluateText(QStringLiteral("<LineNo>"), false, false, QString()),
             QStringLiteral("4"));
    QCOMPARE(engine.evaluateText(QStringLiteral("<Date>"), false, false, QString()),
             QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

// With rules present, the font flags come from the rules alone, while the background keeps the
// template's colour unless a rule replaces it.
void TestReportProcessing::highlighting()
{
    ReportEngine engine;
    QDomDocument doc;
    doc.setContent(QStringLiteral("<f fontBold='1' backgroundColor='rgba(1,2,3,255)'/>"));
    FieldObject field;
    // Loads the template's look first; the later calls fall back on these values.
    field.setProperty(&engine, doc.documentElement());

    field.applyHighlighting(); // no rules: the template's own look
    QVERIFY(field.font.weight() > QFont::Medium);
    QCOMPARE(field.backgroundColor, QColor(1, 2, 3, 255));

    field.highlighting = QStringLiteral(";bold=1");
    field.applyHighlighting();
    QVERIFY(field.font.weight() > QFont::Medium);
    QVERIFY(!field.font.italic());
    QCOMPARE(field.backgroundColor, QColor(1, 2, 3, 255)); // no background rule keeps it

    // The template is bold, but this rule names only italic, so bold must go off. It also shows
    // that the bold from the previous rule does not linger.
    field.highlighting = QStringLiteral(";italic=1");
    field.applyHighlighting();
    QVERIFY(field.font.italic());
    QVERIFY(field.font.weight() <= QFont::Medium); // a flag without a rule turns off
}

void TestReportProcessing::pagination_data()
{
    QTest::addColumn<int>("headerHeight");
    QTest::addColumn<int>("footerHeight");
    QTest::addColumn<int>("perPage");
    // Printable height 1108, rows of 100: the row that ends exactly at the limit still fits.
    QTest::newRow("last row fits exactly") << 108 << 0 << 10;
    // 109 + 10 x 100 = 1109, one above 1108, so the tenth row moves to the next page.
    QTest::newRow("one unit short") << 109 << 0 << 9;
    // The tenth row ends at 8 + 1000 = 1008, exactly the limit of 1108 - 100.
    QTest::newRow("footer space kept free") << 8 << 100 << 10;
    // The limit drops to 1108 - 101 = 1007, so a tenth row ending at 1008 no longer fits.
    QTest::newRow("footer one unit too tall") << 8 << 101 << 9;
}

void TestReportProcessing::pagination()
{
    QFETCH(int, headerHeight);
    QFETCH(int, footerHeight);
    QFETCH(int, perPage);
    ReportEngine engine;
    ValueTable values;
    values.fixed = {{"header_height", QString::number(headerHeight)},
                    {"footer_height", QString::number(footerHeight)}};
    QStringList names;
    for (int i = 0; i < 25; ++i)
        names.append(QStringLiteral("Участник %1").arg(i));
    values.pages = {ValueTable::rows(QStringLiteral("name"), names)};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateFile(dataFile("paging.xml")));
    values.supplyCounts();
    QList<int> newPages;
    // Connected before the export so that no signal is missed. The first page is not announced:
    // three pages give 2 and 3, each once, although the records are processed in two passes.
    connect(&engine, &ReportEngine::newPage, this, [&](int page) { newPages.append(page); });

    QTemporaryDir dir;
    QVERIFY(engine.exportToPdf(dir.filePath(QStringLiteral("p.pdf")), false));

    // Rounds up: (25 + 9) / 10 and (25 + 8) / 9 both give 3. The page total therefore cannot tell
    // 10 rows a page from 9; the check of each row below does.
    const int expectedPages = (25 + perPage - 1) / perPage;
    QCOMPARE(engine.totalPages, expectedPages);
    QList<int> expectedNewPages;
    for (int p = 2; p <= expectedPages; ++p)
        expectedNewPages.append(p);
    QCOMPARE(newPages, expectedNewPages);
    // Record 9 is the telling one: 9 / 10 + 1 puts it on page 1, 9 / 9 + 1 on page 2.
    for (int r = 0; r < 25; ++r)
        QCOMPARE(values.printedPageOf(QStringLiteral("name"), r), r / perPage + 1);
    // Every record is asked in both passes: collecting while counting, measuring and drawing.
    int asked = 0;
    for (const auto &req : values.requests)
        asked += req.name == QLatin1String("name") && req.recNo == 3;
    // Asked while counting (measured, collected) and while drawing (measured before the fit
    // test, then measured and drawn).
    QCOMPARE(asked, 5);
}

void TestReportProcessing::masterHeaderRepeatsAfterBreak()
{
    ReportEngine engine;
    ValueTable values;
    values.fixed = {{"header_height", "100"}, {"mh_height", "8"}, {"mh", "Фамилия"}};
    values.pages = {ValueTable::rows(QStringLiteral("name"),
                                     {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"})};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateFile(dataFile("paging.xml")));
    values.supplyCounts();
    const QStringList texts = htmlTexts(engine);
    // HTML never breaks pages for records: the column header appears once.
    QCOMPARE(texts.count(QStringLiteral("Фамилия")), 1);

    // Connected after the HTML export, so only pages of the PDF run are gathered. A set is used
    // because a header may be requested several times on one page.
    QSet<int> headerPages;
    connect(&engine, &ReportEngine::setValue, this, [&](int, QString name, QVariant &, int) {
        if (name == QLatin1String("mh"))
            headerPages.insert(engine.curPage);
    });
    QTemporaryDir dir;
    QVERIFY(engine.exportToPdf(dir.filePath(QStringLiteral("p.pdf")), false));
    QCOMPARE(engine.totalPages, 2);
    QCOMPARE(headerPages, QSet<int>({1, 2}));
    QCOMPARE(values.printedPageOf(QStringLiteral("name"), 9), 1); // 108 + 9 x 100 + 100 = 1108
    // The eleventh row would end at 1208, so it opens page 2, below the repeated column header.
    QCOMPARE(values.printedPageOf(QStringLiteral("name"), 10), 2);
}

// A summary has to pass two tests to stay on the page: twice its height must fit in the printable
// height, and its own height must end above the footer. The rows sit on either side of each limit.
void TestReportProcessing::summaryPlacement_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("summaryHeight");
    QTest::addColumn<int>("footerHeight");
    QTest::addColumn<int>("summaryPage");
    // Printable height 1108; the rows are 100 high and start at y 8 (page header 8).
    // clang-format off
    QTest::newRow("twice its height left")      << 9 << 100 << 0 << 1;   // y 908 + 200 <= 1108
    // The summary alone would fit exactly, 1008 + 100 = 1108; only the doubled height sends it to
    // page 2.
    QTest::newRow("less than twice its height") << 10 << 100 << 0 << 2;  // y 1008 + 200 > 1108
    // The doubled height passes here, 1008 + 40 = 1048, so the footer test alone decides.
    QTest::newRow("would run into the footer")  << 10 << 20 << 90 << 2;  // y 1008 + 20 > 1108 - 90
    QTest::newRow("fits above the footer")      << 10 << 20 << 80 << 1;  // y 1008 + 20 <= 1108 - 80
    // From y 508, even the single height ends at 1208, so the summary moves although half the page
    // is free.
    QTest::newRow("taller than the space left") << 5 << 700 << 0 << 2;
    // clang-format on
}

void TestReportProcessing::summaryPlacement()
{
    QFETCH(int, rows);
    QFETCH(int, summaryHeight);
    QFETCH(int, footerHeight);
    QFETCH(int, summaryPage);
    ReportEngine engine;
    ValueTable values;
    values.fixed = {{"header_height", "8"},
                    {"summary_height", QString::number(summaryHeight)},
                    {"footer_height", QString::number(footerHeight)},
                    {"total", "Итого"}};
    QStringList names;
    for (int i = 0; i < rows; ++i)
        names.append(QString::number(i));
    values.pages = {ValueTable::rows(QStringLiteral("name"), names)};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateFile(dataFile("paging.xml")));
    values.supplyCounts();
    QTemporaryDir dir;
    QVERIFY(engine.exportToPdf(dir.filePath(QStringLiteral("p.pdf")), false));
    // The summary is requested with the number of the last record, hence rows - 1.
    QCOMPARE(values.printedPageOf(QStringLiteral("total"), rows - 1), summaryPage);
    // The data rows all fit on page 1 in each case, so a second page can come only from the
    // summary.
    QCOMPARE(engine.totalPages, summaryPage); // the counting pass agrees with the drawing pass
}

// Groups print in the order their value first appears, not sorted, and gather records that are not
// adjacent: records 0 and 2 print under B before record 1 under A.
void TestReportProcessing::groupsFollowFirstOccurrence()
{
    ReportEngine engine;
    ValueTable values;
    values.pages = {{{{"group", "B"}, {"name", "b0"}},
                     {{"group", "A"}, {"name", "a1"}},
                     {{"group", "B"}, {"name", "b2"}}}};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateFile(dataFile("groups.xml")));
    values.supplyCounts();
    // The line count runs on across groups: 2 after B, then 3 after A, although A holds one
    // record.
    QCOMPARE(htmlTexts(engine), QStringList({"B", "b0", "b2", "lines 2", "A", "a1", "lines 3"}));
    // The group header is asked with the number of the group's first record.
    bool headerOfA = false;
    for (const auto &r : values.requests)
        headerOfA |= r.name == QLatin1String("group") && r.recNo == 1;
    QVERIFY(headerOfA);
}

// Three groups give exactly three pages, so the break applies between groups and the first one
// does not leave an empty page before it. Records 0 and 1 share group A and stay together.
void TestReportProcessing::groupStartsNewPage()
{
    ReportEngine engine;
    ValueTable values;
    values.fixed = {{"new_page", "1"}};
    values.pages = {{{{"group", "A"}, {"name", "a0"}},
                     {{"group", "A"}, {"name", "a1"}},
                     {{"group", "B"}, {"name", "b2"}},
                     {{"group", "C"}, {"name", "c3"}}}};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateFile(dataFile("groups.xml")));
    values.supplyCounts();
    QTemporaryDir dir;
    QVERIFY(engine.exportToPdf(dir.filePath(QStringLiteral("g.pdf")), false));
    QCOMPARE(engine.totalPages, 3);
    QCOMPARE(values.printedPageOf(QStringLiteral("name"), 1), 1);
    QCOMPARE(values.printedPageOf(QStringLiteral("name"), 2), 2);
    QCOMPARE(values.printedPageOf(QStringLiteral("name"), 3), 3);
}

// No template is loaded, so there are no report pages. The print must end before painting starts
// on the printer, since that would create the PDF file.
void TestReportProcessing::noPagesPaintsNothing()
{
    ReportEngine engine;
    int asked = 0;
    connect(&engine, &ReportEngine::setValue, this,
            [&](int, QString, QVariant &, int) { ++asked; });
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    QTemporaryDir dir;
    printer.setOutputFileName(dir.filePath(QStringLiteral("none.pdf")));
    engine.printPreview(&printer);
    QVERIFY(!QFile::exists(printer.outputFileName()));
    QCOMPARE(asked, 0);
}

// The Report element carries no width, height or margins, so the engine has to choose a usable
// page by itself.
void TestReportProcessing::pageWithoutSizeFallsBack()
{
    ReportEngine engine;
    ValueTable values;
    values.pages = {ValueTable::rows(QStringLiteral("name"), {"x"})};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateText(
        QStringLiteral("<Reports><Report><ReportBand type='MasterData' height='20'>"
                       "<TContainerField left='0' width='100' height='20' "
                       "value='[name]'/></ReportBand></Report></Reports>")));
    values.supplyCounts();
    // Must be registered before the message appears; the test also fails if the warning never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no printable area"));
    QTemporaryDir dir;
    QVERIFY(engine.exportToPdf(dir.filePath(QStringLiteral("a4.pdf")), false));
    // A division by a zero page size would give infinity or NaN; the finite check rejects both and
    // the comparison rejects zero and negative scales.
    QVERIFY(std::isfinite(engine.scaleX) && engine.scaleX > 0);
    QVERIFY(std::isfinite(engine.scaleY) && engine.scaleY > 0);
    QCOMPARE(engine.totalPages, 1);
    QCOMPARE(values.printedPageOf(QStringLiteral("name"), 0), 1);
}

// Prints twice with one engine and does not clear the collected values in between, so the engine
// itself has to drop them.
void TestReportProcessing::valuesClearedBetweenPrints()
{
    ReportEngine engine;
    ValueTable values;
    values.pages = {{{{"group", "A"}, {"name", "n0"}}, {{"group", "A"}, {"name", "n1"}}}};
    values.attach(&engine);
    QVERIFY(engine.loadTemplateFile(dataFile("groups.xml")));
    values.supplyCounts();
    QCOMPARE(htmlTexts(engine), QStringList({"A", "n0", "n1", "lines 2"}));
    // The data changed before the next print: its groups follow the new values, not the old.
    values.pages[0][1][QStringLiteral("group")] = QStringLiteral("B");
    // As the first collected answer wins, a leftover "A" for record 1 would keep n1 in the first
    // group and repeat the earlier output.
    QCOMPARE(htmlTexts(engine), QStringList({"A", "n0", "lines 1", "B", "n1", "lines 2"}));
}

// Supplies main() with the application object that fonts and printing need. The moc include has to
// follow because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestReportProcessing)
#include "tst_reportprocessing.moc"
