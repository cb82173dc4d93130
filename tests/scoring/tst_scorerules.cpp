/*
 * Checks the scoring and ordering rules by calling them directly with small tables of input and
 * expected result, with no database and no window. Typed text first becomes a number through
 * fieldValue, then a stored shot or a bare sum, and the tests chain the calls in that order.
 * Further tables cover which face an archer gets, how several rows of a round merge into one
 * limit, whether stored series fit such a limit, and how archers and results sort inside their
 * groups. The tests share no state, so each can run alone.
 */
#include "core/scoring/resultsorder.h"
#include "core/scoring/scorerules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace ScoreRules;
using namespace ResultsOrder;

// Test tables keep their cells as QVariant, so the enum has to be a known metatype before
// addColumn and QFETCH name it. The macro must stand at global scope, outside the namespace of the
// enum.
Q_DECLARE_METATYPE(ResultsOrder::ResultSort)

class TestScoreRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: it calls the one ending in _data first, then runs its partner
    // once for each row added there. Renaming one without the other breaks the pair.
    void fieldValue_data();
    void fieldValue();
    void storedShot_data();
    void storedShot();
    void onlySum_data();
    void onlySum();
    void plausible_data();
    void plausible();
    void faceLookup_data();
    void faceLookup();
    void counts();
    void splitCount_data();
    void splitCount();
    void roundRows_data();
    void roundRows();
    void fitRound_data();
    void fitRound();
    void targetItemOrder_data();
    void targetItemOrder();
    void targetTextOrder_data();
    void targetTextOrder();
    void groups_data();
    void groups();
    void resultsOrder_data();
    void resultsOrder();
    void resultColumns_data();
    void resultColumns();
    void archerOrder();
};

// The result keeps two kinds of "nothing" apart: -1 for an empty field and 0 for a miss. Values
// above the normal range are not judged here, so 11 comes back as 11 and it is left to
// shotFromValue to make an X of it.
void TestScoreRules::fieldValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("expected");
    // clang-format off
    QTest::newRow("empty is no shot")          << ""   << 6 << -1;
    // The full stop is a shortcut for ten and is not measured against the lowest value as text, so
    // it gives 10 on any face that starts at 10 or below.
    QTest::newRow("full stop is a ten")        << "."  << 6 << 10;
    QTest::newRow("full stop on 9-10")         << "."  << 9 << 10;
    QTest::newRow("inner ten kept as 11")      << "11" << 6 << 11;
    QTest::newRow("below lowest is a miss")    << "5"  << 6 << 0;
    QTest::newRow("lowest itself counts")      << "6"  << 6 << 6;
    QTest::newRow("zero")                      << "0"  << 6 << 0;
    // With lowest 0 the value -3 still lies below the limit and becomes 0. It must not come back
    // as a negative number, since -1 stands for an empty field.
    QTest::newRow("negative is a miss")        << "-3" << 0 << 0;
    QTest::newRow("letter X is a miss")        << "X"  << 1 << 0;
    // A lowest value of 0 switches the lower limit off: the same 3 would be a miss with lowest 6.
    QTest::newRow("no face: anything counts")  << "3"  << 0 << 3;
    // clang-format on
}

void TestScoreRules::fieldValue()
{
    QFETCH(QString, text);
    QFETCH(int, lowest);
    QFETCH(int, expected);
    QCOMPARE(ScoreRules::fieldValue(text, lowest), expected);
}

