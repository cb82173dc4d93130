// Typing series at the desk: the series editor, the series delegate and the round table
// driven with real key presses, checked against the rows the data service stored.
#include "scoring/maintabwidget.h"
#include "scoring/results.h"
#include "scoring/roundtable.h"
#include "scoring/serieedit.h"
#include "scoringfixture.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

// Most tests take the same path: makeSheet fills a database and shows the main widget, openRound
// brings a round table to the front, edit() opens a series editor, and keys go to whichever field
// has the focus. Editors open and close through the event loop, so waitForEditor must come between
// a key that leaves a series and the next typing.
class TestSeriesEntry : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot before the others, and a skip raised here keeps them from running.
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void fullScoreSheet();
    void tabStaysInsideEditor();
    void untouchedEditorStoresNothing();
    void onlySumStrayCloseKeepsShots();
    void onlySumStoresSum();
    void faceOfOwnDivisionAndGender_data();
    void faceOfOwnDivisionAndGender();
    void shotFieldKeys();
    void fieldColourAtDesk_data();
    void fieldColourAtDesk();
    void seriesOutsideColumnsIgnored();
    void queuedItemChangeAfterRebuild();
    void movementAcrossGroupsAndEdges();

private:
    // Members are destroyed from the last to the first. The widget holds plain pointers to the
    // service in fx and to the label, so tabs must stay declared after both.
    struct Sheet
    {
        std::unique_ptr<ScoringFixture> fx;
        std::unique_ptr<QLabel> status;
        std::unique_ptr<MainTabWidget> tabs;
        int comp = 0;
        int a = 0; // Алексеев, row 1
        int b = 0; // Борисов, row 2
    };
    // Two recurve men; rounds 1 (face "6-10") and 2 (face "1-10"), 2 series of 3 shots.
    void makeSheet(Sheet &s);
    // k counts rounds from 1. The result is null if there is no such round.
    RoundTable *openRound(Sheet &s, int k);
    // Waits until an editor other than `old` holds the focus.
    static bool waitForEditor(SerieEdit *old);
    static SerieEdit *currentEditor();
    void typeSeries(const QStringList &values, Qt::Key separator, Qt::Key last);
};

// Leaves the window shown and active, ready for key presses. The caller's Sheet owns everything
// made here except what Qt parents own.
void TestSeriesEntry::makeSheet(Sheet &s)
{
    s.fx = std::make_unique<ScoringFixture>();
    TestDatabase &db = s.fx->db;
    s.comp = db.addCompetition(QStringLiteral("Кубок"), QStringLiteral("01.06.2024"));
    // 2 series and 6 shots give editors with 3 fields. The last number is the face, 0 here and 1
    // for the second round.
    db.addRound(s.comp, 1, 18, 2, 6, 0);
    db.addRound(s.comp, 2, 18, 2, 6, 1);
    // The archer for row 2 is added first, so the order of the ids is the reverse of the expected
    // table order and cannot pass for it by chance.
    s.b = db.addArcher(s.comp, QStringLiteral("Борисов"), QStringLiteral("Борис"), 2, 0,
                       {{"target", "1B"}});
    s.a = db.addArcher(s.comp, QStringLiteral("Алексеев"), QStringLiteral("Алексей"), 2, 0,
                       {{"target", "1A"}});
    s.status = std::make_unique<QLabel>();
    QSqlDatabase handle = QSqlDatabase::database();
    s.tabs =
        std::make_unique<MainTabWidget>(nullptr, s.fx->api.get(), nullptr, s.status.get(), &handle);
    s.tabs->resize(1200, 600);
    s.tabs->show();
    // Focus goes only to widgets of the active window; without this, focusedField() would find no
    // field to type into.
    QApplication::setActiveWindow(s.tabs.get());
    QVERIFY(QTest::qWaitForWindowActive(s.tabs.get()));
}

