// The results table: order, counts, manual corrections, and re-reads while series arrive.
#include "core/scoring/scorerules.h"
#include "scoring/results.h"
#include "scoringfixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

class TestResults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void init();
    void cleanup();
    void order_data();
    void order();
    void rowContents();
    void corrections_data();
    void corrections();
    void typedCorrections_data();
    void typedCorrections();
    void failedCorrectionChangesNothing_data();
    void failedCorrectionChangesNothing();
    void refreshWaitsForEditor();
    void burstOfSeries_data();
    void burstOfSeries();

private:
    // Round rows of an archer as "round:result/nines/tens/x" joined by ";".
    QString rounds(int archer);
    std::unique_ptr<Results> makeTable();
    QList<int> shownIds(const Results &t);
    int rowOf(const Results &t, int archer);

    std::unique_ptr<ScoringFixture> fx;
    int comp = 0;
    int user = 0;
    QList<int> ids; // a1, a2, a3, w1, m1, f1
};

void TestResults::init()
{
    fx = std::make_unique<ScoringFixture>();
    TestDatabase &db = fx->db;
    comp = db.addCompetition(QStringLiteral("Первенство"));
    db.addRound(comp, 1, 18, 10, 30, 0);
    db.addRound(comp, 2, 18, 10, 30, 0);
    user = db.insert(
        QStringLiteral("divizions"),
        {{"name", "Барэбоу"}, {"shortname", "БЭ"}, {"editable", 1}, {"od", 50}, {"one_gender", 1}});
    AppContext::instance()->divizionsById(true);
    ids.clear();
    ids << db.addArcher(comp, "Альфа", "А", 2, 0, {{"target", "10A"}});
    ids << db.addArcher(comp, "Бета", "Б", 2, 0, {{"target", "2B"}});
    ids << db.addArcher(comp, "Гамма", "Г", 2, 0, {{"target", "2A"}, {"result_level", 7}});
    ids << db.addArcher(comp, "Дельта", "Д", 2, 1, {{"target", "1A"}});
    ids << db.addArcher(comp, "Эпсилон", "Э", user, 0, {{"target", "5A"}});
    ids << db.addArcher(comp, "Юпсилон", "Ю", user, 1, {{"target", "6A"}});
    const int X = TestDatabase::X;
    db.addSeries(ids[0], 1, 1, {10, 10, 9});
    db.addSeries(ids[0], 2, 1, {10, 10, 10});
    db.addSeries(ids[1], 1, 1, {X, X, 9});
    db.addSeries(ids[1], 2, 1, {10, 10, 10});
    db.addSeries(ids[2], 1, 1, {9, 9, 9});
    db.addSeries(ids[3], 1, 1, {8, 8, 8});
    db.addSeries(ids[4], 1, 1, {10});
    fx->api->archers(comp, 0);
}

void TestResults::cleanup()
{
    fx.reset();
}

std::unique_ptr<Results> TestResults::makeTable()
{
    auto t = std::make_unique<Results>(nullptr);
    t->compId = comp;
    t->setRoundColumns(2);
    t->updateData();
    return t;
}

QList<int> TestResults::shownIds(const Results &t)
{
    QList<int> out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << (t.item(r, 2) ? t.item(r, 2)->text().toInt() : 0); // 0: a heading row
    return out;
}

int TestResults::rowOf(const Results &t, int archer)
{
    for (int r = 0; r < t.rowCount(); ++r) {
        if (t.item(r, 2) && t.item(r, 2)->text().toInt() == archer)
            return r;
    }
    return -1;
}

QString TestResults::rounds(int archer)
{
    QSqlQuery q = fx->db.exec(
        QStringLiteral("SELECT round, result, nines, tens, extra_tens FROM round_results "
                       "WHERE archer_id = ? ORDER BY round"),
        {archer});
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1:%2/%3/%4/%5")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toInt())
                   .arg(q.value(2).toInt())
                   .arg(q.value(3).toInt())
                   .arg(q.value(4).toInt());
    return out.join(QLatin1Char(';'));
}

void TestResults::order_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QList<int>>("order"); // indexes into ids; -1 a heading row
    // Columns with two rounds: 1 target, 5 sum, 8 X, 9 level.
    // clang-format off
    QTest::newRow("initial: butt and letter descending") << QList<int>{}
        << QList<int>{-1, 0, 1, 2, -1, 3, -1, 4, 5};
    QTest::newRow("sum: best first, tie by inner tens") << QList<int>{5}
        << QList<int>{-1, 1, 0, 2, -1, 3, -1, 4, 5};
    QTest::newRow("sum twice: ascending") << QList<int>{5, 5}
        << QList<int>{-1, 2, 0, 1, -1, 3, -1, 4, 5};
    QTest::newRow("X column orders by the total") << QList<int>{8}
        << QList<int>{-1, 1, 0, 2, -1, 3, -1, 4, 5};
    QTest::newRow("first click on target: ascending") << QList<int>{1}
        << QList<int>{-1, 2, 1, 0, -1, 3, -1, 4, 5};
    QTest::newRow("level: highest first") << QList<int>{9}
        << QList<int>{-1, 2, 0, 1, -1, 3, -1, 4, 5};
    // clang-format on
}

