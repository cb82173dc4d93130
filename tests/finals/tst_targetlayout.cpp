// Target butts of the bracket matches: the layout of one stage as a rule, and the command
// that lays out every stage and gives each bracket row its position, also again on another
// computer after the competition was carried there in the middle of its finals.
#include "core/exchange/competitionexchange.h"
#include "core/finals/individualprogress.h"
#include "core/finals/seeding.h"
#include "core/finals/targetlayout.h"
#include "finalsfixture.h"

using namespace TargetLayout;

namespace {

QStringList butts(int count, const QString &letter = QStringLiteral("a"))
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QString::number(i) + letter;
    return out;
}

QStringList describe(const StageLayout &layout)
{
    QStringList out;
    for (const Placement &p : layout.placements)
        out << QStringLiteral("%1/%2 %3 %4 %5")
                   .arg(p.category)
                   .arg(p.gender)
                   .arg(p.pair)
                   .arg(p.first, p.second);
    return out;
}

// The butts laid out for the competition's brackets, in the order they were stored (a tick
// takes its line of that order), each with its division's name.
QStringList layoutOf(TestDatabase &db, int compId)
{
    return db.rows(QStringLiteral("SELECT t.final, d.name, t.gender, t.pair, t.target"
                                  " FROM final_targets t JOIN divizions d ON d.id = t.category"
                                  " WHERE t.comp_id = ? ORDER BY t.id"),
                   {compId});
}

// Every bracket row's butt: archer, stage, pair, position and target.
QStringList rowButts(TestDatabase &db, int compId)
{
    return db.rows(QStringLiteral("SELECT a.lastname, f.final, f.pair, f.fn, f.target"
                                  " FROM finals f JOIN archers a ON a.id = f.archer_id"
                                  " WHERE f.comp_id = ?"
                                  " ORDER BY f.final DESC, a.category, a.gender, f.pair, f.fn"),
                   {compId});
}

int archerNamed(TestDatabase &db, int compId, const QString &name)
{
    return db
        .value(QStringLiteral("SELECT id FROM archers WHERE comp_id = ? AND lastname = ?"),
               {compId, name})
        .toInt();
}

} // namespace

class TestTargetLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }

    void candidateLists();
    void neighbours_data();
    void neighbours();
    void stageLayout_data();
    void stageLayout();

    void init() { fx = std::make_unique<FinalsFixture>(); }
    void cleanup() { fx.reset(); }
    void assignsEveryStage();
    void pairsWithoutButt();
    void oneGenderDivisionIsOneLayout();
    void failureWritesNothing();
    void sameButtsAfterExchange();
    void layingOutAgainMovesNoOne_data();
    void layingOutAgainMovesNoOne();

private:
    // Seeds recurve men (and women) directly, `count` each, targets "1a", "1b", ... per archer.
    void seed(int men, int women, int pairs, int category = 2);
    std::unique_ptr<FinalsFixture> fx;
};

void TestTargetLayout::candidateLists()
{
    // Distinct positions in butt number order, in their stored form; B and D positions,
    // empty and unnumbered texts are no candidates; a shift repeats no butt.
    const Candidates c =
        candidates({"10a", "2a", "2b", "2c", "2a", " 3 А", "1C", "", "a", "12d", "9'a"});
    QCOMPARE(c.a, (QStringList{"2a", "3a", "9'a", "10a"}));
    QCOMPARE(c.ac, (QStringList{"1c", "2a", "2c", "3a", "9'a", "10a"}));
}

void TestTargetLayout::neighbours_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a") << "12a"
                       << "12b";
    QTest::newRow("C") << "3C"
                       << "3D";
    QTest::newRow("e") << "7e"
                       << "7f";
    QTest::newRow("b stays") << "7b"
                             << "7b";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTargetLayout::neighbours()
{
    QFETCH(QString, target);
    QFETCH(QString, expected);
    QCOMPARE(neighbour(target), expected);
}

