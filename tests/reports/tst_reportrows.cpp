// The rows of the printed documents, built from fixture databases without rendering:
// order, groups, places and the keys the templates print.
#include "reports/columnoptions.h"
#include "reports/documentrows.h"
#include "reports/reportcontext.h"
#include "reportsfixture.h"

#include <QLocale>
#include <QtTest>

#include <memory>

// Each test fills a new fixture database, calls one of the DocumentRows builders with the context
// of the current competition, and flattens the returned records into short strings, so one
// comparison covers the order, numbering and content of the rows together. The fixture and the
// competition id are shared members that init() replaces before every test run. Tests with several
// cases take their rows from the slot of the same name ending in _data. Expected texts are
// Russian, as the documents print them.
class TestReportRows : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds tests by their being private slots. These three names are reserved:
    // initTestCase() runs once before everything, init() and cleanup() around each test run.
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a _data slot with its test by name alone, so the two must be renamed together.
    void participants_data();
    void participants();
    void participantKeys();

    void ranking_data();
    void ranking();
    void resultGroups();
    void resultKeys();
    void roundTitles_data();
    void roundTitles();
    void pageFit_data();
    void pageFit();

    void teams_data();
    void teams();

    void judgesAndRegions();

    void schedule_data();
    void schedule();

private:
    // Built anew at each call, so a test can change the competition first and ask for the context
    // afterwards, as resultKeys() and schedule() do.
    ReportContext context() const { return ReportContext::current(comp); }

    // Owned here and set only between init() and cleanup(); it is null outside a running test.
    std::unique_ptr<ReportsFixture> fx;
    // Id of the competition that init() adds. It belongs to the database of the current fixture
    // and means nothing in the next one.
    int comp = 0;
};

void TestReportRows::initTestCase()
{
    // A skip raised in initTestCase() makes Qt Test leave out all the tests of the class, so none
    // of them has to check for itself.
    SKIP_UNLESS_BACKEND_AVAILABLE();
}

// Runs before each data row too, not just once per test function, so archers added for one row
// never show up in the next.
void TestReportRows::init()
{
    fx = std::make_unique<ReportsFixture>();
    // The start date is the last day of June on purpose of the schedule rows: day 2 falls on 1
    // July and day 4 on 3 July. The usex setting of 1 holds for all tests but resultKeys(), which
    // turns it off.
    comp = fx->db.addCompetition(QStringLiteral("Кубок области"), QStringLiteral("30.06.2024"),
                                 {{"shifts", 2}, {"usex", 1}, {"cdate2", "02.07.2024"}});
}

void TestReportRows::cleanup()
{
    // Qt Test calls this even after a failed comparison. Letting go here means the old fixture is
    // gone before init() builds the next; assigning alone would construct the new one while the
    // old still lived.
    fx.reset();
}

// ---------------------------------------------------------------------------------------------
// Participants

void TestReportRows::participants_data()
{
    // The column name and type must match the QFETCH in participants() exactly; a mismatch shows
    // up at run time, not at compile time.
    QTest::addColumn<QList<int>>("shifts");
    QTest::addColumn<QStringList>("lines"); // "NN family target"
    QTest::addColumn<int>("headings");
    // Recurve first (display order 1), then compound (2), then the one-gender division (50);
    // men before women; shift, then butt as a number, then the position letter.
    QTest::newRow("both shifts") << QList<int>{1, 2}
                                 << QStringList{"1 Волков 9A", "2 Антонов 9B", "3 Бобров 10A",
                                                "4 Громов 1A", "1 Дёмина 3A",  "1 Ершов 2A",
                                                "1 Жуков 5A",  "2 Зайцева 4A"}
                                 << 4;
    // Громов is number 4 among the men when both shifts are listed and number 1 here: numbering
    // counts the chosen shifts only.
    QTest::newRow("second shift") << QList<int>{2} << QStringList{"1 Громов 1A"} << 1;
    // An empty list of shifts selects nobody; it does not stand for all shifts.
    QTest::newRow("no shift chosen") << QList<int>{} << QStringList{} << 0;
}

