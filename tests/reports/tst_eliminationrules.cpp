// The rules of the elimination documents without a database: every score text form, set
// results as numbers, the final places, the slots, byes and targets of each grid size, the
// final order and the sections of the combined protocol.
#include "core/finals/bracket.h"
#include "reports/bracketsheet.h"
#include "reports/finalranking.h"
#include "reports/placing.h"
#include "reports/protocolplan.h"
#include "reports/scoretext.h"

#include <QtTest>

#include <algorithm>
#include <numeric>

using ScoreText::Frame;
using ScoreText::ShootOff;

Q_DECLARE_METATYPE(ScoreText::Match)
Q_DECLARE_METATYPE(ProtocolPlan::Sections)

namespace {

ScoreText::Match match(const QString &setResult, const QList<int> &ends,
                       const QList<int> &shootOff = {}, bool duel = false,
                       const QList<int> &opponent = {})
{
    ScoreText::Match m;
    m.setResult = setResult;
    m.ends = ends;
    m.shootOff = shootOff;
    m.duel = duel;
    m.opponentShootOff = opponent;
    return m;
}

QString fieldsOf(const ReportRecord &r, const QString &suffix, int from, int to)
{
    QStringList out;
    for (int k = from; k <= to; ++k)
        out.append(r.value(QStringLiteral("field%1%2").arg(k).arg(suffix)));
    return out.join(QLatin1Char('|'));
}

} // namespace

class TestEliminationRules : public QObject
{
    Q_OBJECT

private slots:
    void bracketScores_data();
    void bracketScores();
    void resultScores_data();
    void resultScores();
    void teamResultScores_data();
    void teamResultScores();
    void setResultsAsNumbers();
    void places_data();
    void places();
    void withdrawnTakeNoPlace_data();
    void withdrawnTakeNoPlace();

    void sheetSlots_data();
    void sheetSlots();
    void gridOrder();
    void targetPositions_data();
    void targetPositions();
    void targetsFollowTheProgression_data();
    void targetsFollowTheProgression();
    void sheetRecord();
    void outsideTheGridIsSkipped();

    void archerOrder_data();
    void archerOrder();
    void teamOrder();
    void protocolSections_data();
    void protocolSections();
};

// "R (ends)" on bracket sheets and team grids: the shoot-off arrows joined after "T", the
// winner's "*" when his last arrow equals the opponent's last.
void TestEliminationRules::bracketScores_data()
{
    QTest::addColumn<ScoreText::Match>("m");
    QTest::addColumn<bool>("cumulative");
    QTest::addColumn<QString>("text");
    const QList<int> five{28, 27, 29, 26, 28};
    // clang-format off
    QTest::newRow("set system") << match("6", five) << false << "6 (28,27,29,26,28)";
    QTest::newRow("cumulative") << match("138", five) << true << "138 (138)";
    QTest::newRow("fewer ends, cumulative") << match("55", {28, 27}) << true << "55 (55)";
    QTest::newRow("shoot-off won on equal score")
        << match("6", five, {9}, true, {9}) << false << "6 (28,27,29,26,28,T9*)";
    QTest::newRow("loser of the equal shoot-off")
        << match("5", five, {9}, false, {9}) << false << "5 (28,27,29,26,28,T9)";
    QTest::newRow("shoot-off won outright")
        << match("6", five, {10}, true, {9}) << false << "6 (28,27,29,26,28,T10)";
    QTest::newRow("two arrows, last ones equal")
        << match("6", five, {9, 10}, true, {9, 10}) << false << "6 (28,27,29,26,28,T9,10*)";
    QTest::newRow("two arrows, only first ones equal")
        << match("6", five, {9, 10}, true, {9, 8}) << false << "6 (28,27,29,26,28,T9,10)";
    QTest::newRow("cumulative with two shoot-off arrows")
        << match("138", five, {9, 10}) << true << "138 (138,T9,10)";
    QTest::newRow("no opponent arrows") << match("6", five, {9}, true) << false
                                        << "6 (28,27,29,26,28,T9)";
    QTest::newRow("no set result typed") << match("", {28, 27}) << false << " (28,27)";
    QTest::newRow("nothing shot") << match("6", {}) << false << "";
    // clang-format on
}

