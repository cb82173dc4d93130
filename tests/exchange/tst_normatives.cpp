// Normatives: the level rule, the threshold table of a competition, the assignment in the
// database, and the shipped normatives file.
#include "core/appcontext.h"
#include "core/normatives/normatives.h"

#include "testdatabase.h"

#include <QSet>
#include <QTest>

using Normatives::Normative;
using Normatives::Set;
using Normatives::Thresholds;

namespace {

// Men's totals and one-round sums of a full made-up set, women's totals 10 points lower.
Set fullSet(int id)
{
    Set set{id, QStringLiteral("Набор %1").arg(id), {}};
    const int totals[] = {0, 295, 330, 370, 415, 460, 500, 530, 570, 586};
    for (int level = 1; level <= 9; ++level) {
        set.normatives.append({0, level, totals[level], true});
        set.normatives.append({1, level, totals[level] - 10, true});
    }
    set.normatives.append({0, 6, 260, false});
    set.normatives.append({0, 5, 240, false});
    set.normatives.append({0, 1, 155, false});
    return set;
}

Thresholds thresholdsOf(const QList<Set> &sets, const QList<QPair<int, int>> &rows, int category)
{
    return Normatives::thresholds(sets, rows).value(category);
}

} // namespace

class TestNormatives : public QObject
{
    Q_OBJECT
private slots:
    void level_data();
    void level();
    void laterRowWinsLevelByLevel();
    void rowsOutsideTheTableAreIgnored();
    void assignInDatabase();
    void assignWithoutSetWritesNothing();
    void shippedFile();
    void countryWithoutFileFallsBack();
};

void TestNormatives::level_data()
{
    QTest::addColumn<bool>("withSet");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("round1");
    QTest::addColumn<int>("round2");
    QTest::addColumn<int>("level");
    // clang-format off
    QTest::newRow("total reaches level 8")            << true  << 0 << 0 << 575 << 290 << 285 << 8;
    QTest::newRow("one round beats the total")        << true  << 0 << 0 << 400 << 245 << 155 << 5;
    QTest::newRow("one round in round 2")             << true  << 0 << 0 << 300 << 100 << 261 << 6;
    QTest::newRow("a reached total lowers by hand")   << true  << 0 << 7 << 300 << 150 << 150 << 1;
    QTest::newRow("nothing reached keeps stored")     << true  << 0 << 7 << 200 << 100 << 100 << 7;
    QTest::newRow("one round only keeps a floor")     << true  << 0 << 7 << 200 << 245 << 0   << 7;
    QTest::newRow("one round above the floor")        << true  << 0 << 3 << 200 << 245 << 0   << 5;
    QTest::newRow("no results")                       << true  << 0 << 2 << 0   << 0   << 0   << 2;
    QTest::newRow("women's list")                     << true  << 1 << 0 << 576 << 300 << 276 << 9;
    QTest::newRow("women have no one-round list")     << true  << 1 << 0 << 300 << 261 << 0   << 1;
    QTest::newRow("threshold reached exactly")        << true  << 0 << 0 << 586 << 0   << 0   << 9;
    QTest::newRow("no set keeps stored")              << false << 0 << 4 << 600 << 300 << 300 << 4;
    QTest::newRow("unknown gender keeps stored")      << true  << 2 << 4 << 600 << 300 << 300 << 4;
    // clang-format on
}

void TestNormatives::level()
{
    QFETCH(bool, withSet);
    QFETCH(int, gender);
    QFETCH(int, stored);
    QFETCH(int, total);
    QFETCH(int, round1);
    QFETCH(int, round2);
    QFETCH(int, level);
    const Thresholds t = thresholdsOf({fullSet(1)}, {{2, 1}}, 2);
    QCOMPARE(
        Normatives::achievedLevel(withSet ? &t : nullptr, gender, stored, total, round1, round2),
        level);
}

void TestNormatives::laterRowWinsLevelByLevel()
{
    Set partial{2, QStringLiteral("Частичный"), {{0, 9, 600, true}, {0, 4, 0, true}}};
    const QList<Set> sets{fullSet(1), partial};
    const Thresholds t = thresholdsOf(sets, {{2, 1}, {2, 2}, {2, 77}}, 2);
    QCOMPARE(t.lists[0][9], 600); // the later set has level 9
    QCOMPARE(t.lists[0][8], 570); // it has nothing for level 8
    QCOMPARE(t.lists[0][4], 0);   // a level without threshold replaces too
    QCOMPARE(t.lists[2][6], 260);
    // A set id that names no set gives the division no thresholds.
    QVERIFY(!thresholdsOf(sets, {{3, 77}}, 3).any());
    QVERIFY(Normatives::thresholds(sets, {{3, 77}}).contains(3));
}