void TestReportRows::participants()
{
    QFETCH(QList<int>, shifts);
    QFETCH(QStringList, lines);
    QFETCH(int, headings);
    // The returned id serves as the division of two archers below. Men and women share one heading
    // and one numbering there, Жуков 1 and Зайцева 2.
    const int barebow = fx->addOneGenderDivision();
    TestDatabase &db = fx->db;
    // The insertion order matches no expected order. 10A goes in before 9B, and compared as text
    // it would also sort ahead of 9A, so only a numeric butt comparison gives 9A, 9B, 10A.
    db.addArcher(comp, "Бобров", "Борис", 2, 0, {{"target", "10A"}});
    db.addArcher(comp, "Антонов", "Антон", 2, 0, {{"target", "9B"}});
    // Butt 1A would come first among the men if the shift were not compared before it; in shift 2
    // it comes last.
    db.addArcher(comp, "Громов", "Глеб", 2, 0, {{"target", "1A"}, {"shift", 2}});
    db.addArcher(comp, "Волков", "Виктор", 2, 0, {{"target", "9A"}});
    db.addArcher(comp, "Дёмина", "Дарья", 2, 1, {{"target", "3A"}});
    db.addArcher(comp, "Ершов", "Егор", 1, 0, {{"target", "2A"}});
    // Added before Жуков and on a lower butt, 4A against 5A, yet expected after him, because
    // gender is compared before the target even where both share a heading.
    db.addArcher(comp, "Зайцева", "Зоя", barebow, 1, {{"target", "4A"}});
    db.addArcher(comp, "Жуков", "Жан", barebow, 0, {{"target", "5A"}});

    // The empty third argument is the record of column options; participantKeys() covers what
    // those add to a row.
    const QList<ReportRecord> rows = DocumentRows::participants(context(), shifts, {});
    QStringList actual;
    for (const ReportRecord &r : rows)
        actual.append(r.value("NN") + ' ' + r.value("firstname") + ' ' + r.value("target"));
    QCOMPARE(actual, lines);
    // The leading :: is needed because QFETCH declared a local int named headings, which hides the
    // helper function of that name.
    QCOMPARE(::headings(rows, "headertitle").size(), headings);
}

void TestReportRows::participantKeys()
{
    // Added first but placed in shift 2, so this archer ends up as the second row. The other
    // archer has no birth date and a level code of 42, to show how missing and unknown values
    // print.
    fx->db.addArcher(comp, "Иванова", "Ирина", 2, 1,
                     {{"middlename", "Игоревна"},
                      {"bdate", "05.03.2008"},
                      {"city", "Тверь"},
                      {"level", 7},
                      {"shift", 2}});
    fx->db.addArcher(comp, "Петрова", "Полина", 2, 1, {{"level", 42}});
    const ReportRecord columns = ColumnOptions::variables(nullptr, "archers_list");
    const QList<ReportRecord> rows = DocumentRows::participants(context(), {1, 2}, columns);
    // A failed QCOMPARE returns from the test, so the at() calls below are not reached with too
    // few rows.
    QCOMPARE(rows.size(), 2);
    const ReportRecord &r = rows.at(1);        // shift 1 first
    QCOMPARE(r.value("firstname"), "Иванова"); // family name first in "[archer]"
    QCOMPARE(r.value("lastname"), "Ирина");
    QCOMPARE(r.value("middlename"), "Игоревна");
    // Derived from bdate: 05.03.2008 gives 2008. Without a date the year is empty, as the second
    // archer shows.
    QCOMPARE(r.value("birthyear"), "2008");
    QCOMPARE(r.value("bdate"), "05.03.2008");
    QCOMPARE(r.value("city"), "Тверь");
    QCOMPARE(r.value("level"), "КМС");
    QCOMPARE(r.value("shift"), "2");
    QCOMPARE(r.value("n_width"), "41"); // the column options travel with every row
    QCOMPARE(r.value("shift_enabled"), "0");
    // Only the start of the heading is fixed here; whatever may follow the division and gender is
    // left open.
    QVERIFY(r.value("headertitle").startsWith("Классический лук - Женщины"));
    const ReportRecord &other = rows.at(0);
    QCOMPARE(other.value("level"), QString()); // a code outside the table prints nothing
    QCOMPARE(other.value("birthyear"), QString());
}

// ---------------------------------------------------------------------------------------------
// Qualification results

