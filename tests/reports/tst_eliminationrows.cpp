// The rows of the elimination documents from brackets stored as the eliminations store them:
// bracket sheets (slots, byes, targets, scores, place lines), the final order of archers and
// teams, the team grids and the winners list.
#include "core/finals/teamprogression.h"
#include "core/finals/teamseeding.h"
#include "eliminationfixture.h"
#include "reports/documentrows.h"
#include "reports/eliminationrows.h"

#include <QtTest>

#include <memory>

namespace {

QString name(int n)
{
    return QStringLiteral(" Лучник%1 Имя%1").arg(n);
}

// The archers' family names of rows, in order ("Лучник3" ...).
QStringList surnames(const QList<ReportRecord> &rows)
{
    return column(rows, QStringLiteral("firstname"));
}

} // namespace

class TestEliminationRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bracketSheet();
    void sheetsPerGroup();
    void bracketScores_data();
    void bracketScores();
    void finalOrder_data();
    void finalOrder();
    void withdrawnArchers_data();
    void withdrawnArchers();
    void finalResultsPage_data();
    void finalResultsPage();
    void teamFinalOrder();
    void teamGrids();
    void teamDocumentsFromTheTeamProgression();
    void winners();
    void winnersAfterWithdrawals_data();
    void winnersAfterWithdrawals();

private:
    ReportContext context() const { return ReportContext::current(fx->comp); }

    std::unique_ptr<EliminationFixture> fx;
};

void TestEliminationRows::initTestCase()
{
    SKIP_UNLESS_BACKEND_AVAILABLE();
}

void TestEliminationRows::init()
{
    fx = std::make_unique<EliminationFixture>();
}

void TestEliminationRows::cleanup()
{
    fx.reset();
}

// Twelve archers seeded into a 1/8 stage, targets laid out, a shoot-off in the 1/8 and the
// bracket shot to the end.
void TestEliminationRows::bracketSheet()
{
    const QList<int> ids = fx->addGroup(12);
    fx->seed(2, 0, 8);
    fx->layOutTargets();
    // A target row of a pair the stage does not have.
    fx->db.insert("final_targets", {{"comp_id", fx->comp},
                                    {"final", 8},
                                    {"category", 2},
                                    {"gender", 0},
                                    {"pair", 9},
                                    {"target", "99z"}});
    // Seeds 1-4 have byes; seed 9 beats seed 8 on the closest arrow.
    fx->decideStage(8, [&](int a, int) { return a != ids.at(7); });
    fx->ends(ids.at(8), 8, {28, 27, 29, 26, 28});
    fx->ends(ids.at(8), 8, {9}, 6);
    fx->ends(ids.at(7), 8, {28, 27, 29, 26, 28});
    fx->ends(ids.at(7), 8, {9}, 6);
    fx->setResult(ids.at(8), 8, "6", 1);
    fx->setResult(ids.at(7), 8, "5");

    QList<DocumentRows::BracketSheetPage> sheets = DocumentRows::bracketSheets(context());
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets.first().largestStage, 8);
    ReportRecord r = sheets.first().record;
    QCOMPARE(r.value("headertitle"),
             context().disciplineTitle(2, 0, true) + QStringLiteral(" - Финальный раунд"));
    QCOMPARE(r.value("header"), "1");
    QCOMPARE(r.value("final"), "Финал");
    QCOMPARE(r.value("footertitle"), "Кубок области");
    for (int seed = 1; seed <= 12; ++seed) {
        QCOMPARE(r.value(QStringLiteral("field%1").arg(seed)), name(seed));
        QCOMPARE(r.value(QStringLiteral("field%1n").arg(seed)), QString::number(seed));
        QCOMPARE(r.value(QStringLiteral("field%1t").arg(seed)), fx->target(ids.at(seed - 1), 8));
        QVERIFY(!r.value(QStringLiteral("field%1t").arg(seed)).isEmpty());
    }
    for (int slot = 13; slot <= 16; ++slot) {
        QCOMPARE(r.value(QStringLiteral("field%1").arg(slot)), "bye");
        QVERIFY(!r.contains(QStringLiteral("field%1n").arg(slot)));
        QVERIFY(!r.contains(QStringLiteral("field%1t").arg(slot)));
    }
    QCOMPARE(r.value("field9r"), "6 (28,27,29,26,28,T9*)");
    QCOMPARE(r.value("field8r"), "5 (28,27,29,26,28,T9)");
    // The winner of pair p stands at position p of the 1/4: slot 16 + p.
    QCOMPARE(r.value("field17"), name(1));
    QCOMPARE(r.value("field24"), name(9));
    QCOMPARE(r.value("field24t"), fx->target(ids.at(8), 4));
    QVERIFY(!r.value("field24t").isEmpty());
    for (auto it = r.constBegin(); it != r.constEnd(); ++it)
        QVERIFY2(it.value() != "99z", qPrintable(it.key()));

    // Shot to the end, the lower seed losing every match: the place lines name the medallists.
    fx->decideStage(4, [](int a, int b) { return a < b; });
    fx->decideStage(2, [](int a, int b) { return a < b; });
    fx->decideStage(1, [](int a, int b) { return a < b; });
    r = DocumentRows::bracketSheets(context()).first().record;
    QCOMPARE(r.value("field29"), name(1));
    QCOMPARE(r.value("field30"), name(2));
    QCOMPARE(r.value("field33"), name(1));
    QCOMPARE(r.value("field34"), name(2));
    QCOMPARE(r.value("field35"), name(3));
    QVERIFY(!r.contains("field36"));
}

