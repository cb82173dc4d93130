// The team match tables on the tab view, offscreen: their tabs, what a refresh shows, ends,
// set results and targets typed with real keys, the winner and shoot-off ticks, and the
// shoot-off delegate.
#include "finals/teamround.h"
#include "scoring/maintabwidget.h"
#include "scoring/serieedit.h"
#include "teamsfixture.h"

#include "dialogdriver.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

class TestTeamRound : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stageTabs();
    void refreshShowsStage();
    void endsTypedInOneGo();
    void endCells_data();
    void endCells();
    void typedCells();
    void scoreLimits_data();
    void scoreLimits();
    void winnerTick();
    void shootOffTickDecides();
    void refreshDoesNotReenter();
    void shootOffDelegate_data();
    void shootOffDelegate();

private:
    std::unique_ptr<MainTabWidget> makeTabs();
    TeamRound *stageTable(MainTabWidget *tabs, int stage, const QString &ttype = "t");
    int teamRow(int stage, int team, int pair, int fn, int competitor);
    int row(TeamRound *t, const QString &title);
    void typeInto(TeamRound *t, int row, int column, const QString &text);
    QString cells(TeamRound *t, int row);
    static QWidget *editorOf(TeamRound *t);

    std::unique_ptr<TeamsFixture> fx;
    QLabel status;
    int comp = 0;
    QHash<QString, int> ids;
};

void TestTeamRound::initTestCase()
{
    SKIP_UNLESS_BACKEND_AVAILABLE();
    MainTabWidget::teamRoundFactory = [](QWidget *parent, int stage,
                                         int mixed) -> TeamStageTable * {
        return new TeamRound(parent, stage, mixed);
    };
}

void TestTeamRound::init()
{
    fx = std::make_unique<TeamsFixture>();
    comp = fx->db.addCompetition(QStringLiteral("Командный турнир"), QStringLiteral("01.06.2024"),
                                 {{"teams", 1}, {"mixes", 1}});
    fx->db.addRound(comp, 1, 18, 10, 3, 0);
    ids.clear();
    // Recurve men A-D in the semifinals (A-D, B-C), compound men E-F in the final,
    // recurve mixed P-Q in the final.
    const struct
    {
        const char *title;
        int category, gender, stage, pair, fn;
        const char *opponent;
    } teams[] = {
        {"A", 2, 0, 2, 1, 1, "D"}, {"B", 2, 0, 2, 2, 2, "C"}, {"C", 2, 0, 2, 2, 3, "B"},
        {"D", 2, 0, 2, 1, 4, "A"}, {"E", 1, 0, 1, 1, 1, "F"}, {"F", 1, 0, 1, 1, 2, "E"},
        {"P", 2, 2, 1, 1, 1, "Q"}, {"Q", 2, 2, 1, 1, 2, "P"},
    };
    for (const auto &t : teams)
        ids.insert(QLatin1String(t.title),
                   fx->db.insert(QStringLiteral("teams"), {{"comp_id", comp},
                                                           {"title", QLatin1String(t.title)},
                                                           {"category", t.category},
                                                           {"gender", t.gender},
                                                           {"ttype", t.gender == 2 ? "m" : "t"}}));
    for (const auto &t : teams)
        fx->db.insert(QStringLiteral("team_rounds"),
                      {{"comp_id", comp},
                       {"team_id", ids[QLatin1String(t.title)]},
                       {"round", t.stage},
                       {"pair", t.pair},
                       {"fn", t.fn},
                       {"competitor", ids[QLatin1String(t.opponent)]},
                       {"result", 0},
                       {"ttype", t.gender == 2 ? "m" : "t"}});
    status.clear();
}

void TestTeamRound::cleanup()
{
    fx.reset();
}

std::unique_ptr<MainTabWidget> TestTeamRound::makeTabs()
{
    QSqlDatabase handle = QSqlDatabase::database();
    auto tabs = std::make_unique<MainTabWidget>(nullptr, fx->api.get(), nullptr, &status, &handle);
    tabs->show();
    QApplication::setActiveWindow(tabs.get());
    if (!QTest::qWaitForWindowActive(tabs.get()))
        qWarning("tab view not active");
    return tabs;
}

TeamRound *TestTeamRound::stageTable(MainTabWidget *tabs, int stage, const QString &ttype)
{
    for (TeamStageTable *t : tabs->teamStageTables()) {
        if (t->stage() == stage && t->ttype == ttype) {
            tabs->setCurrentWidget(tabs->teamRounds());
            tabs->teamRounds()->setCurrentWidget(t);
            return static_cast<TeamRound *>(t);
        }
    }
    return nullptr;
}