RoundTable *TestSeriesEntry::openRound(Sheet &s, int k)
{
    s.tabs->setCurrentIndex(1);
    // value() gives null for an index outside the list, where operator[] would not be allowed.
    RoundTable *t = s.tabs->roundTables().value(k - 1);
    if (t)
        s.tabs->personalRounds()->setCurrentWidget(t);
    return t;
}

// Finds the editor through the focus and not through the table, so it also tells whether typing
// would reach it. Null means no shot field is focused, or that its parent is not a series editor.
SerieEdit *TestSeriesEntry::currentEditor()
{
    ShotEdit *f = focusedField();
    return f ? qobject_cast<SerieEdit *>(f->parentWidget()) : nullptr;
}

bool TestSeriesEntry::waitForEditor(SerieEdit *old)
{
    // The old editor may be deleted while waiting, and a new one could get the same address. A
    // plain pointer would then take the new editor for the old one; QPointer turns null instead.
    QPointer<SerieEdit> previous(old);
    // Runs the event loop until the condition holds, which is what lets the old editor close and
    // the next one open. After the time limit it returns false.
    return QTest::qWaitFor([&] {
        SerieEdit *e = currentEditor();
        return e && e != previous.data() && e->isVisible();
    });
}

// Types one value per field, with separator between fields and last after the final one. Three
// values and Space, Return send Space twice and Return once. An empty value leaves its field
// untouched.
void TestSeriesEntry::typeSeries(const QStringList &values, Qt::Key separator, Qt::Key last)
{
    for (int i = 0; i < values.size(); ++i) {
        typeIntoField(values.at(i));
        pressInField(i + 1 < values.size() ? separator : last);
    }
}