// A sheet per division and gender in display order, men first; a one-gender division's one
// sheet holds both; a bracket of the medal matches alone goes on the smallest grid.
void TestEliminationRows::sheetsPerGroup()
{
    const int barebow = fx->addOneGenderDivision();
    fx->addGroup(4, 2, 0);
    fx->addGroup(2, 2, 1, 280, "Лучница");
    fx->addGroup(2, 1, 0, 290, "Блочник");
    const int man = fx->addGroup(1, barebow, 0, 250, "Бэ").first();
    const int woman = fx->addGroup(1, barebow, 1, 240, "Бэш").first();
    fx->seed(2, 0, 2);
    fx->seed(2, 1, 1);
    fx->seed(1, 0, 1);
    fx->seed(barebow, 0, 1, true);
    QVERIFY(man && woman);

    const ReportContext c = context();
    QStringList expected;
    for (const DivizionRecord &d : c.divisions) {
        const int id = d.value("id").toInt();
        if (id == 2)
            expected << c.disciplineTitle(2, 0, true) << c.disciplineTitle(2, 1, true);
        else if (id == 1 || id == barebow)
            expected << c.disciplineTitle(id, 0, true);
    }
    const QList<DocumentRows::BracketSheetPage> sheets = DocumentRows::bracketSheets(c);
    QStringList titles;
    QList<int> largest;
    for (const auto &s : sheets) {
        titles
            << s.record.value("headertitle").chopped(QStringLiteral(" - Финальный раунд").size());
        largest << s.largestStage;
    }
    QCOMPARE(titles, expected);
    const int barebowSheet = int(expected.indexOf(c.disciplineTitle(barebow, 0, true)));
    QCOMPARE(sheets.at(barebowSheet).record.value("field1"), " Бэ1 Имя1");
    QCOMPARE(sheets.at(barebowSheet).record.value("field2"), " Бэш1 Имя1");
    QCOMPARE(largest.at(expected.indexOf(c.disciplineTitle(2, 0, true))), 2);
    QCOMPARE(largest.at(expected.indexOf(c.disciplineTitle(2, 1, true))), 1);
}

void TestEliminationRows::bracketScores_data()
{
    QTest::addColumn<int>("finalType"); // 0: no settings row
    QTest::addColumn<QString>("winner");
    QTest::addColumn<QString>("loser");
    QTest::newRow("set system") << 2 << "6 (28,27,29,26,28,T9,10*)"
                                << "5 (28,27,29,26,28,T9,10)";
    QTest::newRow("no settings: set system") << 0 << "6 (28,27,29,26,28,T9,10*)"
                                             << "5 (28,27,29,26,28,T9,10)";
    QTest::newRow("cumulative") << 1 << "6 (138,T9,10*)"
                                << "5 (138,T9,10)";
}

