// The elimination documents and the combined protocol printed through PrintReports into
// PDFs and read back with pdftotext: names and scores in their slots and on their pages, the
// sections the print selection chose and no others, and what holds for every page of a
// protocol (pages, record counts, band heights) and its kept copy.
#include "dialogdriver.h"
#include "eliminationfixture.h"
#include "pdftext.h"
#include "reports/printreports.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(ProtocolPlan::Sections)

namespace {

const QString oddTitle = QStringLiteral("\"Лук\" & Ко [comp_title]");

// A word of a PDF page with the top left corner of its box.
struct Word
{
    int page;
    double x, y;
    QString text;
};

QList<Word> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<Word> words;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(3);
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""));
        words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(), text});
    }
    return words;
}

QList<Word> find(const QList<Word> &words, const QString &text)
{
    QList<Word> out;
    for (const Word &w : words)
        if (w.text == text)
            out.append(w);
    return out;
}

// The band attributes of every page whose values are asked while the template loads.
QList<QPair<int, QString>> bandPlaceholders(const QString &xml)
{
    QDomDocument doc;
    if (!doc.setContent(xml))
        return {};
    QList<QPair<int, QString>> out;
    int page = 0;
    for (QDomNode p = doc.documentElement().firstChild(); !p.isNull();
         p = p.nextSibling(), ++page) {
        for (QDomElement b = p.firstChildElement(QStringLiteral("ReportBand")); !b.isNull();
             b = b.nextSiblingElement(QStringLiteral("ReportBand"))) {
            for (const char *attribute : {"height", "width", "startNewPage"}) {
                const QString value = b.attribute(QLatin1String(attribute));
                if (value.contains(QLatin1Char('[')))
                    out.append({page, value.mid(1, value.size() - 2)});
            }
        }
    }
    return out;
}

// The bracketed variables of every page, by page.
QList<QSet<QString>> pageVariables(const QString &xml)
{
    QDomDocument doc;
    if (!doc.setContent(xml))
        return {};
    static const QRegularExpression variable(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QList<QSet<QString>> pages;
    for (QDomNode p = doc.documentElement().firstChild(); !p.isNull(); p = p.nextSibling()) {
        QSet<QString> names;
        for (QDomElement b = p.firstChildElement(); !b.isNull(); b = b.nextSiblingElement()) {
            QList<QDomElement> elements{b};
            for (QDomElement f = b.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
                elements.append(f);
            for (const QDomElement &e : elements) {
                const QDomNamedNodeMap attributes = e.attributes();
                for (int i = 0; i < attributes.count(); ++i)
                    for (auto it = variable.globalMatch(attributes.item(i).nodeValue());
                         it.hasNext();)
                        names.insert(it.next().captured(1));
            }
        }
        pages.append(names);
    }
    return pages;
}

} // namespace

class TestPrintFinals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bracketSheetSlots();
    void noBracketsNoPreview();
    void finalResults();
    void teamDocuments();
    void protocolSections_data();
    void protocolSections();
    void protocolPages();
    void protocolCancelled();
    void protocolWithNothingToPrint_data();
    void protocolWithNothingToPrint();
    void printingLogsNoPersonalData_data();
    void printingLogsNoPersonalData();

private:
    // A small competition: four recurve men in a bracket from 1/2 shot to the end, two
    // teams in a final, a judge. Its later pages have fewer rows than their page index.
    void fillSmallCompetition();
    QString print(void (PrintReports::*slot)());

    std::unique_ptr<EliminationFixture> fx;
    std::unique_ptr<PrintReports> reports;
    std::unique_ptr<PdfPrinter> printer;
    QList<int> archers;
    // Checked in every preview: the engine's pages, record counts and the document's pages.
    int previewPages = -1;
};

void TestPrintFinals::initTestCase()
{
    if (!havePdftotext())
        QSKIP("pdftotext is not installed (tools/install-deps.sh installs poppler-utils)");
}

void TestPrintFinals::init()
{
    fx = std::make_unique<EliminationFixture>();
    reports = std::make_unique<PrintReports>(nullptr);
    reports->comp_id = fx->comp;
    printer = std::make_unique<PdfPrinter>(*reports);
    // Report pages, record counts and the pages of row lists stay one to one.
    const auto exportPdf = reports->previewRunner;
    reports->previewRunner = [this, exportPdf](ReportEngine &engine) {
        previewPages = int(engine.pages.size());
        QCOMPARE(engine.pageRecordCounts.size(), engine.pages.size());
        QCOMPARE(reports->document().pages.size(), engine.pages.size());
        exportPdf(engine);
    };
    previewPages = -1;
    QFile::remove(PrintReports::protocolCopyPath());
}

