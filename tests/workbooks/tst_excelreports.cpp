// The results and team results workbooks: their rows as read from the database, the saved
// files read back, and how the commands choose the folder, save and open.
#include "core/appcontext.h"
#include "core/scoring/scorerules.h"
#include "reports/documentrows.h"
#include "reports/eliminationrows.h"
#include "reports/excelreports.h"
#include "reports/xlsx/document.h"
#include "scoring/results.h"
#include "servicefixture.h"
#include "testdatabase.h"
#include "xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <unistd.h>

namespace {

// The looks are compared as whole strings in the form XlsxReader gives them, so an extra or
// missing attribute fails the test. A cell without any look reads as an empty string.
const QString HeaderLook = QStringLiteral("fill=FF8FFFFF border=thin:FF000000");
const QString CellLook = QStringLiteral("border=thin:FF000000");
const QString GroupLook = QStringLiteral("fill=FFAAAAAA border=thin:FF000000 align=center");

QString text(const std::optional<qint64> &n)
{
    // Keeps "no figure" apart from a zero: an archer without results shows empty fields, one whose
    // result has no tens shows 0.
    return n ? QString::number(*n) : QString();
}

// A line as "place|name|...", "" for a missing figure or place.
QString joined(const Workbooks::ResultsRow &r)
{
    // Missing rounds keep their comma, so the position tells the column: "29,27," is a third round
    // not shot.
    QStringList rounds;
    for (const std::optional<qint64> &round : r.rounds)
        rounds << text(round);
    return QStringList{r.place > 0 ? QString::number(r.place) : QString(),
                       r.name,
                       r.birthDate,
                       r.level,
                       r.region,
                       rounds.join(QLatin1Char(',')),
                       text(r.total),
                       text(r.tie1),
                       text(r.tie2),
                       r.normative}
        .join(QLatin1Char('|'));
}

// How the scores of one case enter, by the program's own roads: the data service's series
// writes and the results table. The competition has one round of 10 series of 3 shots.
struct Entry
{
    // The archers' ids come in the order of the case's names. Qt Test's checks inside the function
    // return only from the function, so the caller has to ask whether one failed.
    std::function<void(ServiceFixture &fx, const QList<int> &archers, Results &table)> enter;
};

// Builds one series from plain values in the JSON form the data service takes; the second field of
// each shot is left at 0.
QJsonArray shotsOf(const QList<int> &values, int serie, int round)
{
    QList<ScoreRules::Shot> shots;
    for (const int v : values)
        shots.append({v, 0});
    return ScoreRules::shotObjects(shots, serie, round);
}

QString joined(const Workbooks::TeamRow &r)
{
    // The stages follow the points as fields of their own, so a team with text only in its final
    // reads "1800||||5 ...", with three empty stages between.
    return (QStringList{QString::number(r.place), r.title, r.region, text(r.points)} + r.stages)
        .join(QLatin1Char('|'));
}

} // namespace

// Lets Entry travel through a test data column and QFETCH. The macro has to stand at global scope,
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Entry)

class TestExcelReports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void resultRows();
    void tieColumns_data();
    void tieColumns();
    void resultsFile();
    void workbookAgreesWithPrintout_data();
    void workbookAgreesWithPrintout();

    void teamPlace_data();
    void teamPlace();
    void teamFinalType_data();
    void teamFinalType();
    void teamStageText_data();
    void teamStageText();
    void teamRows();
    void teamResultsFile();
    void teamOrderAgreesWithPrintout();

    void savesIntoChosenFolderAndOpens_data();
    void savesIntoChosenFolderAndOpens();
    void cancelWritesNothing();
    void failedSaveIsReported_data();
    void failedSaveIsReported();

private:
    // Three round columns (70/60, 50, 30; 30 shots at most among the opening rounds) and
    // seven archers in three groups, one of them withdrawn and one without any result; see
    // resultRows for what they shot.
    int addResultsCompetition();
    // Recurve men's teams in a bracket from the 1/8 and compound mixed teams shot as one
    // cumulative round; see teamRows.
    int addTeamCompetition();
    // Returns the new team's id, which addMatch and addEnds need. The city is derived from the
    // title and comes back as the region of the team's row.
    int addTeam(int comp, const QString &title, int category, int gender, int points = 0);
    // Writes one team's side of a match, so a full match takes two calls, each naming the other
    // team as competitor. winer is 1 for the winner, -1 for the loser and 0 where nobody is
    // beaten.
    void addMatch(int comp, int team, int round, int pair, int winer, const QVariant &setResult,
                  int competitor = 0, int duel = 0);
    // stage takes the same numbers as the round of addMatch: 8, 4 and 2 for the 1/8, 1/4 and 1/2,
    // and 1 for the final.
    void addEnds(int comp, int team, int stage, const QList<int> &ends,
                 const QList<int> &shootOff = {});
    // An ExcelReports on comp whose folder choice answers folder and whose opener and error
    // report are recorded.
    std::unique_ptr<ExcelReports> makeReports(int comp, const QString &folder);
    static void runSlot(ExcelReports &reports, const QString &slot);

    // Held by pointer so that each test gets a new database, and so that a test bringing its own
    // can let this one go early.
    std::unique_ptr<TestDatabase> db;
    QString m_suggested;
    QList<QUrl> m_opened;
    QStringList m_errors;
};

void TestExcelReports::initTestCase()
{
    // Standing in initTestCase(), a skip here passes over the whole class and not just one test.
    SKIP_UNLESS_BACKEND_AVAILABLE();
}

void TestExcelReports::init()
{
    db = std::make_unique<TestDatabase>();
    // The context is one instance that outlives the database of each test, so its division lists
    // are requested again once the new database is in place.
    AppContext *context = AppContext::instance();
    context->divizions(true);
    context->divizionNames(true);
    context->divizionsById(true);
    context->divizionShortNames(true);
    m_suggested.clear();
    m_opened.clear();
    m_errors.clear();
}