// The final shot as five ends and two shoot-off arrows each, the last arrows equal.
void TestEliminationRows::bracketScores()
{
    QFETCH(int, finalType);
    QFETCH(QString, winner);
    QFETCH(QString, loser);
    if (finalType > 0)
        fx->finalType(2, finalType);
    const QList<int> ids = fx->addGroup(2);
    fx->seed(2, 0, 1);
    for (const int id : ids) {
        fx->ends(id, 1, {28, 27, 29, 26, 28});
        fx->ends(id, 1, {9, 10}, 6);
    }
    fx->setResult(ids.at(0), 1, "6", 1);
    fx->setResult(ids.at(1), 1, "5");
    const ReportRecord r = DocumentRows::bracketSheets(context()).first().record;
    QCOMPARE(r.value("field1r"), winner);
    QCOMPARE(r.value("field2r"), loser);
}

void TestEliminationRows::finalOrder_data()
{
    QTest::addColumn<bool>("cumulative");
    QTest::addColumn<int>("teamFinalType");
    QTest::addColumn<QList<int>>("seeds"); // in printed order
    const QList<int> eighthLosers{9, 10, 11, 12, 13, 14, 15, 16};
    const QList<int> reversed{16, 15, 14, 13, 12, 11, 10, 9};
    const QList<int> setOrder =
        QList<int>{2, 1, 3, 4, 6, 5, 8, 7} + eighthLosers + QList<int>{17, 18, 19, 20};
    QTest::newRow("set system") << false << 0 << setOrder;
    QTest::newRow("cumulative") << true << 0
                                << (QList<int>{2, 1, 3, 4, 6, 8, 5, 7} + reversed
                                    + QList<int>{17, 18, 19, 20});
    // The team stage shot as one round changes nothing of the individual order.
    QTest::newRow("set system, team round") << false << 1 << setOrder;
}

// Twenty archers, sixteen of them in a bracket from 1/8: the medallists, the quarter-final
// losers by their quarter-final total (then qualification, or match number with cumulative
// score), the 1/8 losers sharing 9th and the rest sharing 17th. The winners list takes the
// first three of the same order.
void TestEliminationRows::finalOrder()
{
    QFETCH(bool, cumulative);
    QFETCH(int, teamFinalType);
    QFETCH(QList<int>, seeds);
    fx->finalType(2, cumulative ? 1 : 2, teamFinalType);
    const QList<int> ids = fx->addGroup(20);
    auto seedOf = [&](int archer) { return int(ids.indexOf(archer)) + 1; };
    fx->seed(2, 0, 8);
    fx->decideStage(8, [&](int a, int b) { return seedOf(a) < seedOf(b); });
    // Quarter-final totals: seed 6 150, seeds 5 and 8 140, seed 7 130.
    fx->ends(ids.at(5), 4, {30, 30, 30, 30, 30});
    fx->ends(ids.at(4), 4, {28, 28, 28, 28, 28});
    fx->ends(ids.at(7), 4, {30, 30, 30, 30, 20});
    fx->ends(ids.at(6), 4, {26, 26, 26, 26, 26});
    fx->decideStage(4, [&](int a, int b) { return seedOf(a) < seedOf(b); });
    fx->decideStage(2, [&](int a, int b) { return seedOf(a) < seedOf(b); });
    // Seed 2 wins the gold match, seed 3 the bronze.
    fx->decideStage(1, [&](int a, int) { return seedOf(a) == 2 || seedOf(a) == 3; });
    // Seed 16 lost in the 1/8 (set result 4); ends of the 1/4 where he has no entry.
    fx->setResult(ids.at(15), 8, "4");
    fx->ends(ids.at(15), 4, {20, 20});

    const QHash<int, int> places{{ids.at(0), 1}};
    const DocumentRows::FinalResults results =
        DocumentRows::finalResults(context(), ReportRecord{{"n_title", "Место"}}, 0, &places);
    QStringList expected;
    for (const int seed : seeds)
        expected << QStringLiteral("Лучник%1").arg(seed);
    QCOMPARE(surnames(results.rows), expected);
    QCOMPARE(column(results.rows, "NN"),
             QStringList({"1", "2", "3", "4", "5", "6", "7",  "8",  "9",  "9",
                          "9", "9", "9", "9", "9", "9", "17", "17", "17", "17"}));
    const ReportRecord &first = results.rows.first();
    QCOMPARE(first.value("n_title"), "Место");
    QCOMPARE(first.value("headertitle"), context().disciplineTitle(2, 0, true));
    QCOMPARE(first.value("print_f16"), "0");
    QCOMPARE(first.value("fwidth"), "205");
    QCOMPARE(first.value("full_width"), "1755");
    // The qualification place is added where the map has the archer.
    const ReportRecord seed1 = results.rows.at(1);
    QCOMPARE(seed1.value("qualification"), "300 / 1");
    QCOMPARE(results.rows.first().value("qualification"), "299");
    const ReportRecord seed6 = results.rows.at(4);
    QCOMPARE(seed6.value("f4"), cumulative ? " 150" : " 30,30,30,30,30");
    if (!cumulative) {
        const ReportRecord seed16 = results.rows.at(15);
        QCOMPARE(seed16.value("firstname"), "Лучник16");
        QCOMPARE(seed16.value("f8sr"), "4");
        QVERIFY(!seed16.contains("f4sr"));
        QCOMPARE(seed16.value("f4"), " 20,20");
    }

    // The winners list: the same first three.
    const QList<ReportRecord> winners = DocumentRows::winners(context(), false);
    QCOMPARE(surnames(winners), expected.mid(0, 3));
    QCOMPARE(column(winners, "NN"), QStringList({"1", "2", "3"}));
}