// Follows a typed text through both conversions, fieldValue and then shotFromValue. Three outcomes
// are told apart: a score of the face, a miss stored as 0, and a number the face does not have,
// which stays as typed.
void TestScoreRules::storedShot_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("extraTen");
    // False marks numbers that isScoreOf must reject; a miss is stored as 0 and counts as a valid
    // score, so it is true.
    QTest::addColumn<bool>("score"); // whether the series write takes it
    // clang-format off
    QTest::newRow("6-10: 7")                 << 0 << "7"  << 7  << 0 << true;
    QTest::newRow("6-10: 5 is a miss")       << 0 << "5"  << 0  << 0 << true;
    QTest::newRow("6-10: full stop")         << 0 << "."  << 10 << 0 << true;
    // An inner ten is split in two: result 10, which goes into the sum, and extraTen 1, which
    // counts the X.
    QTest::newRow("6-10: 11 is X")           << 0 << "11" << 10 << 1 << true;
    QTest::newRow("6-10: X is a miss")       << 0 << "X"  << 0  << 0 << true;
    // fieldValue returns -1 for the empty text and shotFromValue turns that into 0, so the marker
    // for "empty" does not reach a stored shot.
    QTest::newRow("6-10: empty is a miss")   << 0 << ""   << 0  << 0 << true;
    // 15 is neither capped to 10 nor turned into a miss. Either would store a score nobody typed.
    QTest::newRow("6-10: 15 is no score")    << 0 << "15" << 15 << 0 << false;
    QTest::newRow("1-10: 1 counts")          << 1 << "1"  << 1  << 0 << true;
    QTest::newRow("1-10: 11 is X")           << 1 << "11" << 10 << 1 << true;
    QTest::newRow("9-10: 8 is a miss")       << 2 << "8"  << 0  << 0 << true;
    QTest::newRow("9-10: 9")                 << 2 << "9"  << 9  << 0 << true;
    QTest::newRow("5-10: 5")                 << 3 << "5"  << 5  << 0 << true;
    QTest::newRow("5-10: 12 is no score")    << 3 << "12" << 12 << 0 << false;
    // On face 4 the 11 is a ring value of its own, so it stays 11 with no X. The same typed text
    // gives 10 and an X on faces 0 and 1.
    QTest::newRow("5,8,10,11: 11 is 11")     << 4 << "11" << 11 << 0 << true;
    // 7 is above the lowest value of face 4 but is not one of its rings, so it stays 7 and is
    // refused. The 4 two rows down lies below the lowest value and becomes a plain miss.
    QTest::newRow("5,8,10,11: 7 is no score") << 4 << "7" << 7  << 0 << false;
    QTest::newRow("5,8,10,11: 15 is no score") << 4 << "15" << 15 << 0 << false;
    QTest::newRow("5,8,10,11: 4 is a miss")  << 4 << "4"  << 0  << 0 << true;
    // clang-format on
}

void TestScoreRules::storedShot()
{
    QFETCH(int, face);
    QFETCH(QString, typed);
    QFETCH(int, result);
    QFETCH(int, extraTen);
    QFETCH(bool, score);
    // The same lowest value goes into both conversions. With two different ones, a value could
    // pass the first as a hit and be judged by another limit in the second.
    const int lowest = lowestValue(face);
    const Shot s = shotFromValue(ScoreRules::fieldValue(typed, lowest), face, lowest);
    QCOMPARE(s.result, result);
    QCOMPARE(s.extraTen, extraTen);
    // What the desk converts is a score of the face; what no face scores goes to the series
    // write as typed, which refuses it.
    QCOMPARE(isScoreOf(s, face), score);
    // A shot that is not taken shows red while it is typed.
    if (!score)
        QVERIFY(!isPlausible(typed, face, lowest, MaxShotValue));
}

// When only sums are entered, the field holds the total of a series. The lower limit still applies
// to it: on face 0 a sum of 4 is less than a single hit can score, so it is stored as 0.
void TestScoreRules::onlySum_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("sum below lowest is 0") << 0 << "4" << 0;
    QTest::newRow("ordinary sum") << 0 << "27" << 27;
    QTest::newRow("empty field is 0") << 0 << "" << 0;
}

void TestScoreRules::onlySum()
{
    QFETCH(int, face);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    const int lowest = lowestValue(face);
    // An empty field arrives as -1 from fieldValue, and sumFromValue has to bring it to 0, or the
    // total would drop by one.
    QCOMPARE(sumFromValue(ScoreRules::fieldValue(typed, lowest), lowest), stored);
}