void TestPrintFinals::cleanup()
{
    printer.reset();
    reports.reset();
    fx.reset();
}

QString TestPrintFinals::print(void (PrintReports::*slot)())
{
    return printer->print([&] { (reports.get()->*slot)(); });
}

void TestPrintFinals::fillSmallCompetition()
{
    fx->db.addRound(fx->comp, 1, 70, 6, 36, 0);
    archers = fx->addGroup(4);
    fx->seed(2, 0, 2);
    fx->layOutTargets();
    for (const int stage : {2, 1})
        fx->decideStage(stage, [](int a, int b) { return a < b; });
    fx->ends(archers.at(0), 1, {29, 28, 30});
    fx->setResult(archers.at(0), 1, "6");
    const QList<int> teams = fx->addTeams(2);
    // Database text as it comes: quotes, an ampersand and brackets.
    fx->db.exec("UPDATE teams SET title = ? WHERE id = ?", {oddTitle, teams.at(1)});
    fx->teamBracket(teams, 1, {{teams.at(0), 1}});
    fx->teamEnds(teams.at(0), 1, {54, 55, 57, 52});
    fx->db.exec("UPDATE competitions SET teams = 1 WHERE id = ?", {fx->comp});
    fx->addJudge(fx->comp, "Орлова Ольга", "Главный судья");
}

// Twelve archers from 1/8: each name in its column and line, a score beside its name, the
// winner of a match midway between the two he came from, byes in the empty first slots.
void TestPrintFinals::bracketSheetSlots()
{
    const QList<int> ids = fx->addGroup(12);
    fx->seed(2, 0, 8);
    fx->layOutTargets();
    fx->decideStage(8, [&](int a, int) { return a != ids.at(7); });
    fx->ends(ids.at(8), 8, {28, 27, 29, 26, 28});
    fx->ends(ids.at(8), 8, {9}, 6);
    fx->ends(ids.at(7), 8, {28, 27, 29, 26, 28});
    fx->ends(ids.at(7), 8, {9}, 6);
    fx->setResult(ids.at(8), 8, "6", 1);
    // A second sheet: the women's final.
    const QList<int> women = fx->addGroup(2, 2, 1, 280, "Лучница");
    fx->seed(2, 1, 1);
    QVERIFY(!women.isEmpty());

    const QString pdf = print(&PrintReports::printFinal);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(previewPages, 2);
    QCOMPARE(pdfPages(pdf), 2);
    QVERIFY(pdfText(pdf, 1).contains("Мужчины - Финальный раунд"));
    QVERIFY(pdfText(pdf, 2).contains("Женщины - Финальный раунд"));
    QVERIFY(pdfText(pdf, 2).contains("Лучница2"));
    QVERIFY(!pdfText(pdf, 1).contains("Лучница"));

    const QList<Word> words = pdfWords(pdf);
    const QList<Word> nine = find(words, "Лучник9");
    const QList<Word> eight = find(words, "Лучник8");
    QCOMPARE(nine.size(), 2); // in the 1/8 and, as its winner, in the 1/4
    QCOMPARE(eight.size(), 1);
    const Word first = nine.at(0).x < nine.at(1).x ? nine.at(0) : nine.at(1);
    const Word later = nine.at(0).x < nine.at(1).x ? nine.at(1) : nine.at(0);
    QCOMPARE(first.page, 1);
    QCOMPARE(later.page, 1);
    QCOMPARE(qRound(eight.first().x), qRound(first.x));
    // Seeds 9 and 8 meet on neighbouring lines; the winner's line lies between them.
    QVERIFY(later.y > qMin(first.y, eight.first().y));
    QVERIFY(later.y < qMax(first.y, eight.first().y));
    // The score on the winner's 1/8 line, right of his name.
    const QList<Word> score = find(words, "(28,27,29,26,28,T9*)");
    QCOMPARE(score.size(), 1);
    QVERIFY(qAbs(score.first().y - first.y) < 3);
    QVERIFY(score.first().x > first.x);
    QCOMPARE(find(words, "(28,27,29,26,28,T9)").size(), 1);
    // Slots 13-16 of the 1/8 are byes; the seed numbers stop at 12.
    QCOMPARE(find(words, "bye").size(), 4);
    QCOMPARE(find(words, "12").size(), 1);
    QVERIFY(find(words, "13").isEmpty());
    // The target of seed 1's match stands on his line.
    const QString target = fx->target(ids.at(0), 8);
    const Word seed1 = find(words, "Лучник1").first();
    bool onLine = false;
    for (const Word &w : find(words, target))
        onLine = onLine || (qAbs(w.y - seed1.y) < 3 && w.x < seed1.x);
    QVERIFY2(onLine, qPrintable(target));
}