void TestEliminationRows::withdrawnArchers_data()
{
    QTest::addColumn<int>("archers"); // Лучник1 (the best qualified) to Лучник<archers>
    QTest::addColumn<int>("pairs");   // of the first stage; 0: no bracket
    QTest::addColumn<bool>("afterBracket");  // Лучник1 withdrawn after the bracket was shot
    QTest::addColumn<QList<int>>("printed"); // archer numbers in printed order
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<QList<int>>("winners");
    // Withdrawn before the eliminations he is seeded nowhere: he used to take the first
    // place of the archers outside the bracket, 17.
    QList<int> outside;
    for (int n = 2; n <= 20; ++n)
        outside << n;
    QTest::newRow("outside the bracket")
        << 20 << 8 << false << (outside + QList<int>{1})
        << QStringList{"1", "2", "3", "4", "5", "6", "7",  "8",  "9",  "9",
                       "9", "9", "9", "9", "9", "9", "17", "17", "17", ""}
        << QList<int>{2, 3, 4};
    // Withdrawn after winning the gold match: the others move up.
    QTest::newRow("gold medallist") << 4 << 2 << true << QList<int>{2, 3, 4, 1}
                                    << QStringList{"1", "2", "3", ""} << QList<int>{2, 3, 4};
    // Without a bracket the best qualified archer used to become the champion.
    QTest::newRow("no bracket, best qualified")
        << 5 << 0 << false << QList<int>{2, 3, 4, 5, 1} << QStringList{"1", "2", "3", "4", ""}
        << QList<int>{2, 3, 4};
}

// A withdrawn archer takes no place in the final results and never stands among the winners,
// in agreement with the qualification results of the same protocol.
void TestEliminationRows::withdrawnArchers()
{
    QFETCH(int, archers);
    QFETCH(int, pairs);
    QFETCH(bool, afterBracket);
    QFETCH(QList<int>, printed);
    QFETCH(QStringList, places);
    QFETCH(QList<int>, winners);
    const QList<int> ids = fx->addGroup(archers);
    auto withdraw = [&] {
        fx->db.exec("UPDATE archers SET dropped = 1 WHERE id = ?", {ids.at(0)});
    };
    if (!afterBracket)
        withdraw();
    if (pairs > 0) {
        fx->seed(2, 0, pairs);
        // The higher seed wins every match, the bronze match too.
        for (int stage = pairs; stage >= 1; stage /= 2)
            fx->decideStage(stage, [](int a, int b) { return a < b; });
    }
    if (afterBracket)
        withdraw();

    auto names = [](const QList<int> &numbers) {
        QStringList out;
        for (const int n : numbers)
            out << QStringLiteral("Лучник%1").arg(n);
        return out;
    };
    const DocumentRows::FinalResults results = DocumentRows::finalResults(context(), {}, 0);
    QCOMPARE(surnames(results.rows), names(printed));
    QCOMPARE(column(results.rows, "NN"), places);

    const QList<ReportRecord> list = DocumentRows::winners(context(), false);
    QCOMPARE(surnames(list), names(winners));
    QCOMPARE(column(list, "NN"), QStringList({"1", "2", "3"}));

    // The qualification results rank the same archer first whom a group without a bracket
    // makes its champion.
    const DocumentRows::Results qualification =
        DocumentRows::qualificationResults(context(), {1}, {}, 30);
    QCOMPARE(qualification.rows.first().value("NN"), "1");
    QCOMPARE(qualification.rows.first().value("firstname"), "Лучник2");
    QCOMPARE(qualification.rows.last().value("firstname"), "Лучник1");
    QCOMPARE(qualification.rows.last().value("NN"), "");
}

