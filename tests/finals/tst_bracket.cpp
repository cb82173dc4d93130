// The bracket rules shared by individual and team brackets: the stage choice, the seed
// pairing, the path table and what ticking and unticking a match winner change.
#include "core/finals/bracket.h"
#include "core/finals/matchscores.h"

#include <QTest>

using namespace Bracket;

Q_DECLARE_METATYPE(Exchange::ColumnRule)

namespace {

// "entrant stage pair competitor fn winner target" per row, ordered by stage (largest
// first), pair and position: a bracket as a reader would list it.
QStringList describe(const QList<Row> &rows)
{
    QList<Row> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), [](const Row &a, const Row &b) {
        if (a.stage != b.stage)
            return a.stage > b.stage;
        if (a.pair != b.pair)
            return a.pair < b.pair;
        return a.fn < b.fn;
    });
    QStringList out;
    for (const Row &r : sorted) {
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(r.entrant)
                   .arg(r.stage)
                   .arg(r.pair)
                   .arg(r.competitor)
                   .arg(r.fn)
                   .arg(r.winner)
                   .arg(r.target.isEmpty() ? QStringLiteral("-") : r.target)
                   .trimmed();
    }
    return out;
}

// Stored rows (ids from 1) from lines in describe()'s form.
QList<Row> stored(const QStringList &lines)
{
    QList<Row> rows;
    qint64 id = 0;
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char(' '));
        Row r;
        r.id = ++id;
        r.entrant = f.value(0).toInt();
        r.stage = f.value(1).toInt();
        r.pair = f.value(2).toInt();
        r.competitor = f.value(3).toInt();
        r.fn = f.value(4).toInt();
        r.winner = f.value(5).toInt();
        r.target = f.value(6) == QLatin1String("-") ? QString() : f.value(6);
        rows << r;
    }
    return rows;
}

// A 1/4 bracket of eight entrants, entrant id = seed.
QList<Row> quarterFinals()
{
    QList<Row> rows;
    qint64 id = 0;
    for (const Seeded &s : seedBracket({1, 2, 3, 4, 5, 6, 7, 8}, 4)) {
        Row r;
        r.id = ++id;
        r.entrant = s.id;
        r.stage = 4;
        r.pair = s.pair;
        r.competitor = s.competitor;
        r.fn = s.seed;
        rows << r;
    }
    return rows;
}

const TargetLists semiAndMedalTargets{
    {2, {QStringLiteral("1a"), QStringLiteral("1b"), QStringLiteral("2a"), QStringLiteral("2b")}},
    {1, {QStringLiteral("3a"), QStringLiteral("3b"), QStringLiteral("4a"), QStringLiteral("4b")}},
};

} // namespace

class TestBracket : public QObject
{
    Q_OBJECT
private slots:
    void stageChoice_data();
    void stageChoice();
    void stageHelpers();
    void seeding_data();
    void seeding();
    void lineOrders_data();
    void lineOrders();
    void pathTable();

    void tickEntersNextStage();
    void tickIntoExistingRowKeepsTarget();
    void medalMatchesAndBronze();
    void byesMakeNoRows();
    void tickTwiceIsIdempotent_data();
    void tickTwiceIsIdempotent();
    void tickRefused_data();
    void tickRefused();
    void untickCascade();
    void untickUndoesDecidedBronze();
    void untickKeepingRows();
    void changesClassifyRows();

    void matchScoresFitTheFile_data();
    void matchScoresFitTheFile();
};

void TestBracket::stageChoice_data()
{
    QTest::addColumn<int>("entrants");
    QTest::addColumn<QString>("item");
    // clang-format off
    QTest::newRow("1")   << 1   << "Финал";
    QTest::newRow("2")   << 2   << "Финал";
    QTest::newRow("3")   << 3   << "1/2";
    QTest::newRow("4")   << 4   << "1/2";
    QTest::newRow("5")   << 5   << "1/4";
    QTest::newRow("8")   << 8   << "1/4";
    QTest::newRow("9")   << 9   << "1/8";
    QTest::newRow("16")  << 16  << "1/8";
    QTest::newRow("17")  << 17  << "1/16";
    QTest::newRow("20")  << 20  << "1/16";
    QTest::newRow("32")  << 32  << "1/16";
    QTest::newRow("33")  << 33  << "1/32";
    QTest::newRow("100") << 100 << "1/32";
    // clang-format on
}

