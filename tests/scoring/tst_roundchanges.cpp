// A round changed after scoring, through the competition dialog and the round dialog opened
// from the tab view as the secretary opens them: a round whose rows differ keeps each row's
// own values; a change that leaves scores the round no longer holds asks first, and either
// keeps the round as it was or removes exactly those scores, so the results table, the stored
// round rows and the competition file count only what the rounds hold; and whenever the
// dialog closes, also with Cancel, the tables follow the rounds as stored.
#include "core/competitions/competitionstore.h"
#include "core/competitions/roundscores.h"
#include "core/exchange/competitionexchange.h"
#include "mainwindow/competitions/competitioncommands.h"
#include "mainwindow/competitions/createcompetition.h"
#include "mainwindow/competitions/rounddialog.h"
#include "mainwindow/dialoghooks.h"
#include "scoring/competitionslist.h"
#include "scoring/maintabwidget.h"
#include "scoring/results.h"
#include "scoring/roundtable.h"
#include "scoringfixture.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

void press(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which)->click();
}

// The series of an archer: X, 9, 3 (22), one per series of his round.
const QList<int> kSeries{TestDatabase::X, 9, 3};

} // namespace

class TestRoundChanges : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void init();
    void cleanup();
    void changeAfterScoring_data();
    void changeAfterScoring();
    void tablesFollowTheRoundsAfterCancel_data();
    void tablesFollowTheRoundsAfterCancel();
    void staleHeadingStoresNothing();
    void scoresStoredWhileAskingStopTheChange();

private:
    std::unique_ptr<MainTabWidget> makeTabs();
    // Opens the competition dialog from the tab view's "Редактировать" and runs `act` in it.
    void editCompetition(MainTabWidget *tabs, const std::function<void(CreateCompetition *)> &act);
    // "category:distance:series:shots:target" of round n's rows, by division.
    QString roundRows(int n);
    // "total/series" of the archer's round n ("-" for no round row).
    QString archerRound(int archer, int n);
    // The results table's cell under the heading, in the archer's row.
    QTableWidgetItem *resultsCell(Results *t, int archer, const QString &heading);

    std::unique_ptr<ScoringFixture> fx;
    QLabel status;
    int comp = 0;
    int compound = 0;
    int recurve = 0;
};

void TestRoundChanges::init()
{
    fx = std::make_unique<ScoringFixture>();
    status.clear();
    comp = fx->db.addCompetition(QStringLiteral("Кубок"));
    compound = fx->db.addArcher(comp, QStringLiteral("Блочников"), QStringLiteral("Иван"), 1, 0,
                                {{"target", "1A"}});
    recurve = fx->db.addArcher(comp, QStringLiteral("Классиков"), QStringLiteral("Пётр"), 2, 0,
                               {{"target", "1B"}});
    DialogHooks::warning() = [](QWidget *, const QString &, const QString &text) {
        QFAIL(qPrintable(QStringLiteral("unexpected warning: ") + text));
    };
}

void TestRoundChanges::cleanup()
{
    DialogHooks::reset();
    fx.reset();
}

std::unique_ptr<MainTabWidget> TestRoundChanges::makeTabs()
{
    QSqlDatabase handle = QSqlDatabase::database();
    auto tabs = std::make_unique<MainTabWidget>(nullptr, fx->api.get(), nullptr, &status, &handle);
    // As the main window sets it.
    tabs->editCompetitionHook = [](QWidget *parent, int id) {
        return CompetitionCommands::editCompetition(parent, id);
    };
    return tabs;
}

void TestRoundChanges::editCompetition(MainTabWidget *tabs,
                                       const std::function<void(CreateCompetition *)> &act)
{
    bool shown = false;
    whenShown(
        QStringLiteral("CreateCompetition"),
        [&](QWidget *w) { act(static_cast<CreateCompetition *>(w)); }, &shown);
    CompetitionsList *list = tabs->competitionsList;
    for (int r = 0; r < list->rowCount(); ++r) {
        if (list->item(r, 0) && list->item(r, 0)->text().toInt() == comp)
            list->setCurrentCell(r, 1);
    }
    tabs->editCompetition();
    QVERIFY(shown);
}

QString TestRoundChanges::roundRows(int n)
{
    return fx->db
        .rows(QStringLiteral("SELECT category, distance, series, shots, target FROM rounds "
                             "WHERE comp_id = ? AND n = ? ORDER BY category"),
              {comp, n})
        .join(QLatin1Char(','))
        .replace(QLatin1Char('|'), QLatin1Char(':'));
}

