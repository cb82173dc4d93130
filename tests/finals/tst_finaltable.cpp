// The stage table of the individual brackets, offscreen: what it shows, its order, ends and
// shoot-off arrows typed with real keys through the match delegates, the winner and
// shoot-off boxes, and its place on the tab view.
#include "core/finals/seeding.h"
#include "finals/final.h"
#include "finals/finalscommands.h"
#include "finalsfixture.h"
#include "scoring/maintabwidget.h"
#include "scoring/serieedit.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

namespace {

ShotEdit *focusedField()
{
    return qobject_cast<ShotEdit *>(QApplication::focusWidget());
}

SerieEdit *currentEditor()
{
    ShotEdit *f = focusedField();
    return f ? qobject_cast<SerieEdit *>(f->parentWidget()) : nullptr;
}

// Waits until an editor other than `old` holds the focus.
bool waitForEditor(SerieEdit *old)
{
    QPointer<SerieEdit> previous(old);
    return QTest::qWaitFor([&] {
        SerieEdit *e = currentEditor();
        return e && e != previous.data() && e->isVisible();
    });
}

void type(const QString &text, Qt::Key then)
{
    ShotEdit *f = focusedField();
    QVERIFY2(f, "no shot field has the focus");
    QTest::keyClicks(f, text);
    QTest::keyClick(f, then);
}

QList<int> rowIds(const QTableWidget *t)
{
    QList<int> out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, 0) ? t->item(r, 0)->text().toInt() : -1);
    return out;
}

} // namespace

class TestFinalTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void init();
    void cleanup();

    void showsStage();
    void sortsByHeader();
    void endsTypedMoveOnInTheSameRow();
    void shootOffTyped();
    void endLimits_data();
    void endLimits();
    void shootOffLimits_data();
    void shootOffLimits();
    void textCellsStoredAsTyped();
    void winnerAndShootOffBoxes();
    void bracketTabsRefreshQueued();

private:
    // Seeds `names` (ranking order) of `category` at `pairs`, on butts 1a, 1b, 2a, ...
    QList<int> seed(const QStringList &names, int category, int pairs, bool merged = false,
                    const QList<int> &genders = {});
    Final *open(int stage);
    QString shots(int archer, int stage)
    {
        return fx->db
            .rows(QStringLiteral("SELECT serie, result FROM final_shots WHERE archer_id = ? AND"
                                 " final = ? ORDER BY serie, id"),
                  {archer, stage})
            .join(QLatin1Char(' '));
    }

    std::unique_ptr<FinalsFixture> fx;
    std::unique_ptr<Final> table;
};

void TestFinalTable::init()
{
    fx = std::make_unique<FinalsFixture>();
}

void TestFinalTable::cleanup()
{
    table.reset();
    fx.reset();
}

QList<int> TestFinalTable::seed(const QStringList &names, int category, int pairs, bool merged,
                                const QList<int> &genders)
{
    QList<int> ids;
    for (int i = 0; i < names.size(); ++i) {
        ids << fx->addRanked(names.at(i), category, genders.value(i, 0), 300 - i, 0, 0, 0,
                             {{QStringLiteral("target"),
                               QStringLiteral("%1%2").arg(i / 2 + 1).arg(i % 2 ? "b" : "a")}});
    }
    Seeding::Plan plan;
    plan.brackets.append({{category, 0}, merged, pairs});
    if (!Seeding::write(Seeding::Snapshot::read(fx->compId), plan))
        qFatal("seeding failed");
    return ids;
}

Final *TestFinalTable::open(int stage)
{
    table = std::make_unique<Final>(nullptr, stage, 0);
    table->compId = fx->compId;
    table->updateData();
    table->resize(1100, 500);
    table->show();
    QApplication::setActiveWindow(table.get());
    if (!QTest::qWaitForWindowActive(table.get()))
        qWarning("the table did not become active");
    return table.get();
}