void TestBracket::stageChoice()
{
    QFETCH(int, entrants);
    QFETCH(QString, item);
    const int index = preselectedIndex(entrants);
    QCOMPARE(stageItems().value(index), item);
    // The chosen stage's places hold every entrant unless there are more than 64.
    QVERIFY(2 * pairsAtIndex(index) >= qMin(entrants, 64));
}

void TestBracket::stageHelpers()
{
    QCOMPARE(stageItems().size(), int(stagePairs.size()));
    for (int i = 0; i < int(stagePairs.size()); ++i)
        QCOMPARE(indexOfStage(pairsAtIndex(i)), i);
    QCOMPARE(pairsAtIndex(-1), 0);
    QCOMPARE(pairsAtIndex(6), 0);
    QCOMPARE(indexOfStage(64), -1);
    QVERIFY(!isStage(0));
    QVERIFY(!isStage(3));
    QCOMPARE(nextStage(32), 16);
    QCOMPARE(nextStage(1), 0);
    QCOMPARE(stagesFrom(8), (QList<int>{8, 4, 2, 1}));
    QCOMPARE(stagesFrom(12), (QList<int>{12, 6, 3, 1}));
    QCOMPARE(stagesFrom(0), QList<int>());
    QCOMPARE(stageTitle(8), QStringLiteral("1/8 Финала"));
    QCOMPARE(stageTitle(12), QStringLiteral("1/12 Финала"));
    QCOMPARE(stageTitle(1), QStringLiteral("Финал"));
}

void TestBracket::seeding_data()
{
    QTest::addColumn<int>("entrants"); // ids 101, 102, ... in ranking order
    QTest::addColumn<int>("pairs");
    QTest::addColumn<QStringList>("expected"); // "id seed pair competitor"
    // clang-format off
    QTest::newRow("10 in 1/8: six byes") << 10 << 8 << QStringList{
        "101 1 1 0", "102 2 2 0", "103 3 3 0", "104 4 4 0", "105 5 5 0", "106 6 6 0",
        "107 7 7 110", "108 8 8 109", "109 9 8 108", "110 10 7 107"};
    QTest::newRow("3 in 1/2: the first seed has a bye") << 3 << 2 << QStringList{
        "101 1 1 0", "102 2 2 103", "103 3 2 102"};
    QTest::newRow("2 in the final") << 2 << 1 << QStringList{"101 1 1 102", "102 2 1 101"};
    QTest::newRow("1 in the final") << 1 << 1 << QStringList{"101 1 1 0"};
    QTest::newRow("none") << 0 << 4 << QStringList{};
    // clang-format on
    QStringList forty; // 40 in 1/16: only the first 32 are placed
    for (int seed = 1; seed <= 32; ++seed) {
        const int other = 33 - seed;
        forty << QStringLiteral("%1 %2 %3 %4")
                     .arg(100 + seed)
                     .arg(seed)
                     .arg(qMin(seed, other))
                     .arg(100 + other);
    }
    QTest::newRow("40 in 1/16") << 40 << 16 << forty;
}

void TestBracket::seeding()
{
    QFETCH(int, entrants);
    QFETCH(int, pairs);
    QFETCH(QStringList, expected);
    QList<int> ranked;
    for (int i = 1; i <= entrants; ++i)
        ranked << 100 + i;
    QStringList got;
    for (const Seeded &s : seedBracket(ranked, pairs))
        got << QStringLiteral("%1 %2 %3 %4").arg(s.id).arg(s.seed).arg(s.pair).arg(s.competitor);
    QCOMPARE(got, expected);
}

void TestBracket::lineOrders_data()
{
    QTest::addColumn<int>("pairs");
    QTest::addColumn<QList<int>>("order");
    // The orders as the bracket sheet numbers its lines.
    // clang-format off
    QTest::newRow("2") << 2 << QList<int>{1, 2};
    QTest::newRow("4") << 4 << QList<int>{1, 4, 3, 2};
    QTest::newRow("8") << 8 << QList<int>{1, 8, 5, 4, 3, 6, 7, 2};
    QTest::newRow("16") << 16 << QList<int>{1, 16, 9, 8, 5, 12, 13, 4, 3, 14, 11, 6, 7, 10, 15, 2};
    QTest::newRow("32") << 32 << QList<int>{1, 32, 17, 16, 9, 24, 25, 8, 5, 28, 21, 12, 13, 20,
                                            29, 4, 3, 30, 19, 14, 11, 22, 27, 6, 7, 26, 23, 10,
                                            15, 18, 31, 2};
    // clang-format on
}