void TestReportRows::ranking_data()
{
    // Archers of one group: "name total tens X nines [fN manual order] [w withdrawn]
    // [none: no results]"; the expected lines are "place name".
    QTest::addColumn<QStringList>("archers");
    QTest::addColumn<QStringList>("expected");
    // clang-format off
    QTest::newRow("total")       << QStringList{"А 280 5 2 3", "Б 290 1 0 0"} << QStringList{"1 Б", "2 А"};
    // Totals are level, and 6 tens beat 5 even though А has far more inner tens and nines.
    QTest::newRow("tens")        << QStringList{"А 280 5 9 9", "Б 280 6 0 0"} << QStringList{"1 Б", "2 А"};
    // With totals and tens level, 3 inner tens beat 2, although А leads by 9 nines to none: inner
    // tens are compared before nines.
    QTest::newRow("inner tens")  << QStringList{"А 280 5 2 9", "Б 280 5 3 0"} << QStringList{"1 Б", "2 А"};
    QTest::newRow("nines")       << QStringList{"А 280 5 2 3", "Б 280 5 2 4"} << QStringList{"1 Б", "2 А"};
    // Everything is level, so the manual order decides: f1 comes before f2, and В, which has no
    // manual order at all, comes before both.
    QTest::newRow("manual order") << QStringList{"А 280 5 2 3 f2", "Б 280 5 2 3 f1", "В 280 5 2 3"}
                                 << QStringList{"1 В", "2 Б", "3 А"};
    // A complete tie still gives places 1 and 2, not a shared first place.
    QTest::newRow("equal archers take consecutive places")
                                 << QStringList{"А 280 5 2 3", "Б 280 5 2 3"} << QStringList{"1 А", "2 Б"};
    // А is added first but has no stored result, so it ranks below a stored result of zero. It
    // still takes place 2, unlike a withdrawn archer.
    QTest::newRow("no result after zero") << QStringList{"А none", "Б 0 0 0 0"} << QStringList{"1 Б", "2 А"};
    // А has the best total of all, but being withdrawn goes below the ranked archers with an empty
    // place, which is why the expected line starts with a space. В and Б are numbered 1 and 2 as
    // if А and Г were not there.
    QTest::newRow("withdrawn take no place")
                                 << QStringList{"А 300 9 9 9 w", "Б 250 1 1 1", "В 260 1 1 1", "Г 100 0 0 0 w"}
                                 << QStringList{"1 В", "2 Б", " А", " Г"};
    // clang-format on
}

void TestReportRows::ranking()
{
    QFETCH(QStringList, archers);
    QFETCH(QStringList, expected);
    fx->db.addRound(comp, 1, 70, 12, 36, 0);
    // Keyed by name, so names must be unique within one data row.
    QHash<QString, int> ids;
    for (const QString &spec : archers) {
        // Fields are read by position: name, total, tens, inner tens, nines. The markers w and f
        // may follow them.
        const QStringList p = spec.split(' ');
        const bool dropped = p.contains("w");
        const int id = fx->db.addArcher(comp, p[0], "И", 2, 0, {{"dropped", dropped ? 1 : 0}});
        ids.insert(p[0], id);
        // This check also guards the indexes: a spec such as "А none" has just two fields, so
        // reading p[2] to p[4] would run past the end.
        if (p[1] != "none")
            fx->addResult(id, 1, p[1].toInt(), p[2].toInt(), p[3].toInt(), p[4].toInt());
        // Looks at every field, the name included. That works while names are Cyrillic, as none of
        // them can start with a Latin f. For "f2" the stored order is 2.
        for (const QString &t : p)
            if (t.startsWith('f'))
                fx->db.insert("final_add_order", {{"archer_id", id}, {"forder", t.mid(1).toInt()}});
    }
    // Filled by the call below through the pointer, as a second output beside the rows.
    QHash<int, int> places;
    const DocumentRows::Results results =
        DocumentRows::qualificationResults(context(), {1, 2}, {}, 30, &places);
    QStringList actual;
    for (const ReportRecord &r : results.rows)
        actual.append(r.value("NN") + ' ' + r.value("firstname"));
    QCOMPARE(actual, expected);
    // The place map holds the ranked archers only.
    for (const QString &line : expected) {
        // For the line "1 В" the name is "В" and the place "1". For " А" the part before the space
        // is empty, which marks an archer without a place.
        const QString name = line.section(' ', 1);
        const QString place = line.section(' ', 0, 0);
        // The default of -1 stands for an id missing from the map, so an unranked archer stored
        // with place 0 would fail here.
        QCOMPARE(places.value(ids.value(name), -1), place.isEmpty() ? -1 : place.toInt());
    }
}