void TestExcelReports::cleanup()
{
    // The pointer may already be empty after workbookAgreesWithPrintout; resetting it again does
    // nothing.
    db.reset();
}

int TestExcelReports::addResultsCompetition()
{
    const int comp = db->addCompetition(QStringLiteral("Кубок области"));
    // The arguments after the competition are round number, distance, series, shots in all and
    // target face. Rounds 1 to 3 give the columns, and the 30 shots here, not the 36 of the next
    // line, decide which tie columns are shown.
    db->addRound(comp, 1, 70, 10, 30, 0, 2);
    db->addRound(comp, 1, 60, 12, 36, 0, 1); // same number: joins the column, shots ignored
    db->addRound(comp, 2, 50, 10, 30, 0);
    db->addRound(comp, 3, 30, 10, 30, 0);
    const int X = TestDatabase::X;
    // The one archer with every field filled. Level 7 prints as "КМС" and an achieved level of 0
    // as "бр".
    const int petrov = db->addArcher(
        comp, QStringLiteral("Петров"), QStringLiteral("Пётр"), 2, 0,
        {{"level", 7}, {"result_level", 0}, {"region", "Москва"}, {"bdate", "01.02.2000"}});
    // The two rounds make 29 + 27 = 56, with two tens and 1 + 3 = 4 nines.
    db->addSeries(petrov, 1, 1, {10, 10, 9});
    db->addSeries(petrov, 2, 1, {9, 9, 9});
    const int ivanov = db->addArcher(comp, QStringLiteral("Иванов"), QStringLiteral("Иван"), 2, 0,
                                     {{"level", 11}, {"result_level", 12}});
    // 30 points with three tens, as the inner ten counts among them; second place, since 30 is
    // below 56.
    db->addSeries(ivanov, 1, 1, {X, 10, 10});
    const int sidorov = db->addArcher(comp, QStringLiteral("Сидоров"), QStringLiteral("Сидор"), 2,
                                      0, {{"level", -1}, {"result_level", -1}});
    // A result of a round number the competition no longer has.
    db->insert(QStringLiteral("round_results"),
               {{"archer_id", sidorov}, {"round", 5}, {"result", 7}});
    // Withdrawn with the best total of his group.
    const int snyatov = db->addArcher(comp, QStringLiteral("Снятов"), QStringLiteral("Семён"), 2, 0,
                                      {{"dropped", 1}, {"dropped_comment", "болезнью"}});
    // 30 + 30 = 60 beats the leader's 56, so a place given by mistake would push the whole group
    // down.
    db->addSeries(snyatov, 1, 1, {10, 10, 10});
    db->addSeries(snyatov, 2, 1, {10, 10, 10});
    const int yolkina = db->addArcher(comp, QStringLiteral("Ёлкина"), QStringLiteral("Анна"), 2, 1);
    db->addSeries(yolkina, 1, 1, {8, 8, 8});
    // No series at all: she is still listed and placed after the archer with results, but her
    // figures stay empty instead of reading 0.
    db->addArcher(comp, QStringLiteral("Безрезультатная"), QStringLiteral("Алла"), 2, 1);
    const int kuznetsov =
        db->addArcher(comp, QStringLiteral("Кузнецов"), QStringLiteral("Олег"), 1, 0);
    // Only round 3 is shot, so the 10 must land in the last column with the first two left empty.
    db->addSeries(kuznetsov, 3, 1, {10});
    // Another competition's archer stays out.
    const int other = db->addCompetition(QStringLiteral("Другой"));
    // A full 30 in the same division and gender, so a query that forgot the competition would show
    // him among the recurve men.
    db->addSeries(db->addArcher(other, QStringLiteral("Чужой"), QStringLiteral("Ч"), 2, 0), 1, 1,
                  {10, 10, 10});
    return comp;
}

void TestExcelReports::resultRows()
{
    const int comp = addResultsCompetition();
    const Workbooks::ResultsSheet sheet = Workbooks::readResults(comp);
    QCOMPARE(sheet.roundColumns, QStringList({"70/60", "50", "30"}));
    // The 60 m round has 36 shots but shares number 1 with the 70 m round that opened the column,
    // so it does not raise the maximum.
    QCOMPARE(sheet.maxShots, 30);

    AppContext *context = AppContext::instance();
    QStringList titles;
    QStringList rows;
    // Flattens the groups into one list; the places that restart at 1 still show where each group
    // begins.
    for (const Workbooks::ResultsGroup &g : sheet.groups) {
        titles << g.title;
        for (const Workbooks::ResultsRow &r : g.rows)
            rows << joined(r);
    }
    // Groups as the printed results order them: division display order (recurve before
    // compound), then gender; places restart in each; the withdrawn archer follows his group
    // without a place and moves nobody down; no figures without results; levels outside the
    // table and a negative achieved level print nothing, an achieved level of 0 prints "бр".
    QCOMPARE(titles, QStringList({context->disciplineTitle(comp, 2, 0, false, false),
                                  context->disciplineTitle(comp, 2, 1, false, false),
                                  context->disciplineTitle(comp, 1, 0, false, false)}));
    // The third archer shows a total of 7 with all three columns empty: his only result belongs to
    // round 5, so the total counts results that no column displays.
    QCOMPARE(rows, QStringList({
                       "1|Петров Пётр|01.02.2000|КМС|Москва|29,27,|56|2|4|бр",
                       "2|Иванов Иван||||30,,|30|3|0|",
                       "3|Сидоров Сидор||||,,|7|0|0|",
                       "|Снятов Семён||бр||30,30,|60|6|0|бр",
                       "1|Ёлкина Анна||бр||24,,|24|0|0|бр",
                       "2|Безрезультатная Алла||бр||,,||||бр",
                       "1|Кузнецов Олег||бр||,,10|10|1|0|бр",
                   }));
}