void TestResults::order()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, order);
    auto t = makeTable();
    for (int c : clicks)
        t->headerclicked(c);
    QList<int> expected;
    for (int i : order)
        expected << (i < 0 ? 0 : ids.at(i));
    QCOMPARE(shownIds(*t), expected);
    // The one-gender division stands under one heading, men first.
    QCOMPARE(t->item(6, 0)->text(), AppContext::instance()->disciplineTitle(comp, user, 0));
}

void TestResults::rowContents()
{
    auto t = makeTable();
    QCOMPARE(t->columnCount(), 10);
    QCOMPARE(t->horizontalHeaderItem(3)->text(), QStringLiteral("1 круг "));
    auto row = [&](int archer) {
        QStringList out;
        const int r = rowOf(*t, archer);
        for (int c = 0; c < t->columnCount(); ++c)
            out << (c == 2 ? QString() : t->item(r, c)->text());
        return out;
    };
    // clang-format off
    QCOMPARE(row(ids[1]), (QStringList{"Бета Б", "2B", "", "29", "30", "59", "1", "5", "2", ""}));
    QCOMPARE(row(ids[2]), (QStringList{"Гамма Г", "2A", "", "27", "0", "27", "3", "0", "0", "КМС"}));
    QCOMPARE(row(ids[5]), (QStringList{"Юпсилон Ю", "6A", "", "0", "0", "0", "0", "0", "0", ""}));
    // clang-format on
    const int r = rowOf(*t, ids[1]);
    QVERIFY(!(t->item(r, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(!(t->item(r, 5)->flags() & Qt::ItemIsEditable));
    QVERIFY(t->item(r, 3)->flags() & Qt::ItemIsEditable);
    QVERIFY(!(t->item(0, 0)->flags() & Qt::ItemIsEditable)); // heading row
}

void TestResults::corrections_data()
{
    QTest::addColumn<int>("archer");    // index into ids
    QTest::addColumn<QString>("stale"); // a row left of a round the competition no longer has
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("rows");  // round rows afterwards
    QTest::addColumn<int>("level");     // archers.result_level afterwards
    QTest::addColumn<QString>("shown"); // the cell after the re-read
    // clang-format off
    QTest::newRow("level by name")            << 0 << "" << 9 << "КМС" << "1:29/1/2/0;2:30/0/3/0" << 7  << "КМС";
    QTest::newRow("blank level")              << 2 << "" << 9 << " "   << "1:27/3/0/0"            << -1 << "";
    QTest::newRow("round total updated")      << 0 << "" << 3 << "100" << "1:100/1/2/0;2:30/0/3/0" << 0 << "100";
    QTest::newRow("round total of a new row") << 2 << "" << 4 << "280" << "1:27/3/0/0;2:280/0/0/0" << 7 << "280";
    // A count is split over the round rows, each within its round's 30 shots.
    QTest::newRow("tens beyond round 1's shots") << 0 << "" << 7 << "35" << "1:29/1/30/0;2:30/0/5/0" << 0 << "35";
    QTest::newRow("X added in round 1")       << 1 << "" << 8 << "4"   << "1:29/1/2/4;2:30/0/3/0" << 0  << "4";
    QTest::newRow("fewer tens: from round 1 first") << 0 << "" << 7 << "1" << "1:29/1/0/0;2:30/0/1/0" << 0 << "1";
    QTest::newRow("count without a round row") << 5 << "" << 6 << "3"  << "1:0/3/0/0"             << 0  << "3";
    QTest::newRow("tens beside a removed round's row") << 2 << "3:0/0/4/0" << 7 << "5" << "1:27/3/5/0;3:0/0/0/0" << 7 << "5";
    QTest::newRow("text that is no number")   << 0 << "" << 3 << "abc" << "1:29/1/2/0;2:30/0/3/0" << 0  << "29";
    // clang-format on
}

void TestResults::corrections()
{
    QFETCH(int, archer);
    QFETCH(QString, stale);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, rows);
    QFETCH(int, level);
    QFETCH(QString, shown);
    const int id = ids.at(archer);
    if (!stale.isEmpty()) {
        const QStringList f = stale.split(QRegularExpression(QStringLiteral("[:/]")));
        fx->db.insert(QStringLiteral("round_results"), {{"archer_id", id},
                                                        {"round", f[0].toInt()},
                                                        {"result", f[1].toInt()},
                                                        {"nines", f[2].toInt()},
                                                        {"tens", f[3].toInt()},
                                                        {"extra_tens", f[4].toInt()}});
    }
    auto t = makeTable();
    t->item(rowOf(*t, id), column)->setText(typed);
    QTRY_COMPARE(t->item(rowOf(*t, id), column)->text(), shown);
    QCOMPARE(rounds(id), rows);
    QCOMPARE(fx->db.value("SELECT result_level FROM archers WHERE id = ?", {id}).toInt(), level);
    // The total follows the stored rows.
    const int sum =
        fx->db.value("SELECT sum(result) FROM round_results WHERE archer_id = ?", {id}).toInt();
    QTRY_COMPARE(t->item(rowOf(*t, id), 5)->text().toInt(), sum);
}

void TestResults::typedCorrections_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // writeFailed's reason; "" when the value is stored
    QTest::addColumn<QString>("rows");    // round rows afterwards
    QTest::addColumn<QString>("shown");   // the cell after the re-read
    const QString stored = QStringLiteral("1:29/1/2/0;2:30/0/3/0"); // the first archer's before
    // A round of 30 shots on the "6-10" face scores 300; the archer shoots 60 shots in all.
    const QString total = QStringLiteral("нужно целое число от 0 до 300, ");
    const QString count = QStringLiteral("нужно целое число от 0 до 60, ");
    // Columns with two rounds: 3 and 4 the rounds, 6 "9", 7 "10", 8 "X".
    // clang-format off
    QTest::newRow("negative round total")    << 3 << "-5"      << total + "а введено \"-5\""      << stored << "29";
    QTest::newRow("negative tens")           << 7 << "-1"      << count + "а введено \"-1\""      << stored << "5";
    QTest::newRow("text as a round total")   << 3 << "abc"     << total + "а введено \"abc\""     << stored << "29";
    QTest::newRow("text as nines")           << 6 << "девять"  << count + "а введено \"девять\""  << stored << "1";
    QTest::newRow("blank round total")       << 4 << "  "      << total + "а поле пустое"         << stored << "30";
    QTest::newRow("fractional round total")  << 3 << "28.5"    << total + "а введено \"28.5\""    << stored << "29";
    QTest::newRow("round total too large")   << 4 << "301"     << total + "а введено \"301\""     << stored << "30";
    QTest::newRow("inner tens too large")    << 8 << "61"      << count + "а введено \"61\""      << stored << "0";
    QTest::newRow("largest round total")     << 4 << "300"     << "" << "1:29/1/2/0;2:300/0/3/0"   << "300";
    QTest::newRow("largest count")           << 8 << "60"      << "" << "1:29/1/2/30;2:30/0/3/30"  << "60";
    QTest::newRow("zero with blanks around") << 7 << " 0 "     << "" << "1:29/1/0/0;2:30/0/0/0"      << "0";
    // clang-format on
}

// A round total or count is stored only as a whole number that the competition file takes
// back; anything else is refused with what the cell takes, and the stored value is shown.
void TestResults::typedCorrections()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, rows);
    QFETCH(QString, shown);
    auto t = makeTable();
    const QString before = fx->db.dump();
    QSignalSpy failed(t.get(), &Results::writeFailed);
    const int id = ids.at(0);
    t->item(rowOf(*t, id), column)->setText(typed);
    QTRY_COMPARE(t->item(rowOf(*t, id), column)->text(), shown);
    QCOMPARE(rounds(id), rows);
    if (message.isEmpty()) {
        QCOMPARE(failed.count(), 0);
        return;
    }
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), message);
    QCOMPARE(fx->db.dump(), before);
}

