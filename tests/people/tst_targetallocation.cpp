/*
 * Checks how archers are given targets such as 1a, a butt number followed by a position letter.
 * Typed targets are first tested for their stored form. The placing rule is then run on plain
 * Archer lists without a database, and allocate() is run on a test database, where it must also
 * leave everything unchanged when a write is refused. The rule goes through shifts, divisions in
 * the given order, gender and level, and holds back archers of a city that already has enough
 * people on the butt.
 */
#include "core/people/targetallocation.h"

#include "testdatabase.h"

#include <QtTest>

using TargetAllocation::Archer;
using TargetAllocation::Parameters;

using Targets = QMap<int, QString>; // archer id -> target

// QFETCH and addColumn carry values through Qt's meta type system, which has to know these types.
// The macro must stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(QVector<Archer>)
Q_DECLARE_METATYPE(Parameters)
Q_DECLARE_METATYPE(Targets)

namespace {
// id, division, gender, shift, level, city, target
Archer A(int id, int cat, int g, int shift, int level, const QString &city, const QString &t = {})
{
    // A target left out stays a null string, meaning that the archer has no place yet.
    Archer a;
    a.id = id;
    a.category = cat;
    a.gender = g;
    a.shift = shift;
    a.level = level;
    a.city = city;
    a.target = t;
    return a;
}

// positions holds one entry per butt, so entry 0 belongs to butt 1. The defaults are a single
// shift and no clearing.
Parameters P(int butts, QVector<int> positions, int shifts = 1, bool clear = false)
{
    Parameters p;
    p.butts = butts;
    p.positions = positions;
    p.shifts = shifts;
    p.clear = clear;
    return p;
}
} // namespace

class TestTargetAllocation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void normalizeTarget_data();
    void normalizeTarget();
    void rule_data();
    void rule();
    void allocateWritesDatabase();
    void failedWriteChangesNothing_data();
    void failedWriteChangesNothing();
};

void TestTargetAllocation::normalizeTarget_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // clang-format off
    QTest::newRow("already stored form")      << "12c"      << "12c";
    QTest::newRow("latin upper case")         << "3A"       << "3a";
    // Cyrillic letters that look like the Latin position letters are turned into them, so a target
    // typed with either keyboard layout is stored alike.
    QTest::newRow("cyrillic A upper")         << "3\u0410"  << "3a";
    QTest::newRow("cyrillic a lower")         << "3\u0430"  << "3a";
    QTest::newRow("cyrillic VE is b")         << "7\u0412"  << "7b";
    QTest::newRow("cyrillic ES is c")         << "10\u0441" << "10c";
    QTest::newRow("cyrillic IE is e")         << "2\u0415"  << "2e";
    // Blanks inside the text go as well as those around it.
    QTest::newRow("blanks dropped")           << " 12 B "   << "12b";
    QTest::newRow("leading zeros dropped")    << "05D"      << "5d";
    QTest::newRow("empty stays empty")        << ""         << "";
    // This letter has no Latin twin among the position letters, so it is kept and not even
    // lowered.
    QTest::newRow("other cyrillic kept")      << "4\u0414"  << "4\u0414";
    QTest::newRow("no number kept lowered")   << "AB"       << "ab";
    // clang-format on
}

void TestTargetAllocation::normalizeTarget()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const QString out = TargetAllocation::normalizeTarget(typed);
    QCOMPARE(out, stored);
    QVERIFY(!out.isNull()); // bound as '' and never as NULL
}