void TestNormatives::rowsOutsideTheTableAreIgnored()
{
    const Set odd{1,
                  QStringLiteral("Странный"),
                  {{0, 0, 100, true},
                   {0, 10, 700, true},
                   {0, -3, 50, true},
                   {0, 99, 1, false},
                   {2, 5, 300, true},
                   {-1, 5, 300, true},
                   {1, 4, 400, true}}};
    const Thresholds t = thresholdsOf({odd}, {{1, 1}}, 1);
    Thresholds expected;
    expected.lists[1][4] = 400;
    QCOMPARE(t.lists, expected.lists);
    // Levels 0 and 10 are never awarded.
    QCOMPARE(Normatives::achievedLevel(&t, 0, 0, 1000, 1000, 1000), 0);
}

void TestNormatives::assignInDatabase()
{
    TestDatabase db;
    const int comp = db.addCompetition(QStringLiteral("Нормативы"));
    const int other = db.addCompetition(QStringLiteral("Другое"));
    db.insert(QStringLiteral("comp_norm_set"), {{QStringLiteral("comp_id"), comp},
                                                {QStringLiteral("category"), 2},
                                                {QStringLiteral("norm_id"), 1}});
    db.insert(QStringLiteral("comp_norm_set"), {{QStringLiteral("comp_id"), comp},
                                                {QStringLiteral("category"), 1},
                                                {QStringLiteral("norm_id"), 0}});
    const auto archer = [&](int compId, const QString &name, int category, int gender, int stored,
                            const QList<int> &rounds) {
        const int id = db.addArcher(compId, name, QStringLiteral("А"), category, gender,
                                    {{QStringLiteral("result_level"), stored}});
        for (int i = 0; i < rounds.size(); ++i)
            db.insert(QStringLiteral("round_results"), {{QStringLiteral("archer_id"), id},
                                                        {QStringLiteral("round"), i + 1},
                                                        {QStringLiteral("result"), rounds.at(i)}});
        return id;
    };
    archer(comp, QStringLiteral("Мастер"), 2, 0, 0, {290, 285});
    archer(comp, QStringLiteral("Однокруговой"), 2, 0, 0, {245, 155});
    // The total covers a third round; one-round thresholds look at rounds 1 and 2 only.
    archer(comp, QStringLiteral("Трёхкруговой"), 2, 0, 0, {100, 100, 270});
    archer(comp, QStringLiteral("Без набора"), 1, 0, 6, {300, 300});
    archer(comp, QStringLiteral("Ниже всего"), 2, 1, 3, {10, 10});
    archer(other, QStringLiteral("Чужой"), 2, 0, 0, {300, 300});

    const Normatives::AssignReport r = Normatives::assign(comp, {fullSet(1)});
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.anySet);
    QCOMPARE(r.archers, 5);
    QCOMPARE(r.changed, 3);
    QCOMPARE(db.rows(QStringLiteral("SELECT lastname, result_level FROM archers ORDER BY id")),
             (QStringList{QStringLiteral("Мастер|8"), QStringLiteral("Однокруговой|5"),
                          QStringLiteral("Трёхкруговой|5"), QStringLiteral("Без набора|6"),
                          QStringLiteral("Ниже всего|3"), QStringLiteral("Чужой|0")}));
}

void TestNormatives::assignWithoutSetWritesNothing()
{
    TestDatabase db;
    const TestDatabase::Sample sample = db.fillSample();
    db.insert(QStringLiteral("comp_norm_set"), {{QStringLiteral("comp_id"), sample.compId},
                                                {QStringLiteral("category"), 2},
                                                {QStringLiteral("norm_id"), 0}});
    const QString before = db.dump();
    const Normatives::AssignReport r = Normatives::assign(sample.compId, {fullSet(1)});
    QVERIFY(r.ok);
    QVERIFY(!r.anySet);
    QCOMPARE(db.dump(), before);
}