void TestBracket::lineOrders()
{
    QFETCH(int, pairs);
    QFETCH(QList<int>, order);
    QCOMPARE(lineOrder(pairs), order);
    const QList<Step> &steps = bracketTable().value(pairs);
    QCOMPARE(steps.size(), pairs);
    for (int p = 1; p <= pairs; ++p) {
        const Step expected{p <= pairs / 2 ? p : pairs + 1 - p, p, order.at(p - 1)};
        QCOMPARE(steps.at(p - 1), expected);
        QCOMPARE(step(pairs, p), std::optional<Step>(expected));
    }
}

void TestBracket::pathTable()
{
    QCOMPARE(bracketTable().keys(), (QList<int>{1, 2, 4, 8, 16, 32}));
    QCOMPARE(step(1, 1), std::optional<Step>(Step{1, 1, 1}));
    QCOMPARE(step(1, 2), std::optional<Step>(Step{3, 3, 2}));
    QVERIFY(!step(1, 3));
    QVERIFY(!step(8, 0));
    QVERIFY(!step(8, 9));
    QVERIFY(!step(64, 1));
    QVERIFY(!step(0, 1));
    QVERIFY(lineOrder(3).isEmpty());
    QVERIFY(lineOrder(64).isEmpty());
}

void TestBracket::tickEntersNextStage()
{
    // 1/8: the winners of pairs 8 and 1 meet in pair 1 of the 1/4 stage, on lines 2 and 1.
    QList<Row> rows;
    qint64 id = 0;
    QList<int> ranked;
    for (int i = 1; i <= 16; ++i)
        ranked << i;
    for (const Seeded &s : seedBracket(ranked, 8))
        rows << Row{++id, s.id, 8, s.pair, s.competitor, s.seed, 0, QString()};
    QStringList quarterTargets;
    for (int butt = 1; butt <= 4; ++butt)
        quarterTargets << QStringLiteral("%1a").arg(butt) << QStringLiteral("%1b").arg(butt);

    Progression p(rows);
    QVERIFY(p.setWinner(9, 8, {{4, quarterTargets}})); // seed 9 beats seed 8 in pair 8
    QCOMPARE(describe({*p.find(9, 4)}), QStringList{"9 4 1 0 8 0 1b"});
    QCOMPARE(p.find(9, 8)->winner, 1);
    QCOMPARE(p.find(8, 8)->winner, -1);
    QVERIFY(p.setWinner(1, 8, {{4, quarterTargets}}));
    QCOMPARE(describe({*p.find(1, 4), *p.find(9, 4)}),
             (QStringList{"1 4 1 9 1 0 1a", "9 4 1 1 8 0 1b"}));
    QCOMPARE(p.changes().occupied,
             (QList<Occupation>{{9, 4, 1, QStringLiteral("1b")}, {1, 4, 1, QStringLiteral("1a")}}));

    // Pairs 2 and 7 meet in pair 2 on lines 8 and 7.
    QVERIFY(p.setWinner(2, 8, {{4, quarterTargets}}));
    QVERIFY(p.setWinner(7, 8, {{4, quarterTargets}}));
    QCOMPARE(describe({*p.find(2, 4), *p.find(7, 4)}),
             (QStringList{"2 4 2 7 2 0 4b", "7 4 2 2 7 0 4a"}));
}

void TestBracket::tickIntoExistingRowKeepsTarget()
{
    Progression p(stored({"1 4 1 8 1 0 -", "8 4 1 1 8 0 -", "1 2 2 0 5 0 9a"}));
    QVERIFY(p.setWinner(1, 4, semiAndMedalTargets));
    QCOMPARE(describe(p.rows()),
             (QStringList{"1 4 1 8 1 1 -", "8 4 1 1 8 -1 -", "1 2 1 0 1 0 9a"}));
    const Changes c = p.changes();
    QVERIFY(c.inserted.isEmpty());
    QCOMPARE(c.updated.size(), 3);
}