void TestFinalTable::showsStage()
{
    // Recurve men and a merged division at 1/2: a heading per bracket, the opponents of a
    // match next to each other (also a man and a woman of the merged division).
    const QList<int> r = seed({"a", "b", "c", "d"}, 2, 2);
    const int merged = fx->addDivision(QStringLiteral("Общий"), 0, true);
    const QList<int> m = seed({"m1", "w1", "m2", "w2"}, merged, 2, true, {0, 1, 0, 1});
    // a: ends 9, 10, 8 and shoot-off arrows 10, 9 (not in the sum); a won, d lost; b's
    // opponent c won the shoot-off.
    for (const QList<int> &shot : QList<QList<int>>{{1, 9}, {2, 10}, {3, 8}, {6, 10}, {6, 9}})
        fx->db.insert(QStringLiteral("final_shots"), {{"comp_id", fx->compId},
                                                      {"archer_id", r[0]},
                                                      {"final", 2},
                                                      {"serie", shot[0]},
                                                      {"result", shot[1]}});
    fx->db.exec(QStringLiteral("UPDATE finals SET winer = 1, target = '1a' WHERE archer_id = ?"),
                {r[0]});
    fx->db.exec(QStringLiteral("UPDATE finals SET winer = -1 WHERE archer_id = ?"), {r[3]});
    fx->db.exec(QStringLiteral("UPDATE finals SET duel = -1, set_result = '4' WHERE archer_id = ?"),
                {r[1]});
    fx->db.exec(QStringLiteral("UPDATE finals SET duel = 1 WHERE archer_id = ?"), {r[2]});

    Final *t = open(2);
    QCOMPARE(t->objectName(), QStringLiteral("final2"));
    QCOMPARE(rowIds(t), (QList<int>{0, r[0], r[3], r[1], r[2], 0, m[0], m[3], m[1], m[2]}));
    QCOMPARE(t->item(0, 1)->text(), QStringLiteral("Классический лук - Мужчины"));
    QCOMPARE(t->columnSpan(0, 1), 12);
    QCOMPARE(t->item(5, 1)->text(), QStringLiteral("Общий"));
    QCOMPARE(t->item(1, Final::NameColumn)->text(), QStringLiteral("a И"));
    QCOMPARE(t->item(1, Final::TargetColumn)->text(), QStringLiteral("1a"));
    QCOMPARE(t->item(1, Final::SumColumn)->text(), QStringLiteral("27"));
    QCOMPARE(t->item(1, Final::ShootOffColumn)->text(), QStringLiteral("10,9"));
    QCOMPARE(t->item(1, 5)->text(), QStringLiteral("8"));
    QVERIFY(!t->item(1, 6));
    QCOMPARE(t->item(1, Final::WinnerColumn)->checkState(), Qt::Checked);
    // The loser's row has no boxes and its box cells are disabled.
    QCOMPARE(t->item(2, Final::WinnerColumn)->data(Qt::CheckStateRole), QVariant());
    QVERIFY(!(t->item(2, Final::WinnerColumn)->flags() & Qt::ItemIsEnabled));
    QVERIFY(!(t->item(2, Final::DuelColumn)->flags() & Qt::ItemIsEnabled));
    // b lost the shoot-off: no shoot-off box, the winner box stays.
    QCOMPARE(t->item(3, Final::DuelColumn)->data(Qt::CheckStateRole), QVariant());
    QCOMPARE(t->item(3, Final::WinnerColumn)->checkState(), Qt::Unchecked);
    QCOMPARE(t->item(3, Final::SetResultColumn)->text(), QStringLiteral("4"));
    QCOMPARE(t->item(4, Final::DuelColumn)->checkState(), Qt::Checked);
    QVERIFY(t->isColumnHidden(Final::IdColumn));
    // Heading rows and the name column open no editor.
    t->edit(t->model()->index(0, 3));
    t->edit(t->model()->index(1, Final::NameColumn));
    QVERIFY(!currentEditor());
}