void TestEliminationRows::finalResultsPage_data()
{
    QTest::addColumn<bool>("judges");
    QTest::addColumn<bool>("tall");
    QTest::newRow("with a judge") << true << true;
    QTest::newRow("without judges") << false << false;
}

// 50 archers in 4 groups: 54 lines pass the 49 that fit beside the judges' cards, not the
// 54 that fit without them. A bracket from 1/16 shows its column and narrows the others.
void TestEliminationRows::finalResultsPage()
{
    QFETCH(bool, judges);
    QFETCH(bool, tall);
    fx->addGroup(20, 2, 0);
    fx->addGroup(10, 2, 1, 280, "Лучница");
    fx->addGroup(10, 1, 0, 290, "Блочник");
    fx->addGroup(10, 1, 1, 270, "Блочница");
    fx->seed(2, 0, 16);
    const DocumentRows::FinalResults results =
        DocumentRows::finalResults(context(), {}, judges ? 1 : 0);
    QCOMPARE(results.rows.size(), 50);
    QCOMPARE(results.groupTitles, 4);
    QCOMPARE(results.tallRows, tall);
    const ReportRecord &row = results.rows.first();
    QCOMPARE(row.value("fhheight"), tall ? "25" : "20");
    QCOMPARE(row.value("fhheight2"), tall ? "26" : "21");
    QCOMPARE(row.value("print_f32"), "0");
    QCOMPARE(row.value("print_f16"), "1");
    QCOMPARE(row.value("fwidth"), "180");
    QCOMPARE(row.value("fwidth2"), "250");
    QCOMPARE(row.value("fwidth3"), "370");
    QCOMPARE(row.value("full_width"), "1755");
}

// Ten teams from 1/8: places 1 to 8, then 9 and 9; the quarter-final losers by their set
// result as a number; the shoot-off as one sum with the "*" of equal sums; ends at a stage
// without an entry print after an empty set result.
void TestEliminationRows::teamFinalOrder()
{
    const QList<int> t = fx->addTeams(10);
    QList<QPair<int, int>> ticks;
    for (int i = 0; i < 8; ++i)
        ticks.append({t.at(i), 8});
    for (int i = 0; i < 4; ++i)
        ticks.append({t.at(i), 4});
    ticks << QPair<int, int>{t.at(0), 2} << QPair<int, int>{t.at(1), 2}
          << QPair<int, int>{t.at(2), 1} << QPair<int, int>{t.at(0), 1};
    fx->teamBracket(t, 8, ticks);
    fx->teamSetResult(t.at(4), 4, "9");
    fx->teamSetResult(t.at(5), 4, "10");
    fx->teamSetResult(t.at(6), 4, "4");
    fx->teamSetResult(t.at(3), 4, "5", 1);
    fx->teamEnds(t.at(3), 4, {54, 55, 57, 52});
    fx->teamShootOff(t.at(3), 4, {9, 9, 9});
    fx->teamEnds(t.at(4), 4, {54, 55, 57, 52});
    fx->teamShootOff(t.at(4), 4, {10, 8, 9});
    fx->teamEnds(t.at(8), 4, {50, 50});

    const QHash<int, int> places{{t.at(0), 3}};
    QList<ReportRecord> rows = DocumentRows::teamFinalResults(context(), {}, &places);
    QStringList expected;
    // Team 9's stray ends count in the quarter-final total that orders the 1/8 losers.
    for (const int seed : {1, 2, 3, 4, 6, 5, 7, 8, 9, 10})
        expected << QStringLiteral("Команда 0%1").arg(seed);
    QCOMPARE(column(rows, "title"), expected);
    QCOMPARE(column(rows, "NN"), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "9"}));
    QCOMPARE(rows.at(0).value("qualification"), "600 / 3");
    QCOMPARE(rows.at(1).value("qualification"), "590");
    QCOMPARE(rows.at(0).value("headertitle"), context().groupTitle(2, 0));
    QCOMPARE(rows.at(3).value("f4"), "5 54,55,57,52,T27*");
    QCOMPARE(rows.at(5).value("f4"), "9 54,55,57,52,T27");
    QCOMPARE(rows.at(8).value("f4"), " 50,50");
    QVERIFY(!rows.at(0).contains("f4"));

    // One cumulative team round: the ends print as their sum.
    fx->finalType(2, 2, 1);
    rows = DocumentRows::teamFinalResults(context(), {});
    QCOMPARE(rows.at(3).value("title"), "Команда 04");
    QCOMPARE(rows.at(3).value("f4"), "5 218,T27*");
}