void TestExcelReports::tieColumns_data()
{
    QTest::addColumn<QList<int>>("roundShots"); // shots of rounds n = 1, 2, ... in order;
                                                // a negative entry shares the previous n
    QTest::addColumn<QString>("heads");
    QTest::addColumn<QString>("counts");
    // All cases shoot the same X, 10, 10, 9, 8. From 36 shots on the columns are X and 10, which
    // gives 1 and 3.
    QTest::newRow("36 shots: X and 10") << QList<int>{36} << "X|10"
                                        << "1|3";
    // The same arrows under the headings 10 and 9 give 3, the X included, and 1.
    QTest::newRow("below 36: 10 and 9") << QList<int>{30} << "10|9"
                                        << "3|1";
    // The 72 shots would bring the X and 10 columns if they counted, but that round only joins the
    // column which the 30 shots opened.
    QTest::newRow("a larger round of the same number does not count")
        << QList<int>{30, -72} << "10|9"
        << "3|1";
    QTest::newRow("the largest opening round counts") << QList<int>{30, 36} << "X|10"
                                                      << "1|3";
}

// The tie columns follow the most shots of the rounds that open a column; the 10 count
// includes inner tens.
void TestExcelReports::tieColumns()
{
    QFETCH(QList<int>, roundShots);
    QFETCH(QString, heads);
    QFETCH(QString, counts);
    const int comp = db->addCompetition(QStringLiteral("Турнир"));
    // Only a positive entry moves the number on: {30, -72} gives two rounds numbered 1, while {30,
    // 36} gives rounds 1 and 2. A list therefore has to begin with a positive entry.
    int n = 0;
    for (const int shots : roundShots)
        db->addRound(comp, shots < 0 ? n : ++n, 18, 10, qAbs(shots), 0);
    const int archer = db->addArcher(comp, QStringLiteral("Лучник"), QStringLiteral("Л"), 2, 0);
    db->addSeries(archer, 1, 1, {TestDatabase::X, 10, 10, 9, 8});

    // The sheet is written into a document in memory and read from there, so no file is involved.
    Xlsx::Document doc;
    const Workbooks::ResultsSheet sheet = Workbooks::readResults(comp);
    Workbooks::writeResults(doc, sheet);
    // Five fixed columns come before the rounds and the total follows them, so the tie columns are
    // columns + 7 and columns + 8. Row 1 has the headings, row 2 the group title and row 3 the
    // archer.
    const int columns = int(sheet.roundColumns.size());
    QCOMPARE(doc.value(1, columns + 7).toString() + "|" + doc.value(1, columns + 8).toString(),
             heads);
    QCOMPARE(doc.value(3, columns + 7).toString() + "|" + doc.value(3, columns + 8).toString(),
             counts);
}

void TestExcelReports::resultsFile()
{
    const int comp = addResultsCompetition();
    QTemporaryDir folder;
    auto reports = makeReports(comp, folder.path());
    reports->results();
    QCOMPARE(m_errors, QStringList());
    // The checks read the saved file through a separate reader rather than the document that wrote
    // it, so they cover the saving as well.
    XlsxReader book(folder.filePath(QStringLiteral("Results.xlsx")));
    QVERIFY2(book.isValid(), qPrintable(book.error()));

    QCOMPARE(book.rowValues(1), QStringList({"N", "ФИО", "Дата рождения", "Разряд", "Регион",
                                             "70/60м", "50м", "30м", "Σ", "10", "9", "Норматив"}));
    QCOMPARE(book.rowLook(1), HeaderLook);
    QCOMPARE(book.cellLook(1, 12), HeaderLook);

    // Groups in display order: recurve men and women, then compound men.
    QCOMPARE(book.merges(), QStringList({"A2:K2", "A7:K7", "A10:K10"}));
    // Row numbers follow from the groups: a title in row 2 with four men in rows 3 to 6, a title
    // in row 7 with two women, and a title in row 10 with one man.
    QCOMPARE(book.cell(2, 1).value,
             AppContext::instance()->disciplineTitle(comp, 2, 0, false, false));
    QCOMPARE(book.cell(7, 1).value,
             AppContext::instance()->disciplineTitle(comp, 2, 1, false, false));
    QCOMPARE(book.cell(10, 1).value,
             AppContext::instance()->disciplineTitle(comp, 1, 0, false, false));
    QCOMPARE(book.cellLook(2, 1), GroupLook);
    // Column 11 is the last of the merged range A:K, so the look has to reach the whole range and
    // not just its first cell.
    QCOMPARE(book.cellLook(2, 11), GroupLook);

    QCOMPARE(book.rowValues(3), QStringList({"1", "Петров Пётр", "01.02.2000", "КМС", "Москва",
                                             "29", "27", "", "56", "2", "4", "бр"}));
    // Place, round results, total and the tie counts are numbers a spreadsheet can sort and
    // sum; names, dates and levels are texts.
    for (const int column : {1, 6, 7, 9, 10, 11})
        QVERIFY2(book.hasCell(3, column) && !book.cell(3, column).text,
                 qPrintable(XlsxReader::cellName(3, column)));
    // Together with the loop above this covers every filled cell of the row; column 8 is left out
    // because that round was not shot.
    for (const int column : {2, 3, 4, 5, 12})
        QVERIFY2(book.cell(3, column).text, qPrintable(XlsxReader::cellName(3, column)));
    // No value, no figure: the round not shot, the withdrawn archer's place, the figures of
    // an archer without results.
    QCOMPARE(book.cell(3, 8).value, QString());
    QCOMPARE(book.rowValues(6),
             QStringList({"", "Снятов Семён", "", "бр", "", "30", "30", "", "60", "6", "0", "бр"}));
    // The place of a withdrawn archer must be empty, not a 0 that a spreadsheet would sort to the
    // top.
    QCOMPARE(book.cell(6, 1).value, QString());
    QCOMPARE(book.rowValues(9), QStringList({"2", "Безрезультатная Алла", "", "бр", "", "", "", "",
                                             "", "", "", "бр"}));
    // Only the first eleven columns carry the cell look.
    QCOMPARE(book.cellLook(3, 1), CellLook);
    QCOMPARE(book.cellLook(3, 11), CellLook);
    // The last column, the norm, has the header look in row 1 but none in the rows below.
    QCOMPARE(book.cellLook(3, 12), QString());
    QCOMPARE(book.columnLook(11), CellLook);
    QCOMPARE(book.columnLook(12), QString());

    QCOMPARE(book.columnWidth(1), 3.0);
    QCOMPARE(book.columnWidth(2), 40.0);
    QCOMPARE(book.columnWidth(3), 14.0);
    // A width cannot be negative: -1 is what the reader answers for a column whose width the
    // workbook leaves alone.
    QCOMPARE(book.columnWidth(4), -1.0);
    // One header row, three group titles and 4 + 2 + 1 archers make 11, so nothing is written
    // below the last group.
    QCOMPARE(book.lastRow(), 11);
}