// Each case lists the archers, the division order, the parameters and the expected target of every
// archer. Archers left without a place must be listed with an empty target, because rule()
// compares the whole map.
void TestTargetAllocation::rule_data()
{
    QTest::addColumn<QVector<Archer>>("archers");
    QTest::addColumn<QList<int>>("divisions");
    QTest::addColumn<Parameters>("params");
    QTest::addColumn<Targets>("expected");

    // Level 0 goes before level 5, so archer 2 takes 1a. Archer 1 then joins the same butt in
    // spite of the shared city.
    QTest::newRow("same city: lower level on 1a, other on 1b not butt 2")
        << QVector<Archer>{A(1, 2, 0, 1, 5, "X"), A(2, 2, 0, 1, 0, "X")} << QList<int>{2}
        << P(2, {4, 4}) << Targets{{2, "1a"}, {1, "1b"}};

    // Pass 2 has allowance 2: a third archer of city X is passed over for butt 1 until
    // the next pass, so the higher-level archer of city Y takes 1c.
    QTest::newRow("third archer of one city waits for the next pass")
        << QVector<Archer>{A(1, 2, 0, 1, 0, "X"), A(2, 2, 0, 1, 1, "X"), A(3, 2, 0, 1, 2, "X"),
                           A(4, 2, 0, 1, 3, "Y")}
        << QList<int>{2} << P(2, {4, 4}) << Targets{{1, "1a"}, {2, "1b"}, {4, "1c"}, {3, "1d"}};

    // The order of ids is the reverse of the expected one: division 2 brings archer 3 first, then
    // division 1 gives archer 2 (gender 0) and archer 1 (gender 1).
    QTest::newRow("divisions in list order, men before women")
        << QVector<Archer>{A(1, 1, 1, 1, 0, "X"), A(2, 1, 0, 1, 0, "Y"), A(3, 2, 0, 1, 0, "Z")}
        << QList<int>{2, 1} << P(1, {4}) << Targets{{3, "1a"}, {2, "1b"}, {1, "1c"}};

    // Archer 1 of division 7 uses up no place, so archer 2 still gets 1a.
    QTest::newRow("division missing from the list is not placed")
        << QVector<Archer>{A(1, 7, 0, 1, 0, "X"), A(2, 2, 0, 1, 0, "X")} << QList<int>{2}
        << P(1, {4}) << Targets{{1, ""}, {2, "1a"}};

    // With two shifts, 1a is given once in shift 1 and once in shift 2. Shifts 3 and 0 are out of
    // range.
    QTest::newRow("each shift starts at 1a; shift 0 and above S stay empty")
        << QVector<Archer>{A(1, 2, 0, 1, 0, "X"), A(2, 2, 0, 2, 0, "X"), A(3, 2, 0, 3, 0, "X"),
                           A(4, 2, 0, 0, 0, "X")}
        << QList<int>{2} << P(1, {4}, 2) << Targets{{1, "1a"}, {2, "1a"}, {3, ""}, {4, ""}};

    // Shift 1's groups raise the allowance far; starting again at 1 in shift 2 keeps the
    // third archer of city X off 1c there as well.
    QTest::newRow("city allowance starts again in every shift")
        << QVector<Archer>{A(9, 2, 0, 1, 0, "Z"), A(1, 2, 0, 2, 0, "X"), A(2, 2, 0, 2, 1, "X"),
                           A(3, 2, 0, 2, 2, "X"), A(4, 2, 0, 2, 3, "Y")}
        << QList<int>{2} << P(2, {4, 4}, 2)
        << Targets{{9, "1a"}, {1, "1a"}, {2, "1b"}, {4, "1c"}, {3, "1d"}};

    // The places are 1a, 3a, 3b and 3c, just enough for four archers. Their cities differ, so the
    // city rule plays no part.
    QTest::newRow("positions per butt; a butt of 0 is skipped")
        << QVector<Archer>{A(1, 2, 0, 1, 0, "A"), A(2, 2, 0, 1, 1, "B"), A(3, 2, 0, 1, 2, "C"),
                           A(4, 2, 0, 1, 3, "D")}
        << QList<int>{2} << P(3, {1, 0, 3}) << Targets{{1, "1a"}, {2, "3a"}, {3, "3b"}, {4, "3c"}};

    // Nine positions are asked for but the letters end at f, so the archer with the highest level,
    // the seventh, stays without a place.
    QTest::newRow("more than six positions are cut to a..f")
        << QVector<Archer>{A(1, 2, 0, 1, 0, "A"), A(2, 2, 0, 1, 1, "B"), A(3, 2, 0, 1, 2, "C"),
                           A(4, 2, 0, 1, 3, "D"), A(5, 2, 0, 1, 4, "E"), A(6, 2, 0, 1, 5, "F"),
                           A(7, 2, 0, 1, 6, "G")}
        << QList<int>{2} << P(1, {9})
        << Targets{{1, "1a"}, {2, "1b"}, {3, "1c"}, {4, "1d"}, {5, "1e"}, {6, "1f"}, {7, ""}};

    // The kept 1A blocks 1a in shift 1 and sends archer 2 to 1b, while in shift 2 the same place
    // is free for archer 3. The kept text itself is not rewritten to lower case.
    QTest::newRow("kept targets stay taken in their shift only, in any letter case")
        << QVector<Archer>{A(1, 2, 0, 1, 0, "X", "1A"), A(2, 2, 0, 1, 0, "Y"),
                           A(3, 2, 0, 2, 0, "Y")}
        << QList<int>{2} << P(1, {4}, 2) << Targets{{1, "1A"}, {2, "1b"}, {3, "1a"}};

    // Without clearing, archer 1 would keep 3c. Cleared, both are ordered by level, so archer 2
    // with level 0 comes first.
    QTest::newRow("clear places everybody anew")
        << QVector<Archer>{A(1, 2, 0, 1, 5, "X", "3c"), A(2, 2, 0, 1, 0, "Y")} << QList<int>{2}
        << P(1, {4}, 1, true) << Targets{{2, "1a"}, {1, "1b"}};

    QTest::newRow("no butts: nothing placed, clear still empties")
        << QVector<Archer>{A(1, 2, 0, 1, 0, "X", "3c"), A(2, 2, 0, 1, 0, "Y")} << QList<int>{2}
        << P(0, {}, 1, true) << Targets{{1, ""}, {2, ""}};

    // A count that only looked at the leading 1 would find two archers of city X on butt 1. The
    // kept butts 10 and 11 are also beyond the single butt of the parameters and still stay.
    QTest::newRow("same-city count on butt 1 ignores butts 10 to 19")
        << QVector<Archer>{A(1, 2, 0, 1, 0, "X", "10a"), A(2, 2, 0, 1, 0, "X", "11a"),
                           A(3, 2, 0, 1, 0, "X")}
        << QList<int>{2} << P(1, {4}) << Targets{{1, "10a"}, {2, "11a"}, {3, "1a"}};
}