// The colour is stricter than the conversion: green means the number is taken as typed. Texts that
// are accepted but changed, such as a full stop or a value below the lowest, are red.
void TestScoreRules::plausible_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<int>("highest"); // what the field holds: a sum or one shot
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("green");
    // The upper limit decides what kind of field is checked. On face 0 a 27 is green as a sum,
    // while a 12 is already red as a shot.
    const int sum = MaxSumFieldValue, shot = MaxShotValue;
    // clang-format off
    QTest::newRow("6-10: 8")                 << 0 << shot << "8"  << true;
    QTest::newRow("6-10: 5")                 << 0 << shot << "5"  << false;
    // Red although storedShot turns the same text into a ten: the check looks for a number in the
    // field, and a full stop is none.
    QTest::newRow("6-10: full stop is red")  << 0 << shot << "."  << false;
    QTest::newRow("6-10: a letter is red")   << 0 << shot << "X"  << false;
    // 11 is green on face 0 even though it is stored as 10 with an X, because it is the regular
    // way to type an inner ten.
    QTest::newRow("6-10: 11 is X, green")    << 0 << shot << "11" << true;
    QTest::newRow("6-10: shot of 12")        << 0 << shot << "12" << false;
    QTest::newRow("6-10: shot of 15")        << 0 << shot << "15" << false;
    QTest::newRow("6-10: two-digit sum")     << 0 << sum  << "27" << true;
    QTest::newRow("sum above 60")            << 1 << sum  << "61" << false;
    QTest::newRow("5,8,10,11: 6")            << 4 << shot << "6"  << false;
    // 9 lies between the rings 8 and 10 of this face, so a range check alone would let it pass.
    QTest::newRow("5,8,10,11: 9")            << 4 << shot << "9"  << false;
    QTest::newRow("5,8,10,11: 11")           << 4 << shot << "11" << true;
    QTest::newRow("5,8,10,11: 8")            << 4 << shot << "8"  << true;
    QTest::newRow("5,8,10,11: shot of 15")   << 4 << shot << "15" << false;
    // clang-format on
}

void TestScoreRules::plausible()
{
    QFETCH(int, face);
    QFETCH(int, highest);
    QFETCH(QString, text);
    QFETCH(bool, green);
    QCOMPARE(isPlausible(text, face, lowestValue(face), highest), green);
}

// Fixes the order of the search: own division and gender, own division for all genders, every
// division with own gender, every division. Division therefore weighs more than gender.
void TestScoreRules::faceLookup_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("face");
    // Round rows: recurve men face 0, recurve all face 2, every division face 1,
    // every division women face 3.
    // clang-format off
    QTest::newRow("own division and gender")   << 2 << 0 << 0;
    // A recurve woman matches three rows: recurve for all (face 2), every division women (face 3)
    // and every division (face 1). The one naming her division wins, giving 2.
    QTest::newRow("own division, all genders") << 2 << 1 << 2;
    QTest::newRow("every division, own gender") << 1 << 1 << 3;
    QTest::newRow("every division")            << 1 << 0 << 1;
    // clang-format on
}

void TestScoreRules::faceLookup()
{
    QFETCH(int, category);
    QFETCH(int, gender);
    QFETCH(int, face);
    // Gender is numbered differently on the two sides. In add it is 0 for all, 1 for men and 2 for
    // women; in faceFor it is the archer's own, 0 for a man and 1 for a woman. Mixing them up
    // shifts each lookup by one.
    FaceMap map;
    map.add(2, 1, 0);
    map.add(2, 0, 2);
    map.add(0, 0, 1);
    map.add(0, 2, 3);
    QCOMPARE(map.faceFor(category, gender), face);
}

void TestScoreRules::counts()
{
    // An inner ten counts as a ten and as an X; the sum adds it as 10.
    const QJsonArray shots = shotObjects({{10, 1}, {9, 0}, {10, 0}}, 3, 2);
    // 10 + 9 + 10 = 29; the X adds nothing beyond its ten.
    QCOMPARE(seriesSum(shots), 29);
    const Counts c = countShots(shots);
    // The shot {10, 1} is counted twice, once among the tens and once as an X, so two tens and one
    // X come from only two shots.
    QCOMPARE(c.tens, 2);
    QCOMPARE(c.nines, 1);
    QCOMPARE(c.extraTens, 1);
    const QJsonObject first = shots.at(0).toObject();
    // shotObjects takes the series before the round, and both are plain ints, so swapped arguments
    // would compile. The different values 3 and 2 make a swap show up here.
    QCOMPARE(first.value("serie").toInt(), 3);
    QCOMPARE(first.value("round").toInt(), 2);
    // An empty map answers -1 and not 0, because 0 is a real face.
    QCOMPARE(FaceMap().faceFor(1, 0), -1);
}