void TestFinalTable::sortsByHeader()
{
    const QList<int> r = seed({"a", "b", "c", "d"}, 2, 2);
    fx->db.exec(QStringLiteral("UPDATE finals SET target = '10a' WHERE archer_id = ?"), {r[0]});
    fx->db.exec(QStringLiteral("UPDATE finals SET target = '2b' WHERE archer_id = ?"), {r[1]});
    fx->db.exec(QStringLiteral("UPDATE finals SET target = '2a' WHERE archer_id = ?"), {r[2]});
    fx->db.exec(QStringLiteral("UPDATE finals SET target = '3a' WHERE archer_id = ?"), {r[3]});
    Final *t = open(2);
    QCOMPARE(rowIds(t), (QList<int>{0, r[0], r[3], r[1], r[2]})); // by pair
    t->horizontalHeader()->sectionClicked(Final::TargetColumn);
    QCOMPARE(rowIds(t), (QList<int>{0, r[2], r[1], r[3], r[0]})); // 2a 2b 3a 10a
    QVERIFY(t->horizontalHeader()->isSortIndicatorShown());
    t->horizontalHeader()->sectionClicked(Final::TargetColumn);
    QCOMPARE(rowIds(t), (QList<int>{0, r[0], r[3], r[1], r[2]})); // reversed
    t->horizontalHeader()->sectionClicked(3);                     // an end: no order of its own
    QVERIFY(!t->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(rowIds(t), (QList<int>{0, r[0], r[3], r[1], r[2]}));
}

void TestFinalTable::endsTypedMoveOnInTheSameRow()
{
    // Sorted by the match sum, each stored end moves the archer's row; the editor follows
    // him to his next end, and closes after the fifth.
    const QList<int> r = seed({"a", "b"}, 2, 1);
    fx->db.insert(
        QStringLiteral("final_shots"),
        {{"comp_id", fx->compId}, {"archer_id", r[0]}, {"final", 1}, {"serie", 1}, {"result", 20}});
    Final *t = open(1);
    t->horizontalHeader()->sectionClicked(Final::SumColumn); // ascending: b (no ends), then a
    QCOMPARE(rowIds(t), (QList<int>{0, r[1], r[0]}));
    t->setCurrentCell(1, Final::FirstEndColumn);
    t->edit(t->model()->index(1, Final::FirstEndColumn));
    QVERIFY(waitForEditor(nullptr));
    const QStringList ends{"29", "28", "30", "0", "27"};
    for (int i = 0; i < ends.size(); ++i) {
        SerieEdit *e = currentEditor();
        QVERIFY(e);
        QCOMPARE(e->archerId, r[1]);
        QCOMPARE(e->serie, i + 1);
        type(ends.at(i), Qt::Key_Space);
        if (i + 1 < ends.size()) {
            QVERIFY(waitForEditor(e));
            QCOMPARE(t->archerAt(t->currentRow()), r[1]);
            QCOMPARE(t->currentColumn(), Final::FirstEndColumn + i + 1);
        }
    }
    QTest::qWait(50);
    QVERIFY(!currentEditor());
    QCOMPARE(shots(r[1], 1), QStringLiteral("1|29 2|28 3|30 4|0 5|27"));
    QCOMPARE(rowIds(t), (QList<int>{0, r[0], r[1]})); // 20 before 114
    QCOMPARE(t->item(2, Final::SumColumn)->text(), QStringLiteral("114"));

    // Emptying an end removes it; an end editor starts with the cell's value.
    t->setCurrentCell(2, Final::FirstEndColumn + 1);
    t->edit(t->model()->index(2, Final::FirstEndColumn + 1));
    QVERIFY(waitForEditor(nullptr));
    QCOMPARE(focusedField()->text(), QStringLiteral("28"));
    QTest::keyClick(focusedField(), Qt::Key_Backspace);
    QTest::keyClick(focusedField(), Qt::Key_Backspace);
    QTest::keyClick(focusedField(), Qt::Key_Return);
    QTRY_COMPARE(shots(r[1], 1), QStringLiteral("1|29 3|30 4|0 5|27"));
}

void TestFinalTable::shootOffTyped()
{
    const QList<int> r = seed({"a", "b"}, 2, 1);
    fx->db.insert(
        QStringLiteral("final_shots"),
        {{"comp_id", fx->compId}, {"archer_id", r[0]}, {"final", 1}, {"serie", 1}, {"result", 25}});
    Final *t = open(1);
    const int row = t->rowOfArcher(r[0]);
    t->setCurrentCell(row, Final::ShootOffColumn);
    t->edit(t->model()->index(row, Final::ShootOffColumn));
    QVERIFY(waitForEditor(nullptr));
    QCOMPARE(currentEditor()->count(), 3);
    type(QStringLiteral("10"), Qt::Key_Space);
    type(QStringLiteral("."), Qt::Key_Space);
    type(QString(), Qt::Key_Return);
    QTRY_COMPARE(shots(r[0], 1), QStringLiteral("1|25 6|10 6|10"));
    QCOMPARE(t->item(row, Final::ShootOffColumn)->text(), QStringLiteral("10,10"));
    QCOMPARE(t->item(row, Final::SumColumn)->text(), QStringLiteral("25"));

    // More than three stored: the editor shows the first three; saving replaces them all.
    fx->db.insert(
        QStringLiteral("final_shots"),
        {{"comp_id", fx->compId}, {"archer_id", r[0]}, {"final", 1}, {"serie", 6}, {"result", 7}});
    fx->db.insert(
        QStringLiteral("final_shots"),
        {{"comp_id", fx->compId}, {"archer_id", r[0]}, {"final", 1}, {"serie", 6}, {"result", 6}});
    t->edit(t->model()->index(row, Final::ShootOffColumn));
    QVERIFY(waitForEditor(nullptr));
    SerieEdit *e = currentEditor();
    QCOMPARE(e->field(0)->text(), QStringLiteral("10"));
    QCOMPARE(e->field(2)->text(), QStringLiteral("7"));
    for (int i = 0; i < 3; ++i) {
        e->field(i)->clear();
        QTest::keyClick(focusedField(), i < 2 ? Qt::Key_Space : Qt::Key_Return);
    }
    QTRY_COMPARE(shots(r[0], 1), QStringLiteral("1|25"));
    QCOMPARE(t->item(row, Final::ShootOffColumn)->text(), QString());
}

void TestFinalTable::endLimits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // the archer's ends afterwards
    QTest::addColumn<QString>("refusal"); // the message; empty when the end is stored
    const QString why = QStringLiteral("Серия 2 не сохранена: нужно целое число от 0 до 30, а %1");
    // clang-format off
    QTest::newRow("the largest end") << "30"  << "1|20 2|30" << "";
    QTest::newRow("blanks clear")    << "  "  << "1|20"      << "";
    QTest::newRow("negative")        << "-5"  << "1|20 2|9"  << why.arg("введено \"-5\"");
    QTest::newRow("over an end")     << "31"  << "1|20 2|9"  << why.arg("введено \"31\"");
    QTest::newRow("three digits")    << "150" << "1|20 2|9"  << why.arg("введено \"150\"");
    QTest::newRow("a letter")        << "1O"  << "1|20 2|9"  << why.arg("введено \"1O\"");
    QTest::newRow("a dot")           << "."   << "1|20 2|9"  << why.arg("введено \".\"");
    // clang-format on
}