// Walks through all eight series of two archers and two rounds with each key that can leave a
// series, then compares shots, sums, round rows and the visible tables.
void TestSeriesEntry::fullScoreSheet()
{
    Sheet s;
    makeSheet(s);
    RoundTable *r1 = openRound(s, 1);
    QVERIFY(r1);
    // Column 0 holds the archer's id. Row 0 is the group heading, so the archers start at row 1.
    QCOMPARE(r1->item(1, 0)->text().toInt(), s.a);
    QCOMPARE(r1->item(2, 0)->text().toInt(), s.b);

    // Round 1: A1 with Space, Enter goes down to B1.
    r1->setCurrentCell(1, 3);
    // Series n stands in column n + 2, so column 3 is series 1; with two series the round total is
    // in column 5.
    r1->edit(r1->model()->index(1, 3));
    QVERIFY(waitForEditor(nullptr));
    SerieEdit *e = currentEditor();
    QCOMPARE(e->count(), 3);
    // Covers a plain value, the full stop and an inner ten: stored as 9, 10 and 10 with an X,
    // together 29.
    typeSeries({"9", ".", "11"}, Qt::Key_Space, Qt::Key_Return);
    QVERIFY(waitForEditor(e));
    QCOMPARE(r1->currentRow(), 2);
    QCOMPARE(r1->currentColumn(), 3);
    // B1 with Tab between fields; Right opens B2.
    e = currentEditor();
    // The 5 is below the lowest value of face 0 and is stored as a miss, so the series makes 8 + 7
    // + 0 = 15.
    typeSeries({"8", "7", "5"}, Qt::Key_Tab, Qt::Key_Right);
    QVERIFY(waitForEditor(e));
    QCOMPARE(r1->currentRow(), 2);
    QCOMPARE(r1->currentColumn(), 4);
    // B2; Up goes to A2.
    e = currentEditor();
    typeSeries({"10", "10", "10"}, Qt::Key_Space, Qt::Key_Up);
    QVERIFY(waitForEditor(e));
    QCOMPARE(r1->currentRow(), 1);
    QCOMPARE(r1->currentColumn(), 4);
    e = currentEditor();
    // Leaves A2 with 6 + 6 + 6 = 18 and opens B2 again. Nothing is typed there, so its three tens
    // must survive.
    typeSeries({"6", "6", "6"}, Qt::Key_Space, Qt::Key_Enter);
    QVERIFY(waitForEditor(e));
    QCOMPARE(r1->currentRow(), 2);

    // Round 2 (face "1-10"): Right, Down and Left move between the cells.
    RoundTable *r2 = openRound(s, 2);
    QVERIFY(r2);
    r2->setCurrentCell(1, 3);
    r2->edit(r2->model()->index(1, 3));
    QVERIFY(waitForEditor(nullptr));
    e = currentEditor();
    // The editor takes its lowest value from the face of this round, so the 1, 2 and 3 typed next
    // count as hits.
    QCOMPARE(e->lowest(), 1);
    typeSeries({"1", "2", "3"}, Qt::Key_Space, Qt::Key_Right);
    QVERIFY(waitForEditor(e));
    e = currentEditor();
    typeSeries({"4", "5", "."}, Qt::Key_Space, Qt::Key_Down);
    QVERIFY(waitForEditor(e));
    QCOMPARE(r2->currentRow(), 2);
    QCOMPARE(r2->currentColumn(), 4);
    e = currentEditor();
    typeSeries({"11", "0", "7"}, Qt::Key_Space, Qt::Key_Left);
    QVERIFY(waitForEditor(e));
    QCOMPARE(r2->currentColumn(), 3);
    e = currentEditor();
    typeSeries({"10", "9", "8"}, Qt::Key_Space, Qt::Key_Return);
    // The last row of the table: the current cell stays.
    QTRY_COMPARE(s.fx->seriesSum(s.b, 2, 1), 27);
    QCOMPARE(r2->currentRow(), 2);
    QCOMPARE(r2->currentColumn(), 3);

    ScoringFixture &fx = *s.fx;
    // Each shot reads as result/extra ten. The full stop gives 10/0 and the 11 gives 10/1, so only
    // the latter counts as an X.
    QCOMPARE(fx.shots(s.a, 1, 1), QStringLiteral("9/0 10/0 10/1"));
    QCOMPARE(fx.shots(s.b, 1, 1), QStringLiteral("8/0 7/0 0/0"));
    QCOMPARE(fx.shots(s.b, 1, 2), QStringLiteral("10/0 10/0 10/0"));
    QCOMPARE(fx.shots(s.a, 1, 2), QStringLiteral("6/0 6/0 6/0"));
    QCOMPARE(fx.shots(s.a, 2, 1), QStringLiteral("1/0 2/0 3/0"));
    QCOMPARE(fx.shots(s.a, 2, 2), QStringLiteral("4/0 5/0 10/0"));
    QCOMPARE(fx.shots(s.b, 2, 2), QStringLiteral("10/1 0/0 7/0"));
    QCOMPARE(fx.shots(s.b, 2, 1), QStringLiteral("10/0 9/0 8/0"));
    QCOMPARE(fx.seriesSum(s.a, 1, 1), 29);
    QCOMPARE(fx.seriesSum(s.b, 1, 1), 15);
    // Reads as sum, nines, tens, X. For A this is 29 + 18 = 47, with one nine, two tens and one of
    // them an X.
    QCOMPARE(fx.roundRow(s.a, 1), QStringLiteral("47 1 2 1"));
    QCOMPARE(fx.roundRow(s.b, 1), QStringLiteral("45 0 3 0"));
    QCOMPARE(fx.roundRow(s.a, 2), QStringLiteral("25 0 1 0"));
    QCOMPARE(fx.roundRow(s.b, 2), QStringLiteral("44 1 2 1"));
    // 2 archers x 2 rounds x 2 series x 3 shots = 24. A series stored twice without replacing the
    // first would give more.
    QCOMPARE(fx.db.value("SELECT COUNT(*) FROM shots").toInt(), 24);

    // The tables show the stored sums without a rebuild.
    QCOMPARE(r1->item(1, 3)->text(), QStringLiteral("29"));
    QCOMPARE(r1->item(1, 5)->text(), QStringLiteral("47"));
    QTRY_COMPARE(r2->item(2, 5)->text(), QStringLiteral("44"));
    Results *results = s.tabs->results;
    // Initial order: butt and letter descending, so B (1B) stands first.
    QTRY_COMPARE(results->item(1, 2)->text().toInt(), s.b);
    // Re-reads after stored series are spaced a little: wait for the last one.
    QTRY_COMPARE(results->item(1, 5)->text(), QStringLiteral("89"));
    QCOMPARE(results->item(2, 5)->text(), QStringLiteral("72"));
}