// The key splits a target into number and letter, so 9A comes before 10A although plain text would
// put "1" before "9". Compare targetTextOrder, which differs for numbers of three digits.
void TestScoreRules::targetItemOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("aFirst");
    // clang-format off
    QTest::newRow("9A before 10A")             << "9A"   << "10A" << true;
    QTest::newRow("12A before 12B")            << "12A"  << "12B" << true;
    QTest::newRow("5 before 5A")               << "5"    << "5A"  << true;
    QTest::newRow("upper before lower case")   << "5B"   << "5a"  << true;
    // Only the first two digits count as the number: 100A is read as 10, and 10 is less than 11.
    QTest::newRow("three digits read as two")  << "100A" << "11A" << true;
    QTest::newRow("empty first")               << ""     << "1A"  << true;
    QTest::newRow("same target is not less")   << "7C"   << "7C"  << false;
    // clang-format on
}

void TestScoreRules::targetItemOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, aFirst);
    QCOMPARE(targetItemLess(targetItemKey(a), targetItemKey(b)), aFirst);
    // Holds for the row of equal targets as well: neither may be less than the other. std::sort
    // needs such a strict order; a comparison that says "less" both ways is undefined behaviour
    // there.
    QVERIFY(!targetItemLess(targetItemKey(b), targetItemKey(a)));
}

// Here the whole number is compared, so 100A follows 99A, unlike with targetItemKey. The two
// orders are not interchangeable once target numbers reach three digits.
void TestScoreRules::targetTextOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("9A before 10A") << "9A"
                                   << "10A";
    QTest::newRow("10A before 10B") << "10A"
                                    << "10B";
    QTest::newRow("100A after 99A") << "99A"
                                    << "100A";
    QTest::newRow("empty compares as text") << ""
                                            << "1A";
}

void TestScoreRules::targetTextOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QVERIFY(targetTextLess(a, b));
    QVERIFY(!targetTextLess(b, a));
}

// A heading is due when division or gender changes from one archer to the next. If oneGender is
// set, a change of gender alone does not count.
void TestScoreRules::groups_data()
{
    QTest::addColumn<int>("prevCategory");
    QTest::addColumn<int>("prevGender");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("oneGender");
    QTest::addColumn<bool>("heading");
    // clang-format off
    QTest::newRow("same group")                   << 2 << 0 << 2 << 0 << 0 << false;
    QTest::newRow("new division")                 << 2 << 1 << 1 << 1 << 0 << true;
    QTest::newRow("women after men")              << 2 << 0 << 2 << 1 << 0 << true;
    // Both archers are in division 5 and differ in gender only, so with oneGender set to 1 they
    // stay under one heading.
    QTest::newRow("one-gender division merges")   << 5 << 0 << 5 << 1 << 1 << false;
    // Previous values of 0 and 0 cannot be told from a real archer of division 0 and gender 0, so
    // such an archer starts no group.
    QTest::newRow("first archer of division 0")   << 0 << 0 << 0 << 0 << 0 << false;
    // clang-format on
}

void TestScoreRules::groups()
{
    QFETCH(int, prevCategory);
    QFETCH(int, prevGender);
    QFETCH(int, category);
    QFETCH(int, gender);
    QFETCH(int, oneGender);
    QFETCH(bool, heading);
    QCOMPARE(startsGroup(prevCategory, prevGender, category, gender, oneGender), heading);
}

namespace {
// Builds a result with a single round equal to the sum. The trailing numbers are tens, X, nines
// and level, in that order; all are ints, so a swapped pair is not noticed by the compiler.
ResultRow row(int id, int category, int gender, const QString &name, const QString &target, int sum,
              int tens = 0, int x = 0, int nines = 0, int level = 0)
{
    ResultRow r;
    r.id = id;
    r.category = category;
    r.gender = gender;
    r.lastname = name;
    r.target = target;
    r.sum = sum;
    r.tens = tens;
    r.extraTens = x;
    r.nines = nines;
    r.resultLevel = level;
    r.rounds = {sum};
    return r;
}
} // namespace