void TestEliminationRules::bracketScores()
{
    QFETCH(ScoreText::Match, m);
    QFETCH(bool, cumulative);
    QFETCH(QString, text);
    QCOMPARE(ScoreText::text(m, cumulative, Frame::Parenthesised, ShootOff::Arrows), text);
}

// "R ends" in the individual final results.
void TestEliminationRules::resultScores_data()
{
    QTest::addColumn<ScoreText::Match>("m");
    QTest::addColumn<bool>("cumulative");
    QTest::addColumn<QString>("text");
    const QList<int> five{28, 27, 29, 26, 28};
    // clang-format off
    QTest::newRow("set system") << match("6", five) << false << "6 28,27,29,26,28";
    QTest::newRow("cumulative semifinal shoot-off")
        << match("138", five, {9}) << true << "138 138,T9";
    QTest::newRow("cumulative, two shoot-off results")
        << match("138", five, {9, 10}) << true << "138 138,T9,10";
    QTest::newRow("set system, equal shoot-off won")
        << match("6", five, {10}, true, {10}) << false << "6 28,27,29,26,28,T10*";
    QTest::newRow("ends without an entry") << match("", {28, 27}) << false << " 28,27";
    // clang-format on
}

void TestEliminationRules::resultScores()
{
    QFETCH(ScoreText::Match, m);
    QFETCH(bool, cumulative);
    QFETCH(QString, text);
    QCOMPARE(ScoreText::text(m, cumulative, Frame::Spaced, ShootOff::Arrows), text);
}

// "R ends,Tsum" in the team final results: the "*" when both shoot-off sums are equal.
void TestEliminationRules::teamResultScores_data()
{
    QTest::addColumn<ScoreText::Match>("m");
    QTest::addColumn<bool>("cumulative");
    QTest::addColumn<QString>("text");
    const QList<int> four{54, 55, 57, 52};
    // clang-format off
    QTest::newRow("set system") << match("5", four) << false << "5 54,55,57,52";
    QTest::newRow("equal sums, ticked side")
        << match("5", four, {9, 9, 9}, true, {10, 8, 9}) << false << "5 54,55,57,52,T27*";
    QTest::newRow("equal sums, other side")
        << match("4", four, {10, 8, 9}, false, {9, 9, 9}) << false << "4 54,55,57,52,T27";
    QTest::newRow("different sums")
        << match("5", four, {9, 9, 9}, true, {10, 9, 9}) << false << "5 54,55,57,52,T27";
    QTest::newRow("cumulative") << match("218", four) << true << "218 218";
    QTest::newRow("cumulative with shoot-off") << match("218", four, {9, 9, 9}) << true
                                               << "218 218,T27";
    QTest::newRow("no entry at the stage") << match("", four) << false << " 54,55,57,52";
    // clang-format on
}

void TestEliminationRules::teamResultScores()
{
    QFETCH(ScoreText::Match, m);
    QFETCH(bool, cumulative);
    QFETCH(QString, text);
    QCOMPARE(ScoreText::text(m, cumulative, Frame::Spaced, ShootOff::Total), text);
}

void TestEliminationRules::setResultsAsNumbers()
{
    QStringList typed{"9", "10", "", "2", "6:4", "x"};
    std::stable_sort(typed.begin(), typed.end(), [](const QString &a, const QString &b) {
        return ScoreText::setResultValue(a) > ScoreText::setResultValue(b);
    });
    QCOMPARE(typed, QStringList({"10", "9", "6:4", "2", "", "x"}));
    QCOMPARE(ScoreText::setResultValue(" 7"), 7);
}

void TestEliminationRules::places_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("place");
    for (const auto &[position, place] : QList<QPair<int, const char *>>{{1, "1"},
                                                                         {8, "8"},
                                                                         {9, "9"},
                                                                         {16, "9"},
                                                                         {17, "17"},
                                                                         {32, "17"},
                                                                         {33, "33"},
                                                                         {90, "33"}})
        QTest::addRow("%d", position) << position << QString::fromLatin1(place);
}

void TestEliminationRules::places()
{
    QFETCH(int, position);
    QFETCH(QString, place);
    QCOMPARE(FinalRanking::placeText(position), place);
}