// Item views normally take Tab as "commit and go to the next cell". Inside a series it has to move
// between the fields, and only from the last field may it close the editor.
void TestSeriesEntry::tabStaysInsideEditor()
{
    Sheet s;
    makeSheet(s);
    RoundTable *r1 = openRound(s, 1);
    r1->setCurrentCell(1, 3);
    r1->edit(r1->model()->index(1, 3));
    QVERIFY(waitForEditor(nullptr));
    SerieEdit *e = currentEditor();
    typeIntoField("9");
    pressInField(Qt::Key_Tab);
    QCOMPARE(focusedField(), e->field(1));
    typeIntoField("8");
    pressInField(Qt::Key_Backtab);
    QCOMPARE(focusedField(), e->field(0));
    QTest::qWait(20);
    // Nothing is stored while the operator is still inside the series.
    QVERIFY(e->isVisible());
    // -1 is the fixture's answer for a series that is not stored, which differs from a stored sum
    // of 0.
    QCOMPARE(s.fx->seriesSum(s.a, 1, 1), -1);
    // The focus is back on the first field, so two Tabs are needed to reach the third. They pass
    // over the 9 and the 8 without changing them.
    pressInField(Qt::Key_Tab);
    pressInField(Qt::Key_Tab);
    typeIntoField("7");
    pressInField(Qt::Key_Tab); // the last field: the series is done
    QTRY_COMPARE(s.fx->shots(s.a, 1, 1), QStringLiteral("9/0 8/0 7/0"));
}

// Guards against overwriting newer shots: an editor that was only walked through still shows old
// values and must not write them back.
void TestSeriesEntry::untouchedEditorStoresNothing()
{
    Sheet s;
    makeSheet(s);
    // Stored before the table is opened so that B's editor comes up filled with tens.
    s.fx->api->serie(s.b, 1, 1, ScoreRules::shotObjects({{10, 0}, {10, 0}, {10, 0}}, 1, 1));
    QCoreApplication::processEvents();
    RoundTable *r1 = openRound(s, 1);

    // A at series 1; Enter opens B's series 1, pre-filled with 10 10 10.
    r1->setCurrentCell(1, 3);
    r1->edit(r1->model()->index(1, 3));
    QVERIFY(waitForEditor(nullptr));
    SerieEdit *e = currentEditor();
    typeSeries({"9", "9", "9"}, Qt::Key_Space, Qt::Key_Return);
    QVERIFY(waitForEditor(e));
    e = currentEditor();
    QCOMPARE(e->archerId, s.b);
    QCOMPARE(e->field(0)->text(), QStringLiteral("10"));

    // Meanwhile a tablet stores B's series 1.
    QVERIFY(s.fx->api->serie(s.b, 1, 1, ScoreRules::shotObjects({{8, 0}, {8, 0}, {8, 0}}, 1, 1)));
    // The operator walks through the pre-filled editor without typing.
    pressInField(Qt::Key_Space);
    pressInField(Qt::Key_Space);
    pressInField(Qt::Key_Return);
    // Gives a write that should not happen the time to arrive; checking at once could pass too
    // early.
    QTest::qWait(50);
    QCOMPARE(s.fx->shots(s.b, 1, 1), QStringLiteral("8/0 8/0 8/0"));
    // The cell shows 8 + 8 + 8 = 24, the sum stored from outside, and not the 30 of the stale
    // editor.
    QCOMPARE(r1->item(2, 3)->text(), QStringLiteral("24"));
}