// In each row id 5 comes first and id 6 last: division and then gender are sorted upwards whatever
// the direction, and the chosen key works only inside a group.
void TestScoreRules::resultsOrder_data()
{
    QTest::addColumn<ResultsOrder::ResultSort>("kind");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QList<int>>("ids");

    // Ids 1..6: recurve men 1,2,3,4 ; compound men 5 ; recurve women 6.
    // clang-format off
    QTest::newRow("total, best first, ties by tens")      << ResultSort::Total  << true  << QList<int>{5, 2, 3, 4, 1, 6};
    // The direction turns the ties round too: 4, 3, 2 instead of 2, 3, 4.
    QTest::newRow("total ascending")                      << ResultSort::Total  << false << QList<int>{5, 1, 4, 3, 2, 6};
    // Downwards the targets run 12C, 10A, 2B, 2A. As plain text 2B would have come first.
    QTest::newRow("target descending: number then letter") << ResultSort::Target << true  << QList<int>{5, 4, 2, 3, 1, 6};
    QTest::newRow("name ascending")                       << ResultSort::Name   << false << QList<int>{5, 1, 2, 3, 4, 6};
    QTest::newRow("level descending")                     << ResultSort::Level  << true  << QList<int>{5, 3, 1, 2, 4, 6};
    // clang-format on
}

void TestScoreRules::resultsOrder()
{
    QFETCH(ResultsOrder::ResultSort, kind);
    QFETCH(bool, descending);
    QFETCH(QList<int>, ids);
    // The list starts in the wrong group order, with the recurve woman first and the compound man
    // last, so the expected order can only come from sorting.
    QList<ResultRow> rows{
        row(6, 2, 1, "Е", "1A", 300),
        row(1, 2, 0, "А", "2A", 250, 5, 2, 1, 5),
        row(2, 2, 0, "Б", "10A", 280, 9, 1, 0, 4),
        row(3, 2, 0, "В", "2B", 280, 8, 5, 9, 7),
        row(4, 2, 0, "Г", "12C", 280, 8, 5, 3),
        row(5, 1, 0, "Д", "", 100),
    };
    ResultSortKey key;
    key.kind = kind;
    key.descending = descending;
    sortResults(rows, key);
    QList<int> got;
    for (const ResultRow &r : rows)
        got << r.id;
    QCOMPARE(got, ids);
}

// The columns after the rounds shift with their number: rounds start at column 3, so with two
// rounds the sum stands at 3 + 2 = 5. The count columns have no order of their own and fall back
// to the total.
void TestScoreRules::resultColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<ResultsOrder::ResultSort>("kind");
    QTest::addColumn<int>("roundIndex");
    // Two rounds: 0 name, 1 target, 3-4 rounds, 5 sum, 6-8 counts, 9 level.
    // clang-format off
    QTest::newRow("name")        << 0 << ResultSort::Name   << 0;
    QTest::newRow("target")      << 1 << ResultSort::Target << 0;
    // The index counts from zero: column 4 minus the first round column 3 gives 1.
    QTest::newRow("second round") << 4 << ResultSort::Round << 1;
    QTest::newRow("sum")         << 5 << ResultSort::Total  << 0;
    QTest::newRow("nines sort by total") << 6 << ResultSort::Total << 0;
    QTest::newRow("X sorts by total") << 8 << ResultSort::Total << 0;
    QTest::newRow("level")       << 9 << ResultSort::Level  << 0;
    // clang-format on
}

void TestScoreRules::resultColumns()
{
    QFETCH(int, column);
    QFETCH(ResultsOrder::ResultSort, kind);
    QFETCH(int, roundIndex);
    const ResultSortKey key = resultSortForColumn(column, 2, true);
    QCOMPARE(key.kind, kind);
    // roundIndex has a meaning only for sorting by a round, so the zeros in the other rows are
    // fillers and are not compared.
    if (kind == ResultSort::Round)
        QCOMPARE(key.roundIndex, roundIndex);
}

