// The tab view: the per-competition tables it builds, the choice of the current
// competition, and series from tablets reaching the tables without any user action.
#include "apifixture.h"
#include "core/scoring/scorerules.h"
#include "scoring/archers.h"
#include "scoring/competitionslist.h"
#include "scoring/maintabwidget.h"
#include "scoring/results.h"
#include "scoring/roundtable.h"
#include "scoringfixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

// Tests that build the tabs fill the fixture's database first, because their expectations right
// after construction already depend on those rows. The tabs are a local of the test, so they are
// gone before cleanup() drops the fixture whose API they point to.
class TestTabView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void roundTabs_data();
    void roundTabs();
    void competitionsListOrder();
    void selectCompetition();
    void tabletSeriesReachesTables();
    void tabletPostOverHttpReachesTables();
    void onlySumSurvivesRebuild();
    void slaveModeLayout();

private:
    std::unique_ptr<MainTabWidget> makeTabs();
    static QStringList tabTitles(QTabWidget *w);
    // Column 0 of a round table: archer ids, 0 for heading rows.
    static QList<int> rowIds(QTableWidget *t);

    // Replaced for each test and each data row, so no competition or archer carries over.
    std::unique_ptr<ScoringFixture> fx;
    // Not part of the fixture, so init() has to clear it. Otherwise the "no rounds" row, which
    // expects an empty text, would see the archer count left by the row before it.
    QLabel status;
};

void TestTabView::init()
{
    fx = std::make_unique<ScoringFixture>();
    status.clear();
}

void TestTabView::cleanup()
{
    fx.reset();
}

std::unique_ptr<MainTabWidget> TestTabView::makeTabs()
{
    QSqlDatabase handle = QSqlDatabase::database();
    return std::make_unique<MainTabWidget>(nullptr, fx->api.get(), nullptr, &status, &handle);
}

QStringList TestTabView::tabTitles(QTabWidget *w)
{
    QStringList out;
    for (int i = 0; i < w->count(); ++i)
        out << w->tabText(i);
    return out;
}

// Returns one entry per table row, so a position in the list is also the row number, and the tests
// use indexOf() on it for that. A heading row gives 0 because its text is not a number, and a cell
// without an item gives -1.
QList<int> TestTabView::rowIds(QTableWidget *t)
{
    QList<int> out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, 0) ? t->item(r, 0)->text().toInt() : -1);
    return out;
}

void TestTabView::roundTabs_data()
{
    // Tables follow distinct round numbers: {1, 1, 2} gives two tables, not three. Tab titles
    // count positions while object names keep the number, so {1, 3} gives the titles 1 and 2 but
    // "round1" and "round3". The results table has 8 columns plus one per distinct round, hence 8
    // + 2 = 10.
    QTest::addColumn<QList<int>>("roundNumbers"); // one rounds row each
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("resultColumns");
    // clang-format off
    QTest::newRow("two rows of round 1 and round 2") << QList<int>{1, 1, 2}
        << QStringList{"Участники", "1 круг ", "2 круг ", "Результаты"} << QStringList{"round1", "round2"} << 10;
    QTest::newRow("round 2 removed") << QList<int>{1, 3}
        << QStringList{"Участники", "1 круг ", "2 круг ", "Результаты"} << QStringList{"round1", "round3"} << 10;
    QTest::newRow("no rounds") << QList<int>{}
        << QStringList{"Участники", "Результаты"} << QStringList{} << 8;
    // clang-format on
}