QString TestRoundChanges::archerRound(int archer, int n)
{
    const QVariant total = fx->db.value(
        QStringLiteral("SELECT result FROM round_results WHERE archer_id = ? AND round = ?"),
        {archer, n});
    const int series =
        fx->db
            .value(QStringLiteral("SELECT COUNT(*) FROM series WHERE archer_id = ? AND round = ?"),
                   {archer, n})
            .toInt();
    return QStringLiteral("%1/%2")
        .arg(total.isValid() ? total.toString() : QStringLiteral("-"))
        .arg(series);
}

QTableWidgetItem *TestRoundChanges::resultsCell(Results *t, int archer, const QString &heading)
{
    int column = -1;
    for (int c = 0; c < t->columnCount(); ++c) {
        if (t->horizontalHeaderItem(c) && t->horizontalHeaderItem(c)->text().trimmed() == heading)
            column = c;
    }
    for (int r = 0; r < t->rowCount(); ++r) {
        if (t->item(r, 2) && t->item(r, 2)->text().toInt() == archer && column >= 0)
            return t->item(r, column);
    }
    return nullptr;
}

void TestRoundChanges::changeAfterScoring_data()
{
    QTest::addColumn<QString>("rows");   // round 1: "category:series:shots:target", ...
    QTest::addColumn<QString>("action"); // what is done in the dialogs
    QTest::addColumn<bool>("consent");   // the answer to the question, if one comes
    QTest::addColumn<QString>("asked");  // what the question says ("": no question)
    QTest::addColumn<QString>("after");  // round 1's rows as stored afterwards
    QTest::addColumn<QString>("scores"); // round 1 of the compound and the recurve archer

    // Round 1 on "1-10", every series X, 9, 3; round 2 as round 1 and unscored.
    // clang-format off
    QTest::newRow("rows that differ, OK unchanged")
        << "1:12:36:1,2:10:30:1" << "ok" << true << ""
        << "1:18:12:36:1,2:18:10:30:1" << "264/12 220/10";
    QTest::newRow("10 series to 6, scores removed")
        << "0:10:30:1" << "series=6" << true
        << "у 2 спортсменов серии сверх того, что вмещает круг (6 серий, 30 выстрелов)"
        << "0:18:6:30:1" << "132/6 132/6";
    QTest::newRow("10 series to 6, round kept")
        << "0:10:30:1" << "series=6" << false << "у 2 спортсменов серии сверх"
        << "0:18:10:30:1" << "220/10 220/10";
    QTest::newRow("30 shots to 18 in 6 series")
        << "0:10:30:1" << "series=6 shots=18" << true << "(6 серий, 18 выстрелов)"
        << "0:18:6:18:1" << "132/6 132/6";
    QTest::newRow("30 shots to 20 in 10 series")
        << "0:10:30:1" << "shots=20" << true << "в которых больше выстрелов, чем в серии круга (2)"
        << "0:18:10:20:1" << "-/0 -/0";
    QTest::newRow("face 1-10 to 6-10")
        << "0:10:30:1" << "target=0" << true << "у 2 спортсменов выстрелы, которых нет на мишени «6-10»"
        << "0:18:10:30:0" << "-/0 -/0";
    QTest::newRow("face 1-10 to 5,8,10,11")
        << "0:10:30:1" << "target=4" << true << "на мишени «5,8,10,11»"
        << "0:18:10:30:4" << "-/0 -/0";
    QTest::newRow("one division's face")
        << "1:10:30:1,2:10:30:1" << "target2=0" << true
        << "круг 1: у 1 спортсмена выстрелы, которых нет на мишени «6-10»"
        << "1:18:10:30:1,2:18:10:30:0" << "220/10 -/0";
    QTest::newRow("the round's last row removed")
        << "0:10:30:1" << "remove" << true
        << "круг 1: его больше нет, а у 2 спортсменов в нём есть результаты"
        << "" << "-/0 -/0";
    QTest::newRow("the round's last row, kept")
        << "0:10:30:1" << "remove" << false << "его больше нет"
        << "0:18:10:30:1" << "220/10 220/10";
    QTest::newRow("another distance: stored, no question")
        << "0:10:30:1" << "distance=3" << true << ""
        << "0:30:10:30:1" << "220/10 220/10";
    // clang-format on
}