void TestExcelReports::workbookAgreesWithPrintout_data()
{
    QTest::addColumn<int>("face");          // the round's target face
    QTest::addColumn<QStringList>("names"); // the archers, in the order they are entered
    QTest::addColumn<Entry>("entry");
    // The same lines are expected from the printed results and from the workbook, so a case states
    // its outcome once.
    QTest::addColumn<QStringList>("lines"); // "place|name|total|10|9", highest first
    // clang-format off
    QTest::newRow("a tie broken by tens") << 0 << QStringList{"Ровный", "Десяточник"}
        << Entry{[](ServiceFixture &fx, const QList<int> &a, Results &) {
               // Both archers reach 27, here with three nines and no ten. This one is entered
               // first yet must come second, so the order of entry cannot pass for the tie break.
               QVERIFY(fx.api->serie(a[0], 1, 1, shotsOf({9, 9, 9}, 1, 1)));
               QVERIFY(fx.api->serie(a[1], 1, 1, shotsOf({10, 9, 8}, 1, 1)));
           }}
        << QStringList{"1|Десяточник А|27|1|1", "2|Ровный А|27|0|3"};
    // Sums typed without shots count nothing; the tens typed over them in the results table
    // are kept in the round rows, and break the tie.
    QTest::newRow("tens typed over series sums") << 0 << QStringList{"Первый", "Второй"}
        << Entry{[](ServiceFixture &fx, const QList<int> &a, Results &table) {
               // Sums alone leave both archers at 27 with no tens or nines, a full tie until the
               // table is edited below.
               QVERIFY(fx.api->serie_sum(a[0], 1, 1, 27));
               QVERIFY(fx.api->serie_sum(a[1], 1, 1, 27));
               // Column 2 of the table holds the archer's id and column 6 the tens of the round.
               // The rows are searched by id because their order is not that of the names, and a
               // cell without an item is passed over.
               for (int r = 0; r < table.rowCount(); ++r)
                   if (table.item(r, 2) && table.item(r, 2)->text().toInt() == a[1])
                       table.item(r, 6)->setText(QStringLiteral("2"));
               // Keeps handling events until the edited value is in the database; reading the
               // reports earlier could miss it.
               QTRY_COMPARE(fx.db.value(QStringLiteral("SELECT tens FROM round_results "
                                                       "WHERE archer_id = ?"), {a[1]}).toInt(), 2);
           }}
        << QStringList{"1|Второй А|27|2|0", "2|Первый А|27|0|0"};
    // An 11 of "5,8,10,11" is no ten: the one with three tens is first.
    QTest::newRow("an 11 is no ten") << 4 << QStringList{"Одиннадцать", "Три десятки"}
        << Entry{[](ServiceFixture &fx, const QList<int> &a, Results &) {
               // 11 + 11 + 8 is 30, the same as three tens. If an 11 counted as a ten, this archer
               // would show two of them instead of 0.
               QVERIFY(fx.api->serie(a[0], 1, 1, shotsOf({11, 11, 8}, 1, 1)));
               QVERIFY(fx.api->serie(a[1], 1, 1, shotsOf({10, 10, 10}, 1, 1)));
           }}
        << QStringList{"1|Три десятки А|30|3|0", "2|Одиннадцать А|30|0|0"};
    // clang-format on
}

// The results workbook places, orders and counts the archers as the printed qualification
// results do.
void TestExcelReports::workbookAgreesWithPrintout()
{
    QFETCH(int, face);
    QFETCH(QStringList, names);
    QFETCH(Entry, entry);
    QFETCH(QStringList, lines);
    // The fixture below brings a database of its own, so the one made by init() is released before
    // it is set up.
    db.reset();
    ServiceFixture fx;
    const int comp = fx.db.addCompetition(QStringLiteral("Первенство"));
    fx.db.addRound(comp, 1, 18, 10, 30, face);
    QList<int> archers;
    for (const QString &name : names)
        archers << fx.db.addArcher(comp, name, QStringLiteral("А"), 2, 0);
    fx.api->archers(comp, 0);
    // The table is filled before the scores are entered, because a case may look for an archer's
    // row in it and type there.
    Results table(nullptr);
    table.compId = comp;
    table.setRoundColumns(1);
    table.updateData();
    entry.enter(fx, archers, table);
    // A failed check inside the entry function only left that function. Without this return the
    // test would go on and compare results that were never entered.
    if (QTest::currentTestFailed())
        return;

    // On paper: the rows of the printed results.
    QStringList printed;
    // Prints round 1 only, the single round of the competition, and picks the same five fields
    // that are taken from the workbook below.
    for (const ReportRecord &r :
         DocumentRows::qualificationResults(ReportContext::current(comp), {1}, {}, 0).rows)
        printed << QStringList{r.value("NN"), r.value("firstname") + " " + r.value("lastname"),
                               r.value("result"), r.value("tens"), r.value("nines")}
                       .join('|');
    QCOMPARE(printed, lines);

    // In the workbook, as saved: a group heading, then the archers (N, name, ..., round, Σ,
    // 10, 9).
    QTemporaryDir folder;
    auto reports = makeReports(comp, folder.path());
    reports->results();
    XlsxReader book(folder.filePath(QStringLiteral("Results.xlsx")));
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    // With one round column the total has index 6 and the tie counts 7 and 8. The headings are
    // checked first, so that the indexes used below are known to mean these figures.
    QCOMPARE(book.rowValues(1).mid(6, 3), (QStringList{"Σ", "10", "9"}));
    QStringList saved;
    // All archers share one division and gender, so there is a single group title in row 2 and
    // every row from 3 on is an archer. value() gives an empty string where a row is shorter.
    for (int row = 3; row <= book.lastRow(); ++row) {
        const QStringList v = book.rowValues(row);
        saved << QStringList{v.value(0), v.value(1), v.value(6), v.value(7), v.value(8)}.join('|');
    }
    QCOMPARE(saved, lines);
}