// An end scores 0 to 30 (three arrows); a value reaching the cell handler by any path is
// checked there. Anything else is refused with a message, nothing is stored and the cell
// shows the stored end again.
void TestFinalTable::endLimits()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    const QList<int> r = seed({"a", "b"}, 2, 1);
    for (const auto &[serie, result] : {std::pair{1, 20}, {2, 9}})
        fx->db.insert(QStringLiteral("final_shots"), {{"comp_id", fx->compId},
                                                      {"archer_id", r[0]},
                                                      {"final", 1},
                                                      {"serie", serie},
                                                      {"result", result}});
    Final *t = open(1);
    QSignalSpy failed(t, &BracketStageTable::writeFailed);
    const int column = Final::FirstEndColumn + 1;
    t->item(t->rowOfArcher(r[0]), column)->setText(typed);
    QCOMPARE(shots(r[0], 1), stored);
    if (refusal.isEmpty()) {
        QCOMPARE(failed.count(), 0);
        return;
    }
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), refusal);
    QTRY_COMPARE(t->item(t->rowOfArcher(r[0]), column)->text(), QStringLiteral("9"));
}

void TestFinalTable::shootOffLimits_data()
{
    QTest::addColumn<QStringList>("fields"); // typed per field; "" leaves it empty
    QTest::addColumn<QString>("stored");     // the archer's shots afterwards
    QTest::addColumn<QString>("refusal");    // the message; empty when stored
    const QString kept = QStringLiteral("1|25 6|9 6|8");
    const QString why = QStringLiteral(
        "Перестрелка не сохранена, стрела %1: нужно целое число от 0 до 10, а введено \"%2\"");
    // clang-format off
    QTest::newRow("three tens")  << QStringList{"10", ".", "10"} << "1|25 6|10 6|10 6|10" << "";
    QTest::newRow("negative")    << QStringList{"10", "-1", ""}  << kept << why.arg(2).arg("-1");
    QTest::newRow("over ten")    << QStringList{"11", "", ""}    << kept << why.arg(1).arg("11");
    QTest::newRow("a letter")    << QStringList{"9", "8", "x"}   << kept << why.arg(3).arg("x");
    // clang-format on
}