void TestEliminationRules::withdrawnTakeNoPlace_data()
{
    // The group in ranking order, a withdrawn entrant marked with "-".
    QTest::addColumn<QStringList>("ranked");
    QTest::addColumn<QString>("printed"); // entrant:position in printing order, 0 no place
    QTest::addColumn<QString>("podium");
    // clang-format off
    QTest::newRow("nobody withdrawn")     << QStringList{"a", "b", "c", "d"} << "a:1 b:2 c:3 d:4" << "a b c";
    QTest::newRow("withdrawn first")      << QStringList{"-a", "b", "c", "d"} << "b:1 c:2 d:3 a:0" << "b c d";
    QTest::newRow("withdrawn in between") << QStringList{"a", "-b", "c", "-d", "e"} << "a:1 c:2 e:3 b:0 d:0" << "a c e";
    QTest::newRow("short group")          << QStringList{"-a", "b"} << "b:1 a:0" << "b";
    QTest::newRow("all withdrawn")        << QStringList{"-a", "-b"} << "a:0 b:0" << "";
    QTest::newRow("empty")                << QStringList{} << "" << "";
    // clang-format on
}

// A withdrawn entrant follows the others of the group, takes no place, moves nobody down
// and never stands on the podium.
void TestEliminationRules::withdrawnTakeNoPlace()
{
    QFETCH(QStringList, ranked);
    QFETCH(QString, printed);
    QFETCH(QString, podium);
    const auto group =
        Placing::withdrawnLast(ranked, [](const QString &e) { return e.startsWith('-'); });
    QStringList out;
    for (const Placing::Placed<QString> &p : group)
        out << p.entrant.mid(p.entrant.startsWith('-') ? 1 : 0) + ':' + QString::number(p.position);
    QCOMPARE(out.join(' '), printed);
    QStringList top;
    for (const Placing::Placed<QString> &p : Placing::podium(group))
        top << p.entrant;
    QCOMPARE(top.join(' '), podium);
}

// The slots of the stages, largest first, and the place lines after them.
void TestEliminationRules::sheetSlots_data()
{
    QTest::addColumn<int>("largest");
    QTest::addColumn<QString>("stageSlots");
    QTest::addColumn<QList<int>>("placeLines");
    QTest::newRow("final1") << 1 << "1-4" << QList<int>{5, 6};
    QTest::newRow("final2") << 2 << "1-4 5-8" << QList<int>{9, 10, 11};
    QTest::newRow("final4") << 4 << "1-8 9-12 13-16" << QList<int>{17, 18, 19};
    QTest::newRow("final8") << 8 << "1-16 17-24 25-28 29-32" << QList<int>{33, 34, 35};
    QTest::newRow("final16") << 16 << "1-32 33-48 49-56 57-60 61-64" << QList<int>{65, 66, 67};
    QTest::newRow("final32") << 32 << "1-64 65-96 97-112 113-120 121-124 125-128"
                             << QList<int>{129, 130, 131};
}

void TestEliminationRules::sheetSlots()
{
    QFETCH(int, largest);
    QFETCH(QString, stageSlots);
    QFETCH(QList<int>, placeLines);
    QStringList ranges;
    for (const int stage : BracketSheet::stagesOf(largest)) {
        const int base = BracketSheet::stageBase(largest, stage);
        ranges.append(
            QStringLiteral("%1-%2").arg(base + 1).arg(base + BracketSheet::slotCount(stage)));
    }
    QCOMPARE(ranges.join(' '), stageSlots);
    QList<int> lines;
    for (int i = 1; i <= BracketSheet::placeLines(largest); ++i)
        lines.append(BracketSheet::placeBase(largest) + i);
    QCOMPARE(lines, placeLines);
    QCOMPARE(BracketSheet::stageBase(largest, 2 * largest), -1);
}