int TestTeamRound::row(TeamRound *t, const QString &title)
{
    return t->rowOfTeam(ids.value(title));
}

// Every cell of a row as text, ticks as [x] / [ ] (no box: nothing), disabled ones marked "!".
QString TestTeamRound::cells(TeamRound *t, int r)
{
    QStringList out;
    for (int c = 1; c < TeamRound::ColumnCount; ++c) {
        const QTableWidgetItem *it = t->item(r, c);
        QString text = it ? it->text() : QString();
        if (it && c >= TeamRound::ShootOffWinnerColumn) {
            const QVariant state = it->data(Qt::CheckStateRole);
            text = state.isValid() ? (state.toInt() == Qt::Checked ? "[x]" : "[ ]") : "";
            if (!(it->flags() & Qt::ItemIsEnabled))
                text += QLatin1Char('!');
        }
        out << text;
    }
    return out.join(QLatin1Char('|'));
}

QWidget *TestTeamRound::editorOf(TeamRound *t)
{
    QWidget *f = QApplication::focusWidget();
    return f && t->viewport()->isAncestorOf(f) ? f : nullptr;
}

void TestTeamRound::typeInto(TeamRound *t, int r, int column, const QString &text)
{
    t->setCurrentCell(r, column);
    t->edit(t->model()->index(r, column));
    QTRY_VERIFY(editorOf(t));
    auto *line = qobject_cast<QLineEdit *>(editorOf(t));
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, text);
    if (text.isEmpty())
        QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClick(line, Qt::Key_Return);
    // The item view commits a line edit after the key press has been handled.
    const QPointer<QLineEdit> edited(line);
    QTRY_VERIFY(!edited || !edited->isVisible());
}

// Stage tabs stand behind "Команды" and "Миксы": the mixed stages first, then the team
// stages, each from its first stage down to the final.
void TestTeamRound::stageTabs()
{
    fx->db.exec(QStringLiteral("UPDATE team_rounds SET round = 4 WHERE round = 2"));
    auto tabs = makeTabs();
    QStringList titles;
    for (int i = 0; i < tabs->teamRounds()->count(); ++i)
        titles << tabs->teamRounds()->tabText(i);
    QCOMPARE(titles, (QStringList{"Команды", "Миксы", "Финал М", "1/4 Финала К", "1/2 Финала К",
                                  "Финал К"}));
    QCOMPARE(stageTable(tabs.get(), 4)->objectName(), QStringLiteral("team4"));
    QCOMPARE(stageTable(tabs.get(), 2)->rowCount(), 0);
}

void TestTeamRound::refreshShowsStage()
{
    fx->db.exec(QStringLiteral("UPDATE team_rounds SET target = '7a', set_result = '5', "
                               "duel_result = 'д' WHERE team_id = ?"),
                {ids["E"]});
    fx->db.exec(QStringLiteral("UPDATE team_rounds SET winer = -1, duel = -1 WHERE team_id = ?"),
                {ids["F"]});
    fx->db.exec(QStringLiteral("UPDATE team_rounds SET winer = 1, duel = 1 WHERE team_id = ?"),
                {ids["E"]});
    for (const auto &[serie, result] : {std::pair{1, 50}, {2, 48}, {5, 10}, {5, 9}})
        fx->db.insert(QStringLiteral("team_shots"), {{"comp_id", comp},
                                                     {"team_id", ids["F"]},
                                                     {"final", 1},
                                                     {"serie", serie},
                                                     {"result", result}});
    auto tabs = makeTabs();
    TeamRound *final = stageTable(tabs.get(), 1);
    QCOMPARE(final->rowCount(), 3);
    QCOMPARE(final->item(0, 1)->text(), QStringLiteral("Блочный лук - Мужчины"));
    QCOMPARE(final->columnSpan(0, 1), 11);
    // Without ends the shoot-off cell shows duel_result; with ends the arrows.
    QCOMPARE(cells(final, 1), QStringLiteral("E|7a|||||5||д|[x]|[x]"));
    QCOMPARE(cells(final, 2), QStringLiteral("F||50|48||||98|10,9|!|!"));
    QCOMPARE(cells(stageTable(tabs.get(), 1, "m"), 1), QStringLiteral("P|||||||||[ ]|[ ]"));
    QCOMPARE(stageTable(tabs.get(), 1, "m")->item(0, 1)->text(),
             QStringLiteral("Классический лук - Миксы"));
}