void TestBracket::medalMatchesAndBronze()
{
    Progression p(quarterFinals());
    for (const int winner : {1, 4, 2, 3}) // 1/4: 1 beats 8, 4 beats 5, 2 beats 7, 3 beats 6
        QVERIFY(p.setWinner(winner, 4, semiAndMedalTargets));
    QVERIFY(p.setWinner(4, 2, semiAndMedalTargets)); // 4 beats 1: 1 takes bronze place 3
    QVERIFY(p.setWinner(2, 2, semiAndMedalTargets)); // 2 beats 3: 3 takes bronze place 4
    QVERIFY(p.setWinner(3, 1, semiAndMedalTargets)); // bronze: 3 beats 1
    QVERIFY(p.setWinner(2, 1, semiAndMedalTargets)); // gold: 2 beats 4
    QStringList expected{"1 4 1 8 1 1 -",   "8 4 1 1 8 -1 -", "2 4 2 7 2 1 -",   "7 4 2 2 7 -1 -",
                         "3 4 3 6 3 1 -",   "6 4 3 3 6 -1 -", "4 4 4 5 4 1 -",   "5 4 4 4 5 -1 -",
                         "1 2 1 4 1 -1 1a", "4 2 1 1 4 1 1b", "2 2 2 3 2 1 2b",  "3 2 2 2 3 -1 2a",
                         "4 1 1 2 1 -1 3a", "2 1 1 4 2 1 3b", "1 1 2 3 3 -1 4a", "3 1 2 1 4 1 4b",
                         "2 0 1 4 1 0 -",   "4 0 1 2 2 0 -",  "3 0 3 1 3 0 -",   "1 0 3 3 4 0 -"};
    QCOMPARE(describe(p.rows()), expected);

    // A bronze entrant already holding place 4 leaves place 3 to the newcomer.
    Progression q(stored({"5 2 1 6 1 0 -", "6 2 1 5 4 0 -", "7 1 2 0 4 0 -"}));
    QVERIFY(q.setWinner(5, 2, semiAndMedalTargets));
    QCOMPARE(describe({*q.find(6, 1), *q.find(7, 1)}),
             (QStringList{"6 1 2 7 3 0 4a", "7 1 2 6 4 0 -"}));
}

void TestBracket::byesMakeNoRows()
{
    // Three entrants at 1/2: seed 1 has a bye, the semifinal loser is alone in the bronze
    // match, and neither the bye nor the empty bronze place writes a row for entrant 0.
    QList<Row> rows;
    qint64 id = 0;
    for (const Seeded &s : seedBracket({1, 2, 3}, 2))
        rows << Row{++id, s.id, 2, s.pair, s.competitor, s.seed, 0, QString()};
    Progression p(rows);
    QVERIFY(p.setWinner(1, 2));
    QVERIFY(p.setWinner(2, 2));
    QVERIFY(p.setWinner(3, 1)); // the bronze match without an opponent
    QVERIFY(p.setWinner(1, 1));
    for (const Row &r : p.rows())
        QVERIFY2(r.entrant != 0, qPrintable(describe({r}).join(QString())));
    QCOMPARE(describe(p.rows()), (QStringList{"1 2 1 0 1 1 -", "2 2 2 3 2 1 -", "3 2 2 2 3 -1 -",
                                              "1 1 1 2 1 1 -", "2 1 1 1 2 -1 -", "3 1 2 0 3 1 -",
                                              "1 0 1 2 1 0 -", "2 0 1 1 2 0 -", "3 0 3 0 3 0 -"}));
}

void TestBracket::tickTwiceIsIdempotent_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("winner");
    QTest::newRow("quarterfinal") << 4 << 4;
    QTest::newRow("semifinal, loser to bronze") << 2 << 2;
    QTest::newRow("gold match, placings") << 1 << 2;
    QTest::newRow("bronze match, placings") << 1 << 1;
}