void TestTargetLayout::stageLayout_data()
{
    QTest::addColumn<int>("aButts");       // list A: 1a .. Na
    QTest::addColumn<int>("acButts");      // list AC: 1a, 1c, 2a, 2c, ... (2 per butt); 0: list A
    QTest::addColumn<QList<int>>("pairs"); // per bracket: division 2 men, women, division 1 men
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("spare");

    QStringList twoBrackets;
    for (int p = 1; p <= 8; ++p)
        twoBrackets << QStringLiteral("2/0 %1 %1a %1b").arg(p);
    for (int p = 1; p <= 8; ++p)
        twoBrackets << QStringLiteral("2/1 %1 %2a %2b").arg(p).arg(p + 11);
    QTest::newRow("two brackets of 8, 20 butts: one spare, gap 2")
        << 20 << 0 << QList<int>{8, 8, 0} << twoBrackets << 2 << 1;
    QTest::newRow("one bracket of 4 on 4 butts")
        << 4 << 0 << QList<int>{4, 0, 0}
        << QStringList{"2/0 1 1a 1b", "2/0 2 2a 2b", "2/0 3 3a 3b", "2/0 4 4a 4b"} << 0 << 0;
    QStringList shared;
    for (int p = 1; p <= 8; ++p)
        shared << QStringLiteral("2/0 %1 %2%3 %2%4")
                      .arg(p)
                      .arg((p + 1) / 2)
                      .arg(p % 2 ? "a" : "c")
                      .arg(p % 2 ? "b" : "d");
    for (int p = 1; p <= 8; ++p)
        shared << QStringLiteral("2/1 %1 %2%3 %2%4")
                      .arg(p)
                      .arg((p + 9) / 2)
                      .arg(p % 2 ? "a" : "c")
                      .arg(p % 2 ? "b" : "d");
    QTest::newRow("16 pairs, 10 A butts: A/B and C/D share a butt")
        << 10 << 8 << QList<int>{8, 8, 0} << shared << 0 << 0;
    QTest::newRow("too few butts: the last brackets get fewer or none")
        << 5 << 0 << QList<int>{4, 2, 1}
        << QStringList{"2/0 1 1a 1b", "2/0 2 2a 2b", "2/0 3 3a 3b", "2/0 4 4a 4b", "2/1 1 5a 5b"}
        << 0 << 0;
    QTest::newRow("nothing to lay out") << 5 << 0 << QList<int>{0, 0, 0} << QStringList{} << 0 << 0;
}

void TestTargetLayout::stageLayout()
{
    QFETCH(int, aButts);
    QFETCH(int, acButts);
    QFETCH(QList<int>, pairs);
    QFETCH(QStringList, expected);
    QFETCH(int, gap);
    QFETCH(int, spare);
    Candidates c;
    c.a = butts(aButts);
    for (int i = 1; i <= acButts; ++i)
        c.ac << QString::number(i) + QLatin1Char('a') << QString::number(i) + QLatin1Char('c');
    if (acButts == 0)
        c.ac = c.a;
    const QList<BracketPairs> brackets{
        {2, 0, pairs.at(0)}, {2, 1, pairs.at(1)}, {1, 0, pairs.at(2)}};
    const StageLayout layout = layoutStage(c, brackets);
    QCOMPARE(describe(layout), expected);
    QCOMPARE(layout.gap, gap);
    QCOMPARE(layout.spare, spare);
}

void TestTargetLayout::seed(int men, int women, int pairs, int category)
{
    QList<int> ids;
    for (int g = 0; g < 2; ++g) {
        const int count = g == 0 ? men : women;
        ids.clear();
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("%1%2").arg(g ? "w" : "m").arg(i);
            ids << fx->addRanked(
                name, category, g, 300 - i, 0, 0, 0,
                {{QStringLiteral("target"),
                  QStringLiteral("%1%2").arg((i + 1) / 2 + 10 * g).arg(i % 2 ? "a" : "b")}});
        }
        Seeding::Snapshot s = Seeding::Snapshot::read(fx->compId);
        Seeding::Plan plan;
        plan.brackets.append({{category, g}, false, pairs});
        if (count > 0)
            QVERIFY(Seeding::write(s, plan));
    }
}