void TestResults::failedCorrectionChangesNothing_data()
{
    QTest::addColumn<int>("archer"); // index into ids
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refused"); // the event of the trigger that refuses
    QTest::addColumn<QString>("when");    // and the rows it refuses
    QTest::addColumn<QString>("shown");   // the cell after the re-read: what is stored
    // clang-format off
    QTest::newRow("round total")                 << 0 << 3 << "100" << "BEFORE UPDATE ON round_results" << "" << "29";
    QTest::newRow("round total, new row")        << 2 << 4 << "280" << "BEFORE INSERT ON round_results" << "" << "0";
    QTest::newRow("round total after the new row") << 2 << 4 << "280" << "BEFORE UPDATE ON round_results" << "" << "0";
    QTest::newRow("count: round 1's row")        << 0 << 7 << "0"   << "BEFORE UPDATE ON round_results" << "NEW.round = 1" << "5";
    QTest::newRow("count after round 1's row")   << 0 << 7 << "0"   << "BEFORE UPDATE ON round_results" << "NEW.round = 2" << "5";
    QTest::newRow("count, new row")              << 5 << 6 << "3"   << "BEFORE INSERT ON round_results" << "" << "0";
    QTest::newRow("count after the new row")     << 5 << 6 << "3"   << "BEFORE UPDATE ON round_results" << "" << "0";
    QTest::newRow("level")                       << 0 << 9 << "КМС" << "BEFORE UPDATE ON archers" << "" << "";
    // clang-format on
}