void TestReportRows::resultGroups()
{
    const int barebow = fx->addOneGenderDivision();
    fx->db.addRound(comp, 1, 18, 10, 30, 0);
    // The best total, 290, belongs to the compound archer, and yet that group prints after both
    // recurve groups: groups follow the division order, not the scores.
    struct
    {
        const char *name;
        int category, gender, total, shift;
    } archers[] = {
        {"Муж1", 2, 0, 250, 1},      {"Муж2", 2, 0, 280, 2}, {"Жен1", 2, 1, 260, 1},
        {"Жен2", 2, 1, 200, 1},      {"Блок", 1, 0, 290, 1}, {"БэМ", barebow, 0, 150, 1},
        {"БэЖ", barebow, 1, 170, 1},
    };
    for (const auto &a : archers) {
        const int id =
            fx->db.addArcher(comp, a.name, "И", a.category, a.gender, {{"shift", a.shift}});
        fx->addResult(id, 1, a.total);
    }
    const DocumentRows::Results all = DocumentRows::qualificationResults(context(), {1, 2}, {}, 30);
    QStringList lines;
    for (const ReportRecord &r : all.rows)
        lines.append(r.value("NN") + ' ' + r.value("firstname"));
    // Places restart per division and gender; a one-gender division ranks both together.
    QCOMPARE(lines,
             (QStringList{"1 Муж2", "2 Муж1", "1 Жен1", "2 Жен2", "1 Блок", "1 БэЖ", "2 БэМ"}));
    // The four groups are recurve men, recurve women, compound men and the one-gender division.
    // The counter must agree with the headings found in the rows themselves.
    QCOMPARE(all.groupTitles, 4);
    QCOMPARE(::headings(all.rows, "headertitle").size(), 4);

    // Same data with shift 1 alone: Муж2 with 280 drops out, and Муж1 moves from place 2 to place
    // 1.
    const DocumentRows::Results first = DocumentRows::qualificationResults(context(), {1}, {}, 30);
    QCOMPARE(column(first.rows, "firstname").mid(0, 2), (QStringList{"Муж1", "Жен1"}));
    QCOMPARE(column(first.rows, "NN").first(), "1"); // the other shift's leader is not counted
}

void TestReportRows::resultKeys()
{
    // Overrides the value set in init(). The rows are then expected to carry print_extras 0 and
    // print_nines 1. It has to happen before context() is called below.
    fx->db.exec("UPDATE competitions SET usex = 0 WHERE id = ?", {comp});
    fx->db.addRound(comp, 1, 70, 6, 36, 0);
    fx->db.addRound(comp, 2, 70, 6, 36, 0);
    // Region and city are both given, and differ on purpose: the row's city key is expected to
    // hold the region, not the city.
    const int a = fx->db.addArcher(comp, "Сидоров", "Семён", 2, 0,
                                   {{"region", "Тульская обл."},
                                    {"city", "Тула"},
                                    {"bdate", "01.02.2003"},
                                    {"level", 6},
                                    {"result_level", 7},
                                    {"dept", "ДОСААФ"},
                                    {"school", "СШОР"},
                                    {"target", "3B"}});
    // Arguments after the round number are total, tens, inner tens and nines. Both rounds add up
    // in the row: 300 + 310 = 610, 10 + 11 = 21, 4 + 5 = 9 and 12 + 13 = 25.
    fx->addResult(a, 1, 300, 10, 4, 12);
    fx->addResult(a, 2, 310, 11, 5, 13);
    // This archer gets no result in either round and must still produce a row, the last one.
    const int b = fx->db.addArcher(comp, "Яковлев", "Ян", 2, 0, {{"result_level", 11}});
    Q_UNUSED(b);
    const ReportRecord columns = ColumnOptions::variables(nullptr, "results2");
    const DocumentRows::Results results =
        DocumentRows::qualificationResults(context(), {1}, columns, 30);
    // The row count is checked before first() and last() are used, since neither may be called on
    // an empty list.
    QCOMPARE(results.rounds, 2);
    QCOMPARE(results.rows.size(), 2);
    const ReportRecord &r = results.rows.first();
    // Compared key by key, so further keys in the row do no harm. QVERIFY2 names the failing key,
    // which a plain comparison of two values would not show.
    const QHash<QString, QString> expected{
        {"id", QString::number(a)},
        {"firstname", "Сидоров"},
        {"lastname", "Семён"},
        {"city", "Тульская обл."},
        {"bdate", "01.02.2003"},
        {"birthyear", "2003"},
        {"level", "1"},
        {"result_level", "КМС"},
        {"dept", "ДОСААФ"},
        {"school", "СШОР"},
        {"target", "3B"},
        {"result1", "300"},
        {"result2", "310"},
        {"result", "610"},
        {"tens", "21"},
        {"extras", "9"},
        {"nines", "25"},
        {"print_extras", "0"},
        {"print_nines", "1"},
        {"round1_title", "70м"},
        {"round2_title", "70м"},
        {"fhheight", "20"},
        {"fhheight2", "50"},
        {"NN", "1"},
        {"dept_width", "220"},
    };
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QVERIFY2(r.value(it.key()) == it.value(),
                 qPrintable(it.key() + ": " + r.value(it.key()) + " != " + it.value()));
    // No result: the sum is 0 and the counts are empty; a level code past the table, nothing.
    const ReportRecord &none = results.rows.last();
    // The total falls back to a printed 0, while the per-round result1 key is left out altogether,
    // as the last check below requires.
    QCOMPARE(none.value("result"), "0");
    QCOMPARE(none.value("tens"), QString());
    // Presence is checked apart from the value: result_level must exist and be empty, so that it
    // is told from a key that was never set.
    QVERIFY(none.contains("result_level"));
    QCOMPARE(none.value("result_level"), QString());
    QVERIFY(!none.contains("result1"));
}

