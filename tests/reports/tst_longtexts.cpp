// The printed documents of a competition with real names (long family names with
// patronymics, long regions and organisations, a one-letter name) read back from their PDFs
// with pdftotext -bbox: every word inside the box of the field that drew it, no two words
// over each other, and every name whole or visibly shortened with "…", never cut unmarked.
#include "eliminationfixture.h"
#include "pdftext.h"
#include "reports/printreports.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(ProtocolPlan::Sections)

namespace {

const QString longFamily = QStringLiteral("Константинопольский");
const QString longGiven = QStringLiteral("Александр");
const QString longPatronymic = QStringLiteral("Александрович");
const QString longRegion = QStringLiteral("Ханты-Мансийский автономный округ — Югра");
const QString longSchool = QStringLiteral("СШОР № 3 им. Героя России");
const QString longTeam = QStringLiteral("Ханты-Мансийский автономный округ — Югра");
const QString longJudge =
    QStringLiteral("Преображенская-Константинопольская Елизавета Владиславовна");
const QString longPosition = QStringLiteral("Заместитель главного судьи по виду спорта");

// Family, given name and patronymic of the men's group, in ranking order: long ones at the
// top (they meet the longest scores in the bracket), a one-letter name among them.
const QList<QStringList> men = {
    {longFamily, longGiven, longPatronymic},
    {QStringLiteral("Верхнеднепровский"), QStringLiteral("Ярослав"),
     QStringLiteral("Святославович")},
    {QStringLiteral("Ю"), QStringLiteral("Я"), QString()},
    {QStringLiteral("Кирилло-Мефодиевский"), QStringLiteral("Владислав"),
     QStringLiteral("Вячеславович")},
    {QStringLiteral("Благовещенский"), QStringLiteral("Константин"),
     QStringLiteral("Константинович")},
    {QStringLiteral("Петров"), QStringLiteral("Пётр"), QStringLiteral("Петрович")},
    {QStringLiteral("Новодевиченский"), QStringLiteral("Максимилиан"),
     QStringLiteral("Евгеньевич")},
    {QStringLiteral("Светлогорский"), QStringLiteral("Аристарх"), QStringLiteral("Всеволодович")},
};
const QStringList regions = {longRegion, QStringLiteral("Республика Северная Осетия — Алания"),
                             QStringLiteral("Ямало-Ненецкий автономный округ"),
                             QStringLiteral("Кабардино-Балкарская Республика")};
const QStringList schools = {longSchool, QStringLiteral("ГАУ ДО «СШОР по стрельбе из лука»"),
                             QStringLiteral("МБУ ДО СШ «Олимпийские надежды»")};

QString fullName(const QStringList &name)
{
    return QStringList{name.at(0), name.at(1), name.at(2)}.join(QLatin1Char(' ')).trimmed();
}

// A word of a PDF with its box, in points from the page's top left corner.
struct Word
{
    int page;
    QRectF box;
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
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Word> words;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""));
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.append({page, QRectF(topLeft, bottomRight), text});
    }
    return words;
}

// A text the engine drew: its page, its text box in points, the field's text and the text
// as drawn.
struct Drawn
{
    int page;
    QRectF box;
    QString text;
    QString drawn;
};

// The texts an engine draws into a PDF, with their boxes in the PDF's points.
void recordDrawnTexts(ReportEngine &engine, QList<Drawn> *drawn)
{
    QObject::connect(&engine, &ReportEngine::textDrawn, &engine,
                     [&engine, drawn](const FieldObject &, const QRect &box, const QString &text,
                                      const QString &shown) {
                         auto *device = dynamic_cast<QPagedPaintDevice *>(engine.painter->device());
                         if (!device)
                             return;
                         const QRectF paint = device->pageLayout().paintRect(QPageLayout::Point);
                         const double k = 72.0 / device->logicalDpiX();
                         drawn->append(
                             {engine.curPage,
                              QRectF(paint.left() + box.left() * k, paint.top() + box.top() * k,
                                     box.width() * k, box.height() * k),
                              text, shown});
                     });
}

// Whether a drawn text is its field's text, or the start of it (read across the lines, which
// may break after a hyphen) followed by the ellipsis.
bool wholeOrMarked(const Drawn &d)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QString text = QString(d.text).remove(space);
    const QString shown = QString(d.drawn).remove(space);
    if (shown == text)
        return true;
    const qsizetype mark = shown.indexOf(QStringLiteral("…"));
    return mark >= 0 && text.startsWith(shown.left(mark));
}

// Measures of pdftotext's boxes against the drawn ones: glyphs may reach a little past the
// advance widths Qt lays text out with.
constexpr double kTolerance = 0.6;

bool inside(const QRectF &word, const QRectF &box)
{
    return word.left() >= box.left() - kTolerance && word.right() <= box.right() + kTolerance
           && word.top() >= box.top() - kTolerance && word.bottom() <= box.bottom() + kTolerance;
}