void TestBracket::tickTwiceIsIdempotent()
{
    QFETCH(int, stage);
    QFETCH(int, winner);
    Progression p(quarterFinals());
    for (const int w : {1, 4, 2, 3})
        QVERIFY(p.setWinner(w, 4, semiAndMedalTargets));
    if (stage <= 2) {
        QVERIFY(p.setWinner(4, 2, semiAndMedalTargets));
        QVERIFY(p.setWinner(2, 2, semiAndMedalTargets));
    }
    // The match tick, then the shoot-off tick of the same winner.
    QVERIFY(p.setWinner(winner, stage, semiAndMedalTargets));
    const QStringList once = describe(p.rows());
    QVERIFY(p.setWinner(winner, stage, semiAndMedalTargets));
    QCOMPARE(describe(p.rows()), once);
}

void TestBracket::tickRefused_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("entrant");
    QTest::addColumn<int>("stage");
    // clang-format off
    QTest::newRow("no row in the stage") << QStringList{"1 4 1 2 1 0 -"} << 1 << 2;
    QTest::newRow("negative competitor") << QStringList{"1 4 1 -1 1 0 -"} << 1 << 4;
    QTest::newRow("stage 64") << QStringList{"1 64 1 2 1 0 -"} << 1 << 64;
    QTest::newRow("placings") << QStringList{"1 0 1 2 1 0 -"} << 1 << 0;
    QTest::newRow("pair 0 (one round)") << QStringList{"1 4 0 2 1 0 -"} << 1 << 4;
    QTest::newRow("pair beyond the stage") << QStringList{"1 4 5 2 1 0 -"} << 1 << 4;
    // clang-format on
}

void TestBracket::tickRefused()
{
    QFETCH(QStringList, rows);
    QFETCH(int, entrant);
    QFETCH(int, stage);
    Progression p(stored(rows));
    QVERIFY(!p.setWinner(entrant, stage));
    QVERIFY(p.changes().isEmpty());
}

void TestBracket::untickCascade()
{
    // A (1) beat B (8) in the 1/4 stage and C (4) in the semifinal; E (2) beat F (3) in the
    // other semifinal; no medal match is decided. Unticking A in the 1/4 stage removes A's
    // semifinal and gold rows and C's bronze row; C's semifinal mark is reset, E's gold row
    // and F's bronze row stay, and nobody's competitor names a removed row.
    Progression setup(quarterFinals());
    for (const int w : {1, 4, 2, 3})
        QVERIFY(setup.setWinner(w, 4, semiAndMedalTargets));
    QVERIFY(setup.setWinner(1, 2, semiAndMedalTargets));
    QVERIFY(setup.setWinner(2, 2, semiAndMedalTargets));
    QList<Row> rows = setup.rows();
    for (qint64 i = 0; i < rows.size(); ++i)
        rows[i].id = i + 1;

    Progression p(rows);
    p.unsetWinner(1, 4);
    const QStringList expected{
        "1 4 1 8 1 0 -",   "8 4 1 1 8 0 -",  "2 4 2 7 2 1 -",  "7 4 2 2 7 -1 -", "3 4 3 6 3 1 -",
        "6 4 3 3 6 -1 -",  "4 4 4 5 4 1 -",  "5 4 4 4 5 -1 -", "4 2 1 0 4 0 1b", "2 2 2 3 2 1 2b",
        "3 2 2 2 3 -1 2a", "2 1 1 0 2 0 3b", "3 1 2 0 4 0 4b"};
    QCOMPARE(describe(p.rows()), expected);
    QStringList removed;
    for (const Row &r : p.changes().removed)
        removed << QStringLiteral("%1@%2").arg(r.entrant).arg(r.stage);
    removed.sort();
    QCOMPARE(removed, (QStringList{"1@1", "1@2", "4@1"}));
    QCOMPARE(describe(p.changes().updated),
             (QStringList{"1 4 1 8 1 0 -", "8 4 1 1 8 0 -", "4 2 1 0 4 0 1b", "2 1 1 0 2 0 3b",
                          "3 1 2 0 4 0 4b"}));

    // Ticking A again puts him back against C, who waits in the same semifinal.
    QVERIFY(p.setWinner(1, 4, semiAndMedalTargets));
    QCOMPARE(describe({*p.find(1, 2), *p.find(4, 2)}),
             (QStringList{"1 2 1 4 1 0 1a", "4 2 1 1 4 0 1b"}));
}