void TestEliminationRules::gridOrder()
{
    QCOMPARE(BracketSheet::gridOrder(4), QList<int>({1, 4, 3, 2}));
    QCOMPARE(BracketSheet::gridOrder(8), QList<int>({1, 8, 5, 4, 3, 6, 7, 2}));
    QCOMPARE(BracketSheet::gridOrder(16),
             QList<int>({1, 16, 9, 8, 5, 12, 13, 4, 3, 14, 11, 6, 7, 10, 15, 2}));
    // The sheet's columns list the stage tables' winners in the order the progression hands
    // out the next stage's lines.
    for (int n = 2; n <= 32; n *= 2)
        QCOMPARE(BracketSheet::gridOrder(n), Bracket::lineOrder(n));
    QList<int> order = BracketSheet::gridOrder(64);
    std::sort(order.begin(), order.end());
    QList<int> all(64);
    std::iota(all.begin(), all.end(), 1);
    QCOMPARE(order, all);
    QVERIFY(BracketSheet::gridOrder(12).isEmpty());
}

// Which position takes each line of a stage's target list.
void TestEliminationRules::targetPositions_data()
{
    QTest::addColumn<int>("largest");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QList<int>>("positions");
    // A seeded stage: pair p is seed p and seed 2N + 1 - p, the higher seed first.
    QTest::newRow("seeded 1/8") << 8 << 8 << QList<int>{1, 16, 2, 15, 3, 14, 4, 13,
                                                        5, 12, 6, 11, 7, 10, 8, 9};
    QTest::newRow("seeded 1/4") << 4 << 4 << QList<int>{1, 8, 2, 7, 3, 6, 4, 5};
    QTest::newRow("seeded final") << 1 << 1 << QList<int>{1, 2, 0, 0};
    // Entered through the bracket: the lines follow the path of the winners.
    QTest::newRow("1/8 after 1/16")
        << 16 << 8 << QList<int>{1, 16, 9, 8, 5, 12, 13, 4, 3, 14, 11, 6, 7, 10, 15, 2};
    QTest::newRow("1/4 after 1/8") << 8 << 4 << QList<int>{1, 8, 5, 4, 3, 6, 7, 2};
    QTest::newRow("semifinals") << 8 << 2 << QList<int>{1, 4, 3, 2};
    QTest::newRow("medal matches") << 8 << 1 << QList<int>{1, 2, 3, 4};
    QTest::newRow("not on the sheet") << 4 << 8 << QList<int>{};
}

void TestEliminationRules::targetPositions()
{
    QFETCH(int, largest);
    QFETCH(int, stage);
    QFETCH(QList<int>, positions);
    QCOMPARE(BracketSheet::targetPositions(largest, stage), positions);
}

void TestEliminationRules::targetsFollowTheProgression_data()
{
    QTest::addColumn<int>("largest");
    for (const int n : {2, 4, 8, 16, 32})
        QTest::addRow("1/%d", n) << n;
}

// Every match of a whole bracket is decided by the real progression with numbered target
// lists; each entry of a later stage then stands on the line the sheet gives its position.
void TestEliminationRules::targetsFollowTheProgression()
{
    QFETCH(int, largest);
    QList<Bracket::Row> rows;
    for (const Bracket::Seeded &s : Bracket::seedBracket(
             [&] {
                 QList<int> ids(2 * largest);
                 std::iota(ids.begin(), ids.end(), 1);
                 return ids;
             }(),
             largest))
        rows.append({s.id, s.id, largest, s.pair, s.competitor, s.seed, 0, QString()});
    Bracket::TargetLists lists;
    for (const int stage : BracketSheet::stagesOf(largest)) {
        for (int line = 1; line <= BracketSheet::slotCount(stage); ++line)
            lists[stage].append(QStringLiteral("%1:%2").arg(stage).arg(line));
    }
    Bracket::Progression progression(rows);
    for (const int stage : BracketSheet::stagesOf(largest)) {
        // The lower id of every match wins.
        QList<Bracket::Row> stageRows;
        for (const Bracket::Row &r : progression.rows())
            if (r.stage == stage && (r.competitor == 0 || r.entrant < r.competitor))
                stageRows.append(r);
        for (const Bracket::Row &r : std::as_const(stageRows))
            QVERIFY(progression.setWinner(r.entrant, stage, lists));
    }
    int checked = 0;
    for (const Bracket::Row &r : progression.rows()) {
        if (r.stage == largest || r.stage < 1)
            continue;
        const QList<int> positions = BracketSheet::targetPositions(largest, r.stage);
        const int line = int(positions.indexOf(r.fn)) + 1;
        QCOMPARE(r.target, QStringLiteral("%1:%2").arg(r.stage).arg(line));
        ++checked;
    }
    QCOMPARE(checked, 2 * largest); // every slot of the later stages, bronze match included
}