void TestPrintFinals::noBracketsNoPreview()
{
    fx->addGroup(3);
    QVERIFY(print(&PrintReports::printFinal).isEmpty());
    QVERIFY(print(&PrintReports::printTeamsGrid).isEmpty());
    QCOMPARE(printer->previews, 0);
}

void TestPrintFinals::finalResults()
{
    fillSmallCompetition();
    fx->addGroup(1, 2, 0, 100, "Запасной");
    const QString pdf = print(&PrintReports::printFinalReport);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(pdfPages(pdf), 1);
    const QString text = pdfText(pdf, 1);
    QVERIFY2(inOrder(text, {"ЛИЧНОЕ ФИНАЛЬНОЕ ПЕРВЕНСТВО", "Место", "1/4", "1/2", "Финал",
                            "Классический лук - Мужчины", "1", "Лучник1 Имя1", "6 29,28,30", "2",
                            "Лучник2 Имя2", "4", "Лучник4", "5", "Запасной1"}),
             qPrintable(text));
    QVERIFY(text.contains("Орлова Ольга"));
}

void TestPrintFinals::teamDocuments()
{
    fillSmallCompetition();
    QString pdf = print(&PrintReports::printTeamReport);
    QVERIFY(!pdf.isEmpty());
    QString text = pdfText(pdf);
    QVERIFY2(inOrder(text, {"КОМАНДНОЕ ФИНАЛЬНОЕ ПЕРВЕНСТВО", "Классический лук - Мужчины", "1",
                            "Команда 01", "Город 1", "600", "54,55,57,52", "2", oddTitle}),
             qPrintable(text));
    pdf = print(&PrintReports::printTeamsGrid);
    QVERIFY(!pdf.isEmpty());
    text = pdfText(pdf);
    QVERIFY2(inOrder(text, {"Классический лук - Мужчины - Командный раунд", "Финал"}),
             qPrintable(text));
    // The final on the smallest grid, the place lines filled from the final places.
    QVERIFY(text.contains(QRegularExpression("1\\. +Команда 01")));
    QVERIFY(text.contains(QStringLiteral("2. ") + oddTitle));
    QVERIFY(text.contains("(54,55,57,52)"));
}

void TestPrintFinals::protocolSections_data()
{
    QTest::addColumn<ProtocolPlan::Sections>("sections");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("absent");
    // The qualification results by their sum column: the team list's title holds the
    // words of theirs.
    const QStringList titles{"ПОБЕДИТЕЛИ И ПРИЗЁРЫ",
                             "Σ",
                             "Командное первенство - Квалификационный раунд",
                             "Мужчины - Финальный раунд",
                             "ЛИЧНОЕ ФИНАЛЬНОЕ ПЕРВЕНСТВО",
                             "Мужчины - Командный раунд",
                             "КОМАНДНОЕ ФИНАЛЬНОЕ ПЕРВЕНСТВО",
                             "Справка о составе судейской коллегии",
                             "Список регионов участников"};
    auto row = [&](const char *name, const ProtocolPlan::Sections &s, QList<int> shown) {
        QStringList printed, absent;
        for (int i = 0; i < titles.size(); ++i)
            (shown.contains(i) ? printed : absent).append(titles.at(i));
        QTest::newRow(name) << s << printed << absent;
    };
    ProtocolPlan::Sections all;
    all.regionsList = true;
    row("everything", all, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    row("the dialog's defaults", ProtocolPlan::Sections(), {0, 1, 2, 3, 4, 5, 6, 7});
    ProtocolPlan::Sections some{false, false, true, true, false, true, false, false};
    row("brackets and team finals", some, {3, 4, 5, 6});
    ProtocolPlan::Sections lists{true, false, false, false, true, false, true, true};
    row("winners, team list, judges, regions", lists, {0, 2, 7, 8});
}

// The protocol prints the ticked sections, in order, and nothing else.
void TestPrintFinals::protocolSections()
{
    QFETCH(ProtocolPlan::Sections, sections);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, absent);
    fillSmallCompetition();
    reports->protocolChooser = [&] { return std::optional<ProtocolPlan::Sections>(sections); };
    const QString pdf = print(&PrintReports::printProtocols);
    QVERIFY(!pdf.isEmpty());
    const QString text = pdfText(pdf);
    QVERIFY2(inOrder(text, printed), qPrintable(text));
    for (const QString &title : absent)
        QVERIFY2(!text.contains(title), qPrintable(title));
}