void TestBracket::untickUndoesDecidedBronze()
{
    // Semifinals and both medal matches decided; unticking the first semifinal's winner
    // voids the gold match and the bronze match its loser played, with their placings.
    Progression setup(quarterFinals());
    for (const int w : {1, 4, 2, 3})
        QVERIFY(setup.setWinner(w, 4));
    QVERIFY(setup.setWinner(1, 2)); // 1 beats 4
    QVERIFY(setup.setWinner(2, 2)); // 2 beats 3
    QVERIFY(setup.setWinner(3, 1)); // bronze: 3 beats 4
    QVERIFY(setup.setWinner(1, 1)); // gold: 1 beats 2
    QList<Row> rows = setup.rows();
    for (qint64 i = 0; i < rows.size(); ++i)
        rows[i].id = i + 1;

    Progression p(rows);
    p.unsetWinner(1, 2);
    QList<Row> later;
    for (const Row &r : p.rows()) {
        if (r.stage < 4)
            later << r;
    }
    QCOMPARE(describe(later), (QStringList{"1 2 1 4 1 0 -", "4 2 1 1 4 0 -", "2 2 2 3 2 1 -",
                                           "3 2 2 2 3 -1 -", "2 1 1 0 2 0 -", "3 1 2 0 4 0 -"}));
}

void TestBracket::untickKeepingRows()
{
    Progression setup(quarterFinals());
    for (const int w : {1, 4})
        QVERIFY(setup.setWinner(w, 4));
    QVERIFY(setup.setWinner(1, 2));
    QList<Row> rows = setup.rows();
    for (qint64 i = 0; i < rows.size(); ++i)
        rows[i].id = i + 1;
    Progression p(rows);
    p.unsetWinner(1, 4, true);
    const Changes c = p.changes();
    QVERIFY(c.removed.isEmpty());
    QVERIFY(c.inserted.isEmpty());
    QCOMPARE(c.updated.size(), 4); // 1 and 8 in the 1/4 stage, 1 and 4 in the semifinal
    for (const Row &r : p.rows()) {
        if (r.stage == 2 || r.entrant == 1 || r.entrant == 8)
            QCOMPARE(r.winner, 0);
    }
    QCOMPARE(p.find(1, 1)->competitor, 0); // rows and competitors stay
    QCOMPARE(p.find(1, 2)->competitor, 4);
}

void TestBracket::changesClassifyRows()
{
    Progression p(stored(
        {"1 2 1 2 1 0 -", "2 2 1 1 2 0 -", "3 2 2 4 3 0 -", "4 2 2 3 4 0 -", "9 1 1 0 1 0 -"}));
    QVERIFY(p.setWinner(3, 2));
    const Changes c = p.changes();
    QCOMPARE(describe(c.inserted), (QStringList{"3 1 1 9 2 0 -", "4 1 2 0 3 0 -"}));
    QCOMPARE(describe(c.updated),
             (QStringList{"3 2 2 4 3 1 -", "4 2 2 3 4 -1 -", "9 1 1 3 1 0 -"}));
    QVERIFY(c.removed.isEmpty());
}

void TestBracket::matchScoresFitTheFile_data()
{
    QTest::addColumn<Exchange::ColumnRule>("typed");
    QTest::addColumn<QString>("table"); // whose `result` stores it
    QTest::addColumn<int>("most");
    QTest::newRow("individual end") << MatchScores::individualEnd() << "final_shots" << 30;
    QTest::newRow("individual arrow") << MatchScores::shootOffArrow() << "final_shots" << 10;
    QTest::newRow("team end") << MatchScores::teamEnd(false) << "team_shots" << 60;
    QTest::newRow("mixed end") << MatchScores::teamEnd(true) << "team_shots" << 40;
    QTest::newRow("team arrow") << MatchScores::shootOffArrow() << "team_shots" << 10;
}

// What the match tables take when typed is a score that can be made, and whatever they store
// the competition file takes back.
void TestBracket::matchScoresFitTheFile()
{
    QFETCH(Exchange::ColumnRule, typed);
    QFETCH(QString, table);
    QFETCH(int, most);
    QCOMPARE(typed.min, 0);
    QCOMPARE(typed.max, most);
    const Exchange::ColumnRule &file = Exchange::columnRule(table, QStringLiteral("result"));
    QVERIFY(file.codes.isEmpty());
    QVERIFY(file.min <= typed.min && typed.max <= file.max);
}

QTEST_GUILESS_MAIN(TestBracket)
#include "tst_bracket.moc"