// A grid per division and team gender, men, women and mixed teams in that order, byes after
// the last seeded team, the place lines from the final places; none at all in the
// one-round mode.
void TestEliminationRows::teamGrids()
{
    const QList<int> men = fx->addTeams(12, 2, 0);
    const QList<int> women = fx->addTeams(3, 2, 1);
    const QList<int> mixed = fx->addTeams(2, 2, 2);
    fx->teamBracket(men, 8, {});
    fx->teamBracket(women, 2,
                    {{women.at(0), 2}, {women.at(1), 2}, {women.at(0), 1}, {women.at(2), 1}});
    fx->teamBracket(mixed, 1, {}, "m");
    fx->teamSetResult(men.at(4), 8, "5", 1);
    fx->teamEnds(men.at(4), 8, {54, 55, 57, 52});
    fx->teamShootOff(men.at(4), 8, {9, 10, 8});
    fx->teamShootOff(men.at(11), 8, {9, 9, 8});

    QList<DocumentRows::BracketSheetPage> grids = DocumentRows::teamGrids(context());
    QCOMPARE(grids.size(), 3);
    QStringList titles;
    for (const auto &g : grids)
        titles << g.record.value("headertitle");
    const QString round = QStringLiteral(" - Командный раунд");
    QCOMPARE(titles,
             QStringList({context().groupTitle(2, 0) + round, context().groupTitle(2, 1) + round,
                          context().groupTitle(2, 2) + round}));
    QCOMPARE(grids.at(0).largestStage, 8);
    QCOMPARE(grids.at(1).largestStage, 2);
    QCOMPARE(grids.at(2).largestStage, 1);
    const ReportRecord m = grids.at(0).record;
    QCOMPARE(m.value("field1"), " Команда 01");
    QCOMPARE(m.value("field12n"), "12");
    QCOMPARE(m.value("field13"), "bye");
    QCOMPARE(m.value("field16"), "bye");
    QVERIFY(!m.contains("field13n"));
    QCOMPARE(m.value("field5r"), "5 (54,55,57,52,T9,10,8*)");
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        QVERIFY2(!it.key().endsWith('t'), qPrintable(it.key()));
    const ReportRecord w = grids.at(1).record;
    QCOMPARE(w.value("field4"), "bye");
    QCOMPARE(w.value("field9"), " Команда 11");
    QCOMPARE(w.value("field10"), " Команда 12");
    QCOMPARE(w.value("field11"), " Команда 13");

    fx->finalType(2, 1);
    QCOMPARE(DocumentRows::teamGrids(context()).first().record.value("field5r"),
             "5 (218,T9,10,8*)");

    // One cumulative round for every team: no grid at all.
    fx->db.exec("UPDATE team_rounds SET fn = 0 WHERE team_id = ?", {mixed.at(0)});
    QVERIFY(DocumentRows::teamGrids(context()).isEmpty());
}