void TestExcelReports::teamPlace_data()
{
    // Positions up to 8 keep their own place; after that teams share the first place of their
    // block: 9 to 16 are ninth, 17 to 32 seventeenth and those from 33 on thirty-third. The data
    // takes both ends of the blocks.
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("place");
    for (const auto &[position, place] :
         {std::pair{1, 1}, {8, 8}, {9, 9}, {16, 9}, {17, 17}, {32, 17}, {33, 33}, {50, 33}})
        QTest::addRow("%d", position) << position << place;
}

void TestExcelReports::teamPlace()
{
    QFETCH(int, position);
    QFETCH(int, place);
    QCOMPARE(Workbooks::teamPlace(position), place);
}

void TestExcelReports::teamFinalType_data()
{
    QTest::addColumn<int>("finalType");
    QTest::addColumn<int>("teamFinalType");
    QTest::addColumn<int>("expected");
    // In the result 1 means cumulative scoring and 2 set points; a competition without the setting
    // falls back to set points.
    QTest::newRow("no setting: set points") << 0 << 0 << 2;
    QTest::newRow("cumulative") << 1 << 0 << 1;
    QTest::newRow("set points") << 2 << 0 << 2;
    // The team setting wins over the general one. The compound division of addTeamCompetition
    // relies on this pairing.
    QTest::newRow("one cumulative round over set points") << 2 << 1 << 1;
}

void TestExcelReports::teamFinalType()
{
    QFETCH(int, finalType);
    QFETCH(int, teamFinalType);
    QFETCH(int, expected);
    QCOMPARE(Workbooks::teamFinalType(finalType, teamFinalType), expected);
}

void TestExcelReports::teamStageText_data()
{
    QTest::addColumn<QString>("setResult");
    QTest::addColumn<QStringList>("ends");
    QTest::addColumn<bool>("duel");
    QTest::addColumn<int>("opponent"); // the opponent's last shoot-off arrow, -1 none
    QTest::addColumn<int>("finalType");
    QTest::addColumn<QString>("text");
    // Four ends with a sum of 222. Entries after the fourth are shoot-off arrows, written behind a
    // T.
    const QStringList match = {"55", "54", "56", "57"};
    // clang-format off
    QTest::newRow("set points") << "5" << match << false << -1 << 2 << "5 55,54,56,57";
    QTest::newRow("cumulative") << "5" << match << false << -1 << 1 << "5 222";
    // Without ends the text is empty, even though a set result and the duel tick are there.
    QTest::newRow("no ends") << "5" << QStringList() << true << 27 << 2 << "";
    // The space after the set result stays when the result is missing. Mixed teams in teamRows
    // show the same leading space.
    QTest::newRow("no set result") << "" << match << false << -1 << 2 << " 55,54,56,57";
    QTest::newRow("fewer ends, cumulative") << "1" << QStringList{"50", "51"} << false << -1 << 1 << "1 101";
    // The star needs both the duel tick and a last arrow equal to the opponent's. The next two
    // cases each take away one of these conditions.
    QTest::newRow("shoot-off won on equal arrows") << "5" << match + QStringList{"27"} << true << 27 << 2 << "5 55,54,56,57,T27*";
    QTest::newRow("shoot-off without the duel tick") << "5" << match + QStringList{"27"} << false << 27 << 2 << "5 55,54,56,57,T27";
    QTest::newRow("shoot-off, other arrow") << "5" << match + QStringList{"27"} << true << 26 << 2 << "5 55,54,56,57,T27";
    // The sum stops at the four ends: 222 and not 249, with the arrow shown apart.
    QTest::newRow("shoot-off, cumulative") << "5" << match + QStringList{"27"} << true << 27 << 1 << "5 222,T27*";
    // Only the last arrow is compared with the opponent's, here 10 with 10, and the star goes
    // behind it alone.
    QTest::newRow("shoot-off arrows joined, last one marked") << "5" << match + QStringList{"9", "9", "10"} << true << 10 << 2 << "5 55,54,56,57,T9,9,10*";
    // clang-format on
}

void TestExcelReports::teamStageText()
{
    QFETCH(QString, setResult);
    QFETCH(QStringList, ends);
    QFETCH(bool, duel);
    QFETCH(int, opponent);
    QFETCH(int, finalType);
    QFETCH(QString, text);
    // The table writes -1 for an opponent without a shoot-off arrow, which the function expects as
    // an empty optional.
    QCOMPARE(Workbooks::teamStageText(setResult, ends, duel,
                                      opponent < 0 ? std::nullopt : std::optional<int>(opponent),
                                      finalType),
             text);
}