void TestTabView::roundTabs()
{
    QFETCH(QList<int>, roundNumbers);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, names);
    QFETCH(int, resultColumns);
    const int comp = fx->db.addCompetition(QStringLiteral("Кубок"));
    // The last argument is 1 only for a second row that is again round 1, so in {1, 1, 2} the two
    // rows of round 1 differ in it, while in {1, 3} it stays 0.
    for (int i = 0; i < roundNumbers.size(); ++i)
        fx->db.addRound(comp, roundNumbers.at(i), 18, 10, 30, 0,
                        i == 1 && roundNumbers.at(i) == 1 ? 1 : 0);
    const int archer =
        fx->db.addArcher(comp, QStringLiteral("Иванов"), QStringLiteral("Иван"), 2, 0);
    if (roundNumbers.contains(3))
        fx->db.addSeries(archer, 3, 1, {10, 9, 8});

    auto tabs = makeTabs();
    QCOMPARE(tabs->currentCompetition, comp);
    QCOMPARE(tabTitles(tabs.get()),
             (QStringList{"Соревнования", "Личное первенство", "Командное первенство"}));
    QCOMPARE(tabs->teamRounds()->objectName(), QStringLiteral("team_rounds"));
    QCOMPARE(tabTitles(tabs->teamRounds()), (QStringList{"Команды", "Миксы"}));
    QCOMPARE(tabs->personalRounds()->objectName(), QStringLiteral("personal_rounds"));
    QCOMPARE(tabTitles(tabs->personalRounds()), titles);
    QStringList got;
    for (RoundTable *t : tabs->roundTables())
        got << t->objectName();
    QCOMPARE(got, names);
    QCOMPARE(tabs->results->columnCount(), resultColumns);
    if (names.isEmpty()) {
        QCOMPARE(status.text(), QString()); // nothing is refreshed without round tables
    } else {
        QCOMPARE(status.text(), QStringLiteral("Спортсменов: 1"));
        QCOMPARE(tabs->roundTables().first()->seriesCount(), 10);
    }
    // Row 0 is the group heading, so the only archer stands in row 1. The series is 10 + 9 + 8 =
    // 27.
    if (roundNumbers.contains(3)) {
        // The second round column belongs to round 3.
        QCOMPARE(tabs->results->item(1, 4)->text(), QStringLiteral("27"));
        // Series n stands in column n + 2 of a round table, so column 3 is series 1.
        QCOMPARE(tabs->roundTables().at(1)->item(1, 3)->text(), QStringLiteral("27"));
    }
}

void TestTabView::competitionsListOrder()
{
    fx->db.addCompetition(QStringLiteral("Весна"), QStringLiteral("01.02.2023"));
    fx->db.addCompetition(QStringLiteral("Зима"), QStringLiteral("15.01.2024"));
    fx->db.addCompetition(QStringLiteral("Осень"), QStringLiteral("31.12.2022"));
    fx->db.addCompetition(QStringLiteral("Без даты"), QString());
    CompetitionsList list;
    QStringList titles;
    for (int r = 0; r < list.rowCount(); ++r)
        titles << list.item(r, 1)->text();
    // The order is by date and not by text: compared as text, "31.12.2022" would come after
    // "15.01.2024". A competition without a date comes first.
    QCOMPARE(titles, (QStringList{"Без даты", "Осень", "Весна", "Зима"}));
    QVERIFY(list.isColumnHidden(0));
    QCOMPARE(list.editTriggers(), QAbstractItemView::NoEditTriggers);
    // Row 2 is the competition that is deleted next. The 2024 one then moves up from row 3 into
    // the selected place.
    list.selectRow(2);
    fx->db.exec(QStringLiteral("DELETE FROM competitions WHERE title = ?"),
                {QStringLiteral("Весна")});
    list.updateData();
    QCOMPARE(list.rowCount(), 3);
    QCOMPARE(list.currentRow(), 2); // the position is kept, whichever competition stands there
}

void TestTabView::selectCompetition()
{
    const int older = fx->db.addCompetition(QStringLiteral("Старый"), QStringLiteral("01.01.2023"));
    fx->db.addRound(older, 1, 18, 6, 18, 0);
    fx->db.addArcher(older, QStringLiteral("Старов"), QStringLiteral("С"), 2, 0);
    const int newer = fx->db.addCompetition(QStringLiteral("Новый"), QStringLiteral("01.01.2024"));
    fx->db.addRound(newer, 1, 18, 10, 30, 0);
    fx->db.addRound(newer, 2, 18, 10, 30, 0);

    auto tabs = makeTabs();
    QCOMPARE(tabs->currentCompetition, newer);
    QCOMPARE(tabs->roundTables().size(), 2);
    QSignalSpy changed(tabs.get(), &MainTabWidget::competition_changed);
    CompetitionsList *list = tabs->competitionsList;
    // A click on the current competition rebuilds nothing.
    RoundTable *first = tabs->roundTables().first();
    // The list is ordered by date, so row 1 is the 2024 competition, already current, and row 0
    // the 2023 one. Emitting the signal directly runs the connected slots without a mouse event.
    emit list->cellClicked(1, 1);
    QCOMPARE(changed.count(), 0);
    // Compares addresses: the same object means that the table was not built anew.
    QCOMPARE(tabs->roundTables().first(), first);

    emit list->cellClicked(0, 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), older);
    QCOMPARE(tabs->currentCompetition, older);
    QCOMPARE(tabs->roundTables().size(), 1);
    QCOMPARE(tabs->roundTables().first()->seriesCount(), 6);
    // One round is left, so 8 + 1 columns.
    QCOMPARE(tabs->results->columnCount(), 9);
    QCOMPARE(status.text(), QStringLiteral("Спортсменов: 1"));
    QCOMPARE(tabs->archers->archerCount(), 1);
}