// The team documents of brackets seeded and decided by the team seeding and progression
// themselves (the other team tests fill the rows directly).
void TestEliminationRows::teamDocumentsFromTheTeamProgression()
{
    const QList<int> t = fx->addTeams(6);
    const QList<int> women = fx->addTeams(2, 2, 1);
    TeamSeeding::Request request;
    request.brackets = {{2, 0, 4}, {2, 1, 1}};
    QString error;
    QVERIFY2(TeamSeeding::seed(fx->comp, request, &error), qPrintable(error));
    const QString tt = QStringLiteral("t");
    auto win = [&](int team, int stage) {
        QCOMPARE(TeamProgression::setWinner(fx->comp, tt, team, stage),
                 TeamProgression::Outcome::Changed);
    };
    // 1/4: teams 1 and 2 have byes, 3 beats 6, 5 beats 4 in a shoot-off of equal last
    // arrows; 1 beats 5 and 3 beats 2 in the semifinals; 2 takes the bronze, 1 the gold.
    win(t.at(0), 4);
    win(t.at(1), 4);
    win(t.at(2), 4);
    for (const int team : {t.at(3), t.at(4)})
        fx->teamEnds(team, 4, {54, 55, 57, 52});
    fx->teamShootOff(t.at(4), 4, {9, 9, 9});
    fx->teamShootOff(t.at(3), 4, {10, 8, 9});
    QCOMPARE(TeamProgression::setShootOff(fx->comp, tt, t.at(4), 4, true),
             TeamProgression::Outcome::Changed);
    win(t.at(0), 2);
    win(t.at(2), 2);
    win(t.at(1), 1);
    win(t.at(0), 1);

    const QList<DocumentRows::BracketSheetPage> grids = DocumentRows::teamGrids(context());
    QCOMPARE(grids.size(), 2);
    QCOMPARE(grids.at(0).largestStage, 4);
    QCOMPARE(grids.at(1).largestStage, 1);
    const ReportRecord m = grids.at(0).record;
    QStringList firstStage;
    for (int k = 1; k <= 8; ++k)
        firstStage << m.value(QStringLiteral("field%1").arg(k));
    QCOMPARE(firstStage, QStringList({" Команда 01", " Команда 02", " Команда 03", " Команда 04",
                                      " Команда 05", " Команда 06", "bye", "bye"}));
    QCOMPARE(m.value("field5r"), " (54,55,57,52,T9,9,9*)");
    QCOMPARE(m.value("field4r"), " (54,55,57,52,T10,8,9)");
    // Semifinals in slots 9-12 by position, the medal matches in 13-16, the places after.
    QCOMPARE(m.value("field9"), " Команда 01");
    QCOMPARE(m.value("field12"), " Команда 05");
    QCOMPARE(m.value("field10"), " Команда 02");
    QCOMPARE(m.value("field11"), " Команда 03");
    QCOMPARE(m.value("field13"), " Команда 01");
    QCOMPARE(m.value("field14"), " Команда 03");
    QCOMPARE(m.value("field17"), " Команда 01");
    QCOMPARE(m.value("field18"), " Команда 03");
    QCOMPARE(m.value("field19"), " Команда 02");
    QCOMPARE(grids.at(1).record.value("field1"), " Команда 11");
    QVERIFY(!women.isEmpty());

    const QList<ReportRecord> rows = DocumentRows::teamFinalResults(context(), {});
    QStringList men;
    for (const ReportRecord &r : rows)
        if (r.value("headertitle") == context().groupTitle(2, 0))
            men << r.value("title") + ":" + r.value("NN");
    QCOMPARE(men, QStringList({"Команда 01:1", "Команда 03:2", "Команда 02:3", "Команда 05:4",
                               "Команда 04:5", "Команда 06:6"}));
    QCOMPARE(rows.at(3).value("f4"), " 54,55,57,52,T27*");
    QCOMPARE(rows.at(4).value("f4"), " 54,55,57,52,T27");
}

// Every printed individual group has three lines (fillers after one or two medallists); team
// groups have no fillers but a frame as high as their lines; no team section without teams.
void TestEliminationRows::winners()
{
    fx->addGroup(1, 2, 0);
    fx->addGroup(2, 2, 1, 280, "Лучница");
    fx->addGroup(5, 1, 0, 290, "Блочник");
    fx->addTeams(1, 2, 0);
    fx->addTeams(2, 2, 1);
    fx->addTeams(4, 2, 2);

    QList<ReportRecord> rows = DocumentRows::winners(context(), true);
    QCOMPARE(rows.size(), 9);
    QHash<QString, QStringList> namesOf;
    for (const ReportRecord &r : rows) {
        QCOMPARE(r.value("headertitle"), "Личные соревнования");
        QCOMPARE(r.value("print_l"), "1");
        namesOf[r.value("htitle")].append(r.value("firstname"));
    }
    QCOMPARE(namesOf.value(context().disciplineTitle(2, 0, true)),
             QStringList({"Лучник1", "", ""}));
    QCOMPARE(namesOf.value(context().disciplineTitle(2, 1, true)),
             QStringList({"Лучница1", "Лучница2", ""}));
    QCOMPARE(namesOf.value(context().disciplineTitle(1, 0, true)),
             QStringList({"Блочник1", "Блочник2", "Блочник3"}));
    const ReportRecord filler = rows.at(1);
    QCOMPARE(filler.keys().size(), 5);
    QCOMPARE(filler.value("print_t"), "0");
    QCOMPARE(rows.at(0).value("print_t"), "1");
    QCOMPARE(rows.at(0).value("print_t1"), "1");
    QCOMPARE(rows.at(0).value("startnewpage"), "1");

    fx->db.exec("UPDATE competitions SET teams = 1 WHERE id = ?", {fx->comp});
    rows = DocumentRows::winners(context(), false);
    QStringList teamFrames;
    for (const ReportRecord &r : rows) {
        if (r.value("headertitle") != QStringLiteral("Командные соревнования"))
            continue;
        teamFrames << r.value("htitle") + ":" + r.value("NN") + ":" + r.value("hheight");
        QCOMPARE(r.value("print_b"), "1");
    }
    const ReportContext c = context();
    QCOMPARE(teamFrames, QStringList({c.groupTitle(2, 0) + ":1:29", c.groupTitle(2, 1) + ":1:59",
                                      c.groupTitle(2, 1) + ":2:59", c.groupTitle(2, 2) + ":1:89",
                                      c.groupTitle(2, 2) + ":2:89", c.groupTitle(2, 2) + ":3:89"}));
}