// A shoot-off arrow scores 0 to 10 ("." is a ten); any other text or value refuses the whole
// edit: the stored arrows stay and the cell keeps showing them.
void TestFinalTable::shootOffLimits()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    const QList<int> r = seed({"a", "b"}, 2, 1);
    for (const auto &[serie, result] : {std::pair{1, 25}, {6, 9}, {6, 8}})
        fx->db.insert(QStringLiteral("final_shots"), {{"comp_id", fx->compId},
                                                      {"archer_id", r[0]},
                                                      {"final", 1},
                                                      {"serie", serie},
                                                      {"result", result}});
    Final *t = open(1);
    QSignalSpy failed(t, &BracketStageTable::writeFailed);
    const int row = t->rowOfArcher(r[0]);
    t->setCurrentCell(row, Final::ShootOffColumn);
    t->edit(t->model()->index(row, Final::ShootOffColumn));
    QVERIFY(waitForEditor(nullptr));
    SerieEdit *e = currentEditor();
    for (int i = 0; i < fields.size(); ++i) {
        ShotEdit *f = e->field(i);
        QTRY_VERIFY(f->hasFocus());
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClicks(f, fields.at(i));
        QTest::keyClick(f, i + 1 < fields.size() ? Qt::Key_Space : Qt::Key_Return);
    }
    const QPointer<SerieEdit> closed(e);
    QTRY_VERIFY(!closed || !closed->isVisible());
    QCOMPARE(shots(r[0], 1), stored);
    if (refusal.isEmpty()) {
        QCOMPARE(failed.count(), 0);
        return;
    }
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), refusal);
    QCOMPARE(t->item(row, Final::ShootOffColumn)->text(), QStringLiteral("9,8"));
}

void TestFinalTable::textCellsStoredAsTyped()
{
    const QList<int> r = seed({"a", "b"}, 2, 1);
    Final *t = open(1);
    const int row = t->rowOfArcher(r[1]);
    t->item(row, Final::SetResultColumn)->setText(QStringLiteral("6:4'"));
    t->item(row, Final::TargetColumn)->setText(QStringLiteral("7\"c"));
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT set_result, target FROM finals WHERE archer_id"
                                        " = ?"),
                         {r[1]}),
             QStringList{"6:4'|7\"c"});
}