// Four ends typed one after the other: each is stored as it is left and the editor moves on,
// ending in the set result; the match total is the sum of the ends, shoot-off arrows stored
// before them never count.
void TestTeamRound::endsTypedInOneGo()
{
    fx->db.insert(
        QStringLiteral("team_shots"),
        {{"comp_id", comp}, {"team_id", ids["B"]}, {"final", 2}, {"serie", 5}, {"result", 10}});
    auto tabs = makeTabs();
    TeamRound *semi = stageTable(tabs.get(), 2);
    int r = row(semi, "B");
    semi->setCurrentCell(r, TeamRound::FirstEndColumn);
    semi->edit(semi->model()->index(r, TeamRound::FirstEndColumn));
    const QStringList ends{"27", "28", "26", "29"};
    QPointer<QWidget> previous;
    for (int column = TeamRound::FirstEndColumn; column <= TeamRound::SetResultColumn; ++column) {
        // Each end's editor opens by itself once the previous end is stored.
        QTRY_COMPARE(semi->currentColumn(), column);
        QTRY_VERIFY(qobject_cast<QLineEdit *>(editorOf(semi)) && editorOf(semi) != previous);
        previous = editorOf(semi);
        if (column == TeamRound::SetResultColumn)
            break;
        QTest::keyClicks(previous, ends.at(column - TeamRound::FirstEndColumn));
        QTest::keyClick(previous, Qt::Key_Return);
    }
    QTest::keyClicks(previous, QStringLiteral("6"));
    QTest::keyClick(previous, Qt::Key_Return);
    QTRY_VERIFY(!previous || !previous->isVisible());

    QCOMPARE(fx->db.rows(QStringLiteral("SELECT serie, result FROM team_shots WHERE team_id = ? "
                                        "ORDER BY serie"),
                         {ids["B"]}),
             (QStringList{"1|27", "2|28", "3|26", "4|29", "5|10"}));
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT result, set_result FROM team_rounds WHERE "
                                        "team_id = ?"),
                         {ids["B"]}),
             QStringList{"110|6"});
    r = row(semi, "B");
    QCOMPARE(cells(semi, r), QStringLiteral("B||27|28|26|29|6|110|10|[ ]|[ ]"));
}

void TestTeamRound::endCells_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shots");
    QTest::addColumn<int>("result");
    QTest::newRow("a number") << "25" << QStringList{"1|25", "2|30"} << 55;
    QTest::newRow("the largest end") << "60" << QStringList{"1|60", "2|30"} << 90;
    QTest::newRow("emptied") << "" << QStringList{"2|30"} << 30;
}

// An end cell stores the number typed and an emptied cell removes the end; the match total
// follows.
void TestTeamRound::endCells()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shots);
    QFETCH(int, result);
    for (const auto &[serie, value] : {std::pair{1, 20}, {2, 30}})
        fx->db.insert(QStringLiteral("team_shots"), {{"comp_id", comp},
                                                     {"team_id", ids["A"]},
                                                     {"final", 2},
                                                     {"serie", serie},
                                                     {"result", value}});
    auto tabs = makeTabs();
    TeamRound *semi = stageTable(tabs.get(), 2);
    typeInto(semi, row(semi, "A"), TeamRound::FirstEndColumn, typed);
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT serie, result FROM team_shots WHERE team_id = ? "
                                        "ORDER BY serie"),
                         {ids["A"]}),
             shots);
    QCOMPARE(
        fx->db.value(QStringLiteral("SELECT result FROM team_rounds WHERE team_id = ?"), {ids["A"]})
            .toInt(),
        result);
    QTRY_COMPARE(semi->item(row(semi, "A"), TeamRound::SumColumn)->text(), QString::number(result));
}

// Target and set result are stored as typed; an emptied set result keeps the stored one.
void TestTeamRound::typedCells()
{
    auto tabs = makeTabs();
    TeamRound *semi = stageTable(tabs.get(), 2);
    typeInto(semi, row(semi, "C"), TeamRound::TargetColumn, QStringLiteral("12b"));
    typeInto(semi, row(semi, "C"), TeamRound::SetResultColumn, QStringLiteral("5"));
    typeInto(semi, row(semi, "C"), TeamRound::SetResultColumn, QString());
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT target, set_result FROM team_rounds WHERE "
                                        "team_id = ?"),
                         {ids["C"]}),
             QStringList{"12b|5"});
}