void TestReportRows::roundTitles_data()
{
    QTest::addColumn<QList<int>>("numbers"); // n of each round row, in id order
    QTest::addColumn<QList<int>>("distances");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("two numbers") << QList<int>{1, 2} << QList<int>{70, 60}
                                 << QStringList{"70м", "60м"};
    // Distances sharing a number are joined by slashes with the unit once at the end. With more
    // than two, a space follows the second slash; two alone, as in "90/70м", have none.
    QTest::newRow("distances sharing a number")
        << QList<int>{1, 1, 1, 2} << QList<int>{70, 60, 50, 30} << QStringList{"70/60/ 50м", "30м"};
    QTest::newRow("four share one")
        << QList<int>{1, 1, 1, 1} << QList<int>{90, 70, 50, 30} << QStringList{"90/70/ 50/30м"};
    // A distance of 330 is expected as "3-30м", not as a plain length in metres.
    QTest::newRow("course") << QList<int>{1} << QList<int>{330} << QStringList{"3-30м"};
    // Men and women shoot rounds 1 and 2 at distances of their own.
    QTest::newRow("a round per gender, then two for all")
        << QList<int>{1, 1, 2, 2, 3, 4} << QList<int>{90, 70, 70, 60, 50, 30}
        << QStringList{"90/70м", "70/60м", "50м", "30м"};
    // Numbers an older template gave, or a round deleted in the competition dialog.
    QTest::newRow("numbers with gaps")
        << QList<int>{1, 1, 2, 2, 5, 6} << QList<int>{90, 70, 70, 60, 50, 30}
        << QStringList{"90/70м", "70/60м", "50м", "30м"};
    // With round 2 gone, round 3 becomes the second column: its title is round2_title and its
    // value result2.
    QTest::newRow("a round deleted")
        << QList<int>{1, 3} << QList<int>{70, 30} << QStringList{"70м", "30м"};
}

// Each heading over the value of its own round: the k-th title and result are the k-th round
// number's, whatever the numbers are.
void TestReportRows::roundTitles()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, distances);
    QFETCH(QStringList, titles);
    // One round row per entry, so a repeated number makes several rows that share it.
    for (int i = 0; i < numbers.size(); ++i)
        fx->db.addRound(comp, numbers[i], distances[i], 10, 30, 0, i + 1);
    const int archer = fx->db.addArcher(comp, "Орлов", "Олег", 2, 0);
    // The round numbers without repeats, in order of first appearance: 1, 1, 2, 2, 5, 6 becomes 1,
    // 2, 5, 6. The archer gets one result for each of these, not one per round row.
    QList<int> distinct;
    for (const int n : std::as_const(numbers)) {
        if (!distinct.contains(n))
            distinct.append(n);
    }
    // The total encodes its round number, for example 205 for round 5, so a value printed under
    // the wrong heading is recognised at once.
    for (const int n : std::as_const(distinct))
        fx->addResult(archer, n, 200 + n);
    const DocumentRows::Results results =
        DocumentRows::qualificationResults(context(), {1}, {}, 30);
    // Counts distinct round numbers, not round rows: six rows numbered 1, 1, 2, 2, 5, 6 make four
    // rounds.
    QCOMPARE(results.rounds, titles.size());
    QStringList actual, values, expected;
    for (int k = 1; k <= titles.size(); ++k) {
        // value(0) gives an empty record when there are no rows, so that case fails as a readable
        // mismatch below instead of an assertion in the container.
        actual.append(results.rows.value(0).value(QStringLiteral("round%1_title").arg(k)));
        values.append(results.rows.value(0).value(QStringLiteral("result%1").arg(k)));
        // For the numbers 1, 2, 5, 6 and k = 3 this expects 205 under result3: keys count
        // positions, not round numbers.
        expected.append(QString::number(200 + distinct.value(k - 1)));
    }
    QCOMPARE(actual, titles);
    QCOMPARE(values, expected);
    // No key may exist past the last round. With numbers 1 and 3, a result3 would mean that the
    // raw number had been used as the key.
    QVERIFY(!results.rows.value(0).contains(QStringLiteral("result%1").arg(titles.size() + 1)));
}