// Twelve archers in a 1/8 stage: slots 13-16 are byes without number or target, the 1/4
// starts at slot 17, the first three final places fill the place lines.
void TestEliminationRules::sheetRecord()
{
    BracketSheet::Sheet sheet;
    sheet.largest = 8;
    sheet.titles.insert("headertitle", "Классический лук - Мужчины - Финальный раунд");
    for (int fn = 1; fn <= 12; ++fn)
        sheet.entries.append({8, fn, QStringLiteral(" A%1").arg(fn), QString(), QString()});
    sheet.entries.append({4, 1, " A1", "6 (28,27)", "7a"});
    sheet.entries.append({4, 8, " A8", "", ""});
    for (int line = 1; line <= 16; ++line)
        sheet.targets.append({8, (line + 1) / 2, (line + 1) % 2, QStringLiteral("t%1").arg(line)});
    sheet.targets.append({4, 1, 0, "9a"});
    sheet.targets.append({4, 1, 1, "9b"});
    sheet.placings = {{0, 1, " Gold", "", ""},
                      {0, 2, " Silver", "", ""},
                      {0, 3, " Bronze", "", ""},
                      {0, 4, " Fourth", "", ""}};
    QStringList skipped;
    const ReportRecord r = BracketSheet::record(sheet, &skipped);
    QVERIFY(skipped.isEmpty());
    QCOMPARE(r.value("headertitle"), sheet.titles.value("headertitle"));
    QCOMPARE(fieldsOf(r, "", 11, 18), " A11| A12|bye|bye|bye|bye| A1|");
    QCOMPARE(fieldsOf(r, "n", 11, 17), "11|12|||||17");
    // Seed 1 on line 1, seed 16 (a bye) would be on line 2, seed 2 on line 3.
    QCOMPARE(fieldsOf(r, "t", 1, 4), "t1|t3|t5|t7");
    QCOMPARE(fieldsOf(r, "t", 13, 16), "|||");
    // The entry's own butt beats the planned one; an entry without one shows the planned
    // butt of its line, and a slot without a line none.
    QCOMPARE(r.value("field17t"), "7a");
    QCOMPARE(r.value("field24"), " A8");
    QCOMPARE(r.value("field24t"), "9b");
    QCOMPARE(r.value("field18t"), "");
    QCOMPARE(r.value("field17r"), "6 (28,27)");
    QVERIFY(!r.contains("field24r"));
    QCOMPARE(fieldsOf(r, "", 33, 36), " Gold| Silver| Bronze|");
}

// Entries and target rows that have no slot on the sheet are left out and noted, never put
// into a slot of another stage.
void TestEliminationRules::outsideTheGridIsSkipped()
{
    BracketSheet::Sheet sheet;
    sheet.largest = 4;
    sheet.entries = {{4, 8, " Last", "", ""},
                     {4, 9, " Beyond", "", ""},
                     {3, 1, " Odd stage", "", ""},
                     {2, 0, " No position", "", ""}};
    sheet.targets = {{4, 5, 0, "99a"}, {4, 0, 0, "0a"}, {2, 1, 2, "third"}, {16, 1, 0, "16a"}};
    QStringList skipped;
    const ReportRecord r = BracketSheet::record(sheet, &skipped);
    QCOMPARE(skipped.size(), 7);
    // Nothing else is filled: no byes before the last seeded place, no stray target.
    QStringList keys = r.keys();
    keys.sort();
    QCOMPARE(keys, QStringList({"field8", "field8n"}));
}

// Final order of one group from 1/8: medals, then each stage's losers; ties in a stage by
// the last match's total and, in the set system, the qualification total.
void TestEliminationRules::archerOrder_data()
{
    QTest::addColumn<bool>("cumulative");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("set system") << false << QList<int>{1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11};
    QTest::newRow("cumulative") << true << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
}