void TestTeamRound::scoreLimits_data()
{
    QTest::addColumn<QString>("team"); // A: a team in the semifinal; P: a mixed team in the final
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // the status line; empty when the value is stored
    const int end2 = TeamRound::FirstEndColumn + 1;
    const int sum = TeamRound::SumColumn;
    const QString end = QStringLiteral("Серия 2 не сохранена: нужно целое число от 0 до %1, а %2");
    const QString total = QStringLiteral("Сумма не сохранена: нужно целое число от 0 до %1, а %2");
    // clang-format off
    QTest::newRow("team end 60")   << "A" << end2 << "60"  << "";
    QTest::newRow("team end 61")   << "A" << end2 << "61"  << end.arg(60).arg("введено \"61\"");
    QTest::newRow("team end 150")  << "A" << end2 << "150" << end.arg(60).arg("введено \"150\"");
    QTest::newRow("team end -5")   << "A" << end2 << "-5"  << end.arg(60).arg("введено \"-5\"");
    QTest::newRow("team end 1O")   << "A" << end2 << "1O"  << end.arg(60).arg("введено \"1O\"");
    QTest::newRow("team end abc")  << "A" << end2 << "abc" << end.arg(60).arg("введено \"abc\"");
    QTest::newRow("mixed end 40")  << "P" << end2 << "40"  << "";
    QTest::newRow("mixed end 41")  << "P" << end2 << "41"  << end.arg(40).arg("введено \"41\"");
    QTest::newRow("mixed end 2.5") << "P" << end2 << "2.5" << end.arg(40).arg("введено \"2.5\"");
    // A match total: four ends of six arrows (four in a mixed team) of at most 10.
    QTest::newRow("total 240")       << "A" << sum  << "240" << "";
    QTest::newRow("total 241")       << "A" << sum  << "241" << total.arg(240).arg("введено \"241\"");
    QTest::newRow("total 999")       << "A" << sum  << "999" << total.arg(240).arg("введено \"999\"");
    QTest::newRow("total -5")        << "A" << sum  << "-5"  << total.arg(240).arg("введено \"-5\"");
    QTest::newRow("mixed total 160") << "P" << sum  << "160" << "";
    QTest::newRow("mixed total 200") << "P" << sum  << "200" << total.arg(160).arg("введено \"200\"");
    QTest::newRow("total text")      << "P" << sum  << "ten" << total.arg(160).arg("введено \"ten\"");
    // clang-format on
}

// What an end cell or the match total takes: an end scores 0 to 60 for a team of three (two
// arrows each), 0 to 40 for a mixed team; a total what four such ends score, 0 to 240 or 0 to
// 160. Anything else is refused with a message, nothing is stored and the cell shows the
// stored value again.
void TestTeamRound::scoreLimits()
{
    QFETCH(QString, team);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    const int id = ids.value(team);
    const int stage = team == QLatin1String("A") ? 2 : 1;
    for (const auto &[serie, value] : {std::pair{1, 20}, {2, 30}})
        fx->db.insert(QStringLiteral("team_shots"), {{"comp_id", comp},
                                                     {"team_id", id},
                                                     {"final", stage},
                                                     {"serie", serie},
                                                     {"result", value}});
    fx->db.exec(QStringLiteral("UPDATE team_rounds SET result = 50 WHERE team_id = ?"), {id});
    const auto stored = [&] {
        return fx->db.rows(QStringLiteral("SELECT serie, result FROM team_shots WHERE team_id = ? "
                                          "ORDER BY serie"),
                           {id})
               + fx->db.rows(QStringLiteral("SELECT result FROM team_rounds WHERE team_id = ?"),
                             {id});
    };
    const QStringList before = stored();
    auto tabs = makeTabs();
    status.clear();
    TeamRound *t = stageTable(tabs.get(), stage, team == QLatin1String("A") ? "t" : "m");
    typeInto(t, row(t, team), column, typed);

    if (refusal.isEmpty()) {
        const QStringList after =
            column == TeamRound::SumColumn
                ? QStringList{"1|20", "2|30", typed}
                : QStringList{"1|20", "2|" + typed, QString::number(20 + typed.toInt())};
        QCOMPARE(stored(), after);
        QCOMPARE(status.text(), QString());
        return;
    }
    QCOMPARE(status.text(), refusal);
    QCOMPARE(stored(), before);
    QTRY_COMPARE(t->item(row(t, team), column)->text(),
                 column == TeamRound::SumColumn ? QStringLiteral("50") : QStringLiteral("30"));
}