void TestReportRows::pageFit_data()
{
    QTest::addColumn<int>("summary");
    QTest::addColumn<int>("archers");
    QTest::addColumn<QString>("height");
    // Two groups: 150 + 20 x (2 + 40) = 990 passes 950; 150 + 20 x 32 = 790 does not.
    QTest::newRow("forty rows") << 150 << 40 << "26";
    QTest::newRow("thirty rows") << 150 << 30 << "20";
    // 170 + 20 x (2 + 37) = 950, exactly the limit, and the height stays 20: only a sum above 950
    // changes it.
    QTest::newRow("exactly 950") << 170 << 37 << "20";
}

void TestReportRows::pageFit()
{
    QFETCH(int, summary);
    QFETCH(int, archers);
    QFETCH(QString, height);
    fx->db.addRound(comp, 1, 18, 10, 30, 0);
    // Alternating the gender gives the two groups that the sums above count as two extra lines. No
    // results are stored, and each archer still gets a row.
    for (int i = 0; i < archers; ++i)
        fx->db.addArcher(comp, QStringLiteral("Лучник%1").arg(i), "И", 2, i % 2);
    const DocumentRows::Results results =
        DocumentRows::qualificationResults(context(), {1}, {}, summary);
    // If the group count changed, the sums behind the expected heights would no longer hold, so it
    // is checked first.
    QCOMPARE(results.groupTitles, 2);
    // Compares with a list of equal strings, which checks two things at once: there is one row per
    // archer, and each carries the same height.
    QCOMPARE(column(results.rows, "fhheight"), QStringList(archers, height));
    // This second height stays at 50 whether the first is 20 or 26.
    QCOMPARE(column(results.rows, "fhheight2"), QStringList(archers, "50"));
}

// ---------------------------------------------------------------------------------------------
// Team results

void TestReportRows::teams_data()
{
    QTest::addColumn<int>("shots");
    QTest::addColumn<QStringList>("lines"); // "NN|title|archer0|points|sum|tens"
    QTest::addColumn<QString>("printExtras");
    // Барсы and Рыси tie on points and tens: nines decide up to 30 shots, inner tens above.
    // The memberless team (550 points) prints nothing but takes place 3.
    QTest::newRow("30 shots: tens, nines") << 30
                                           << QStringList{"1|Барсы|Алексеев А|300|610|20",
                                                          "1||Борисов Б|310||",
                                                          "2|Рыси|Воронов В|305|610|20",
                                                          "4|Волки|Гусев Г||500|5",
                                                          "1|Лисы|Данилова Д|250|250|3",
                                                          "1|Смешанная|Егоров Е|200|390|2",
                                                          "1||Жукова Ж|190||"}
                                           << "0";
    // Рыси have 3 nines and 9 inner tens, Барсы 4 and 1. Passing 30 shots switches the deciding
    // count, so the two teams swap places while everything else stays the same.
    QTest::newRow("36 shots: inner tens, tens") << 36
                                                << QStringList{"1|Рыси|Воронов В|305|610|20",
                                                               "2|Барсы|Алексеев А|300|610|20",
                                                               "2||Борисов Б|310||",
                                                               "4|Волки|Гусев Г||500|5",
                                                               "1|Лисы|Данилова Д|250|250|3",
                                                               "1|Смешанная|Егоров Е|200|390|2",
                                                               "1||Жукова Ж|190||"}
                                                << "1";
}