int TestExcelReports::addTeam(int comp, const QString &title, int category, int gender, int points)
{
    // Gender 2 stands for mixed teams here, and ttype has to agree with it, so it is derived and
    // not passed in.
    return db->insert(QStringLiteral("teams"), {{"comp_id", comp},
                                                {"title", title},
                                                {"city", title + QStringLiteral("-град")},
                                                {"points", points},
                                                {"category", category},
                                                {"gender", gender},
                                                {"ttype", gender == 2 ? "m" : "t"}});
}

void TestExcelReports::addMatch(int comp, int team, int round, int pair, int winer,
                                const QVariant &setResult, int competitor, int duel)
{
    db->insert(QStringLiteral("team_rounds"), {{"comp_id", comp},
                                               {"team_id", team},
                                               {"round", round},
                                               {"pair", pair},
                                               {"winer", winer},
                                               {"set_result", setResult},
                                               {"competitor", competitor},
                                               {"duel", duel}});
}

void TestExcelReports::addEnds(int comp, int team, int stage, const QList<int> &ends,
                               const QList<int> &shootOff)
{
    // Ends are numbered from 1 in the order given.
    for (int i = 0; i < ends.size(); ++i)
        db->insert(QStringLiteral("team_shots"), {{"comp_id", comp},
                                                  {"team_id", team},
                                                  {"final", stage},
                                                  {"serie", i + 1},
                                                  {"result", ends[i]}});
    // Every shoot-off arrow goes under series 5, the number after the four regular ends, so
    // several arrows share it.
    for (const int arrow : shootOff)
        db->insert(QStringLiteral("team_shots"), {{"comp_id", comp},
                                                  {"team_id", team},
                                                  {"final", stage},
                                                  {"serie", 5},
                                                  {"result", arrow}});
}

int TestExcelReports::addTeamCompetition()
{
    const int comp = db->addCompetition(QStringLiteral("Командное первенство"));
    // Set points for recurve and one cumulative round for compound: the two ways of ranking that
    // teamRows covers.
    db->insert(QStringLiteral("comp_final_set"),
               {{"comp_id", comp}, {"category", 2}, {"final_type", 2}, {"team_final_type", 0}});
    db->insert(QStringLiteral("comp_final_set"),
               {{"comp_id", comp}, {"category", 1}, {"final_type", 2}, {"team_final_type", 1}});

    // Recurve men, a bracket from the 1/8 (entered in an order unlike the result).
    addTeam(comp, QStringLiteral("Кедр"), 2, 0, 1500); // no matches at all
    const int a = addTeam(comp, QStringLiteral("Альфа"), 2, 0, 1800);
    const int b = addTeam(comp, QStringLiteral("Бета"), 2, 0, 1790);
    const int e = addTeam(comp, QStringLiteral("Ёж"), 2, 0, 1700);
    const int z = addTeam(comp, QStringLiteral("Зубр"), 2, 0, 1600);
    const int zh = addTeam(comp, QStringLiteral("Жук"), 2, 0, 1690);
    const int g = addTeam(comp, QStringLiteral("Гамма"), 2, 0, 1780);
    const int d = addTeam(comp, QStringLiteral("Дельта"), 2, 0, 1770);
    const int i = addTeam(comp, QStringLiteral("Ирис"), 2, 0, 1590);
    // The winners of the 1/8 get no ends, so their cells for this stage stay empty although a set
    // result is stored.
    for (const int t : {a, b, g, d, e, zh})
        addMatch(comp, t, 8, 1, 1, QStringLiteral("6"));
    // Loses with 0 set points against 2 for Ирис below and so ends eighth, behind it, although its
    // qualification is better: 1600 against 1590.
    addMatch(comp, z, 8, 7, -1, QStringLiteral("0"));
    addEnds(comp, z, 8, {40, 41, 42, 43});
    addMatch(comp, i, 8, 1, -1, QStringLiteral("2"));
    for (const int t : {a, b, g, d})
        addMatch(comp, t, 4, 1, 1, QStringLiteral("6"));
    // Both beaten in the quarter-finals: 10 set points rank above 9.
    addMatch(comp, e, 4, 2, -1, QStringLiteral("9"));
    // Жук ranks above Ёж although it has fewer qualification points (1690 against 1700), so the
    // set points must decide. Compared as text, "9" would come after "10" and turn the two around.
    addEnds(comp, e, 4, {50, 50, 50, 50});
    addMatch(comp, zh, 4, 3, -1, QStringLiteral("10"));
    for (const int t : {a, b})
        addMatch(comp, t, 2, 1, 1, QStringLiteral("6"));
    // Гамма leaves the semi-final with fewer set points than Дельта, 2 against 3, yet finishes
    // third because it wins the bronze match below.
    addMatch(comp, g, 2, 1, -1, QStringLiteral("2"));
    addMatch(comp, d, 2, 2, -1, QStringLiteral("3"));
    // The gold match, decided by a shoot-off of equal arrows ticked for Альфа.
    addMatch(comp, a, 1, 1, 1, QStringLiteral("5"), b, 1);
    addMatch(comp, b, 1, 1, -1, QStringLiteral("5"), a, 0);
    // Both teams shoot 27 in the shoot-off, and only the duel tick of the match row tells them
    // apart: "T27*" for Альфа and "T27" for Бета.
    addEnds(comp, a, 1, {55, 54, 56, 57}, {27});
    addEnds(comp, b, 1, {54, 56, 55, 57}, {27});
    // Pair 2 of round 1 is the bronze match, and pair 1 the gold one.
    addMatch(comp, g, 1, 2, 1, QStringLiteral("6"));
    // Дельта has ends of the bronze match but no entry of it.
    addEnds(comp, d, 1, {50, 51, 52, 53});

    // Compound mixed teams shot as one cumulative round: ranked by their totals.
    const int m1 = addTeam(comp, QStringLiteral("Микс-1"), 1, 2, 600);
    const int m2 = addTeam(comp, QStringLiteral("Микс-2"), 1, 2, 610);
    const int m3 = addTeam(comp, QStringLiteral("Микс-3"), 1, 2, 620);
    for (const int t : {m1, m2, m3})
        addMatch(comp, t, 1, 0, 0, QVariant());
    // 40 + 40 + 40 + 30 = 150. With no set result stored, the final cell shows just this sum
    // behind a space.
    addEnds(comp, m1, 1, {40, 40, 40, 30});
    addEnds(comp, m2, 1, {40, 40, 40, 40});
    addEnds(comp, m3, 1, {35, 35, 35, 35});

    // Another competition's team stays out.
    addTeam(db->addCompetition(QStringLiteral("Другой")), QStringLiteral("Чужие"), 2, 0);
    return comp;
}