bool overlap(const QRectF &a, const QRectF &b)
{
    const QRectF common = a.intersected(b);
    return common.width() > kTolerance && common.height() > kTolerance;
}

QString describe(const Word &w)
{
    return QStringLiteral("'%1' on page %2 at (%3, %4)-(%5, %6)")
        .arg(w.text)
        .arg(w.page)
        .arg(w.box.left(), 0, 'f', 1)
        .arg(w.box.top(), 0, 'f', 1)
        .arg(w.box.right(), 0, 'f', 1)
        .arg(w.box.bottom(), 0, 'f', 1);
}

using Print = std::function<void(PrintReports &)>;

} // namespace

Q_DECLARE_METATYPE(Print)

class TestLongTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyTextInItsBox_data();
    void everyTextInItsBox();

private:
    void fillCompetition();

    std::unique_ptr<EliminationFixture> fx;
    std::unique_ptr<PrintReports> reports;
    std::unique_ptr<PdfPrinter> printer;
    QList<Drawn> drawn;
};

void TestLongTexts::initTestCase()
{
    if (!havePdftotext())
        QSKIP("pdftotext is not installed (tools/install-deps.sh installs poppler-utils)");
}

void TestLongTexts::init()
{
    fx = std::make_unique<EliminationFixture>();
    reports = std::make_unique<PrintReports>(nullptr);
    reports->comp_id = fx->comp;
    printer = std::make_unique<PdfPrinter>(*reports);
    const auto exportPdf = reports->previewRunner;
    reports->previewRunner = [this, exportPdf](ReportEngine &engine) {
        drawn.clear();
        recordDrawnTexts(engine, &drawn);
        exportPdf(engine);
    };
    fillCompetition();
}

void TestLongTexts::cleanup()
{
    printer.reset();
    reports.reset();
    fx.reset();
}

// Twenty men of recurve with butts of their own, ranked as listed and seeded at 1/16, every
// match shot (the higher seed winning, the final after a shoot-off), three women,
// four teams in a bracket from 1/2, and two judges.
void TestLongTexts::fillCompetition()
{
    TestDatabase &db = fx->db;
    db.exec("UPDATE competitions SET title = ?, city = ?, teams = 1 WHERE id = ?",
            {QStringLiteral("Первенство Ханты-Мансийского автономного округа — Югры по "
                            "стрельбе из лука"),
             QStringLiteral("Ханты-Мансийск"), fx->comp});
    db.addRound(fx->comp, 1, 70, 6, 36, 0);
    db.addRound(fx->comp, 2, 70, 6, 36, 0);
    QList<int> ids;
    for (int i = 0; i < 20; ++i) {
        const QStringList name =
            i < men.size() ? men.at(i)
                           : QStringList{QStringLiteral("Лучников%1").arg(i + 1),
                                         QStringLiteral("Иван"), QStringLiteral("Иванович")};
        const int id = db.addArcher(fx->comp, name.at(0), name.at(1), 2, 0,
                                    {{"middlename", name.at(2)},
                                     {"target", QStringLiteral("%1A").arg(i + 1)},
                                     {"region", regions.at(i % regions.size())},
                                     {"school", schools.at(i % schools.size())},
                                     {"dept", QStringLiteral("Министерство спорта")},
                                     {"bdate", "12.03.2004"}});
        fx->addResult(id, 1, 340 - i, 20, 8, 9);
        fx->addResult(id, 2, 338 - i, 18, 7, 10);
        ids.append(id);
    }
    for (int i = 0; i < 3; ++i) {
        const int id = db.addArcher(fx->comp,
                                    i == 0 ? QStringLiteral("Преображенская-Константинопольская")
                                           : QStringLiteral("Лучница%1").arg(i),
                                    QStringLiteral("Елизавета"), 2, 1,
                                    {{"middlename", QStringLiteral("Владиславовна")},
                                     {"target", QStringLiteral("%1B").arg(i + 1)},
                                     {"region", regions.at(i)},
                                     {"school", schools.at(i)}});
        fx->addResult(id, 1, 320 - i);
        fx->addResult(id, 2, 318 - i);
    }

    fx->seed(2, 0, 16);
    fx->layOutTargets();
    for (const int stage : {16, 8, 4, 2, 1}) {
        fx->decideStage(stage, [](int a, int b) { return a < b; });
        const QStringList rows =
            db.rows("SELECT f.archer_id FROM finals f JOIN archers a ON a.id = f.archer_id WHERE "
                    "a.comp_id = ? AND f.final = ?",
                    {fx->comp, stage});
        for (const QString &row : rows) {
            const int archer = row.toInt();
            fx->ends(archer, stage, {28, 27, 29, 26, 28});
            fx->setResult(archer, stage, QStringLiteral("6"));
        }
    }
    // The longest score a bracket line holds: the final's shoot-off won on an equal arrow.
    fx->ends(ids.at(0), 1, {10}, 6);
    fx->ends(ids.at(1), 1, {10}, 6);
    fx->setResult(ids.at(0), 1, QStringLiteral("6"), 1);

    const QList<int> teams = fx->addTeams(4);
    const QStringList titles = {longTeam, regions.at(1), regions.at(2), longSchool};
    for (int i = 0; i < teams.size(); ++i)
        db.exec("UPDATE teams SET title = ?, city = ? WHERE id = ?",
                {titles.at(i), regions.at(i), teams.at(i)});
    fx->teamBracket(teams, 2, {{teams.at(0), 2}, {teams.at(1), 2}, {teams.at(0), 1}});
    for (const int team : teams)
        fx->teamEnds(team, 2, {54, 55, 57, 52});
    fx->teamEnds(teams.at(0), 1, {54, 55, 57, 52});
    fx->teamEnds(teams.at(1), 1, {53, 55, 56, 52});

    fx->addJudge(fx->comp, longJudge, longPosition, 1, 1, QStringLiteral("ВК"), longRegion);
    fx->addJudge(fx->comp, QStringLiteral("Ю Я"), QStringLiteral("Главный секретарь"), 1, 2);
}