// In sum mode a write replaces the shots of a series with a bare sum. Closing the field without
// typing must therefore write nothing, or three known shots would be lost.
void TestSeriesEntry::onlySumStrayCloseKeepsShots()
{
    Sheet s;
    makeSheet(s);
    QVERIFY(s.fx->api->serie(s.a, 1, 1, ScoreRules::shotObjects({{9, 0}, {10, 1}, {8, 0}}, 1, 1)));
    QCoreApplication::processEvents();
    s.tabs->setOnlySum(true);
    RoundTable *r1 = openRound(s, 1);
    r1->setCurrentCell(1, 3);
    r1->edit(r1->model()->index(1, 3));
    QVERIFY(waitForEditor(nullptr));
    SerieEdit *e = currentEditor();
    QCOMPARE(e->count(), 1);
    // The field is filled with the sum of the stored shots, 9 + 10 + 8, the X counting as 10.
    QCOMPARE(e->field(0)->text(), QStringLiteral("27"));
    pressInField(Qt::Key_Return);
    QTest::qWait(50);
    QCOMPARE(s.fx->shots(s.a, 1, 1), QStringLiteral("9/0 10/1 8/0"));
    QCOMPARE(s.fx->roundRow(s.a, 1), QStringLiteral("27 1 1 1"));
}

void TestSeriesEntry::onlySumStoresSum()
{
    Sheet s;
    makeSheet(s);
    s.tabs->setOnlySum(true);
    RoundTable *r1 = openRound(s, 1);
    QVERIFY(r1->onlySum());
    r1->setCurrentCell(1, 4);
    r1->edit(r1->model()->index(1, 4));
    QVERIFY(waitForEditor(nullptr));
    SerieEdit *e = currentEditor();
    typeIntoField("27");
    pressInField(Qt::Key_Return);
    QVERIFY(waitForEditor(e)); // the next archer's cell opens
    QCOMPARE(s.fx->seriesSum(s.a, 1, 2), 27);
    // Only the sum is kept. The empty text shows that no shots were made up for it.
    QCOMPARE(s.fx->shots(s.a, 1, 2), QString());
    QCOMPARE(r1->item(1, 4)->text(), QStringLiteral("27"));
    QCOMPARE(r1->item(1, 5)->text(), QStringLiteral("27"));
    // A sum below the face's lowest value is stored as 0.
    typeIntoField("4");
    pressInField(Qt::Key_Return);
    // 0 and not -1: the series exists with a sum of nothing, unlike one that was never entered.
    QTRY_COMPARE(s.fx->seriesSum(s.b, 1, 2), 0);
}

// Each row is chosen so that a wrong face would give another result for at least one archer of the
// table, following the search order own division first, then every division.
void TestSeriesEntry::faceOfOwnDivisionAndGender_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("gender");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Round rows: recurve (all genders) "6-10"; every division "9-10"; compound women
    // "1-10"; traditional men "5,8,10,11".
    // clang-format off
    QTest::newRow("recurve: face 0 is real, 5 is a miss") << 2 << 0 << "5"  << "0/0";
    // If face 0 were taken for "no face", the search would go on to the 9-10 row and this 6 would
    // be stored as a miss.
    QTest::newRow("recurve: face 0 is real, 6 counts")    << 2 << 1 << "6"  << "6/0";
    // The compound row is for women only, so a man falls through to the 9-10 face, where 8 is a
    // miss.
    QTest::newRow("compound man: every-division face")    << 1 << 0 << "8"  << "0/0";
    QTest::newRow("compound woman: own face")             << 1 << 1 << "3"  << "3/0";
    QTest::newRow("traditional man: 11 is 11")            << 3 << 0 << "11" << "11/0";
    // The traditional row is for men only. She gets the 9-10 face, where 11 becomes a ten with an
    // X instead of the 11 stored one row above.
    QTest::newRow("traditional woman: 11 is X")           << 3 << 1 << "11" << "10/1";
    // clang-format on
}