void TestTabView::tabletSeriesReachesTables()
{
    const TestDatabase::Sample sample = fx->db.fillSample();
    const int user = fx->db.insert(
        QStringLiteral("divizions"),
        {{"name", "Барэбоу"}, {"shortname", "БЭ"}, {"editable", 1}, {"od", 50}, {"one_gender", 1}});
    // Both calls come after the insert and before makeTabs(), so that the context knows the new
    // division when the tables are grouped.
    AppContext::instance()->divizions(true);
    AppContext::instance()->divizionsById(true);
    // By the alphabet the woman's name would come before the man's, so m standing before f in the
    // layout shows that gender goes before the name inside the shared group.
    const int m =
        fx->db.addArcher(sample.compId, QStringLiteral("Яковлев"), QStringLiteral("Я"), user, 0);
    const int f =
        fx->db.addArcher(sample.compId, QStringLiteral("Абрамова"), QStringLiteral("А"), user, 1);
    const QList<int> &a = sample.archerIds;

    auto tabs = makeTabs();
    RoundTable *r1 = tabs->roundTables().first();
    // Recurve (shown first) men and women, compound men and women, then the one-gender
    // division in one group, men first.
    const QList<int> layout{0, a[0], a[1], 0, a[2], 0, a[3], 0, a[4], 0, m, f};
    QCOMPARE(rowIds(r1), layout);
    // Row 9 of the layout is the heading of the one-gender group. It is titled as the men's
    // discipline and spans every column except the id column.
    QCOMPARE(r1->item(9, 1)->text(),
             AppContext::instance()->disciplineTitle(sample.compId, user, 0));
    QCOMPARE(r1->rowSpan(9, 1), 1);
    QCOMPARE(r1->columnSpan(9, 1), r1->columnCount() - 1);

    // Sort by the round total, then a tablet sends a series of an archer without any.
    r1->headerclicked(r1->seriesCount() + 3);
    // The series columns end at seriesCount() + 2, so the round total stands in the next one. The
    // order is recorded after the sort because the row lookups below rely on it.
    const QList<int> sorted = rowIds(r1);
    // The first call stores series 1 of round 1 with 10 + 10 + 9 = 29, the second series 4 with 7
    // * 3 = 21, which therefore shows in column 6.
    QVERIFY(fx->api->serie(a[4], 1, 1, ScoreRules::shotObjects({{10, 1}, {10, 0}, {9, 0}}, 1, 1)));
    QVERIFY(fx->api->serie(f, 4, 1, ScoreRules::shotObjects({{7, 0}, {7, 0}, {7, 0}}, 4, 1)));
    const int row = sorted.indexOf(a[4]);
    // The tables may be updated only once events are processed, and QTRY_COMPARE processes them
    // while it waits.
    QTRY_COMPARE(r1->item(row, 3)->text(), QStringLiteral("29"));
    QCOMPARE(r1->item(row, r1->seriesCount() + 3)->text(), QStringLiteral("29"));
    QCOMPARE(r1->item(sorted.indexOf(f), 6)->text(), QStringLiteral("21"));
    QCOMPARE(rowIds(r1), sorted); // rows are patched in place, groups stay
    // Round 2's table is not touched by a series of round 1.
    RoundTable *r2 = tabs->roundTables().at(1);
    QCOMPARE(r2->item(rowIds(r2).indexOf(a[4]), 3)->text(), QStringLiteral("0"));

    Results *results = tabs->results;
    // Finds an archer by the id in column 2, skipping rows that have no item there. The lookup is
    // repeated at each retry of QTRY_COMPARE, so it still holds if the rows change places
    // meanwhile.
    auto resultRow = [&](int id) {
        for (int r = 0; r < results->rowCount(); ++r) {
            if (results->item(r, 2) && results->item(r, 2)->text().toInt() == id)
                return r;
        }
        return -1;
    };
    QTRY_COMPARE(results->item(resultRow(a[4]), 5)->text(), QStringLiteral("29"));
    // Only the first of the two tens carries the extra-ten mark, so one X is counted.
    QCOMPARE(results->item(resultRow(a[4]), 8)->text(), QStringLiteral("1")); // X
    QCOMPARE(results->item(resultRow(f), 5)->text(), QStringLiteral("21"));
}