// Ticking semifinal winners with the space key: the winners meet in the final, the losers in
// the bronze match on slots 3 and 4; the loser's row shows no ticks. Unticking takes it back.
void TestTeamRound::winnerTick()
{
    auto tabs = makeTabs();
    TeamRound *semi = stageTable(tabs.get(), 2);
    auto tickRow = [&](const QString &title) {
        semi->setCurrentCell(row(semi, title), TeamRound::WinnerColumn);
        semi->setFocus();
        QTest::keyClick(semi, Qt::Key_Space);
    };
    tickRow(QStringLiteral("A"));
    QTRY_COMPARE(cells(semi, row(semi, "D")).section('|', -2), QStringLiteral("!|!"));
    tickRow(QStringLiteral("C"));
    QTRY_COMPARE(stageTable(tabs.get(), 1)->rowCount(), 8);
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT t.title, tr.pair, tr.fn, o.title FROM team_rounds "
                                        "tr INNER JOIN teams t ON t.id = tr.team_id LEFT JOIN "
                                        "teams o ON o.id = tr.competitor WHERE tr.round = 1 AND "
                                        "t.category = 2 AND t.gender = 0 ORDER BY tr.pair, tr.fn")),
             (QStringList{"A|1|1|C", "C|1|2|A", "D|2|3|B", "B|2|4|D"}));
    QCOMPARE(cells(semi, row(semi, "C")).section('|', -2), QStringLiteral("[ ]|[x]"));

    tickRow(QStringLiteral("C")); // untick
    QTRY_COMPARE(fx->db
                     .value(QStringLiteral("SELECT COUNT(*) FROM team_rounds WHERE round = 1 "
                                           "AND team_id IN (?, ?, ?, ?)"),
                            {ids["A"], ids["B"], ids["C"], ids["D"]})
                     .toInt(),
                 2);
    QTRY_COMPARE(cells(semi, row(semi, "B")).section('|', -2), QStringLiteral("[ ]|[ ]"));
    QCOMPARE(stageTable(tabs.get(), 1)->rowCount(), 6);
}

// The shoot-off tick decides the match as a winner tick does: the opponent loses its boxes,
// and the winner goes on; unticking it clears the marks and leaves the match decided.
void TestTeamRound::shootOffTickDecides()
{
    auto tabs = makeTabs();
    TeamRound *final = stageTable(tabs.get(), 1);
    final->item(row(final, "F"), TeamRound::ShootOffWinnerColumn)->setCheckState(Qt::Checked);
    QTRY_COMPARE(cells(final, row(final, "F")).section('|', -2), QStringLiteral("[x]|[x]"));
    QCOMPARE(cells(final, row(final, "E")).section('|', -2), QStringLiteral("!|!"));
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT t.title, tr.fn, tr.duel FROM team_rounds tr "
                                        "INNER JOIN teams t ON t.id = tr.team_id WHERE "
                                        "t.category = 1 ORDER BY tr.round, tr.fn")),
             (QStringList{"F|1|0", "E|2|0", "E|1|-1", "F|2|1"}));
    final->item(row(final, "F"), TeamRound::ShootOffWinnerColumn)->setCheckState(Qt::Unchecked);
    QTRY_COMPARE(cells(final, row(final, "F")).section('|', -2), QStringLiteral("[ ]|[x]"));
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT winer, duel FROM team_rounds WHERE round = 1 AND "
                                        "team_id IN (?, ?) ORDER BY fn"),
                         {ids["E"], ids["F"]}),
             (QStringList{"-1|0", "1|0"}));
}

// The refresh that follows an edit fills the cells without storing anything: after a tick,
// an end typed for the loser leaves the marks and the next stage as they are.
void TestTeamRound::refreshDoesNotReenter()
{
    auto tabs = makeTabs();
    TeamRound *semi = stageTable(tabs.get(), 2);
    semi->item(row(semi, "B"), TeamRound::WinnerColumn)->setCheckState(Qt::Checked);
    QTRY_COMPARE(cells(semi, row(semi, "C")).section('|', -2), QStringLiteral("!|!"));
    const QString before = fx->db.rows(QStringLiteral("SELECT * FROM team_rounds ORDER BY id"))
                               .join(QLatin1Char('\n'));
    typeInto(semi, row(semi, "C"), TeamRound::FirstEndColumn, QStringLiteral("40"));
    QTRY_VERIFY(editorOf(semi)); // moved on to end 2
    QTest::keyClick(editorOf(semi), Qt::Key_Escape);
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT * FROM team_rounds ORDER BY id"))
                 .join(QLatin1Char('\n'))
                 .replace(QLatin1String("|40|"), QLatin1String("|0|")),
             before);
    QCOMPARE(fx->db
                 .value(QStringLiteral("SELECT result FROM team_rounds WHERE team_id = ? AND "
                                       "round = 2"),
                        {ids["C"]})
                 .toInt(),
             40);
}