void TestSeriesEntry::faceOfOwnDivisionAndGender()
{
    QFETCH(int, category);
    QFETCH(int, gender);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    ScoringFixture fx;
    const int comp = fx.db.addCompetition(QStringLiteral("Мишени"));
    // The last three numbers are face, division and gender. In a round row gender 0 means all, 1
    // men and 2 women, while an archer has 0 for a man and 1 for a woman.
    fx.db.addRound(comp, 1, 18, 2, 4, 0, 2, 0);
    fx.db.addRound(comp, 1, 18, 2, 4, 2, 0, 0);
    fx.db.addRound(comp, 1, 18, 2, 4, 1, 1, 2);
    fx.db.addRound(comp, 1, 18, 2, 4, 4, 3, 1);
    const int archer =
        fx.db.addArcher(comp, QStringLiteral("Лучник"), QStringLiteral("Иван"), category, gender);
    fx.api->archers(comp, 0);
    RoundTable table(nullptr, 1, 2, 4, comp, false, QJsonValue(1), nullptr);
    // The table is built here without the main widget, so the test connects it to the service
    // itself. qOverload picks the variant that carries shots; the queued connection runs the slot
    // after the emitting call has returned.
    connect(fx.api.get(), qOverload<int, int, int, QJsonArray>(&API::serieUpdated), &table,
            qOverload<int, int, int, QJsonArray>(&RoundTable::serieUpdated), Qt::QueuedConnection);
    table.updateData();
    table.show();
    QApplication::setActiveWindow(&table);
    QVERIFY(QTest::qWaitForWindowActive(&table));
    QCOMPARE(table.item(1, 0)->text().toInt(), archer);
    table.setCurrentCell(1, 3);
    table.edit(table.model()->index(1, 3));
    QVERIFY(waitForEditor(nullptr));
    typeIntoField(typed);
    pressInField(Qt::Key_Space);
    // 4 shots in 2 series leave two fields. A ten is a score on all four faces, so the second shot
    // is 10/0 in each row and only the first one varies.
    typeIntoField("10");
    pressInField(Qt::Key_Return);
    QTRY_VERIFY(fx.seriesSum(archer, 1, 1) >= 0);
    QCOMPARE(fx.shots(archer, 1, 1), stored + QStringLiteral(" 10/0"));
}

// Drives a series editor alone, without table or delegate, to fix what its keys, colours and
// return values are before others build on them.
void TestSeriesEntry::shotFieldKeys()
{
    SerieEdit e(nullptr, 2, 3, 4, 5);
    e.show();
    QApplication::setActiveWindow(&e);
    QVERIFY(QTest::qWaitForWindowActive(&e));
    QSignalSpy finished(&e, &SerieEdit::finished);
    QTest::keyClicks(e.field(0), "9");
    QCOMPARE(e.field(0)->styleSheet(), QStringLiteral("color:red")); // 9 is not on this face
    QTest::keyClick(e.field(0), Qt::Key_Space);
    QCOMPARE(QApplication::focusWidget(), e.field(1));
    QCOMPARE(e.field(0)->text(), QStringLiteral("9")); // Space was not typed
    QTest::keyClicks(e.field(1), "11");
    QCOMPARE(e.field(1)->styleSheet(), QStringLiteral("color:green"));
    QTest::keyClick(e.field(1), Qt::Key_Space);
    QCOMPARE(finished.count(), 0);
    // An empty field reads as -1, and setting -1 leaves the field blank, so "not entered" survives
    // the round trip without showing as a number.
    QCOMPARE(e.getEdit(2), -1);
    e.setEdit(2, -1);
    QCOMPARE(e.field(2)->text(), QString());
    // In the last field Space ends the series: it asks for the move down, sends finished once and
    // hides the editor. In the fields before it Space just moved the focus.
    QTest::keyClick(e.field(2), Qt::Key_Space);
    QVERIFY(e.moveDown);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!e.field(2)->isVisible());
    QVERIFY(e.isModified());

    // Filling a field from code is not typing. isModified() stays false, which is what tells a
    // pre-filled editor from one the operator has changed.
    SerieEdit untouched(nullptr, 2, 2, 0, 6);
    untouched.setEdit(0, 10);
    QVERIFY(!untouched.isModified());
    QCOMPARE(untouched.getEdit(0), 10);
}