void TestEliminationRows::winnersAfterWithdrawals_data()
{
    QTest::addColumn<int>("archers"); // Лучник1 (the best qualified) to Лучник<archers>
    QTest::addColumn<int>("pairs");   // of the first stage; 0: no bracket
    QTest::addColumn<QList<int>>("withdrawn"); // after the bracket was shot
    QTest::addColumn<QStringList>("names");    // the group's lines; "" for a filler
    QTest::addColumn<QStringList>("places");

    // clang-format off
    QTest::newRow("two of three left")
        << 3 << 0 << QList<int>{1}
        << QStringList{"Лучник2", "Лучник3", ""} << QStringList{"1", "2", ""};
    QTest::newRow("two of four left after the medal matches")
        << 4 << 2 << QList<int>{1, 3}
        << QStringList{"Лучник2", "Лучник4", ""} << QStringList{"1", "2", ""};
    QTest::newRow("one of two left")
        << 2 << 0 << QList<int>{2}
        << QStringList{"Лучник1", "", ""} << QStringList{"1", "", ""};
    QTest::newRow("every archer withdrawn")
        << 2 << 0 << QList<int>{1, 2} << QStringList() << QStringList();
    QTest::newRow("every medallist withdrawn")
        << 4 << 2 << QList<int>{1, 2, 3, 4} << QStringList() << QStringList();
    // clang-format on
}

// A group that withdrawals leave with fewer than three archers lists those left, in their
// places, then fillers without a place; a group whose archers all withdrew prints nothing,
// while the other groups print as before.
void TestEliminationRows::winnersAfterWithdrawals()
{
    QFETCH(int, archers);
    QFETCH(int, pairs);
    QFETCH(QList<int>, withdrawn);
    QFETCH(QStringList, names);
    QFETCH(QStringList, places);
    const QList<int> ids = fx->addGroup(archers);
    fx->addGroup(1, 2, 1, 280, "Лучница");
    if (pairs > 0) {
        fx->seed(2, 0, pairs);
        // The higher seed wins every match, the bronze match too.
        for (int stage = pairs; stage >= 1; stage /= 2)
            fx->decideStage(stage, [](int a, int b) { return a < b; });
    }
    for (const int n : withdrawn)
        fx->db.exec("UPDATE archers SET dropped = 1 WHERE id = ?", {ids.at(n - 1)});

    const QList<ReportRecord> rows = DocumentRows::winners(context(), false);
    QList<ReportRecord> men, women;
    for (const ReportRecord &r : rows) {
        if (r.value("htitle") == context().disciplineTitle(2, 0, true))
            men.append(r);
        else if (r.value("htitle") == context().disciplineTitle(2, 1, true))
            women.append(r);
        else
            QFAIL(qPrintable(r.value("htitle")));
    }
    QCOMPARE(surnames(men), names);
    QCOMPARE(column(men, "NN"), places);
    QCOMPARE(surnames(women), QStringList({"Лучница1", "", ""}));
    QCOMPARE(column(women, "NN"), QStringList({"1", "", ""}));
}

QTEST_MAIN(TestEliminationRows)
#include "tst_eliminationrows.moc"
