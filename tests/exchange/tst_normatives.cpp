// Normatives: the level rule, the threshold table of a competition, the assignment in the
// database, and the shipped normatives file: what tools/normgen.py writes from the table
// tools/normatives_RU.csv, the levels that table's thresholds award, and the viewer.
#include "core/appcontext.h"
#include "core/normatives/normatives.h"
#include "mainwindow/normatives/editnormatives.h"
#include "mainwindow/normatives/normativecommands.h"
#include "scoring/results.h"

#include "servicefixture.h"
#include "testdatabase.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using Normatives::Normative;
using Normatives::Set;
using Normatives::Thresholds;

namespace {

// Men's totals and one-round sums of a full made-up set, women's totals 10 points lower.
Set fullSet(int id)
{
    // The id doubles as the number in the title. The level rows are appended below, so a set
    // returned from here has its normatives grouped by nothing but insertion order.
    Set set{id, QStringLiteral("Набор %1").arg(id), {}};
    // Indexed by level, so the leading 0 only fills the slot of level 0, which the loop skips.
    // Level 8 for men is 570, for women 560.
    const int totals[] = {0, 295, 330, 370, 415, 460, 500, 530, 570, 586};
    for (int level = 1; level <= 9; ++level) {
        set.normatives.append({0, level, totals[level], true});
        set.normatives.append({1, level, totals[level] - 10, true});
    }
    // With the last field false these are one-round thresholds. Only gender 0 gets them, and only
    // for levels 6, 5 and 1; the gaps and the missing women's list are what several rows of
    // level_data() rely on.
    set.normatives.append({0, 6, 260, false});
    set.normatives.append({0, 5, 240, false});
    set.normatives.append({0, 1, 155, false});
    return set;
}

// Each row is a (division, set id) pair, and a later row is applied over an earlier one. value()
// returns a default Thresholds for a division with no entry, so this helper cannot tell a missing
// division from one without thresholds.
Thresholds thresholdsOf(const QList<Set> &sets, const QList<QPair<int, int>> &rows, int category)
{
    return Normatives::thresholds(sets, rows).value(category);
}

// Reads the file again on each call and drops the success flag; a failed read would show up as
// missing sets. shippedFile() checks the flag itself.
QList<Set> shippedSets()
{
    return Normatives::read(Normatives::resourcePath(QStringLiteral("RU")));
}

// One line of tools/normatives_RU.csv, the thresholds the shipped file is written from.
struct Threshold
{
    // Gender is 0 for men and 1 for women. Rounds is 2 for a threshold on the total and 1 for a
    // threshold on a single round, which matches allRounds being true or false in Normative.
    int set, gender, rounds, level, result;
};

// Empty when the variable is not set. The callers test for that, since the paths built from it
// would otherwise start at the file system root.
QString sourceDir()
{
    return qEnvironmentVariable("VANTREL_SOURCE_DIR");
}

// The table's lines; empty when it cannot be read or a line is not five integers.
QList<Threshold> thresholdTable()
{
    QFile file(sourceDir() + QStringLiteral("/tools/normatives_RU.csv"));
    if (sourceDir().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<Threshold> lines;
    const QList<QByteArray> rows = file.readAll().split('\n');
    // The header has to match exactly, because the fields below are taken by position and a
    // reordered column would still parse as integers.
    if (rows.value(0).trimmed() != "set_id,gender,rounds,level,result")
        return {};
    // The header is skipped. The newline that ends the file leaves an empty last element after the
    // split, which the blank-row test drops.
    for (const QByteArray &row : rows.mid(1)) {
        if (row.trimmed().isEmpty())
            continue;
        const QList<QByteArray> fields = row.trimmed().split(',');
        int values[5];
        // The field count is settled first and also guards the loop, so fields.at(i) is not
        // reached with a wrong number of fields. The loop stops at the first field that is not an
        // integer.
        bool ok = fields.size() == 5;
        for (int i = 0; ok && i < 5; ++i)
            values[i] = fields.at(i).toInt(&ok);
        // One bad line discards the whole table. A shortened table would let the tests that
        // iterate over it pass with fewer thresholds checked.
        if (!ok)
            return {};
        lines.append({values[0], values[1], values[2], values[3], values[4]});
    }
    return lines;
}

// The python the tools are written for: Debian's, which is not always the first on PATH.
QString python()
{
    // The result is empty when neither place has python3; generatedByTheTool() checks for that
    // before starting the process.
    return QFile::exists(QStringLiteral("/usr/bin/python3"))
               ? QStringLiteral("/usr/bin/python3")
               : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// A file that cannot be opened and an empty file both give an empty array, so a caller that
// compares two files must first check that one of them has content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

using RoundRows = QList<QPair<int, int>>;

// Qt Test calls the private slots in the order declared here, and a slot with the suffix _data
// fills the rows for the slot of the same name. The database tests each build their own
// TestDatabase or ServiceFixture, so none of them needs another to have run first.
class TestNormatives : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase() before the other slots, and a skip or failure raised here keeps
    // them from running.
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void level_data();
    void level();
    void laterRowWinsLevelByLevel();
    void rowsOutsideTheTableAreIgnored();
    void assignInDatabase();
    void assignWithoutSetWritesNothing();
    void assignIsOneTransaction();
    void levelsFromRoundsAsShot_data();
    void levelsFromRoundsAsShot();
    void shippedFile();
    void generatedByTheTool();
    void shippedThresholds_data();
    void shippedThresholds();
    void viewerShowsEveryThreshold();
    void countryWithoutFileFallsBack();
};

// Rows for the level rule against fullSet(1). The total and the single rounds are judged
// separately and the higher level wins, but they treat the stored level differently: a reached
// total replaces it even downwards, while a one-round result can only raise it.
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
    // A total of 400 lies between 370 and 415 and gives level 3; the 245 in round 1 passes 240 and
    // gives level 5, which wins.
    QTest::newRow("one round beats the total")        << true  << 0 << 0 << 400 << 245 << 155 << 5;
    // The total of 300 gives only level 1, but 261 in round 2 passes 260. Either of the two rounds
    // may carry the one-round result.
    QTest::newRow("one round in round 2")             << true  << 0 << 0 << 300 << 100 << 261 << 6;
    // 300 passes the 295 of level 1, so the stored 7 is dropped. Both rounds stay at 150, under
    // the lowest one-round threshold of 155, and add nothing.
    QTest::newRow("a reached total lowers by hand")   << true  << 0 << 7 << 300 << 150 << 150 << 1;
    QTest::newRow("nothing reached keeps stored")     << true  << 0 << 7 << 200 << 100 << 100 << 7;
    // 245 is worth level 5, but with no total reached the stored 7 acts as a floor and stays. The
    // next row has a stored 3, which the same 245 lifts to 5.
    QTest::newRow("one round only keeps a floor")     << true  << 0 << 7 << 200 << 245 << 0   << 7;
    QTest::newRow("one round above the floor")        << true  << 0 << 3 << 200 << 245 << 0   << 5;
    QTest::newRow("no results")                       << true  << 0 << 2 << 0   << 0   << 0   << 2;
    QTest::newRow("women's list")                     << true  << 1 << 0 << 576 << 300 << 276 << 9;
    // 261 would be level 6 on the men's one-round list. The women's total of 300 passes 285 but
    // not 320, so level 1 is the result.
    QTest::newRow("women have no one-round list")     << true  << 1 << 0 << 300 << 261 << 0   << 1;
    // Thresholds are inclusive: 586 is enough for level 9.
    QTest::newRow("threshold reached exactly")        << true  << 0 << 0 << 586 << 0   << 0   << 9;
    QTest::newRow("no set keeps stored")              << false << 0 << 4 << 600 << 300 << 300 << 4;
    // Gender 2 must not be used as a plain index: lists[2] holds the men's one-round thresholds,
    // and a score of 600 would pass them.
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
    // Division 2 is tied to set 1. The thresholds are built for the rows without a set as well;
    // those rows pass a null pointer instead, which stands for a division without a set.
    const Thresholds t = thresholdsOf({fullSet(1)}, {{2, 1}}, 2);
    QCOMPARE(
        Normatives::achievedLevel(withSet ? &t : nullptr, gender, stored, total, round1, round2),
        level);
}

void TestNormatives::laterRowWinsLevelByLevel()
{
    // Level 9 differs from the 586 of set 1, and level 4 has a row with the result 0, meaning that
    // the level exists without a threshold. The other levels are left out on purpose for the
    // checks below.
    Set partial{2, QStringLiteral("Частичный"), {{0, 9, 600, true}, {0, 4, 0, true}}};
    const QList<Set> sets{fullSet(1), partial};
    // The row order decides: set 2 comes after set 1 and overrides it where it has a row. Id 77
    // matches no set and must leave what the earlier rows gave untouched.
    const Thresholds t = thresholdsOf(sets, {{2, 1}, {2, 2}, {2, 77}}, 2);
    QCOMPARE(t.lists[0][9], 600); // the later set has level 9
    QCOMPARE(t.lists[0][8], 570); // it has nothing for level 8
    QCOMPARE(t.lists[0][4], 0);   // a level without threshold replaces too
    // The later set has no one-round rows, so the 260 of the first one survives in the one-round
    // list.
    QCOMPARE(t.lists[2][6], 260);
    // A set id that names no set gives the division no thresholds.
    QVERIFY(!thresholdsOf(sets, {{3, 77}}, 3).any());
    // The division still gets an entry, although an empty one. This needs the raw map, because
    // thresholdsOf() would return the same default value if the entry were missing.
    QVERIFY(Normatives::thresholds(sets, {{3, 77}}).contains(3));
}

void TestNormatives::rowsOutsideTheTableAreIgnored()
{
    // Only the last row has both a gender of 0 or 1 and a level from 1 to 9. The others would
    // index outside the lists or land in a slot that is not theirs, such as gender 2 in the men's
    // one-round list.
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
    // The whole lists are compared, not just the one slot, so that a stray value written for a
    // rejected row also fails the test.
    QCOMPARE(t.lists, expected.lists);
    // Levels 0 and 10 are never awarded.
    QCOMPARE(Normatives::achievedLevel(&t, 0, 0, 1000, 1000, 1000), 0);
}

// Follows the assignment from the rows of comp_norm_set to archers.result_level, with one archer
// for each case: raised by the total, raised by one round, division without a set, nothing
// reached, and another competition.
void TestNormatives::assignInDatabase()
{
    TestDatabase db;
    const int comp = db.addCompetition(QStringLiteral("Нормативы"));
    const int other = db.addCompetition(QStringLiteral("Другое"));
    db.insert(QStringLiteral("comp_norm_set"), {{QStringLiteral("comp_id"), comp},
                                                {QStringLiteral("category"), 2},
                                                {QStringLiteral("norm_id"), 1}});
    // A norm_id of 0 means that the division has no set. anySet is still true below because
    // division 2 has one.
    db.insert(QStringLiteral("comp_norm_set"), {{QStringLiteral("comp_id"), comp},
                                                {QStringLiteral("category"), 1},
                                                {QStringLiteral("norm_id"), 0}});
    for (const int n : {1, 2, 3})
        db.addRound(comp, n, 18, 10, 30, 0);
    // Adds an archer with a stored level and one result row per list entry, numbering the rounds
    // from 1 in list order.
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
    // The total of 400 is worth level 3, so the expected 5 can only come from the 245 in the first
    // round.
    archer(comp, QStringLiteral("Однокруговой"), 2, 0, 0, {245, 155});
    // The total covers a third round; one-round thresholds look at rounds 1 and 2 only.
    archer(comp, QStringLiteral("Трёхкруговой"), 2, 0, 0, {100, 100, 270});
    // 600 points would pass the top threshold of 586, so the unchanged level 6 shows that division
    // 1 is left alone. The archer of the other competition has the same score for the same reason.
    archer(comp, QStringLiteral("Без набора"), 1, 0, 6, {300, 300});
    archer(comp, QStringLiteral("Ниже всего"), 2, 1, 3, {10, 10});
    archer(other, QStringLiteral("Чужой"), 2, 0, 0, {300, 300});

    const Normatives::AssignReport r = Normatives::assign(comp, {fullSet(1)});
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.anySet);
    // The archer of the division without a set is counted among the five, but the one of the other
    // competition is not. Only three levels differ from the stored ones: 0 to 8, 0 to 5 and 0 to
    // 5, the last from 100 + 100 + 270 = 470 against 460.
    QCOMPARE(r.archers, 5);
    QCOMPARE(r.changed, 3);
    QCOMPARE(db.rows(QStringLiteral("SELECT lastname, result_level FROM archers ORDER BY id")),
             (QStringList{QStringLiteral("Мастер|8"), QStringLiteral("Однокруговой|5"),
                          QStringLiteral("Трёхкруговой|5"), QStringLiteral("Без набора|6"),
                          QStringLiteral("Ниже всего|3"), QStringLiteral("Чужой|0")}));
}