// Every page of a small protocol: the band heights asked while loading are answered on each
// page whatever its place, the final results carry the qualification places of the same
// run, and the copy kept for inspection is the document, readable by its user alone.
void TestPrintFinals::protocolPages()
{
    fillSmallCompetition();
    reports->protocolChooser = [] { return std::optional(ProtocolPlan::Sections()); };
    const QString pdf = print(&PrintReports::printProtocols);
    QVERIFY(!pdf.isEmpty());
    const ReportDocument &document = reports->document();
    // Winners, qualification, team list, one sheet, final results, one team grid, team
    // final results, judges.
    QCOMPARE(previewPages, 8);
    const QString xml = document.templateText();
    QCOMPARE(xml.count(QStringLiteral("<Report ")), 8);
    // Database text reaches the pages only as answers, never as template text.
    QVERIFY(!xml.contains(QStringLiteral("Ко [comp_title]")));
    QVERIFY(!xml.contains(QStringLiteral("Лучник1")));
    QVERIFY(pdfText(pdf).contains(oddTitle));

    const QList<QPair<int, QString>> placeholders = bandPlaceholders(xml);
    QVERIFY(placeholders.size() >= 4);
    for (const auto &[page, name] : placeholders) {
        QVariant value;
        reports->setValueFinals(page, name, value, page);
        bool number = false;
        const int n = value.toString().toInt(&number);
        QVERIFY2(
            number && (name == QLatin1String("startnewpage") || n > 0),
            qPrintable(QStringLiteral("page %1 %2 = '%3'").arg(page).arg(name, value.toString())));
    }

    // Every variable of the elimination pages (winners, sheet, final results, team grid,
    // team final results) is answered by the frame, the page's rows or its page values; the
    // empty slots of a grid and the stages not shot have no key of their own.
    const QList<QSet<QString>> variables = pageVariables(xml);
    QCOMPARE(variables.size(), 8);
    static const QRegularExpression slot(QStringLiteral("^(field\\d+[nrt]?|f\\d+)$"));
    for (const int page : {0, 3, 4, 5, 6}) {
        QSet<QString> answered{"comp_title", "comp_city", "comp_date", "header_color", "archer",
                               "birthdate",  "header",    "logo1",     "logo2"};
        for (const ReportRecord &row : document.pages.at(page).rows)
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                answered.insert(it.key());
        for (auto it = document.pages.at(page).constants.constBegin();
             it != document.pages.at(page).constants.constEnd(); ++it)
            answered.insert(it.key());
        for (const QString &name : variables.at(page))
            QVERIFY2(answered.contains(name) || slot.match(name).hasMatch(),
                     qPrintable(QStringLiteral("page %1: [%2]").arg(page).arg(name)));
    }

    // The final results (page 4) know the qualification places of page 1.
    const QList<ReportRecord> &finalRows = document.pages.at(4).rows;
    QCOMPARE(finalRows.first().value("firstname"), "Лучник1");
    QCOMPARE(finalRows.first().value("qualification"), "300 / 1");
    const QList<ReportRecord> &teamRows = document.pages.at(6).rows;
    QCOMPARE(teamRows.first().value("qualification"), "600 / 1");
    const QString text = pdfText(pdf);
    QVERIFY2(inOrder(text, {"ЛИЧНОЕ ФИНАЛЬНОЕ ПЕРВЕНСТВО", "Лучник1 Имя1", "300 / 1"}),
             qPrintable(text));

    QFile copy(PrintReports::protocolCopyPath());
    // In the user's own data folder (the test runs under a home of its own).
    QVERIFY2(copy.fileName().startsWith(QDir::homePath() + QLatin1Char('/')),
             qPrintable(copy.fileName()));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(copy.readAll()), xml);
    QCOMPARE(copy.permissions()
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                    | QFileDevice::WriteOther),
             QFileDevice::Permissions());
}