void TestTargetLayout::assignsEveryStage()
{
    // Eight men at 1/4 on butts 1-4 and 8 women at 1/4 on butts 11-14: list A has 8 butts.
    seed(8, 8, 4);
    Outcome outcome;
    QVERIFY(assign(fx->compId, AppContext::instance()->divizions(), &outcome));
    QCOMPARE(outcome.pairsWithoutTarget, 0);
    QCOMPARE(outcome.pairsPlaced, 8);
    // Men on 1a..4a, women on 11a..14a; the higher seed of a pair takes A.
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT a.lastname, f.target FROM finals f JOIN archers"
                                        " a ON a.id = f.archer_id ORDER BY a.gender, f.pair,"
                                        " f.fn")),
             (QStringList{"m1|1a", "m8|1b", "m2|2a", "m7|2b", "m3|3a", "m6|3b", "m4|4a", "m5|4b",
                          "w1|11a", "w8|11b", "w2|12a", "w7|12b", "w3|13a", "w6|13b", "w4|14a",
                          "w5|14b"}));
    // The later stages are laid out from the first: 4, 2 and 2 pairs per bracket.
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT final, gender, count(*) FROM final_targets"
                                        " GROUP BY final, gender ORDER BY final DESC, gender")),
             (QStringList{"4|0|8", "4|1|8", "2|0|4", "2|1|4", "1|0|4", "1|1|4"}));
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT target, archer_id > 0 FROM final_targets"
                                        " WHERE final = 2 ORDER BY id")),
             (QStringList{"1a|0", "1b|0", "2a|0", "2b|0", "12a|0", "12b|0", "13a|0", "13b|0"}));
    // A second run lays out the same.
    const QStringList first =
        fx->db.rows(QStringLiteral("SELECT final, category, gender, pair, target, archer_id FROM"
                                   " final_targets ORDER BY id"));
    QVERIFY(assign(fx->compId, AppContext::instance()->divizions(), &outcome));
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT final, category, gender, pair, target, archer_id"
                                        " FROM final_targets ORDER BY id")),
             first);
}

void TestTargetLayout::pairsWithoutButt()
{
    // Sixteen pairs but only three positions on two butts (1a, 1c, 2'a): the other pairs get
    // no butt, their old targets are cleared, and the outcome counts them. A position with a
    // quote is stored as it is.
    seed(32, 0, 16);
    fx->db.exec(QStringLiteral("UPDATE archers SET target = ''"));
    fx->db.exec(QStringLiteral("UPDATE archers SET target = '1a' WHERE lastname = 'm1'"));
    fx->db.exec(QStringLiteral("UPDATE archers SET target = '1c' WHERE lastname = 'm2'"));
    fx->db.exec(QStringLiteral("UPDATE archers SET target = '2''a' WHERE lastname = 'm3'"));
    fx->db.exec(QStringLiteral("UPDATE finals SET target = 'old'"));
    Outcome outcome;
    QVERIFY(assign(fx->compId, AppContext::instance()->divizions(), &outcome));
    QCOMPARE(outcome.pairsPlaced, 3);
    QCOMPARE(outcome.pairsWithoutTarget, 13);
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT pair, target FROM finals WHERE final = 16 AND"
                                        " target <> '' ORDER BY pair, fn")),
             (QStringList{"1|1a", "1|1b", "2|1c", "2|1d", "3|2'a", "3|2'b"}));
    QCOMPARE(
        fx->db.value(QStringLiteral("SELECT count(*) FROM finals WHERE target = 'old'")).toInt(),
        0);
}