void TestReportRows::teams()
{
    QFETCH(int, shots);
    QFETCH(QStringList, lines);
    QFETCH(QString, printExtras);
    TestDatabase &db = fx->db;
    db.addRound(comp, 1, 18, 10, shots, 0);
    // Adds an archer of division 2. A total of 0 means that no result is stored at all, which is
    // why Гусев prints with empty points.
    auto archer = [&](const char *last, const char *first, int gender, int total) {
        const int id = db.addArcher(comp, last, first, 2, gender);
        if (total > 0)
            fx->addResult(id, 1, total);
        return id;
    };
    const int a = archer("Алексеев", "А", 0, 300);
    const int b = archer("Борисов", "Б", 0, 310);
    const int v = archer("Воронов", "В", 0, 305);
    const int g = archer("Гусев", "Г", 0, 0);
    const int d = archer("Данилова", "Д", 1, 250);
    const int e = archer("Егоров", "Е", 0, 200);
    const int zh = archer("Жукова", "Ж", 1, 190);
    // Inserted in an order that none of the keys follows.
    const int wolves = fx->addTeam(comp, "Волки", 2, 0, 500, {g}, 5, 1, 0);
    // Second to none but the two teams on 610, it holds place 3 without a printed line, so the
    // document goes from 2 straight to 4.
    const int empty = fx->addTeam(comp, "Без состава", 2, 0, 550, {}, 0, 0, 0);
    // Gender 2 is the mixed group, ranked on its own after men and women. Its members are passed
    // as Жукова, Егоров but print the other way round.
    const int mixed = fx->addTeam(comp, "Смешанная", 2, 2, 390, {zh, e}, 2, 0, 0);
    const int lynx = fx->addTeam(comp, "Рыси", 2, 0, 610, {v}, 20, 3, 9);
    const int foxes = fx->addTeam(comp, "Лисы", 2, 1, 250, {d}, 3, 0, 0);
    // Members are passed as Борисов, Алексеев and expected with Алексеев first, although his 300
    // points are fewer than 310: neither the passed order nor the points decide.
    const int leopards = fx->addTeam(comp, "Барсы", 2, 0, 610, {b, a}, 20, 4, 1);
    fx->addTeam(comp, "Чужая", 99, 0, 999, {a}); // its division does not exist

    QHash<int, int> places;
    const DocumentRows::Teams result = DocumentRows::teamResults(context(), &places);
    QStringList actual;
    for (const ReportRecord &r : result.rows)
        actual.append(QStringList{r.value("NN"), r.value("title"), r.value("archer0"),
                                  r.value("points"), r.value("sum"), r.value("tens")}
                          .join('|'));
    QCOMPARE(actual, lines);
    // The place map is the one output where the memberless team can be seen, since it has no row.
    QCOMPARE(places.value(empty), 3);
    QCOMPARE(places.value(wolves), 4);
    QCOMPARE(places.value(foxes), 1);
    QCOMPARE(places.value(mixed), 1);
    QCOMPARE(places.value(lynx), shots > 30 ? 1 : 2);
    QCOMPARE(places.value(leopards), shots > 30 ? 2 : 1);
    // Seven teams were added. The one with division 99 must be missing from the map as well as
    // from the rows, despite its top sum of 999.
    QCOMPARE(places.size(), 6);
    QCOMPARE(result.printExtras, printExtras == "1");
    QCOMPARE(column(result.rows, "print_extras"), QStringList(result.rows.size(), printExtras));
    QCOMPARE(::headings(result.rows, "category_title"),
             (QStringList{"Классический лук - Мужчины", "Классический лук - Женщины",
                          "Классический лук - Микс"}));
    // The place prints only on a team's first line (the line with its title).
    for (const ReportRecord &r : result.rows)
        QCOMPARE(r.value("d"), r.value("title").isEmpty() ? QString() : QStringLiteral("1"));
}

// ---------------------------------------------------------------------------------------------
// Judges and regions

void TestReportRows::judgesAndRegions()
{
    // The last number is the sort order, 30, 10 and 20 here, so the judges must come out in a
    // different order from the one they were added in.
    fx->addJudge(comp, "Третий", "Секретарь", 1, 30);
    fx->addJudge(comp, "Первый", "Главный судья", 1, 10, "ВК", "Казань");
    fx->addJudge(comp, "Второй", "Заместитель", 0, 20);
    // This competition's judge has order 1 and would head the list if judges were not limited to
    // the current competition.
    const int other = fx->db.addCompetition("Другие");
    fx->addJudge(other, "Чужой", "Судья", 1, 1);
    const QList<ReportRecord> judges =
        DocumentRows::judges(context(), ColumnOptions::variables(nullptr, "judges_list"));
    QCOMPARE(column(judges, "name"), (QStringList{"Первый", "Второй", "Третий"}));
    QCOMPARE(column(judges, "NN"), (QStringList{"1", "2", "3"}));
    QCOMPARE(judges.first().value("name2"), "Главный судья");
    QCOMPARE(judges.first().value("category"), "ВК");
    QCOMPARE(judges.first().value("city"), "Казань");
    QCOMPARE(judges.first().value("dolzn_width"), "490");

    // Regions are expected by rising number of archers: Уфа 1, Омск 2, Тверь 3. Alphabetical order
    // would start with Омск, and insertion order with Тверь.
    for (const char *region : {"Тверь", "Тверь", "Тверь", "Омск", "Омск", "Уфа"})
        fx->db.addArcher(comp, "Лучник", "И", 2, 0, {{"region", region}});
    const QList<ReportRecord> regions =
        DocumentRows::regions(context(), ColumnOptions::variables(nullptr, "regions_list"));
    QStringList lines;
    for (const ReportRecord &r : regions)
        lines.append(r.value("NN") + ' ' + r.value("region") + ' ' + r.value("amount"));
    QCOMPARE(lines, (QStringList{"1 Уфа 1", "2 Омск 2", "3 Тверь 3"}));
}