void TestTeamRound::shootOffDelegate_data()
{
    QTest::addColumn<QStringList>("keys"); // per field; "" leaves it empty
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("refusal"); // the status line; empty when stored
    const QStringList kept{"7", "7", "7", "7"};
    // clang-format off
    QTest::newRow("three arrows") << QStringList{"10", "9", "8"} << QStringList{"10", "9", "8"}
                                  << "10,9,8" << "";
    QTest::newRow("middle empty") << QStringList{"10", "", "8"} << QStringList{"10", "8"} << "10,8"
                                  << "";
    QTest::newRow("a dot is ten") << QStringList{".", "0", "7"} << QStringList{"10", "0", "7"}
                                  << "10,0,7" << "";
    QTest::newRow("all cleared") << QStringList{"", "", ""} << QStringList{} << "" << "";
    QTest::newRow("text refused") << QStringList{"10", "x", "7"} << kept << "7,7,7,7"
        << "Перестрелка не сохранена, стрела 2: нужно целое число от 0 до 10, а введено \"x\"";
    QTest::newRow("negative refused") << QStringList{"-1", "", ""} << kept << "7,7,7,7"
        << "Перестрелка не сохранена, стрела 1: нужно целое число от 0 до 10, а введено \"-1\"";
    QTest::newRow("over ten refused") << QStringList{"10", "10", "11"} << kept << "7,7,7,7"
        << "Перестрелка не сохранена, стрела 3: нужно целое число от 0 до 10, а введено \"11\"";
    // clang-format on
}

// Shoot-off arrows typed into the three fields with real keys replace the stored ones (series
// 5, in field order); the editor opens with what is stored. A field that holds no score an
// arrow can make refuses the whole edit: the stored arrows stay and the cell shows them.
void TestTeamRound::shootOffDelegate()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, stored);
    QFETCH(QString, shown);
    QFETCH(QString, refusal);
    for (int v : {7, 7, 7, 7})
        fx->db.insert(
            QStringLiteral("team_shots"),
            {{"comp_id", comp}, {"team_id", ids["D"]}, {"final", 2}, {"serie", 5}, {"result", v}});
    fx->db.insert(
        QStringLiteral("team_shots"),
        {{"comp_id", comp}, {"team_id", ids["D"]}, {"final", 2}, {"serie", 1}, {"result", 30}});
    auto tabs = makeTabs();
    status.clear();
    TeamRound *semi = stageTable(tabs.get(), 2);
    const int r = row(semi, "D");
    semi->setCurrentCell(r, TeamRound::ShootOffColumn);
    semi->edit(semi->model()->index(r, TeamRound::ShootOffColumn));
    SerieEdit *editor = nullptr;
    QTRY_VERIFY((editor = semi->viewport()->findChild<SerieEdit *>()));
    QCOMPARE(editor->count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(editor->field(i)->text(), QStringLiteral("7"));
    for (int i = 0; i < 3; ++i) {
        ShotEdit *f = editor->field(i);
        QTRY_VERIFY(f->hasFocus());
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClicks(f, keys.at(i));
        QTest::keyClick(f, Qt::Key_Space);
    }
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT result FROM team_shots WHERE team_id = ? AND "
                                        "serie = 5 ORDER BY id"),
                         {ids["D"]}),
             stored);
    QCOMPARE(semi->item(r, TeamRound::ShootOffColumn)->text(), shown);
    QCOMPARE(status.text(), refusal);
    // The arrows never count in the match total.
    QCOMPARE(semi->item(r, TeamRound::SumColumn)->text(), QStringLiteral("30"));
    QCOMPARE(
        fx->db.value(QStringLiteral("SELECT result FROM team_rounds WHERE team_id = ?"), {ids["D"]})
            .toInt(),
        0);

    const QPointer<SerieEdit> closed(editor);
    QTRY_VERIFY(!closed);
    semi->edit(semi->model()->index(r, TeamRound::ShootOffColumn));
    QTRY_VERIFY((editor = semi->viewport()->findChild<SerieEdit *>()));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(editor->field(i)->text(), stored.value(i));
}

QTEST_MAIN(TestTeamRound)
#include "tst_teamround.moc"