void TestTargetLayout::oneGenderDivisionIsOneLayout()
{
    // Men and women of a merged division in one bracket: one layout, both opponents of a
    // pair on one butt.
    const int merged = fx->addDivision(QStringLiteral("Общий"), 0, true);
    fx->addRanked(QStringLiteral("m1"), merged, 0, 300, 0, 0, 0, {{"target", "1a"}});
    fx->addRanked(QStringLiteral("w1"), merged, 1, 299, 0, 0, 0, {{"target", "1b"}});
    fx->addRanked(QStringLiteral("m2"), merged, 0, 298, 0, 0, 0, {{"target", "2a"}});
    fx->addRanked(QStringLiteral("w2"), merged, 1, 297, 0, 0, 0, {{"target", "2b"}});
    Seeding::Snapshot s = Seeding::Snapshot::read(fx->compId);
    Seeding::Plan plan;
    plan.brackets.append({{merged, 0}, true, 2});
    QVERIFY(Seeding::write(s, plan));
    Outcome outcome;
    QVERIFY(assign(fx->compId, AppContext::instance()->divizions(), &outcome));
    QCOMPARE(outcome.pairsPlaced, 2);
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT a.lastname, f.target FROM finals f JOIN archers"
                                        " a ON a.id = f.archer_id ORDER BY f.pair, f.fn")),
             (QStringList{"m1|1a", "w2|1b", "w1|2a", "m2|2b"}));
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT DISTINCT gender FROM final_targets")),
             QStringList{"0"});
}

void TestTargetLayout::failureWritesNothing()
{
    seed(4, 0, 2);
    QVERIFY(assign(fx->compId, AppContext::instance()->divizions()));
    fx->db.exec(QStringLiteral("UPDATE archers SET target = '5a' WHERE lastname = 'm1'"));
    failInserts(fx->db, QStringLiteral("final_targets"));
    const QString before = fx->db.dump();
    QString error;
    QVERIFY(!assign(fx->compId, AppContext::instance()->divizions(), nullptr, &error));
    QVERIFY2(error.contains(QStringLiteral("refused")), qPrintable(error));
    QCOMPARE(fx->db.dump(), before);
}

void TestTargetLayout::sameButtsAfterExchange()
{
    // Recurve men from 1/8 on butts 1 to 8, recurve women from the semifinals on butts 11 and
    // 12, and a division of our own whose men and women shoot together, shown first, from the
    // semifinals on butts 21 and 22.
    const int merged = fx->addDivision(QStringLiteral("Общий"), -1, true);
    for (int i = 1; i <= 16; ++i)
        fx->addRanked(QStringLiteral("m%1").arg(i), 2, 0, 300 - i, 0, 0, 0,
                      {{"target", QStringLiteral("%1%2").arg((i + 1) / 2).arg(i % 2 ? "a" : "b")}});
    for (int i = 1; i <= 4; ++i) {
        fx->addRanked(
            QStringLiteral("w%1").arg(i), 2, 1, 300 - i, 0, 0, 0,
            {{"target", QStringLiteral("%1%2").arg(10 + (i + 1) / 2).arg(i % 2 ? "a" : "b")}});
        fx->addRanked(
            QStringLiteral("g%1").arg(i), merged, i % 2, 300 - i, 0, 0, 0,
            {{"target", QStringLiteral("%1%2").arg(20 + (i + 1) / 2).arg(i % 2 ? "a" : "b")}});
    }
    Seeding::Plan plan;
    plan.brackets = {{{merged, 0}, true, 2}, {{2, 0}, false, 8}, {{2, 1}, false, 2}};
    QVERIFY(Seeding::write(Seeding::Snapshot::read(fx->compId), plan));
    QVERIFY(assign(fx->compId, AppContext::instance()->divizions()));

    // Mid-finals: every 1/8 match and the second 1/4 match are decided, and so is the first
    // women's semifinal.
    const auto tick = [this](const QString &name, int stage) {
        return IndividualProgress::setWinner(fx->compId, archerNamed(fx->db, fx->compId, name),
                                             stage, true);
    };
    for (int i = 1; i <= 8; ++i)
        QVERIFY(tick(QStringLiteral("m%1").arg(i), 8));
    QVERIFY(tick(QStringLiteral("m2"), 4));
    QVERIFY(tick(QStringLiteral("w1"), 2));
    QString error;
    const QJsonObject file = CompetitionExchange::exportCompetition(fx->compId, &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));

    // The first computer plays on: the third 1/4 match and the other women's semifinal.
    QVERIFY(tick(QStringLiteral("m3"), 4));
    QVERIFY(tick(QStringLiteral("w2"), 2));
    const QStringList layout = layoutOf(fx->db, fx->compId);
    const QStringList butts = rowButts(fx->db, fx->compId);

    // The second computer: a database of its own, the file imported, the butts laid out again,
    // and the same matches played.
    fx.reset();
    fx = std::make_unique<FinalsFixture>();
    const CompetitionExchange::ImportReport imported = CompetitionExchange::importCompetition(file);
    QVERIFY2(imported.ok(), qPrintable(imported.error));
    ServiceFixture::reloadDivisions();
    fx->compId = imported.competitionId;
    QCOMPARE(layoutOf(fx->db, fx->compId), QStringList());
    QVERIFY(assign(fx->compId, AppContext::instance()->divizions()));
    QCOMPARE(layoutOf(fx->db, fx->compId), layout);
    QVERIFY(tick(QStringLiteral("m3"), 4));
    QVERIFY(tick(QStringLiteral("w2"), 2));
    QCOMPARE(rowButts(fx->db, fx->compId), butts);
}