void TestNormatives::shippedFile()
{
    bool ok = false;
    const QList<Set> sets = Normatives::read(Normatives::resourcePath(QStringLiteral("RU")), &ok);
    QVERIFY(ok);
    struct Expected
    {
        const char *title;
        int low, high;
        bool women, oneRound;
    };
    // clang-format off
    const Expected expected[] = {
        {"18+18 БЛ", 1, 9, true, true},   {"18+18 КЛ", 1, 9, true, true},
        {"50+30 БЛ", 1, 6, true, false},  {"50+30 КЛ", 1, 6, true, false},
        {"70+70 БЛ", 4, 9, true, false},  {"70+70 КЛ", 4, 9, true, false},
        {"90+90 БЛ", 4, 8, false, false}, {"90+90 КЛ", 4, 8, false, false},
        {"М1 БЛ", 4, 9, true, false},     {"М1 КЛ", 4, 9, true, false},
        {"50+50 БЛ", 4, 9, true, false},  {"12+12 КЛ", 1, 3, true, true},
        {"12+12 БЛ", 1, 3, true, true},   {"3Д - БЛ - 5-45м", 4, 9, true, false},
        {"3Д - КЛ - 5-30м", 4, 9, true, false},
        {"3Д - составной лук - 5-30м", 4, 9, true, false},
        {"3Д - длинный лук - 5-30м", 4, 9, true, false},
        {"КЛ - бесприцельный - 18м", 4, 9, true, false},
    };
    // clang-format on
    QCOMPARE(sets.size(), 18);
    for (int i = 0; i < sets.size(); ++i) {
        const Set &set = sets.at(i);
        const Expected &e = expected[i];
        QCOMPARE(set.id, i + 1);
        QCOMPARE(set.title, QString::fromUtf8(e.title));
        // Every level of the set's range has a total row per gender (0 where the threshold
        // is not known), and nothing outside it.
        QSet<QPair<int, int>> totals;
        for (const Normative &n : set.normatives) {
            QVERIFY2(Normatives::isUsable(n), qPrintable(set.title));
            QVERIFY2(n.level >= e.low && n.level <= e.high, qPrintable(set.title));
            QVERIFY2(n.gender == 0 || e.women, qPrintable(set.title));
            QVERIFY2(n.allRounds || e.oneRound, qPrintable(set.title));
            QVERIFY(n.result >= 0);
            if (n.allRounds)
                totals.insert({n.gender, n.level});
        }
        QCOMPARE(totals.size(), (e.high - e.low + 1) * (e.women ? 2 : 1));
        // Thresholds never rise as the level falls.
        for (const bool allRounds : {true, false}) {
            for (const int gender : {0, 1}) {
                int above = INT_MAX;
                for (int level = 9; level >= 1; --level) {
                    for (const Normative &n : set.normatives) {
                        if (n.gender == gender && n.level == level && n.allRounds == allRounds
                            && n.result > 0) {
                            QVERIFY2(n.result <= above,
                                     qPrintable(
                                         QStringLiteral("%1 level %2").arg(set.title).arg(level)));
                            above = n.result;
                        }
                    }
                }
            }
        }
    }
    // The thresholds every copy of the file carries.
    const Thresholds t = thresholdsOf(sets, {{1, 1}}, 1);
    QCOMPARE(t.lists[0][9], 586);
    QCOMPARE(t.lists[0][8], 570);
    QCOMPARE(t.lists[0][7], 530);
    QCOMPARE(t.lists[0][4], 415);
    QCOMPARE(t.lists[0][1], 295);
    QCOMPARE(t.lists[2][6], 260);
    QCOMPARE(t.lists[2][5], 240);
    QCOMPARE(t.lists[2][1], 155);
    QCOMPARE(t.lists[1][9], 582);
    QCOMPARE(Normatives::achievedLevel(&t, 0, 0, 575, 290, 285), 8);
    QCOMPARE(Normatives::achievedLevel(&t, 0, 0, 400, 245, 155), 5);

    const auto listed = AppContext::instance()->normatives(QStringLiteral("RU"));
    QCOMPARE(listed.size(), 18);
    QCOMPARE(listed.first().value(QStringLiteral("title")), QStringLiteral("18+18 БЛ"));
}

void TestNormatives::countryWithoutFileFallsBack()
{
    QCOMPARE(Normatives::countryWithNormatives(QStringLiteral("KZ")), QStringLiteral("RU"));
    QCOMPARE(Normatives::countryWithNormatives(QStringLiteral("RU")), QStringLiteral("RU"));
    bool ok = true;
    QVERIFY(Normatives::read(Normatives::resourcePath(QStringLiteral("KZ")), &ok).isEmpty());
    QVERIFY(!ok);
    QVERIFY(Normatives::parse("<competitions><competition", &ok).isEmpty());
    QVERIFY(!ok);
}

QTEST_GUILESS_MAIN(TestNormatives)
#include "tst_normatives.moc"