void TestExcelReports::teamRows()
{
    const int comp = addTeamCompetition();
    const QList<Workbooks::TeamGroup> groups = Workbooks::readTeamResults(comp);
    QStringList titles;
    QStringList rows;
    // Flattened as in resultRows; the place returns to 1 where the mixed teams begin.
    for (const Workbooks::TeamGroup &g : groups) {
        titles << g.title;
        for (const Workbooks::TeamRow &r : g.rows)
            rows << joined(r);
    }
    // Divisions in display order (recurve first); empty groups leave no heading.
    QCOMPARE(titles, QStringList({"Классический лук - Мужчины", "Блочный лук - Микс"}));
    // Дельта is fourth without an entry in the final round, and its ends of that stage are still
    // shown. Кедр, which shot no match, closes the list.
    QCOMPARE(rows, QStringList({
                       "1|Альфа|Альфа-град|1800||||5 55,54,56,57,T27*",
                       "2|Бета|Бета-град|1790||||5 54,56,55,57,T27",
                       "3|Гамма|Гамма-град|1780||||",
                       "4|Дельта|Дельта-град|1770|||| 50,51,52,53",
                       "5|Жук|Жук-град|1690||||",
                       "6|Ёж|Ёж-град|1700||9 50,50,50,50||",
                       "7|Ирис|Ирис-град|1590||||",
                       "8|Зубр|Зубр-град|1600|0 40,41,42,43|||",
                       "9|Кедр|Кедр-град|1500||||",
                       "1|Микс-2|Микс-2-град|610|||| 160",
                       "2|Микс-1|Микс-1-град|600|||| 150",
                       "3|Микс-3|Микс-3-град|620|||| 140",
                   }));
}

void TestExcelReports::teamResultsFile()
{
    const int comp = addTeamCompetition();
    QTemporaryDir folder;
    auto reports = makeReports(comp, folder.path());
    reports->TeamResults();
    QCOMPARE(m_errors, QStringList());
    XlsxReader book(folder.filePath(QStringLiteral("TeamResults.xlsx")));
    QVERIFY2(book.isValid(), qPrintable(book.error()));

    // The stage columns start at the 1/8, the earliest round in the data, and are shared by both
    // groups, although the mixed teams fill only the last one.
    QCOMPARE(book.rowValues(1), QStringList({"Место", "Команда", "Регион", "Квалификация", "1/8",
                                             "1/4", "1/2", "Финал"}));
    QCOMPARE(book.rowLook(1), HeaderLook);
    QCOMPARE(book.cellLook(1, 8), HeaderLook);
    QCOMPARE(book.merges(), QStringList({"A2:H2", "A12:H12"}));
    // The nine men's teams take rows 3 to 11 below their title, which puts the second title in row
    // 12.
    QCOMPARE(book.cell(12, 1).value, QStringLiteral("Блочный лук - Микс"));
    QCOMPARE(book.cellLook(12, 1), GroupLook);
    QCOMPARE(book.cellLook(12, 8), GroupLook);

    QCOMPARE(book.rowValues(3),
             QStringList({"1", "Альфа", "Альфа-град", "1800", "", "", "", "5 55,54,56,57,T27*"}));
    // Place and points are numbers, the stage cells texts.
    QVERIFY(!book.cell(3, 1).text);
    QVERIFY(!book.cell(3, 4).text);
    QVERIFY(book.cell(3, 8).text);
    // Row 11 is the team without matches, and it is still given a place.
    QCOMPARE(book.cell(11, 1).value, QStringLiteral("9"));
    // Team rows carry no look of their own.
    for (const int column : {1, 2, 4, 8})
        QCOMPARE(book.cellLook(3, column), QString());
    const QList<double> widths = {7, 30, 30, 15, 18, 18, 18, 18};
    // Columns count from 1 while the list starts at 0, hence the c - 1.
    for (int c = 1; c <= 8; ++c)
        QCOMPARE(book.columnWidth(c), widths[c - 1]);
    // The second title in row 12 is followed by three mixed teams, which ends the sheet at row 15.
    QCOMPARE(book.lastRow(), 15);
}

// The team workbook lists every group's teams in the order and with the places and points of
// the printed team final results, also the teams that shoot no match (by their points).
void TestExcelReports::teamOrderAgreesWithPrintout()
{
    // Лось is added last but has more points than Кедр, 1550 against 1500, so an order by entry
    // would be noticed.
    const int comp = addTeamCompetition();
    addTeam(comp, QStringLiteral("Лось"), 2, 0, 1550); // no matches, more points than Кедр
    const ReportContext context = ReportContext::current(comp);
    QStringList printed;
    for (const ReportRecord &r : DocumentRows::teamFinalResults(context, {}))
        printed << r.value("NN") + "|" + r.value("title") + "|" + r.value("qualification");
    // Built in the form of the printed lines, with the groups one after another, so a different
    // order of groups would fail the test too.
    QStringList saved;
    for (const Workbooks::TeamGroup &g : Workbooks::readTeamResults(comp))
        for (const Workbooks::TeamRow &r : g.rows)
            saved << QString::number(r.place) + "|" + r.title + "|" + text(r.points);
    QCOMPARE(saved, printed);
    // The first eight lines are the teams with matches. Positions 9 and 10 both carry place 9, in
    // line with teamPlace, and stand in the order of their points; the line after them opens the
    // mixed group.
    QCOMPARE(saved.mid(8, 3), (QStringList{"9|Лось|1550", "9|Кедр|1500", "1|Микс-2|610"}));
}