void TestPrintFinals::protocolCancelled()
{
    fillSmallCompetition();
    reports->protocolChooser = [] { return std::optional<ProtocolPlan::Sections>(); };
    QVERIFY(print(&PrintReports::printProtocols).isEmpty());
    QCOMPARE(printer->previews, 0);
    QVERIFY(!QFile::exists(PrintReports::protocolCopyPath()));
}

void TestPrintFinals::protocolWithNothingToPrint_data()
{
    QTest::addColumn<ProtocolPlan::Sections>("sections");
    QTest::addColumn<QString>("told");
    QTest::newRow("nothing ticked")
        << ProtocolPlan::Sections{false, false, false, false, false, false, false, false}
        << "Ничего не выбрано для печати.";
    QTest::newRow("team sections without teams")
        << ProtocolPlan::Sections{false, false, false, false, true, true, false, false}
        << "В выбранных разделах протокола нечего печатать.";
}

// A protocol of no page opens no preview: the user is told why instead.
void TestPrintFinals::protocolWithNothingToPrint()
{
    QFETCH(ProtocolPlan::Sections, sections);
    QFETCH(QString, told);
    fillSmallCompetition();
    fx->db.exec("UPDATE competitions SET teams = 0, mixes = 0 WHERE id = ?", {fx->comp});
    reports->protocolChooser = [&] { return std::optional<ProtocolPlan::Sections>(sections); };
    QString message;
    whenModal([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            message = box->text();
        w->close();
    });
    QVERIFY(print(&PrintReports::printProtocols).isEmpty());
    QCOMPARE(printer->previews, 0);
    QCOMPARE(message, told);
}

namespace {

QStringList *capturedLog = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturedLog)
        capturedLog->append(message);
}

} // namespace

void TestPrintFinals::printingLogsNoPersonalData_data()
{
    QTest::addColumn<QString>("slot");
    for (const char *slot :
         {"printArchers", "printResults", "printArcherCards", "printCards", "printFinalCards",
          "printFinal", "printFinalReport", "printTeams", "printTeamsGrid", "printTeamReport",
          "printTeamCards", "printJudges", "printRegions", "printProtocols"})
        QTest::newRow(slot) << QString::fromLatin1(slot);
}

// The log of a print tells what was printed, never whom: no name or birth date of an archer
// (withdrawn ones included), a team member or a judge.
void TestPrintFinals::printingLogsNoPersonalData()
{
    QFETCH(QString, slot);
    fillSmallCompetition();
    int year = 1960;
    for (const QString &id : fx->db.rows("SELECT id FROM archers WHERE comp_id = ?", {fx->comp}))
        fx->db.exec("UPDATE archers SET middlename = ?, bdate = ? WHERE id = ?",
                    {QStringLiteral("Евлампиевич%1").arg(id),
                     QStringLiteral("29.02.%1").arg(year += 4), id});
    fx->db.addArcher(fx->comp, "Снятая", "Феврония", 2, 1,
                     {{"middlename", "Акакиевна"},
                      {"bdate", "31.12.1999"},
                      {"dropped", 1},
                      {"dropped_comment", "болезнью"}});
    QStringList personal{"Орлова Ольга"};
    for (const QString &row :
         fx->db.rows("SELECT lastname, firstname, middlename, bdate FROM archers", {}))
        personal << row.split('|');

    QStringList log;
    capturedLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const QString pdf =
        printer->print([&] { QMetaObject::invokeMethod(reports.get(), qPrintable(slot)); });
    qInstallMessageHandler(previous);
    capturedLog = nullptr;

    QVERIFY(!pdf.isEmpty());
    // The capture sees the print's own messages.
    QVERIFY2(log.join('\n').contains(slot), qPrintable(log.join('\n')));
    for (const QString &message : std::as_const(log))
        for (const QString &text : std::as_const(personal))
            QVERIFY2(text.isEmpty() || !message.contains(text),
                     qPrintable(text + QStringLiteral(" in: ") + message));
}

QTEST_MAIN(TestPrintFinals)
#include "tst_printfinals.moc"