// A competition whose divisions have no set is not an error: the report is ok with anySet false,
// and the caller can tell this apart from a run that changed nothing.
void TestNormatives::assignWithoutSetWritesNothing()
{
    TestDatabase db;
    const TestDatabase::Sample sample = db.fillSample();
    db.insert(QStringLiteral("comp_norm_set"), {{QStringLiteral("comp_id"), sample.compId},
                                                {QStringLiteral("category"), 2},
                                                {QStringLiteral("norm_id"), 0}});
    // A dump of the database is compared rather than the levels alone, so that a write to another
    // table is noticed too.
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
    // What each shipped set must cover: its range of levels, whether it has women's rows and
    // whether it may hold one-round rows. The array below is in id order.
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
        {"КЛ - бесприцельный - 18м", 4, 9, true, true},
    };
    // clang-format on
    QCOMPARE(sets.size(), 18);
    // The size check above returns on a mismatch, so expected[i] stays within the array. Ids run
    // from 1 without gaps in file order.
    for (int i = 0; i < sets.size(); ++i) {
        const Set &set = sets.at(i);
        const Expected &e = expected[i];
        QCOMPARE(set.id, i + 1);
        QCOMPARE(set.title, QString::fromUtf8(e.title));
        // Every level of the set's range has a total row per gender, and nothing outside it.
        QSet<QPair<int, int>> totals;
        for (const Normative &n : set.normatives) {
            QVERIFY2(Normatives::isUsable(n), qPrintable(set.title));
            QVERIFY2(n.level >= e.low && n.level <= e.high, qPrintable(set.title));
            QVERIFY2(n.gender == 0 || e.women, qPrintable(set.title));
            QVERIFY2(n.allRounds || e.oneRound, qPrintable(set.title));
            QVERIFY(n.result >= 0);
            // Rows with the result 0 count here as well: a level of the range needs its row even
            // when it has no threshold.
            if (n.allRounds)
                totals.insert({n.gender, n.level});
        }
        // Set 1 needs 9 levels for 2 genders, 18 pairs; «90+90 БЛ» needs levels 4 to 8 for men
        // only, 5 pairs.
        QCOMPARE(totals.size(), (e.high - e.low + 1) * (e.women ? 2 : 1));
        // Thresholds never rise as the level falls.
        for (const bool allRounds : {true, false}) {
            for (const int gender : {0, 1}) {
                // Restarts for each gender and kind of threshold, since the lists are independent.
                // Rows with the result 0 are passed over below; otherwise one would set the limit
                // to 0 and fail the levels under it.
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
    // The thresholds are the table's, each once, and no other.
    const QList<Threshold> table = thresholdTable();
    // The fixed count also catches an unreadable table, which thresholdTable() returns as empty.
    QCOMPARE(table.size(), 244);
    QSet<QString> fromTable;
    for (const Threshold &l : table)
        fromTable.insert(QStringLiteral("%1/%2/%3/%4/%5")
                             .arg(l.set)
                             .arg(l.gender)
                             .arg(l.rounds)
                             .arg(l.level)
                             .arg(l.result));
    // Equal sizes mean that the table holds no duplicate line, because the set would have merged
    // them.
    QCOMPARE(fromTable.size(), table.size());
    QSet<QString> inFile;
    int positive = 0;
    for (const Set &set : sets) {
        for (const Normative &n : set.normatives) {
            // A row with the result 0 only names a level without a threshold, and the table has no
            // line for it.
            if (n.result <= 0)
                continue;
            ++positive;
            inFile.insert(QStringLiteral("%1/%2/%3/%4/%5")
                              .arg(set.id)
                              .arg(n.gender)
                              .arg(n.allRounds ? 2 : 1)
                              .arg(n.level)
                              .arg(n.result));
        }
    }
    // The count is needed beside the set comparison: a threshold written twice to the file would
    // vanish in inFile but still raise positive.
    QCOMPARE(positive, table.size());
    QCOMPARE(inFile, fromTable);

    // The thresholds of set 1 known before the table came.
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
    // 400 falls short of the 415 of level 4, so the 5 comes from 245 in round 1, between the 240
    // of level 5 and the 260 of level 6.
    QCOMPARE(Normatives::achievedLevel(&t, 0, 0, 400, 245, 155), 5);

    // The same file as seen through AppContext, which hands the sets out as maps with a title key.
    const auto listed = AppContext::instance()->normatives(QStringLiteral("RU"));
    QCOMPARE(listed.size(), 18);
    QCOMPARE(listed.first().value(QStringLiteral("title")), QStringLiteral("18+18 БЛ"));
}

// A refused write in the middle of the assignment leaves every level as it was.
void TestNormatives::assignIsOneTransaction()
{
    TestDatabase db;
    const int comp = db.addCompetition(QStringLiteral("Нормативы"));
    db.insert(QStringLiteral("comp_norm_set"), {{QStringLiteral("comp_id"), comp},
                                                {QStringLiteral("category"), 2},
                                                {QStringLiteral("norm_id"), 1}});
    QList<int> ids;
    // Each total is split over two rounds, and the second takes the remainder, so that an odd
    // total is kept: 575 becomes 287 and 288.
    for (const int total : {575, 400, 300, 590}) {
        const int id =
            db.addArcher(comp, QStringLiteral("Лучник %1").arg(total), QStringLiteral("А"), 2, 0);
        db.insert(QStringLiteral("round_results"), {{QStringLiteral("archer_id"), id},
                                                    {QStringLiteral("round"), 1},
                                                    {QStringLiteral("result"), total / 2}});
        db.insert(QStringLiteral("round_results"), {{QStringLiteral("archer_id"), id},
                                                    {QStringLiteral("round"), 2},
                                                    {QStringLiteral("result"), total - total / 2}});
        ids.append(id);
    }
    // The trigger refuses the update of the third archer only. The other three need a new level as
    // well, so a write that was not rolled back would show in the dump.
    db.refuse(QStringLiteral("BEFORE UPDATE ON archers"), QStringLiteral("refused"),
              QStringLiteral("NEW.id = %1").arg(ids.at(2)));
    // Taken after the trigger is in place, so that the comparison spans nothing but the refused
    // call.
    const QString before = db.dump();

    const Normatives::AssignReport refused = Normatives::assign(comp, shippedSets());
    QVERIFY(!refused.ok);
    QVERIFY2(refused.error.contains(QStringLiteral("refused")), qPrintable(refused.error));
    QCOMPARE(db.dump(), before);

    // The same call now succeeds on the same data, which ties the failure above to the trigger.
    // The totals give 8, 3, 1 and 9; the halves of 150 in the third stay under 155.
    db.dropTrigger();
    const Normatives::AssignReport r = Normatives::assign(comp, shippedSets());
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(db.rows(QStringLiteral("SELECT result_level FROM archers ORDER BY id")),
             (QStringList{QStringLiteral("8"), QStringLiteral("3"), QStringLiteral("1"),
                          QStringLiteral("9")}));
}

void TestNormatives::levelsFromRoundsAsShot_data()
{
    // The competition's round rows as (n, gender) pairs: gender 0 for all, 1 men, 2 women.
    QTest::addColumn<RoundRows>("rounds");
    using R = RoundRows;
    // clang-format off
    QTest::newRow("rounds 1, 2")                  << R{{1, 0}, {2, 0}};
    // Four rows, but a man shoots only the two with gender 1, so his second round is still the one
    // numbered 2.
    QTest::newRow("rounds 1, 1, 2, 2 per gender") << R{{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    QTest::newRow("rounds 2, 3")                  << R{{2, 0}, {3, 0}};
    // The second round shot carries the number 3 here. One-round thresholds go by the order of
    // shooting, so its 265 must count as it does in the first row.
    QTest::newRow("rounds 1, 3: round 2 deleted") << R{{1, 0}, {3, 0}};
    QTest::newRow("rounds 3, 1 entered backwards") << R{{3, 0}, {1, 0}};
    // clang-format on
}

// Set 2 («18+18 КЛ»): a recurve man with 150 and 265 typed in the results table reaches the
// one-round 260 of level 6 in his second round, whatever the rounds are numbered; his total of
// 415 alone would give level 4. The results table then shows the level the command wrote.
void TestNormatives::levelsFromRoundsAsShot()
{
    // QFETCH is a macro and would split a type written out as QList<QPair<int, int>> at its comma,
    // hence the alias.
    QFETCH(RoundRows, rounds);
    ServiceFixture fx;
    const int comp = fx.db.addCompetition(QStringLiteral("18+18"));
    for (const auto &[n, gender] : rounds)
        fx.db.addRound(comp, n, 18, 10, 30, 0, 0, gender);
    fx.db.insert(QStringLiteral("comp_norm_set"), {{QStringLiteral("comp_id"), comp},
                                                   {QStringLiteral("category"), 2},
                                                   {QStringLiteral("gender"), 0},
                                                   {QStringLiteral("norm_id"), 2}});
    const int archer = fx.db.addArcher(comp, QStringLiteral("Лучников"), QStringLiteral("Л"), 2, 0);
    fx.api->archers(comp, 0);

    Results table(nullptr);
    // The competition and the two round columns are set before the first updateData(), which fills
    // the rows from them.
    table.compId = comp;
    table.setRoundColumns(2);
    table.updateData();
    // Finds the archer by the id in column 2. The row is looked up afresh for each access, so no
    // row number or item pointer has to survive a refresh of the table after an edit.
    const auto rowOf = [&] {
        for (int r = 0; r < table.rowCount(); ++r)
            if (table.item(r, 2) && table.item(r, 2)->text().toInt() == archer)
                return r;
        return -1;
    };
    QVERIFY(rowOf() >= 0);
    table.item(rowOf(), 3)->setText(QStringLiteral("150"));
    QTRY_COMPARE(table.item(rowOf(), 3)->text(), QStringLiteral("150"));
    table.item(rowOf(), 4)->setText(QStringLiteral("265"));
    QTRY_COMPARE(table.item(rowOf(), 4)->text(), QStringLiteral("265"));
    // The test never types the total, so 415 appearing in column 5 shows that the table has taken
    // in both results. Only then is the assignment run.
    QTRY_COMPARE(table.item(rowOf(), 5)->text(), QStringLiteral("415"));

    const ExchangeCommands::Outcome outcome = NormativeCommands::assign(comp);
    QVERIFY2(outcome.state == ExchangeCommands::Outcome::Done, qPrintable(outcome.message));
    QCOMPARE(fx.db.value(QStringLiteral("SELECT result_level FROM archers WHERE id = ?"), {archer})
                 .toInt(),
             6);
    // The command is given only the competition id and not this widget, so the table is refreshed
    // before the level column is read.
    table.updateData();
    QCOMPARE(table.item(rowOf(), 9)->text(), sportLevelName(6));
}

// The committed normatives file is the tool's output, byte for byte.
void TestNormatives::generatedByTheTool()
{
    QVERIFY2(!python().isEmpty(), "python3 is needed (tools/install-deps.sh installs it)");
    QVERIFY(!sourceDir().isEmpty());
    QTemporaryDir out;
    // Written to a temporary directory, so the run leaves the file in resources as it is and the
    // two can be compared.
    const QString written = out.filePath(QStringLiteral("normatives_RU.xml"));
    QProcess tool;
    tool.start(python(), {sourceDir() + QStringLiteral("/tools/normgen.py"),
                          QStringLiteral("--output"), written});
    // False when the tool cannot be started as well as when it takes longer than a minute.
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
             tool.readAllStandardError().constData());
    const QByteArray expected = readAll(written);
    // Without this check a missing output and a missing resource would both read as empty and
    // compare equal.
    QVERIFY(!expected.isEmpty());
    QVERIFY2(readAll(Normatives::resourcePath(QStringLiteral("RU"))) == expected,
             "resources/normatives_RU.xml differs from the output of tools/normgen.py: run the "
             "tool");
}

// Archers of every set at each threshold of the table and one point below it, men and women,
// over two rounds and over one: the level the table gives, from the shipped file. The sums
// that a row does not test stay 0, so that only the list under test can award a level.
void TestNormatives::shippedThresholds_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("round1");
    QTest::addColumn<int>("round2");
    QTest::addColumn<int>("level");

    const QList<Threshold> table = thresholdTable();
    // On failure this leaves the function before a row is added.
    QVERIFY2(!table.isEmpty(), "tools/normatives_RU.csv cannot be read");
    // (set, gender, rounds) -> level -> threshold
    QHash<QString, QMap<int, int>> lists;
    const auto key = [](int set, int gender, int rounds) {
        return QStringLiteral("%1/%2/%3").arg(set).arg(gender).arg(rounds);
    };
    for (const Threshold &l : table)
        lists[key(l.set, l.gender, l.rounds)].insert(l.level, l.result);

    // Puts the score in exactly one place: the total, round 1 for men or round 2 for women. The
    // one-round rows thereby exercise both rounds across the genders.
    const auto addRow = [](const QString &name, int set, int gender, int rounds, int score,
                           int level) {
        const bool all = rounds == 2;
        QTest::newRow(qPrintable(name))
            << set << gender << (all ? score : 0) << (!all && gender == 0 ? score : 0)
            << (!all && gender == 1 ? score : 0) << level;
    };
    const auto describe = [](int set, int gender, int rounds) {
        return QStringLiteral("set %1 %2 %3")
            .arg(set)
            .arg(gender == 0 ? QStringLiteral("men") : QStringLiteral("women"))
            .arg(rounds == 2 ? QStringLiteral("total") : QStringLiteral("one round"));
    };
    for (const Threshold &l : table) {
        const QString name = describe(l.set, l.gender, l.rounds);
        // Expecting the line's own level at its threshold relies on no higher level of the same
        // list having an equal threshold.
        addRow(QStringLiteral("%1 level %2 at %3").arg(name).arg(l.level).arg(l.result), l.set,
               l.gender, l.rounds, l.result, l.level);
        // One point below: the highest level of the list that the score still reaches.
        int below = 0;
        const QMap<int, int> &list = lists[key(l.set, l.gender, l.rounds)];
        // For the men's total of set 1, level 8 starts at 570, so 569 still passes the 530 of
        // level 7 and below becomes 7. Under the lowest threshold of a list nothing matches and it
        // stays 0.
        for (auto it = list.cbegin(); it != list.cend(); ++it) {
            if (it.value() <= l.result - 1)
                below = std::max(below, it.key());
        }
        addRow(QStringLiteral("%1 level %2 at %3").arg(name).arg(l.level).arg(l.result - 1), l.set,
               l.gender, l.rounds, l.result - 1, below);
    }
    // Where the table has no list (no women in sets 7 and 8, no one-round thresholds in most
    // sets), no score awards anything.
    for (int set = 1; set <= 18; ++set) {
        for (const int gender : {0, 1}) {
            for (const int rounds : {2, 1}) {
                // contains() is used because operator[] would insert an empty list for the key.
                // Set 7, for example, gets rows for women both by total and by one round.
                if (!lists.contains(key(set, gender, rounds)))
                    addRow(describe(set, gender, rounds) + QStringLiteral(" has none"), set, gender,
                           rounds, 2000, 0);
            }
        }
    }
}

void TestNormatives::shippedThresholds()
{
    QFETCH(int, set);
    QFETCH(int, gender);
    QFETCH(int, total);
    QFETCH(int, round1);
    QFETCH(int, round2);
    QFETCH(int, level);
    // The division number is arbitrary as long as the row and the lookup agree. The stored level
    // passed below is 0, so an expected 0 means that nothing was awarded.
    const Thresholds t = thresholdsOf(shippedSets(), {{2, set}}, 2);
    QCOMPARE(Normatives::achievedLevel(&t, gender, 0, total, round1, round2), level);
}

// The viewer shows every set, and in its rows the set's thresholds by gender and level: the
// one-round threshold where a level has both (its row follows the total's in the file).
void TestNormatives::viewerShowsEveryThreshold()
{
    const QList<Threshold> table = thresholdTable();
    QVERIFY(!table.isEmpty());
    QHash<QString, int> shown; // "set/gender/level" -> the threshold shown
    for (const Threshold &l : table) {
        const QString cell = QStringLiteral("%1/%2/%3").arg(l.set).arg(l.gender).arg(l.level);
        // A one-round line overwrites, and a total is stored only in a free cell, so the result
        // does not depend on the order of the table's lines.
        if (l.rounds == 1 || !shown.contains(cell))
            shown.insert(cell, l.result);
    }

    EditNormatives viewer(nullptr, QStringLiteral("RU"));
    const QTableWidget *t = viewer.tableWidget;
    const QList<Set> sets = shippedSets();
    QCOMPARE(sets.size(), 18);
    // Two rows stand above the sets, and each set takes two: men first, women right below.
    QCOMPARE(t->rowCount(), 2 + 2 * sets.size());
    for (int k = 0; k < sets.size(); ++k) {
        // The third set, k = 2, starts at row 6, with its women in row 7.
        const int row = 2 + 2 * k;
        QCOMPARE(t->item(row, 0)->text(), sets.at(k).title);
        for (const int gender : {0, 1}) {
            for (int level = 1; level <= 9; ++level) {
                const QString cell =
                    QStringLiteral("%1/%2/%3").arg(sets.at(k).id).arg(gender).arg(level);
                const QString expected =
                    shown.contains(cell) ? QString::number(shown.value(cell)) : QString();
                // Level 1 is in column 3 and level 9 in column 11. A level without a threshold
                // must have a cell with empty text.
                QVERIFY2(t->item(row + gender, level + 2)->text() == expected,
                         qPrintable(QStringLiteral("%1 (%2): \"%3\", expected \"%4\"")
                                        .arg(sets.at(k).title, cell,
                                             t->item(row + gender, level + 2)->text(), expected)));
            }
        }
    }
}

void TestNormatives::countryWithoutFileFallsBack()
{
    QCOMPARE(Normatives::countryWithNormatives(QStringLiteral("KZ")), QStringLiteral("RU"));
    QCOMPARE(Normatives::countryWithNormatives(QStringLiteral("RU")), QStringLiteral("RU"));
    // Starts as true, so that the check after read() proves the flag was cleared. The fallback
    // belongs to countryWithNormatives() alone: resourcePath() with KZ leads to no readable file.
    bool ok = true;
    QVERIFY(Normatives::read(Normatives::resourcePath(QStringLiteral("KZ")), &ok).isEmpty());
    QVERIFY(!ok);
    // Broken XML gives an empty list, not the part parsed before the break.
    QVERIFY(Normatives::parse("<competitions><competition", &ok).isEmpty());
    QVERIFY(!ok);
}

// The tests create widgets, so they need the application object that this main sets up. The moc
// file is included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestNormatives)
#include "tst_normatives.moc"