void TestRoundChanges::changeAfterScoring()
{
    QFETCH(QString, rows);
    QFETCH(QString, action);
    QFETCH(bool, consent);
    QFETCH(QString, asked);
    QFETCH(QString, after);
    QFETCH(QString, scores);

    for (const QString &row : rows.split(QLatin1Char(','))) {
        const QStringList f = row.split(QLatin1Char(':'));
        fx->db.addRound(comp, 1, 18, f[1].toInt(), f[2].toInt(), f[3].toInt(), f[0].toInt());
    }
    fx->db.addRound(comp, 2, 18, 10, 30, 1);
    for (const int archer : {compound, recurve}) {
        const int category = archer == compound ? 1 : 2;
        const QVariant series = fx->db.value(
            QStringLiteral("SELECT MAX(series) FROM rounds WHERE comp_id = ? AND n = 1 AND "
                           "category IN (0, ?)"),
            {comp, category});
        for (int s = 1; s <= series.toInt(); ++s)
            fx->db.addSeries(archer, 1, s, kSeries);
    }
    auto tabs = makeTabs();

    QStringList questions;
    DialogHooks::confirm() = [&](QWidget *, const QString &, const QString &text) {
        questions << text;
        return consent;
    };
    const QStringList steps = action.split(QLatin1Char(' '));
    editCompetition(tabs.get(), [&](CreateCompetition *dialog) {
        dialog->rounds->setCurrentCell(0, 0);
        if (action == QLatin1String("remove")) {
            dialog->findChild<QToolButton *>(QStringLiteral("removeButton"))->click();
        } else {
            whenShown(QStringLiteral("AddRound"), [&](QWidget *w) {
                auto *round = static_cast<AddRound *>(w);
                for (const QString &step : steps) {
                    const QString what = step.section(QLatin1Char('='), 0, 0);
                    const QString value = step.section(QLatin1Char('='), 1);
                    const int column = what.endsWith(QLatin1Char('2')) ? 1 : 0;
                    if (what == QLatin1String("series"))
                        round->series->setCurrentIndex(round->series->findText(value));
                    else if (what == QLatin1String("shots"))
                        round->shots->setText(value);
                    else if (what.startsWith(QLatin1String("target")))
                        round->targets[column]->setCurrentIndex(value.toInt());
                    else if (what == QLatin1String("distance"))
                        round->distances[column]->setCurrentIndex(value.toInt());
                }
                press(w, QDialogButtonBox::Ok);
            });
            dialog->editRound(dialog->rounds->model()->index(0, 0));
        }
        press(dialog, QDialogButtonBox::Ok);
    });

    if (asked.isEmpty()) {
        QCOMPARE(questions, QStringList());
    } else {
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.first().contains(asked), qPrintable(questions.first()));
    }
    QCOMPARE(roundRows(1), after);
    QCOMPARE(archerRound(compound, 1) + QLatin1Char(' ') + archerRound(recurve, 1), scores);

    // The results table and the competition file count what the rounds hold.
    Results *results = tabs->results;
    for (const int archer : {compound, recurve}) {
        const QVariant stored = fx->db.value(
            QStringLiteral(
                "SELECT COALESCE(SUM(result), 0) FROM round_results WHERE archer_id = ?"),
            {archer});
        QTableWidgetItem *total = resultsCell(results, archer, QStringLiteral("Сумма"));
        QVERIFY(total);
        QCOMPARE(total->text(), stored.toString());
    }
    QString error;
    QVERIFY2(!CompetitionExchange::exportCompetition(comp, &error).isEmpty(), qPrintable(error));
    // The round tables show every series the round holds for any of its rows.
    QCOMPARE(tabs->roundTables().size(), after.isEmpty() ? 1 : 2);
}

void TestRoundChanges::tablesFollowTheRoundsAfterCancel_data()
{
    QTest::addColumn<int>("rounds"); // rounds 1..rounds, 10 series of 3 on "1-10"
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("headings"); // the results table's round headings afterwards

    QTest::newRow("«−» on an unscored round, then Cancel")
        << 3 << "remove 3" << QStringList{"1 круг", "2 круг"};
    QTest::newRow("«+», then Cancel") << 2 << "add" << QStringList{"1 круг", "2 круг", "3 круг"};
}