void TestTargetAllocation::rule()
{
    QFETCH(QVector<Archer>, archers);
    QFETCH(QList<int>, divisions);
    QFETCH(Parameters, params);
    QFETCH(Targets, expected);

    // run() writes the new targets into the archers passed in and also returns the placements it
    // made.
    const auto placed = TargetAllocation::run(archers, divisions, params);
    Targets got;
    for (const Archer &a : archers)
        got.insert(a.id, a.target);
    QCOMPARE(got, expected);
    // The returned list must agree with the archers changed in place, so that a caller storing the
    // list stores the same result.
    for (const auto &p : placed)
        QCOMPARE(p.target, expected.value(p.archerId));
}

void TestTargetAllocation::allocateWritesDatabase()
{
    TestDatabase db;
    const int comp = db.addCompetition(QStringLiteral("Кубок"));
    const int other = db.addCompetition(QStringLiteral("Другой"));
    // A kept target in upper case: it must block 1a for the next archer and itself stay as stored.
    const int kept = db.addArcher(comp, "Иванов", "Иван", 2, 0, {{"target", "1A"}, {"city", "X"}});
    const int fresh = db.addArcher(comp, "Петров", "Пётр", 2, 0, {{"city", "Y"}});
    const int foreign = db.addArcher(other, "Сидоров", "Олег", 2, 0, {{"target", "5b"}});

    auto targetOf = [&](int id) {
        return db.value("SELECT target FROM archers WHERE id = ?", {id}).toString();
    };

    TargetAllocation::allocate(comp, P(1, {4}), {1, 2, 3});
    QCOMPARE(targetOf(kept), QStringLiteral("1A"));
    QCOMPARE(targetOf(fresh), QStringLiteral("1b"));

    // With no butts the call only clears. The count looks for '' and would miss a NULL, so it also
    // checks how an empty target is stored.
    TargetAllocation::allocate(comp, P(0, {}, 1, true), {1, 2, 3});
    QCOMPARE(
        db.value("SELECT COUNT(*) FROM archers WHERE comp_id = ? AND target = ''", {comp}).toInt(),
        2);
    // An archer of another competition is touched by neither placing nor clearing.
    QCOMPARE(targetOf(foreign), QStringLiteral("5b"));
}

void TestTargetAllocation::failedWriteChangesNothing_data()
{
    QTest::addColumn<QString>("refused"); // the target whose write is refused
    QTest::addColumn<bool>("clear");
    QTest::newRow("clearing the old targets") << "" << true;
    // Without clearing, Иванов keeps 7c and the three others are to be placed from 1a on.
    QTest::newRow("first placement") << "1a" << false;
    // Four archers fill 1a to 1d, so 1c is sure to be written.
    QTest::newRow("a later placement, after the clearing") << "1c" << true;
}

// The allocation is one transaction: a write refused at any step leaves every target as it
// was, and the outcome says why.
void TestTargetAllocation::failedWriteChangesNothing()
{
    QFETCH(QString, refused);
    QFETCH(bool, clear);
    TestDatabase db;
    const int comp = db.addCompetition(QStringLiteral("Кубок"));
    db.addArcher(comp, "Иванов", "Иван", 2, 0, {{"target", "7c"}});
    for (const char *name : {"Петров", "Сидоров", "Орлов"})
        db.addArcher(comp, QString::fromUtf8(name), "И", 2, 0);
    // The condition makes only the write of the chosen target fail, which decides how far the
    // allocation gets before it has to be undone.
    db.refuse(QStringLiteral("BEFORE UPDATE ON archers"), QStringLiteral("disk full"),
              QStringLiteral("NEW.target = '%1'").arg(refused));
    const QString before = db.dump();

    const TargetAllocation::Outcome outcome =
        TargetAllocation::allocate(comp, P(1, {4}, 1, clear), {1, 2, 3});
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.error.contains(QStringLiteral("disk full")), qPrintable(outcome.error));
    // The whole database is compared, so a clearing or an earlier placement left behind would show
    // up.
    QCOMPARE(db.dump(), before);
}

QTEST_MAIN(TestTargetAllocation)
#include "tst_targetallocation.moc"