// The same text can be judged differently by mode: the field limit is one shot normally and a
// whole series when only sums are entered.
void TestSeriesEntry::fieldColourAtDesk_data()
{
    QTest::addColumn<bool>("onlySum");
    QTest::addColumn<int>("round"); // 1 on "6-10", 2 on "1-10"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("green");
    // clang-format off
    QTest::newRow("shot: 11 is an inner ten")    << false << 1 << "11" << true;
    QTest::newRow("shot: 15 is no score")        << false << 1 << "15" << false;
    QTest::newRow("shot: 12 on 1-10")            << false << 2 << "12" << false;
    QTest::newRow("shot: 3 below 6-10, a miss")  << false << 1 << "3"  << false;
    QTest::newRow("shot: a letter, a miss")      << false << 1 << "X"  << false;
    QTest::newRow("sum: 27")                     << true  << 1 << "27" << true;
    // clang-format on
}

// The round table's editor colours what it takes: a shot field red for anything it does not
// store as typed, a sum field green for a two-digit sum.
void TestSeriesEntry::fieldColourAtDesk()
{
    QFETCH(bool, onlySum);
    QFETCH(int, round);
    QFETCH(QString, typed);
    QFETCH(bool, green);
    Sheet s;
    makeSheet(s);
    s.tabs->setOnlySum(onlySum);
    RoundTable *t = openRound(s, round);
    t->setCurrentCell(1, 3);
    t->edit(t->model()->index(1, 3));
    QVERIFY(waitForEditor(nullptr));
    // Typing then replaces what the field was filled with; otherwise the digits would be added to
    // it and another number would be judged.
    focusedField()->selectAll();
    typeIntoField(typed);
    QCOMPARE(focusedField()->styleSheet(),
             green ? QStringLiteral("color:green") : QStringLiteral("color:red"));
}

// A series number is turned into a column by adding 2, so one outside 1 to 2 would land on a cell
// with another purpose. Such updates must leave the row as it is.
void TestSeriesEntry::seriesOutsideColumnsIgnored()
{
    Sheet s;
    makeSheet(s);
    RoundTable *r1 = openRound(s, 1);
    // serie() takes the series before the round, while the serieUpdated signal below has the round
    // first. Here it is series 2 of round 1.
    QVERIFY(s.fx->api->serie(s.a, 2, 1, ScoreRules::shotObjects({{9, 0}, {9, 0}, {9, 0}}, 2, 1)));
    QTRY_COMPARE(r1->item(1, 4)->text(), QStringLiteral("27"));
    const QJsonArray shots = ScoreRules::shotObjects({{10, 0}, {10, 0}, {10, 0}}, 3, 1);
    // Series 3 would hit column 5, the total. Below, series 0 would hit the target in column 2 and
    // series -2 the archer's id in column 0.
    emit s.fx->api->serieUpdated(s.a, 1, 3, shots); // one past the last series column
    emit s.fx->api->serieUpdated(s.a, 1, 0, shots); // before the first
    emit s.fx->api->serieUpdated(s.a, 1, -2, 30);
    QTest::qWait(20);
    // Collects the row from the target on. Cells without an item read as empty text, since item()
    // returns null for them.
    QStringList row;
    for (int c = 2; c < r1->columnCount(); ++c)
        row << (r1->item(1, c) ? r1->item(1, c)->text() : QString());
    QCOMPARE(row, (QStringList{"1A", "0", "27", "27", "", "2"}));
    // Ignoring an update must not leave the table with its signals blocked, or later changes to
    // its cells would go unnoticed.
    QVERIFY(!r1->signalsBlocked());
}