void TestFinalTable::winnerAndShootOffBoxes()
{
    const QList<int> r = seed({"a", "b", "c", "d"}, 2, 2);
    Final *t = open(2);
    QSignalSpy refresh(t, &BracketStageTable::updateTablesData);

    // The shoot-off box of d: d 1, a -1, and d wins the match.
    t->item(t->rowOfArcher(r[3]), Final::DuelColumn)->setCheckState(Qt::Checked);
    QCOMPARE(refresh.count(), 1);
    QCOMPARE(refresh.first(), (QVariantList{false, true, false}));
    QCOMPARE(
        fx->db.rows(QStringLiteral("SELECT archer_id, duel, winer FROM finals WHERE final ="
                                   " 2 AND pair = 1 ORDER BY archer_id")),
        (QStringList{QStringLiteral("%1|-1|-1").arg(r[0]), QStringLiteral("%1|1|1").arg(r[3])}));
    QCOMPARE(fx->db.value(QStringLiteral("SELECT count(*) FROM finals WHERE final = 1")).toInt(),
             2);
    // Unticking it clears both shoot-off marks and keeps the match result.
    QTRY_VERIFY(t->item(t->rowOfArcher(r[3]), Final::DuelColumn)->checkState() == Qt::Checked);
    t->item(t->rowOfArcher(r[3]), Final::DuelColumn)->setCheckState(Qt::Unchecked);
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT duel, winer FROM finals WHERE final = 2 AND"
                                        " pair = 1 ORDER BY archer_id")),
             (QStringList{"0|-1", "0|1"}));

    // The winner box of b, then its shoot-off box: one entry in the gold match, one bronze.
    QTRY_VERIFY(t->rowOfArcher(r[1]) >= 0);
    t->item(t->rowOfArcher(r[1]), Final::WinnerColumn)->setCheckState(Qt::Checked);
    QTRY_VERIFY(t->item(t->rowOfArcher(r[1]), Final::WinnerColumn)->checkState() == Qt::Checked);
    t->item(t->rowOfArcher(r[1]), Final::DuelColumn)->setCheckState(Qt::Checked);
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT archer_id, pair, fn FROM finals WHERE final = 1"
                                        " ORDER BY pair, fn")),
             (QStringList{QStringLiteral("%1|1|1").arg(r[3]), QStringLiteral("%1|1|2").arg(r[1]),
                          QStringLiteral("%1|2|3").arg(r[0]), QStringLiteral("%1|2|4").arg(r[2])}));
    // After the reload the loser's boxes are gone.
    QTRY_COMPARE(t->item(t->rowOfArcher(r[2]), Final::WinnerColumn)->data(Qt::CheckStateRole),
                 QVariant());

    // Unticking b's winner box undoes his semifinal.
    t->item(t->rowOfArcher(r[1]), Final::WinnerColumn)->setCheckState(Qt::Unchecked);
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT archer_id FROM finals WHERE final = 1 ORDER BY"
                                        " pair, fn")),
             (QStringList{QString::number(r[3]), QString::number(r[0])}));
}

void TestFinalTable::bracketTabsRefreshQueued()
{
    // The tab view shows one tab per stage after "Результаты"; a tick in one stage reaches the
    // next stage's table through the queued refresh, after the tick's handler returned.
    const QList<int> r = seed({"a", "b", "c", "d", "e", "f", "g", "h"}, 2, 4);
    MainTabWidget::bracketStageFactory = &FinalsCommands::makeStageTable;
    QLabel status;
    QSqlDatabase handle = QSqlDatabase::database();
    MainTabWidget tabs(nullptr, fx->api.get(), nullptr, &status, &handle);
    MainTabWidget::bracketStageFactory = nullptr;
    QStringList titles;
    for (int i = 0; i < tabs.personalRounds()->count(); ++i)
        titles << tabs.personalRounds()->tabText(i);
    QCOMPARE(titles, (QStringList{"Участники", "1 круг ", "Результаты", "1/4 Финала", "1/2 Финала",
                                  "Финал"}));
    QCOMPARE(tabs.bracketTables().size(), 3);
    auto *quarter = static_cast<Final *>(tabs.bracketTables().at(0));
    auto *semi = static_cast<Final *>(tabs.bracketTables().at(1));
    QCOMPARE(semi->rowCount(), 0);
    quarter->item(quarter->rowOfArcher(r[0]), Final::WinnerColumn)->setCheckState(Qt::Checked);
    QCOMPARE(semi->rowCount(), 0); // not yet: the refresh is queued
    QTRY_COMPARE(semi->rowCount(), 2);
    QCOMPARE(semi->archerAt(1), r[0]);

    // A failed write is shown in the status line.
    failInserts(fx->db, QStringLiteral("finals"));
    QTRY_VERIFY(quarter->rowOfArcher(r[1]) >= 0);
    quarter->item(quarter->rowOfArcher(r[1]), Final::WinnerColumn)->setCheckState(Qt::Checked);
    QVERIFY(status.text().startsWith(QStringLiteral("Победитель не сохранён")));
    QTRY_COMPARE(quarter->item(quarter->rowOfArcher(r[1]), Final::WinnerColumn)->checkState(),
                 Qt::Unchecked);
}

QTEST_MAIN(TestFinalTable)
#include "tst_finaltable.moc"