void TestTargetLayout::layingOutAgainMovesNoOne_data()
{
    // Four men from the semifinals (m1 against m4, m2 against m3), the butts laid out, then
    // ticks (a name with the stage) and unticks ("-" before the name). Everyone keeps the
    // butt the ticks gave him when the butts are laid out again.
    QTest::addColumn<QStringList>("ticks");
    // clang-format off
    // Its winner waits alone in the gold match, at its second line.
    QTest::newRow("second semifinal decided") << QStringList{"m2@2"};
    // The second semifinal's loser waits alone in the bronze match, at its second line.
    QTest::newRow("first semifinal unticked") << QStringList{"m1@2", "m2@2", "-m1@2"};
    QTest::newRow("medal matches decided")    << QStringList{"m1@2", "m2@2", "m2@1", "m4@1"};
    // clang-format on
}

void TestTargetLayout::layingOutAgainMovesNoOne()
{
    QFETCH(QStringList, ticks);
    seed(4, 0, 2);
    QVERIFY(assign(fx->compId, AppContext::instance()->divizions()));
    for (QString tick : std::as_const(ticks)) {
        const bool winner = !tick.startsWith(QLatin1Char('-'));
        if (!winner)
            tick.remove(0, 1);
        const QStringList nameAndStage = tick.split(QLatin1Char('@'));
        QVERIFY(IndividualProgress::setWinner(fx->compId,
                                              archerNamed(fx->db, fx->compId, nameAndStage.at(0)),
                                              nameAndStage.at(1).toInt(), winner));
    }
    // The butts laid out, each with the archer it is marked with.
    const auto marks = [this] {
        return fx->db.rows(QStringLiteral("SELECT final, pair, target, archer_id FROM"
                                          " final_targets ORDER BY id"));
    };
    const QStringList butts = rowButts(fx->db, fx->compId);
    const QStringList marked = marks();
    QVERIFY(assign(fx->compId, AppContext::instance()->divizions()));
    QCOMPARE(rowButts(fx->db, fx->compId), butts);
    QCOMPARE(marks(), marked);
}

QTEST_GUILESS_MAIN(TestTargetLayout)
#include "tst_targetlayout.moc"