void TestScoreRules::archerOrder()
{
    // Round 1 has the result 1 for each archer. A sort that read the first entry instead of the
    // requested round would find nothing but ties.
    auto archer = [](int id, int category, int gender, const QString &name, const QString &target,
                     int total) {
        return QJsonObject{
            {"id", id},
            {"category", category},
            {"gender", gender},
            {"lastname", name},
            {"target", target},
            {"round_results", QJsonArray{QJsonObject{{"round", 1}, {"result", 1}},
                                         QJsonObject{{"round", 2}, {"result", total}}}}};
    };
    QList<QJsonObject> list{archer(1, 5, 1, "Б", "10B", 10), archer(2, 5, 0, "Я", "10A", 30),
                            archer(3, 7, 0, "А", "9A", 20), archer(4, 5, 0, "А", "9A", 40)};
    ArcherOrder order;
    order.divisionOd = {{5, 2}, {7, 1}}; // division 7 is shown before division 5
    // Captures order by reference, so the changes made to it further down take effect at the next
    // call. Each call sorts the list as the previous one left it.
    auto ids = [&] {
        std::sort(list.begin(), list.end(), [&](const QJsonObject &a, const QJsonObject &b) {
            return archerLess(a, b, order);
        });
        QList<int> out;
        for (const QJsonObject &o : list)
            out << o.value("id").toInt();
        return out;
    };
    // Archer 3 leads because division 7 has position 1. In division 5 the men 4 and 2 come before
    // the woman 1.
    QCOMPARE(ids(), (QList<int>{3, 4, 2, 1}));
    order.descending = true;
    // Descending swaps only 4 and 2, the two in the same group; divisions and genders keep their
    // places.
    QCOMPARE(ids(), (QList<int>{3, 2, 4, 1}));
    order.kind = ArcherSort::Total;
    order.round = 2; // the total of this round, wherever it stands in round_results
    QCOMPARE(ids(), (QList<int>{3, 4, 2, 1}));
    order.kind = ArcherSort::Target;
    order.descending = false;
    // 9A (archer 4) stands before 10A (archer 2), so the target number is compared as a number
    // here too.
    QCOMPARE(ids(), (QList<int>{3, 4, 2, 1}));
}

// Spreads a new total over the rounds while changing as little as possible, starting from the
// first. held is what the rounds have now and room the most each can take.
void TestScoreRules::splitCount_data()
{
    QTest::addColumn<QList<int>>("held");
    QTest::addColumn<QList<int>>("room");
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("split");
    // clang-format off
    QTest::newRow("more: into the first round")     << QList<int>{2, 1} << QList<int>{30, 30} << 4  << QList<int>{3, 1};
    // The rounds hold 3 and 32 more are needed. The first takes 28 and is full at 30, and the
    // remaining 4 raise the second from 1 to 5.
    QTest::newRow("more: on into the next")         << QList<int>{2, 1} << QList<int>{30, 30} << 35 << QList<int>{30, 5};
    // Four have to go: the first round gives its 2, then the second gives 2 of its 3.
    QTest::newRow("fewer: off the first round")     << QList<int>{2, 3} << QList<int>{30, 30} << 1  << QList<int>{0, 1};
    QTest::newRow("a row beyond its round is cut")  << QList<int>{40, 0} << QList<int>{36, 36} << 40 << QList<int>{36, 4};
    // A room of 0 empties the third round. Its 5 are not lost, since the total of 6 still has to
    // be reached, so they go into the first: 1 + 5 = 6.
    QTest::newRow("a removed round's row goes")     << QList<int>{1, 0, 5} << QList<int>{30, 30, 0} << 6 << QList<int>{6, 0, 0};
    // clang-format on
}

// Size and face come from different places: the sizes are the largest found over the rows of the
// round, while the face is looked up for the archer's own division and gender.
void TestScoreRules::roundRows_data()
{
    QTest::addColumn<QString>("rows"); // "category/gender:series x shots @ face", in reading order
    QTest::addColumn<int>("category"); // the archer's division and gender (0 a man)
    QTest::addColumn<int>("gender");
    QTest::addColumn<QString>("limit"); // "series/series shots/shots@face most-of-the-round"
    // The rows of a round come in no set order: whichever is read last, the round holds the
    // most of any of its rows, and a shot scores what the archer's own face scores.
    // clang-format off
    QTest::newRow("36 shots of men read first") << "2/1:12x36@0 2/2:10x30@1" << 2 << 0 << "12/3/36@0 360";
    QTest::newRow("30 shots of women read first") << "2/2:10x30@1 2/1:12x36@0" << 2 << 0 << "12/3/36@0 360";
    // 36 shots in 6 series make 6 a series, 30 shots in 10 series make 3. The limit takes 10
    // series from one row, 6 shots a series and 36 shots from the other.
    QTest::newRow("the most series and series shots of any row")
        << "0/1:6x36@0 0/2:10x30@0" << 2 << 0 << "10/6/36@0 360";
    // The only row is for division 1, so an archer of division 2 gets face -1. The size still
    // holds for him, with 30 shots at 10 each as the highest total.
    QTest::newRow("no row names his face")    << "1/0:10x30@4" << 2 << 0 << "10/3/30@-1 300";
    // clang-format on
}