// ---------------------------------------------------------------------------------------------
// Schedule

void TestReportRows::schedule_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QStringList>("lines"); // "day|time|time2|print_row|print_group|text"
    // Start times add up within a day: 09:00 plus 45 minutes gives 09:45, plus 90 gives 11:15. The
    // time2 field is the item's length, not its end. An item running past midnight starts at 00:30
    // but stays under the day it belongs to, 1 July. The item of type 1 swaps the print_row and
    // print_group flags.
    QTest::newRow("template")
        << false
        << QStringList{"30 июня 2024, воскресенье|09:00|00:45|1|0|Разминка",
                       "30 июня 2024, воскресенье|09:45|01:30|0|1|Квалификация",
                       "30 июня 2024, воскресенье|11:15|00:30|1|0|Награждение",
                       "1 июля 2024, понедельник|23:30|01:00|1|0|Ночной старт",
                       "1 июля 2024, понедельник|00:30|00:10|1|0|После полуночи",
                       // Day 4 is dated three days after the first, whatever day 3 is.
                       "3 июля 2024, среда|10:00|00:20|1|0|Финалы"};
    // Only the competition's own rows count here, and none of the template's are mixed in. Its
    // single day is number 2, so it is dated 1 July even though no day 1 exists.
    QTest::newRow("edited copy") << true
                                 << QStringList{"1 июля 2024, понедельник|08:00|01:00|1|0|Своё"};
}

void TestReportRows::schedule()
{
    QFETCH(bool, edited);
    QFETCH(QStringList, lines);
    // Month and weekday names are Russian whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestDatabase &db = fx->db;
    const int tpl = db.insert("schedule_templates", {{"title", "Два дня"}});
    // Both cases point to the same template; schedule_edited alone chooses between its rows and
    // the competition's copy.
    db.exec("UPDATE competitions SET schedule_template = ?, schedule_edited = ? WHERE id = ?",
            {tpl, edited ? 1 : 0, comp});
    // Owner 0 marks a row of the template itself, and a competition id marks that competition's
    // edited copy.
    auto day = [&](int owner, int n, const char *start) {
        db.insert("schedule_template_days",
                  {{"template_id", tpl}, {"day", n}, {"start_time", start}, {"comp_id", owner}});
    };
    auto item = [&](int owner, int n, int order, int length, const char *text, int type = 0) {
        db.insert("schedule_template_item", {{"template_id", tpl},
                                             {"day", n},
                                             {"n", order},
                                             {"length", length},
                                             {"etext", text},
                                             {"itype", type},
                                             {"comp_id", owner}});
    };
    // Days are added as 4, 1, 2 and the first two items in reverse, so the expected order can only
    // come from the day and item numbers. Day 3 is left out to test the dating of day 4.
    day(0, 4, "10:00");
    day(0, 1, "09:00");
    day(0, 2, "23:30");
    item(0, 1, 2, 90, "Квалификация", 1);
    item(0, 1, 1, 45, "Разминка");
    item(0, 1, 3, 30, "Награждение");
    item(0, 2, 1, 60, "Ночной старт");
    item(0, 2, 2, 10, "После полуночи");
    item(0, 4, 1, 20, "Финалы");
    // Present in both cases, so the template case also proves that the copy is ignored while
    // schedule_edited is 0. The start time has seconds here and must still print as 08:00.
    day(comp, 2, "08:00:00");
    item(comp, 2, 1, 60, "Своё");

    const QList<ReportRecord> rows = DocumentRows::schedule(context());
    QStringList actual;
    for (const ReportRecord &r : rows)
        actual.append(QStringList{r.value("day"), r.value("time"), r.value("time2"),
                                  r.value("print_row"), r.value("print_group"), r.value("text")}
                          .join('|'));
    // The default locale is shared by the whole process. It is restored before the comparison
    // because a failed QCOMPARE returns at once and would leave the English locale to later tests.
    QLocale::setDefault(QLocale::system());
    QCOMPARE(actual, lines);
}

// The moc include after this line is needed because the class with Q_OBJECT is declared in a
// source file, not a header; without it the meta-object code would be missing at link time.
QTEST_MAIN(TestReportRows)
#include "tst_reportrows.moc"