// Every correction is one transaction: a statement refused at any step leaves the database
// as it was, the table shows the stored value again, and the failure is announced.
void TestResults::failedCorrectionChangesNothing()
{
    QFETCH(int, archer);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    QFETCH(QString, when);
    QFETCH(QString, shown);
    auto t = makeTable();
    fx->db.refuse(refused, QStringLiteral("disk full"), when);
    const QString before = fx->db.dump();
    QSignalSpy failed(t.get(), &Results::writeFailed);
    const int id = ids.at(archer);
    t->item(rowOf(*t, id), column)->setText(typed);
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("disk full")));
    QCOMPARE(fx->db.dump(), before);
    QTRY_COMPARE(t->item(rowOf(*t, id), column)->text(), shown);
}

void TestResults::refreshWaitsForEditor()
{
    auto t = makeTable();
    t->resize(900, 400);
    t->show();
    QApplication::setActiveWindow(t.get());
    QVERIFY(QTest::qWaitForWindowActive(t.get()));
    const int r = rowOf(*t, ids[0]);
    t->setCurrentCell(r, 3);
    t->editItem(t->item(r, 3));
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "250");

    // A tablet stores a series while the correction is being typed, and the re-read it
    // asks for comes due (whenever the refresh timer would fire it).
    QVERIFY(
        fx->api->serie(ids[2], 1, 2, ScoreRules::shotObjects({{10, 0}, {10, 0}, {10, 0}}, 1, 2)));
    const int reads = t->refreshCount();
    t->updateData();
    QCoreApplication::processEvents();
    QCOMPARE(t->refreshCount(), reads);
    QVERIFY2(editor && editor->isVisible(), "the re-read dropped the correction being typed");
    QCOMPARE(QApplication::focusWidget(), editor.data());
    QCOMPARE(editor->text(), QStringLiteral("250"));

    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(t->item(rowOf(*t, ids[0]), 3)->text(), QStringLiteral("250"));
    QCOMPARE(rounds(ids[0]), QStringLiteral("1:250/1/2/0;2:30/0/3/0"));
    QTRY_COMPARE(t->item(rowOf(*t, ids[2]), 5)->text(), QStringLiteral("57"));
}

void TestResults::burstOfSeries_data()
{
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<int>("rereads");
    // By target the order cannot change: the rows are rewritten in place. By the total it
    // can: one re-read for the whole burst.
    QTest::newRow("by target: rows rewritten") << 1 << 0;
    QTest::newRow("by the total: one re-read") << 5 << 1;
}

// A burst of series from the tablets ends with the table showing exactly what a full
// re-read shows, without a re-read per series.
void TestResults::burstOfSeries()
{
    QFETCH(int, sortColumn);
    QFETCH(int, rereads);
    auto t = makeTable();
    if (sortColumn != 1)
        t->headerclicked(sortColumn);
    const int before = t->refreshCount();
    for (int serie = 1; serie <= 10; ++serie) {
        for (int a : {ids[0], ids[3], ids[5]})
            QVERIFY(fx->api->serie(
                a, serie, 2,
                ScoreRules::shotObjects({{9, 0}, {8, 0}, {6 + serie % 5, 0}}, serie, 2)));
    }
    QCOMPARE(t->refreshCount(), before);
    QTRY_COMPARE(t->item(rowOf(*t, ids[5]), 4)->text(), QStringLiteral("250"));
    QTest::qWait(20);
    QCOMPARE(t->refreshCount(), before + rereads);

    // What is shown is exactly what a full re-read shows.
    auto fresh = makeTable();
    if (sortColumn != 1)
        fresh->headerclicked(sortColumn);
    QCOMPARE(t->rowCount(), fresh->rowCount());
    for (int r = 0; r < t->rowCount(); ++r) {
        for (int c = 0; c < t->columnCount(); ++c) {
            const QString a = t->item(r, c) ? t->item(r, c)->text() : QString();
            const QString b = fresh->item(r, c) ? fresh->item(r, c)->text() : QString();
            QCOMPARE(a, b);
        }
    }
    // Nothing was written back by the rewritten cells.
    QCOMPARE(
        fx->db.value("SELECT result FROM round_results WHERE archer_id = ? AND round = 2", {ids[5]})
            .toInt(),
        250);
}

QTEST_MAIN(TestResults)
#include "tst_results.moc"