void TestScoreRules::roundRows()
{
    QFETCH(QString, rows);
    QFETCH(int, category);
    QFETCH(int, gender);
    QFETCH(QString, limit);
    RoundRows round;
    QVERIFY(round.isEmpty());
    // Takes a row such as "2/1:12x36@0" apart: the part before the colon says whom it is for, the
    // part after it gives series, shots and face.
    for (const QString &row : rows.split(QLatin1Char(' '))) {
        const QString who = row.section(QLatin1Char(':'), 0, 0);
        const QString size = row.section(QLatin1Char(':'), 1);
        round.add(who.section(QLatin1Char('/'), 0, 0).toInt(),
                  who.section(QLatin1Char('/'), 1).toInt(),
                  size.section(QLatin1Char('x'), 0, 0).toInt(),
                  size.section(QLatin1Char('x'), 1).section(QLatin1Char('@'), 0, 0).toInt(),
                  size.section(QLatin1Char('@'), 1).toInt());
    }
    QVERIFY(!round.isEmpty());
    const RoundLimit l = round.limitFor(category, gender);
    QCOMPARE(QStringLiteral("%1/%2/%3@%4 %5")
                 .arg(l.series)
                 .arg(l.seriesShots)
                 .arg(l.shots)
                 .arg(l.face)
                 .arg(l.totalMax()),
             limit);
}

// misfits is a set of flags, and out lists the series that cannot stay. recount is true in each
// row with a misfit, even if no series has to go.
void TestScoreRules::fitRound_data()
{
    QTest::addColumn<QString>("round");  // "series x shots @ face", or "gone"
    QTest::addColumn<QString>("series"); // "serie=sum/shots" ("10x": an inner ten), blank-separated
    QTest::addColumn<QString>("row");    // "total/nines/tens/X" of the round row, "" for none
    QTest::addColumn<int>("misfits");
    QTest::addColumn<QList<int>>("out");
    QTest::addColumn<bool>("recount");
    using namespace ScoreRules;
    // Each series is 10 + 9 + 3 = 22 with one X, so the matching round row is 44 with 2 nines, 2
    // tens and 2 X.
    const QString two = QStringLiteral("1=22/10x,9,3 2=22/10x,9,3");
    // clang-format off
    QTest::newRow("everything fits")          << "10x30@1" << two << "44/2/2/2" << 0 << QList<int>{} << false;
    QTest::newRow("nothing stored")           << "gone" << "" << "" << 0 << QList<int>{} << false;
    QTest::newRow("series beyond the round")  << "1x3@1" << two << "44/2/2/2" << int(SeriesBeyond) << QList<int>{2} << true;
    // 20 shots in 10 series leave 2 for each, but both series hold 3. The 6 shots together would
    // have fitted the round.
    QTest::newRow("more shots than a series") << "10x20@1" << two << "44/2/2/2" << int(SeriesOverfull) << QList<int>{1, 2} << true;
    QTest::newRow("a 3 on 6-10")              << "10x30@0" << "1=22/10x,9,3 2=27/10,9,8" << "49/2/2/1" << int(NotAScore) << QList<int>{1} << true;
    // The ten itself is on this face; it is the X mark that does not fit, as face 4 has 11 as a
    // value of its own.
    QTest::newRow("an X on 5,8,10,11")        << "10x30@4" << "1=30/10x,10,10" << "30/0/3/1" << int(NotAScore) << QList<int>{1} << true;
    // There are no shots to check here, only sums. Three shots a series allow 30, so 31 is too
    // much and 30 just fits.
    QTest::newRow("a sum beyond its shots")   << "10x30@1" << "1=31/ 2=30/" << "61/0/0/0" << int(AboveBound) << QList<int>{1} << true;
    // Eight series make 24 shots and the ninth would bring them to 27, past 25. None is overfull,
    // because 25 shots in 10 series are rounded up to 3 a series.
    QTest::newRow("the last series past the round's shots")
        << "10x25@1" << "1=30/10,10,10 2=30/10,10,10 3=30/10,10,10 4=30/10,10,10 5=30/10,10,10 "
                        "6=30/10,10,10 7=30/10,10,10 8=30/10,10,10 9=30/10,10,10"
        << "270/0/27/0" << int(SeriesBeyond) << QList<int>{9} << true;
    // With no series stored there is nothing to throw out, but 18 shots give 180 at most, so a
    // total of 200 is still reported.
    QTest::newRow("a typed total beyond the round") << "6x18@1" << "" << "200/0/0/0" << int(AboveBound) << QList<int>{} << true;
    QTest::newRow("a typed count beyond the round") << "6x18@1" << "" << "100/19/0/0" << int(AboveBound) << QList<int>{} << true;
    QTest::newRow("a round that is gone")     << "gone" << two << "44/2/2/2" << int(RoundGone) << QList<int>{1, 2} << true;
    // Series 2 is beyond the single series allowed, and series 1 holds a 3, which face 0 does not
    // have. The flags are combined, and each series is listed once.
    QTest::newRow("two faults at once")       << "1x3@0" << two << "44/2/2/2" << int(SeriesBeyond | NotAScore) << QList<int>{1, 2} << true;
    // clang-format on
}