void TestLongTexts::everyTextInItsBox_data()
{
    QTest::addColumn<Print>("print");
    QTest::addColumn<QStringList>("names"); // among the texts drawn

    const QString longMan = fullName(men.at(0));
    const QString shortMan = longFamily + QLatin1Char(' ') + longGiven;
    const Print protocolWinners = [](PrintReports &r) {
        ProtocolPlan::Sections winners;
        winners.results = winners.finalResults = winners.finalGrids = winners.teams =
            winners.teamsResults = winners.judgesList = false;
        r.protocolChooser = [winners] { return std::optional(winners); };
        r.printProtocols();
    };
    // clang-format off
    QTest::newRow("qualification results") << Print(&PrintReports::printResults)
        << QStringList{longMan, longRegion, longSchool, QStringLiteral("Ю Я")};
    QTest::newRow("final results") << Print(&PrintReports::printFinalReport)
        << QStringList{longMan, longRegion};
    QTest::newRow("winners list") << protocolWinners << QStringList{longMan, longRegion};
    QTest::newRow("bracket sheet from 1/16") << Print(&PrintReports::printFinal)
        << QStringList{shortMan, QStringLiteral("6 (28,27,29,26,28,T10*)")};
    QTest::newRow("team grid") << Print(&PrintReports::printTeamsGrid) << QStringList{longTeam};
    QTest::newRow("judges list") << Print(&PrintReports::printJudges)
        << QStringList{longJudge, longPosition, longRegion};
    QTest::newRow("score cards") << Print(&PrintReports::printCards) << QStringList{shortMan};
    // clang-format on
}

void TestLongTexts::everyTextInItsBox()
{
    QFETCH(Print, print);
    QFETCH(QStringList, names);
    const QString pdf = printer->print([&] { print(*reports); });
    QVERIFY(!pdf.isEmpty());
    QVERIFY(!drawn.isEmpty());
    const QList<Word> words = pdfWords(pdf);
    QVERIFY(!words.isEmpty());

    // Every word lies inside the box of a text that holds it.
    QStringList stray;
    for (const Word &w : words) {
        bool placed = false;
        for (const Drawn &d : std::as_const(drawn)) {
            if (d.page == w.page && inside(w.box, d.box) && d.drawn.contains(w.text)) {
                placed = true;
                break;
            }
        }
        if (!placed) {
            stray.append(describe(w));
            for (const Drawn &d : std::as_const(drawn))
                if (d.page == w.page && d.drawn.contains(w.text))
                    stray.append(QStringLiteral("   drawn '%1' in (%2, %3)-(%4, %5)")
                                     .arg(d.drawn)
                                     .arg(d.box.left(), 0, 'f', 1)
                                     .arg(d.box.top(), 0, 'f', 1)
                                     .arg(d.box.right(), 0, 'f', 1)
                                     .arg(d.box.bottom(), 0, 'f', 1));
        }
    }
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join(QLatin1Char('\n'))));

    // No two words over each other.
    QStringList clashes;
    for (qsizetype i = 0; i < words.size(); ++i)
        for (qsizetype j = i + 1; j < words.size(); ++j)
            if (words.at(i).page == words.at(j).page && overlap(words.at(i).box, words.at(j).box))
                clashes.append(describe(words.at(i)) + QStringLiteral(" and ")
                               + describe(words.at(j)));
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));

    // Nothing cut unmarked: every text drawn whole or visibly shortened.
    for (const Drawn &d : std::as_const(drawn))
        QVERIFY2(wholeOrMarked(d), qPrintable(d.text + QStringLiteral(" drawn as ") + d.drawn));

    // And the names of the document among them.
    for (const QString &name : names) {
        bool shown = false;
        for (const Drawn &d : std::as_const(drawn))
            shown = shown || d.text.simplified().contains(name);
        QVERIFY2(shown, qPrintable(name));
    }
}

QTEST_MAIN(TestLongTexts)
#include "tst_longtexts.moc"