std::unique_ptr<ExcelReports> TestExcelReports::makeReports(int comp, const QString &folder)
{
    // The three hooks replace the folder dialog, the opening of the file and the error message, so
    // the commands run without a user. An empty folder plays the part of a cancelled choice.
    auto reports = std::make_unique<ExcelReports>(nullptr, comp);
    reports->chooseFolder = [this, folder](const QString &suggested) {
        m_suggested = suggested;
        return folder;
    };
    reports->openUrl = [this](const QUrl &url) {
        m_opened << url;
        // Reports success without starting any program; the recorded URL is what the tests look
        // at.
        return true;
    };
    reports->reportError = [this](const QString &message) { m_errors << message; };
    return reports;
}

void TestExcelReports::runSlot(ExcelReports &reports, const QString &slot)
{
    // Any name other than "results" runs the team report, so the slot column of the data has to be
    // spelled exactly.
    if (slot == QLatin1String("results"))
        reports.results();
    else
        reports.TeamResults();
}

void TestExcelReports::savesIntoChosenFolderAndOpens_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("results") << "results"
                             << "Results.xlsx";
    QTest::newRow("team results") << "TeamResults"
                                  << "TeamResults.xlsx";
}

// The workbook replaces an older file in the chosen folder and is opened by its path, even
// where the path holds characters a URL gives a meaning to.
void TestExcelReports::savesIntoChosenFolderAndOpens()
{
    QFETCH(QString, slot);
    QFETCH(QString, fileName);
    // This competition has no teams, so the team case also shows that an empty team workbook is
    // saved and opened.
    const int comp = addResultsCompetition();
    QTemporaryDir base;
    // In a URL "#" begins a fragment and "?" a query, so a URL made by plain joining would lose
    // the end of this path.
    const QString folder = base.filePath(QStringLiteral("Отчёты #1 ?"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(fileName);
    {
        // The block closes the old file before the report is written over it.
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }
    auto reports = makeReports(comp, folder);
    runSlot(*reports, slot);

    QCOMPARE(m_suggested, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    // Turning the URL back into a path proves that the special characters were encoded and not cut
    // off.
    QCOMPARE(m_opened.first().toLocalFile(), path);
    QVERIFY2(XlsxReader(path).isValid(), "the stale file was replaced by a workbook");
    // Hidden files are listed as well, so a temporary file left over from saving would fail the
    // test.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
}

void TestExcelReports::cancelWritesNothing()
{
    const int comp = addResultsCompetition();
    auto reports = makeReports(comp, QString());
    // An empty folder name joined with a file name is a relative path, so a command that ignored
    // the cancel would write into the current directory.
    const QStringList before = QDir::current().entryList(QDir::Files);
    reports->results();
    reports->TeamResults();
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(QDir::current().entryList(QDir::Files), before);
    // The suggested folder is the other place where a file could end up if the cancel were taken
    // for a consent.
    QVERIFY(!QFile::exists(QDir(m_suggested).filePath(QStringLiteral("Results.xlsx"))));
}

void TestExcelReports::failedSaveIsReported_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("kind");
    QTest::newRow("results, read-only folder") << "results"
                                               << "readonly";
    QTest::newRow("results, folder is a file") << "results"
                                               << "file";
    QTest::newRow("team results, name taken by a folder") << "TeamResults"
                                                          << "folder";
}

// A workbook that cannot be saved is reported, and nothing is opened: neither the stale
// file of the same name nor anything else.
void TestExcelReports::failedSaveIsReported()
{
    QFETCH(QString, slot);
    QFETCH(QString, kind);
    const int comp = addResultsCompetition();
    QTemporaryDir base;
    QString folder = base.path();
    // For the third kind of failure this name is given to a folder, so it has to be the exact name
    // the command will use.
    const QString fileName = slot == QLatin1String("results") ? "Results.xlsx" : "TeamResults.xlsx";
    if (kind == QLatin1String("readonly")) {
        // Permissions do not hold the superuser back: the save would succeed and the case would
        // test nothing.
        if (::geteuid() == 0)
            QSKIP("the superuser writes into read-only folders");
        QFile stale(QDir(folder).filePath(fileName));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
        // Closed before the folder is locked, so the old content is on disk when the report tries
        // to save.
        stale.close();
        // Without write permission on the folder no entry can be created or renamed in it. The old
        // file itself stays writable, and the save is still expected to fail.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    } else if (kind == QLatin1String("file")) {
        QFile f(base.filePath(QStringLiteral("notafolder")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The path of a plain file is handed over as the folder, so the workbook's path leads
        // through something that is no directory.
        folder = f.fileName();
    } else {
        // A folder already bears the workbook's name, so no file can be put in its place.
        QVERIFY(QDir(folder).mkdir(fileName));
    }
    auto reports = makeReports(comp, folder);
    runSlot(*reports, slot);
    // Comes before the checks because a failing check returns at once, and QTemporaryDir could not
    // empty a read-only folder when it goes out of scope.
    QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(m_opened.isEmpty());
    // One failure gives one message, which must name the full path in the platform's own notation.
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().contains(QDir::toNativeSeparators(QDir(folder).filePath(fileName))),
             qPrintable(m_errors.first()));
}

QTEST_MAIN(TestExcelReports)
#include "tst_excelreports.moc"