// A cell change is handled later through the event loop. If a rebuild has deleted the item by
// then, the pending change must be dropped and not act on an item that is gone.
void TestSeriesEntry::queuedItemChangeAfterRebuild()
{
    Sheet s;
    makeSheet(s);
    RoundTable *r1 = openRound(s, 1);
    QSignalSpy changed(r1, &RoundTable::dataChanged);
    // A change whose handling is still queued when a rebuild replaces every item.
    r1->item(1, 3)->setText(QStringLiteral("5"));
    r1->updateData();
    QTest::qWait(20);
    QCOMPARE(changed.count(), 0);
    // Without a rebuild in between the change is handled once.
    r1->item(1, 3)->setText(QStringLiteral("6"));
    // Shows that the zero above comes from the rebuild and not from changes going unreported
    // altogether.
    QTRY_COMPARE(changed.count(), 1);
}

// Follows the movement keys where the next cell is no series: a heading row between groups, the
// target cell on the left and the total on the right.
void TestSeriesEntry::movementAcrossGroupsAndEdges()
{
    ScoringFixture fx;
    const TestDatabase::Sample sample = fx.db.fillSample();
    QSqlDatabase handle = QSqlDatabase::database();
    QLabel status;
    MainTabWidget tabs(nullptr, fx.api.get(), nullptr, &status, &handle);
    tabs.resize(1200, 600);
    tabs.show();
    QApplication::setActiveWindow(&tabs);
    QVERIFY(QTest::qWaitForWindowActive(&tabs));
    tabs.setCurrentIndex(1);
    RoundTable *t = tabs.roundTables().first();
    tabs.personalRounds()->setCurrentWidget(t);
    // Rows: heading, Иванов, Петров, heading, Сидорова, ...
    QCOMPARE(t->item(2, 0)->text().toInt(), sample.archerIds[1]);
    // A heading row has the id 0 in column 0, which marks it as a row without an archer.
    QCOMPARE(t->item(3, 0)->text(), QStringLiteral("0"));
    // Taken before the first key press, to be compared with the state at the end.
    const QString before = fx.db.dump();

    // Return through an untouched series goes down and skips the heading row.
    t->setCurrentCell(2, 3);
    t->edit(t->model()->index(2, 3));
    QVERIFY(waitForEditor(nullptr));
    SerieEdit *e = currentEditor();
    // Three empty values send the keys alone: Space, Space, Return.
    typeSeries({"", "", ""}, Qt::Key_Space, Qt::Key_Return);
    QVERIFY(waitForEditor(e));
    // From row 2 the heading in row 3 is passed over, and the editor opens on row 4.
    QCOMPARE(t->currentRow(), 4);
    // Up goes back over the heading to the last archer of the group above.
    e = currentEditor();
    pressInField(Qt::Key_Up);
    QVERIFY(waitForEditor(e));
    QCOMPARE(t->currentRow(), 2);
    // Left on series 1: the target cell becomes current, where no editor opens.
    pressInField(Qt::Key_Left);
    QTRY_COMPARE(t->currentColumn(), 2);
    // An editor opened by mistake would need a moment to appear, so the check waits before it
    // looks for a focused field.
    QTest::qWait(20);
    QVERIFY(!focusedField());
    // Right on the last series: the total cell, again without an editor.
    t->setCurrentCell(2, 12);
    t->edit(t->model()->index(2, 12));
    QVERIFY(waitForEditor(nullptr));
    pressInField(Qt::Key_Right);
    QTRY_COMPARE(t->currentColumn(), 13);
    QTest::qWait(20);
    QVERIFY(!focusedField());
    QCOMPARE(t->currentRow(), 2);
    // Nothing was typed, so nothing was written.
    QCOMPARE(fx.db.dump(), before);
}

QTEST_MAIN(TestSeriesEntry)
#include "tst_seriesentry.moc"