// A tablet's request as it travels: over loopback HTTP, the shots without round or series
// (the path carries them). The answer comes once the series is stored; both tables show it.
void TestTabView::tabletPostOverHttpReachesTables()
{
    const TestDatabase::Sample sample = fx->db.fillSample();
    const int a = sample.archerIds.at(4); // no series yet
    auto tabs = makeTabs();
    ApiServer server(fx->api.get());
    QVERIFY(server.port() != 0);

    // The path ends in series, then round: "/2/1" is series 2 of round 1, which is why the sum is
    // read as (a, 1, 2) and shown in column 4.
    const HttpAnswer answer =
        httpRequest(server.port(), "POST", "/serie/" + QByteArray::number(a) + "/2/1",
                    R"({"serie":[{"result":10,"extra_ten":1},{"result":9,"extra_ten":0},)"
                    R"({"result":8,"extra_ten":0}]})");
    QCOMPARE(answer.status, 200);
    // Compared without waiting, because the answer must not arrive before the series is stored.
    QCOMPARE(fx->seriesSum(a, 1, 2), 27);

    RoundTable *r1 = tabs->roundTables().first();
    const int row = rowIds(r1).indexOf(a);
    QTRY_COMPARE(r1->item(row, 4)->text(), QStringLiteral("27"));
    QCOMPARE(r1->item(row, r1->seriesCount() + 3)->text(), QStringLiteral("27"));
    Results *results = tabs->results;
    int resultRow = -1;
    for (int r = 0; r < results->rowCount(); ++r)
        if (results->item(r, 2) && results->item(r, 2)->text().toInt() == a)
            resultRow = r;
    QVERIFY(resultRow >= 0);
    QTRY_COMPARE(results->item(resultRow, 5)->text(), QStringLiteral("27"));
    // The shots are a marked 10, a 9 and an 8: one nine and one X.
    QCOMPARE(results->item(resultRow, 6)->text(), QStringLiteral("1")); // nines
    QCOMPARE(results->item(resultRow, 8)->text(), QStringLiteral("1")); // X
}

void TestTabView::onlySumSurvivesRebuild()
{
    const int comp = fx->db.addCompetition(QStringLiteral("Кубок"));
    fx->db.addRound(comp, 1, 18, 10, 30, 0);
    auto tabs = makeTabs();
    tabs->setOnlySum(true);
    QVERIFY(tabs->roundTables().first()->onlySum());
    // The tables are fetched again after this call, since a pointer taken earlier may refer to a
    // table that the rebuild has replaced.
    tabs->recreateCompetition(comp);
    QVERIFY(tabs->roundTables().first()->onlySum());
}

void TestTabView::slaveModeLayout()
{
    fx->db.addCompetition(QStringLiteral("Кубок"));
    // A master that cannot be reached: the reads come back empty.
    fx->api->requestTimeoutMs = 2000;
    fx->api->setSlave(QStringLiteral("127.0.0.1:9"));
    auto tabs = makeTabs();
    // The local database does hold a competition, so -1 shows that slave mode does not fall back
    // to local data.
    QCOMPARE(tabs->currentCompetition, -1);
    QCOMPARE(tabTitles(tabs.get()), (QStringList{"Соревнования", "Личное первенство"}));
    QVERIFY(tabs->competitionsList->actions().isEmpty());
    QVERIFY(!tabs->personalRounds()->tabBar()->tabButton(0, QTabBar::RightSide));
    QCOMPARE(tabs->results->rowCount(), 0);
    QCOMPARE(tabs->roundTables().size(), 0);
}

QTEST_MAIN(TestTabView)
#include "tst_tabview.moc"