void TestScoreRules::fitRound()
{
    QFETCH(QString, round);
    QFETCH(QString, series);
    QFETCH(QString, row);
    QFETCH(int, misfits);
    QFETCH(QList<int>, out);
    QFETCH(bool, recount);

    ScoreRules::StoredRound stored;
    // Skipping empty parts matters for the rows with no series: splitting "" would otherwise give
    // one blank part and store a series 0.
    for (const QString &s : series.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        ScoreRules::StoredSeries one;
        one.serie = s.section(QLatin1Char('='), 0, 0).toInt();
        const QString rest = s.section(QLatin1Char('='), 1);
        one.sum = rest.section(QLatin1Char('/'), 0, 0).toInt();
        // The text after the slash may be empty, as in "1=31/", which leaves a series with a sum
        // and no shots. The shot is a copy because remove() below changes it.
        for (QString shot :
             rest.section(QLatin1Char('/'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Has to be read before remove() strips the letter in the next statement.
            const bool x = shot.endsWith(QLatin1Char('x'));
            one.shots.append({shot.remove(QLatin1Char('x')).toInt(), x ? 1 : 0});
        }
        stored.series.append(one);
    }
    // hasRow stays unset for an empty text, so a round without a row differs from one whose row
    // holds zeros.
    if (!row.isEmpty()) {
        const QStringList f = row.split(QLatin1Char('/'));
        stored.hasRow = true;
        stored.total = f[0].toInt();
        stored.nines = f[1].toInt();
        stored.tens = f[2].toInt();
        stored.extraTens = f[3].toInt();
    }
    ScoreRules::RoundLimit limit;
    const bool gone = round == QLatin1String("gone");
    if (!gone) {
        limit.series = round.section(QLatin1Char('x'), 0, 0).toInt();
        limit.shots = round.section(QLatin1Char('x'), 1).section(QLatin1Char('@'), 0, 0).toInt();
        limit.face = round.section(QLatin1Char('@'), 1).toInt();
        limit.seriesShots = ScoreRules::seriesShotsAtMost(limit.series, limit.shots);
    }
    // A null limit says that the round no longer exists. Passing an empty limit instead would
    // describe a round with no series, which is a different case.
    const ScoreRules::RoundFit fit = ScoreRules::fitRound(stored, gone ? nullptr : &limit);
    QCOMPARE(fit.misfits, misfits);
    QCOMPARE(fit.seriesOut, out);
    QCOMPARE(fit.recount, recount);
}

void TestScoreRules::splitCount()
{
    QFETCH(QList<int>, held);
    QFETCH(QList<int>, room);
    QFETCH(int, total);
    QFETCH(QList<int>, split);
    QCOMPARE(ScoreRules::splitCount(held, room, total), split);
}

// The class is declared in this source file and not in a header, so its generated moc code has to
// be included after it.
QTEST_MAIN(TestScoreRules)
#include "tst_scorerules.moc"