void TestEliminationRules::archerOrder()
{
    QFETCH(bool, cumulative);
    QFETCH(QList<int>, order);
    auto s = [](int id, bool in, int wins, int total, int pair, int qualification) {
        FinalRanking::Standing st;
        st.id = id;
        st.inBracket = in;
        st.wins = wins;
        st.lastMatchTotal = total;
        st.pair = pair;
        st.qualification = qualification;
        return st;
    };
    QList<FinalRanking::Standing> standings{
        s(11, false, 0, 0, 0, 200), s(9, true, -8, 140, 2, 300), s(4, true, 9, 130, 2, 300),
        s(8, true, -8, 150, 1, 280),
        // Two quarter-final losers with equal match totals: the set system takes the
        // better qualification, cumulative score the lower match number.
        s(6, true, 4, 120, 3, 600), s(5, true, 4, 120, 1, 500), s(7, true, 4, 110, 2, 700),
        s(2, true, 13, 100, 1, 100), s(3, true, 11, 90, 2, 400), s(1, true, 15, 10, 1, 50),
        s(10, false, 0, 0, 0, 250)};
    FinalRanking::sortArchers(standings, cumulative);
    QList<int> ids;
    for (const FinalRanking::Standing &st : standings)
        ids.append(st.id);
    QCOMPARE(ids, order);
}

void TestEliminationRules::teamOrder()
{
    auto s = [](int id, int wins, int setResult, int total, int pair) {
        FinalRanking::Standing st;
        st.id = id;
        st.inBracket = true;
        st.wins = wins;
        st.setResult = setResult;
        st.stageTotal = total;
        st.pair = pair;
        return st;
    };
    // Quarter-final losers: set result 10 before 9 (not "9" before "10"), then the total.
    QList<FinalRanking::Standing> standings{s(4, 4, 9, 220, 1), s(2, 4, 10, 200, 2),
                                            s(1, 15, -1, 0, 1), s(3, 4, 9, 230, 3)};
    FinalRanking::sortTeams(standings);
    QList<int> ids;
    for (const FinalRanking::Standing &st : standings)
        ids.append(st.id);
    QCOMPARE(ids, QList<int>({1, 2, 3, 4}));
}

void TestEliminationRules::protocolSections_data()
{
    using D = ProtocolPlan::Document;
    QTest::addColumn<ProtocolPlan::Sections>("sections");
    QTest::addColumn<bool>("hasTeams");
    QTest::addColumn<QList<int>>("documents");
    auto list = [](std::initializer_list<D> d) {
        QList<int> out;
        for (D x : d)
            out.append(int(x));
        return out;
    };
    ProtocolPlan::Sections all;
    all.regionsList = true;
    QTest::newRow("everything") << all << true
                                << list({D::Winners, D::QualificationResults, D::TeamList,
                                         D::BracketSheets, D::FinalResults, D::TeamGrids,
                                         D::TeamFinalResults, D::Judges, D::Regions});
    QTest::newRow("no teams in the competition")
        << all << false
        << list({D::Winners, D::QualificationResults, D::BracketSheets, D::FinalResults, D::Judges,
                 D::Regions});
    QTest::newRow("dialog defaults") << ProtocolPlan::Sections() << false
                                     << list({D::Winners, D::QualificationResults, D::BracketSheets,
                                              D::FinalResults, D::Judges});
    ProtocolPlan::Sections none{false, false, false, false, false, false, false, false};
    QTest::newRow("nothing ticked") << none << true << list({});
    ProtocolPlan::Sections teamFinals = none;
    teamFinals.teamsResults = true;
    QTest::newRow("team finals alone")
        << teamFinals << true << list({D::TeamGrids, D::TeamFinalResults});
    ProtocolPlan::Sections late = none;
    late.finalResults = true;
    late.fullResults = true;
    QTest::newRow("winners still first") << late << false << list({D::Winners, D::FinalResults});
}

void TestEliminationRules::protocolSections()
{
    QFETCH(ProtocolPlan::Sections, sections);
    QFETCH(bool, hasTeams);
    QFETCH(QList<int>, documents);
    QList<int> planned;
    for (const ProtocolPlan::Document d : ProtocolPlan::documents(sections, hasTeams))
        planned.append(int(d));
    QCOMPARE(planned, documents);
}

QTEST_GUILESS_MAIN(TestEliminationRules)
#include "tst_eliminationrules.moc"