void TestRoundChanges::tablesFollowTheRoundsAfterCancel()
{
    QFETCH(int, rounds);
    QFETCH(QString, action);
    QFETCH(QStringList, headings);

    for (int n = 1; n <= rounds; ++n)
        fx->db.addRound(comp, n, 18, 10, 30, 1);
    fx->db.addSeries(recurve, 1, 1, {TestDatabase::X, 9, 3});
    fx->db.addSeries(recurve, 2, 1, {TestDatabase::X, TestDatabase::X, 8});
    auto tabs = makeTabs();
    QStringList questions;
    DialogHooks::confirm() = [&](QWidget *, const QString &, const QString &text) {
        questions << text;
        return false;
    };

    editCompetition(tabs.get(), [&](CreateCompetition *dialog) {
        if (action == QLatin1String("add")) {
            whenShown(QStringLiteral("AddRound"),
                      [](QWidget *w) { press(w, QDialogButtonBox::Ok); });
            dialog->findChild<QToolButton *>(QStringLiteral("addButton"))->click();
        } else {
            dialog->rounds->setCurrentCell(dialog->rounds->rowCount() - 1, 0);
            dialog->findChild<QToolButton *>(QStringLiteral("removeButton"))->click();
        }
        press(dialog, QDialogButtonBox::Cancel);
    });

    QCOMPARE(questions, QStringList());
    Results *results = tabs->results;
    QStringList shown;
    for (int c = 0; c < results->columnCount(); ++c) {
        const QString heading = results->horizontalHeaderItem(c)->text().trimmed();
        if (heading.endsWith(QStringLiteral("круг")))
            shown << heading;
    }
    QCOMPARE(shown, headings);
    QCOMPARE(tabs->roundTables().size(), headings.size());

    // Typed figures land under their headings: the count of tens, then round 1's total.
    QTableWidgetItem *tens = resultsCell(results, recurve, QStringLiteral("10"));
    QVERIFY(tens);
    tens->setText(QStringLiteral("5"));
    QTest::qWait(100);
    QCOMPARE(fx->db
                 .value(QStringLiteral("SELECT SUM(tens) FROM round_results WHERE archer_id = ?"),
                        {recurve})
                 .toInt(),
             5);
    QCOMPARE(fx->db
                 .value(QStringLiteral("SELECT SUM(extra_tens) FROM round_results WHERE "
                                       "archer_id = ?"),
                        {recurve})
                 .toInt(),
             3);
    QTableWidgetItem *first = resultsCell(results, recurve, QStringLiteral("1 круг"));
    QVERIFY(first);
    first->setText(QStringLiteral("250"));
    QTest::qWait(100);
    QCOMPARE(archerRound(recurve, 1), QStringLiteral("250/1"));
    QCOMPARE(archerRound(recurve, 2), QStringLiteral("28/1"));
    QVERIFY2(!status.text().contains(QStringLiteral("не сохранен")), qPrintable(status.text()));
}

// A results table read before the rounds changed behind it stores nothing typed under a
// round's heading or a count, and says so.
void TestRoundChanges::staleHeadingStoresNothing()
{
    fx->db.addRound(comp, 1, 18, 10, 30, 1);
    fx->db.addRound(comp, 2, 18, 10, 30, 1);
    fx->db.addSeries(recurve, 2, 1, {TestDatabase::X, TestDatabase::X, 8});
    const QStringList headings{QStringLiteral("2 круг"), QStringLiteral("X")};
    std::vector<std::unique_ptr<Results>> tables;
    for (int i = 0; i < headings.size(); ++i) {
        tables.push_back(std::make_unique<Results>(nullptr));
        tables.back()->compId = comp;
        tables.back()->updateData();
    }
    // Round 1 goes and a round 3 comes: the tables still show rounds 1 and 2.
    fx->db.exec(QStringLiteral("DELETE FROM rounds WHERE comp_id = ? AND n = 1"), {comp});
    fx->db.addRound(comp, 3, 18, 10, 30, 1);
    const QString before = fx->db.dump();
    for (int i = 0; i < headings.size(); ++i) {
        QSignalSpy refused(tables[i].get(), &Results::writeFailed);
        QTableWidgetItem *cell = resultsCell(tables[i].get(), recurve, headings[i]);
        QVERIFY(cell);
        cell->setText(QStringLiteral("4"));
        QTest::qWait(50);
        QCOMPARE(fx->db.dump(), before);
        QCOMPARE(refused.count(), 1);
        QVERIFY(refused.first().first().toString().contains(
            QStringLiteral("круги соревнования изменились")));
    }
}

// A tablet stores a series beyond the new round while the user is being asked: what he agreed
// to remove is no longer all that would go, so nothing is changed and he is told.
void TestRoundChanges::scoresStoredWhileAskingStopTheChange()
{
    fx->db.addRound(comp, 1, 18, 10, 30, 1);
    for (int s = 1; s <= 8; ++s)
        fx->db.addSeries(recurve, 1, s, kSeries);
    const RoundScores::Change change =
        RoundScores::Change::replace(1, {CompetitionStore::RoundRow{18, 6, 18, 1, 0, 0, 1}});
    RoundScores::Leftover asked;
    QString error;
    QVERIFY(RoundScores::check(comp, change, &asked, &error));
    QCOMPARE(asked.archerCount(), 1);
    fx->db.addSeries(compound, 1, 9, kSeries);
    const QString before = fx->db.dump();
    QVERIFY(!RoundScores::apply(comp, change, asked, &error));
    QVERIFY2(error.contains(QStringLiteral("изменились")), qPrintable(error));
    QCOMPARE(fx->db.dump(), before);
}

QTEST_MAIN(TestRoundChanges)
#include "tst_roundchanges.moc"
