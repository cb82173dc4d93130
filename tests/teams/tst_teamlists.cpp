// The team side of the tab view: the lists of teams and mixed teams, the team tabs' states,
// adding, editing and deleting teams through the tab view's commands (wired to the team
// editor as the main window wires them), and the lists following the members' results.
#include "core/finals/teampoints.h"
#include "finals/teamcommands.h"
#include "scoring/archers.h"
#include "scoring/maintabwidget.h"
#include "scoring/results.h"
#include "scoring/teams.h"
#include "teamsfixture.h"

#include "dialogdriver.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>

// Drives the team lists of the real tab view against a fixture database and compares both what the
// tables show and what is stored. A test seeds teams through the fixture, builds the tab view with
// makeTabs, registers a handler for the dialog it expects and then triggers the command, since the
// dialog is answered while the triggering call is still running. Lists are compared as strings
// flattened by rowsOf, and the database by queries or by whole dumps taken before and after. The
// fixture, competition id and archer ids are rebuilt by init for each test and data row, while the
// status label lives as long as the test object and has to be wiped there.
class TestTeamLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void init();
    void cleanup();
    void listsAndHeadings();
    void tabStates_data();
    void tabStates();
    void addThroughButton();
    void addMixedByGender();
    void cancelWritesNothing();
    void editMovesToMixed();
    void deleteTeam();
    void listsFollowResults();
    void refusedFiguresStoreNothing_data();
    void refusedFiguresStoreNothing();

private:
    // Call it after the rows a test needs are seeded. The caller owns the result and keeps it
    // local, so the widget is gone before cleanup drops the fixture whose api it points to.
    std::unique_ptr<MainTabWidget> makeTabs();
    // The rows of a list: heading rows as "# text", team rows as "title|city|points|members".
    static QStringList rowsOf(Teams *t);
    // Chooses `names` in the team editor's pop-up menu one after the other.
    static void choose(QWidget *editor, const QStringList &names);
    // Returns null if no action carries the Delete shortcut, so callers check the result before
    // triggering it.
    QAction *deleteActionOf(Teams *t);

    std::unique_ptr<TeamsFixture> fx;
    // Handed to each tab view by address. The results table reports a refused write here, with the
    // reason as text and red in the style sheet.
    QLabel status;
    int comp = 0;
    // Last name to archer id. Looking up a misspelt name with the index operator yields 0 instead
    // of an error, so the names must match the table in init exactly.
    QHash<QString, int> ids;
};

// Qt Test runs this before each test function and again before each data row, so changes made by
// one row, such as a refusing trigger or altered flags, do not reach the next.
void TestTeamLists::init()
{
    fx = std::make_unique<TeamsFixture>();
    // Both flags are on by default, so the team and the mixed tab are enabled; tabStates
    // overwrites them for its own cases.
    comp = fx->db.addCompetition(QStringLiteral("Командный турнир"), QStringLiteral("01.06.2024"),
                                 {{"teams", 1}, {"mixes", 1}});
    fx->db.addRound(comp, 1, 18, 10, 30, 0);
    // Each archer shoots one series of three equal shots, so a total is three times the shot
    // value: 10 gives 30, 9 gives 27, 8 gives 24 and 7 gives 21. The team points expected in the
    // tests are sums of these, so changing a value here changes them too.
    const struct
    {
        const char *last;
        int category, gender, shot;
    } archers[] = {
        {"Алексеев", 2, 0, 10},  {"Борисов", 2, 0, 9}, {"Васильев", 2, 0, 8},
        {"Дмитриева", 2, 1, 10}, {"Егорова", 2, 1, 7}, {"Жуков", 1, 0, 9},
    };
    ids.clear();
    for (const auto &a : archers) {
        // All first names are the same single letter, so the tests find an archer in menus and
        // member cells as the last name followed by that letter.
        const int id = fx->db.addArcher(comp, QString::fromUtf8(a.last), QStringLiteral("И"),
                                        a.category, a.gender);
        fx->db.addSeries(id, 1, 1, {a.shot, a.shot, a.shot});
        ids.insert(QString::fromUtf8(a.last), id);
    }
    // The label outlives the test, so a red message left by one refused correction would otherwise
    // satisfy the check of the next data row.
    status.clear();
    status.setStyleSheet(QString());
}

// Runs after the test function has returned, when its local tab view has already been destroyed.
void TestTeamLists::cleanup()
{
    fx.reset();
}

std::unique_ptr<MainTabWidget> TestTeamLists::makeTabs()
{
    QSqlDatabase handle = QSqlDatabase::database();
    // The tab view gets the fixture's api as a plain pointer and does not own it, so the fixture
    // has to outlive the tabs.
    auto tabs = std::make_unique<MainTabWidget>(nullptr, fx->api.get(), nullptr, &status, &handle);
    // As the main window sets them.
    tabs->addTeamHook = [](QWidget *parent, int compId, int mix) {
        return TeamCommands::addTeam(parent, compId, mix);
    };
    tabs->editTeamHook = [](QWidget *parent, int compId, int teamId) {
        return TeamCommands::editTeam(parent, compId, teamId);
    };
    return tabs;
}

// Flattens a table into one string per row, so that a single comparison covers order, headings and
// cells. Heading rows count as rows too: one heading with one team gives two entries, and the
// first team stands at row 1.
QStringList TestTeamLists::rowsOf(Teams *t)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r) {
        // A row without an item in column 0 is taken as a heading, whose text stands in column 1.
        if (!t->item(r, 0)) {
            out << QStringLiteral("# ") + (t->item(r, 1) ? t->item(r, 1)->text() : QString());
            continue;
        }
        QStringList cells;
        // Column 0 is hidden from the user and left out. Columns 1 to 4 are title, city, points
        // and members; a missing item becomes an empty string, so the number of separators stays
        // the same.
        for (int c = 1; c < 5; ++c)
            cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Clicks the add button anew for each name, because the menu is built from the archers still
// eligible after the previous choice. Gender and division must be set beforehand, as they decide
// who is offered.
void TestTeamLists::choose(QWidget *editor, const QStringList &names)
{
    auto *add = editor->findChild<QPushButton *>(QStringLiteral("addArcher"));
    for (const QString &name : names)
        popupEntries([&] { QTest::mouseClick(add, Qt::LeftButton); }, name);
}

QAction *TestTeamLists::deleteActionOf(Teams *t)
{
    // The action is found by its shortcut and not by its text, so rewording the label does not
    // break the test.
    for (QAction *a : t->actions()) {
        if (a->shortcut() == QKeySequence(QKeySequence::Delete))
            return a;
    }
    return nullptr;
}

// Teams stand under one heading per division and gender, mixed teams only in their own list;
// a team without members shows an empty member cell; points are shown as stored.
void TestTeamLists::listsAndHeadings()
{
    fx->addTeam(comp, QStringLiteral("Мужчины КЛ"), 2, 0, {ids["Алексеев"], ids["Борисов"]});
    fx->addTeam(comp, QStringLiteral("Женщины КЛ"), 2, 1, {ids["Дмитриева"]});
    // A team without members still gets its heading and row, with 0 points and nothing after the
    // last separator.
    fx->addTeam(comp, QStringLiteral("Блочники"), 1, 0, {});
    fx->addTeam(comp, QStringLiteral("Пара"), 2, 2, {ids["Васильев"], ids["Егорова"]});
    // Written before the tabs are built so that the list picks it up; the other teams keep the
    // fixture's own city, which shows that the column is read per team.
    fx->db.exec(QStringLiteral("UPDATE teams SET city = 'Омск' WHERE title = 'Блочники'"));
    auto tabs = makeTabs();
    // The points are the members' totals: 30 + 27 = 57 for the men, 30 for the single woman and 0
    // for the empty team. The order of the strings also fixes the order of the headings.
    QCOMPARE(
        rowsOf(tabs->teams),
        (QStringList{QStringLiteral("# Блочный лук - Мужчины"), QStringLiteral("Блочники|Омск|0|"),
                     QStringLiteral("# Классический лук - Мужчины"),
                     QStringLiteral("Мужчины КЛ|Город|57|Алексеев И, Борисов И"),
                     QStringLiteral("# Классический лук - Женщины"),
                     QStringLiteral("Женщины КЛ|Город|30|Дмитриева И")}));
    // The pair has 24 + 21 = 45 points.
    QCOMPARE(rowsOf(tabs->mixTeams),
             (QStringList{QStringLiteral("# Классический лук - Миксы"),
                          QStringLiteral("Пара|Город|45|Васильев И, Егорова И")}));
    // The first column is hidden, and the heading in row 0 stretches over the four visible ones.
    QVERIFY(tabs->teams->isColumnHidden(0));
    QCOMPARE(tabs->teams->columnSpan(0, 1), 4);
}

void TestTeamLists::tabStates_data()
{
    QTest::addColumn<int>("teams");
    QTest::addColumn<int>("mixes");
    // Index of the tab expected to be current, or -1 where the index is not checked because both
    // tabs are disabled.
    QTest::addColumn<int>("current");
    QTest::newRow("teams and mixes") << 1 << 1 << 0;
    QTest::newRow("mixes only") << 0 << 1 << 1;
    QTest::newRow("teams only") << 1 << 0 << 0;
    QTest::newRow("neither") << 0 << 0 << -1;
}

void TestTeamLists::tabStates()
{
    QFETCH(int, teams);
    QFETCH(int, mixes);
    QFETCH(int, current);
    // The flags are changed before makeTabs, so the tab view is built with the values under test.
    fx->db.exec(QStringLiteral("UPDATE competitions SET teams = ?, mixes = ? WHERE id = ?"),
                {teams, mixes, comp});
    auto tabs = makeTabs();
    QTabWidget *t = tabs->teamRounds();
    QCOMPARE(t->tabText(0), QStringLiteral("Команды"));
    QCOMPARE(t->tabText(1), QStringLiteral("Миксы"));
    QCOMPARE(t->isTabEnabled(0), teams == 1);
    QCOMPARE(t->isTabEnabled(1), mixes == 1);
    QCOMPARE(tabs->addTeamButton()->isEnabled(), teams == 1);
    QCOMPARE(tabs->addMixTeamButton()->isEnabled(), mixes == 1);
    // With teams off and mixes on, the current tab must be the second one, so the user does not
    // start on a disabled page.
    if (current >= 0)
        QCOMPARE(t->currentIndex(), current);
}

// The add button opens the editor; the accepted team is stored with its members and its
// points and shows in the list at once.
void TestTeamLists::addThroughButton()
{
    auto tabs = makeTabs();
    bool shown = false;
    // Registered before the button signal is emitted: the editor is filled in and accepted from
    // inside that call, and the checks below run once it is over.
    whenShown(
        QStringLiteral("AddTeam"),
        [&](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("title"))->setText(QStringLiteral("Орлы"));
            w->findChild<QLineEdit *>(QStringLiteral("city"))->setText(QStringLiteral("Тула"));
            choose(w, {QStringLiteral("Алексеев И"), QStringLiteral("Васильев И")});
            static_cast<QDialog *>(w)->accept();
        },
        &shown);
    // Emits the signal directly instead of clicking, so the button needs no visible window. The
    // shown flag then proves that the editor really opened.
    emit tabs->addTeamButton()->pressed();
    QVERIFY(shown);
    // The members have 30 and 24, which makes 54 points; the 3 tens are the three shots of the
    // first one, as the other shot only eights.
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT title, city, category, gender, ttype, points, "
                                        "tens FROM teams")),
             QStringList{QStringLiteral("Орлы|Тула|2|0|t|54|3")});
    QCOMPARE(rowsOf(tabs->teams),
             (QStringList{QStringLiteral("# Классический лук - Мужчины"),
                          QStringLiteral("Орлы|Тула|54|Алексеев И, Васильев И")}));
}

// A team given the gender "Миксы" is a mixed team, also when it was started as a team.
void TestTeamLists::addMixedByGender()
{
    auto tabs = makeTabs();
    whenShown(QStringLiteral("AddTeam"), [&](QWidget *w) {
        w->findChild<QLineEdit *>(QStringLiteral("title"))->setText(QStringLiteral("Дуэт"));
        // The gender goes first, since only with index 2 does the menu offer men and women
        // together.
        w->findChild<QComboBox *>(QStringLiteral("gender"))->setCurrentIndex(2);
        choose(w, {QStringLiteral("Борисов И"), QStringLiteral("Дмитриева И")});
        static_cast<QDialog *>(w)->accept();
    });
    tabs->addTeam();
    // The type is stored as m although the editor was opened through the plain team command; the
    // points are 27 + 30 = 57.
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT title, gender, ttype, points FROM teams")),
             QStringList{QStringLiteral("Дуэт|2|m|57")});
    QCOMPARE(tabs->teams->rowCount(), 0);
    // Entry 1 is the row after the heading. If the list were too short, value would give an empty
    // string and a failed comparison instead of an out-of-range access. The empty second cell is
    // the city, which was not filled in.
    QCOMPARE(rowsOf(tabs->mixTeams).value(1), QStringLiteral("Дуэт||57|Борисов И, Дмитриева И"));
}

// Covers both ways into the editor, add and edit. Each changes something in the dialog before
// rejecting it, so a write made ahead of acceptance would show up in the dump.
void TestTeamLists::cancelWritesNothing()
{
    const int team = fx->addTeam(comp, QStringLiteral("Орлы"), 2, 0, {ids["Алексеев"]});
    auto tabs = makeTabs();
    const QString before = fx->db.dump();
    const QStringList shownBefore = rowsOf(tabs->teams);
    whenShown(QStringLiteral("AddTeam"), [&](QWidget *w) {
        choose(w, {QStringLiteral("Борисов И")});
        static_cast<QDialog *>(w)->reject();
    });
    tabs->addTeam();
    whenShown(QStringLiteral("AddTeam"), [&](QWidget *w) {
        w->findChild<QLineEdit *>(QStringLiteral("title"))->setText(QStringLiteral("Другое"));
        choose(w, {QStringLiteral("Борисов И")});
        static_cast<QDialog *>(w)->reject();
    });
    // Row 0 is the heading, so the only team is at row 1; column 1 holds its title.
    tabs->editTeam(tabs->teams->item(1, 1));
    QCOMPARE(fx->db.dump(), before);
    QCOMPARE(rowsOf(tabs->teams), shownBefore);
    QVERIFY(team > 0);
}

// Editing a team into a mixed one (members emptied, gender "Миксы", a man and a woman) stores
// it as a mixed team: it leaves the team list for the mixed list.
void TestTeamLists::editMovesToMixed()
{
    const int team =
        fx->addTeam(comp, QStringLiteral("Орлы"), 2, 0, {ids["Алексеев"], ids["Борисов"]});
    auto tabs = makeTabs();
    whenShown(QStringLiteral("AddTeam"), [&](QWidget *w) {
        auto *list = w->findChild<QListWidget *>(QStringLiteral("archers"));
        auto *del = w->findChild<QPushButton *>(QStringLiteral("delArcher"));
        // The members are removed first because the gender box is locked while a stored team still
        // has members. Selecting row 0 each time gives the remove button a current entry, and the
        // loop ends when the list is empty.
        while (list->count() > 0) {
            list->setCurrentRow(0);
            QTest::mouseClick(del, Qt::LeftButton);
        }
        w->findChild<QComboBox *>(QStringLiteral("gender"))->setCurrentIndex(2);
        // The man was a member a moment ago and can be picked again although the removal has not
        // been saved. The woman is chosen first so that the stored order differs from the old one.
        choose(w, {QStringLiteral("Егорова И"), QStringLiteral("Алексеев И")});
        static_cast<QDialog *>(w)->accept();
    });
    tabs->editTeam(tabs->teams->item(1, 1));
    // 21 + 30 = 51, so the points were worked out afresh from the new members and not kept from
    // the old 57.
    QCOMPARE(
        fx->db.rows(QStringLiteral("SELECT gender, ttype, points FROM teams WHERE id = ?"), {team}),
        QStringList{QStringLiteral("2|m|51")});
    // Ordering by the row id shows the order in which the members were inserted, which has to be
    // the order of choosing.
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT archer_id FROM team_members WHERE team_id = ? "
                                        "ORDER BY id"),
                         {team}),
             (QStringList{QString::number(ids["Егорова"]), QString::number(ids["Алексеев"])}));
    QCOMPARE(tabs->teams->rowCount(), 0);
    // One heading and one team.
    QCOMPARE(tabs->mixTeams->rowCount(), 2);
}

// Deleting a team removes its own rows everywhere and leaves every other team's rows; a
// bracket row that named it as opponent is left without one. Cancel deletes nothing.
void TestTeamLists::deleteTeam()
{
    const int gone = fx->addTeam(comp, QStringLiteral("Орлы"), 2, 0, {ids["Алексеев"]});
    const int kept = fx->addTeam(comp, QStringLiteral("Соколы"), 2, 0, {ids["Борисов"]});
    // Each team gets a bracket row naming the other as opponent, and one row of shots. Deletion
    // must therefore tell a team's own rows from rows that only mention it.
    for (const auto &[team, opponent] : {std::pair{gone, kept}, std::pair{kept, gone}}) {
        fx->db.insert(QStringLiteral("team_rounds"), {{"comp_id", comp},
                                                      {"team_id", team},
                                                      {"round", 1},
                                                      {"competitor", opponent},
                                                      {"pair", 1},
                                                      {"ttype", "t"}});
        fx->db.insert(
            QStringLiteral("team_shots"),
            {{"comp_id", comp}, {"team_id", team}, {"final", 1}, {"serie", 1}, {"result", 50}});
    }
    auto tabs = makeTabs();
    QAction *del = deleteActionOf(tabs->teams);
    QVERIFY(del);
    // The delete action works on the current row. The counts below rely on row 1, right under the
    // heading, being the team whose id is in gone.
    tabs->teams->setCurrentCell(1, 1);

    const QString before = fx->db.dump();
    // Rejecting the box stands for Cancel; the dump must then be identical.
    whenModal([](QWidget *w) { static_cast<QMessageBox *>(w)->reject(); });
    del->trigger();
    QCOMPARE(fx->db.dump(), before);

    tabs->teams->setCurrentCell(1, 1); // the refresh after Cancel refilled the list
    whenModal([](QWidget *w) {
        auto *box = static_cast<QMessageBox *>(w);
        QCOMPARE(box->windowTitle(), QStringLiteral("Удалить?"));
        QCOMPARE(box->text(), QStringLiteral("Вы уверены, что хотите удалить команду?"));
        // Cancel is the default button, so pressing Enter by reflex does not delete a team.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
        box->button(QMessageBox::Ok)->click();
    });
    del->trigger();
    for (const char *table : {"teams", "team_members", "team_rounds", "team_shots"}) {
        // The teams table is keyed by its own id, the other three by team_id.
        const QString column = QLatin1String(table) == QLatin1String("teams")
                                   ? QStringLiteral("id")
                                   : QStringLiteral("team_id");
        QCOMPARE(fx->db
                     .value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                .arg(QLatin1String(table), column),
                            {gone})
                     .toInt(),
                 0);
        // The fixture gave the other team exactly one row in each of the four tables, so 1 means
        // that nothing of it was lost or doubled.
        QCOMPARE(fx->db
                     .value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                .arg(QLatin1String(table), column),
                            {kept})
                     .toInt(),
                 1);
    }
    // A null and a stored 0 both read as 0 here, so the check accepts either form of having no
    // opponent.
    QCOMPARE(
        fx->db.value(QStringLiteral("SELECT competitor FROM team_rounds WHERE team_id = ?"), {kept})
            .toInt(),
        0);
    // The heading and the remaining team.
    QCOMPARE(rowsOf(tabs->teams).size(), 2);
}

// The figures shown follow the members: a series stored for a member, a withdrawal ticked in
// the archers table and a round total corrected in the results table.
void TestTeamLists::listsFollowResults()
{
    fx->addTeam(comp, QStringLiteral("Орлы"), 2, 0, {ids["Алексеев"], ids["Борисов"]});
    auto tabs = makeTabs();
    // Reads the cell anew at each call. A refresh refills the list, so an item pointer kept from
    // before could not be relied on.
    auto points = [&] { return tabs->teams->item(1, 3)->text(); };
    QCOMPARE(points(), QStringLiteral("57"));

    QJsonArray shots;
    for (int i = 0; i < 3; ++i)
        shots.append(QJsonObject{{"result", 10}, {"extra_ten", 0}});
    // Three more tens add 30, taking the team from 57 to 87. The comparison that follows keeps the
    // event loop running until the value appears or the time runs out, so the refresh may arrive
    // later.
    QVERIFY(fx->api->serie(ids["Алексеев"], 2, 1, shots));
    QTRY_COMPARE(points(), QStringLiteral("87"));

    // Withdrawing Борисов in the archers table (with a reason).
    Archers *archers = tabs->archers;
    int row = -1;
    for (int r = 0; r < archers->rowCount(); ++r) {
        if (archers->archerIdAt(r) == ids["Борисов"])
            row = r;
    }
    QVERIFY(row >= 0);
    // Ticking the box asks for a reason, so the handler has to be in place before the check state
    // is changed below.
    whenModal([](QWidget *w) {
        auto *input = static_cast<QInputDialog *>(w);
        input->setTextValue(QStringLiteral("травма"));
        input->accept();
    });
    archers->item(row, Archers::DroppedColumn)->setCheckState(Qt::Checked);
    // The withdrawn member's 27 no longer count: 87 - 27 = 60.
    QTRY_COMPARE(points(), QStringLiteral("60"));

    // A round total of Алексеев corrected in the results table.
    Results *results = tabs->results;
    int resultRow = -1;
    for (int r = 0; r < results->rowCount(); ++r) {
        // Column 2 carries the archer id as text. Rows without an item there are passed over.
        if (results->item(r, 2) && results->item(r, 2)->text().toInt() == ids["Алексеев"])
            resultRow = r;
    }
    QVERIFY(resultRow >= 0);
    // The remaining member's round total goes from 60 to 50, and the team with it, as nobody else
    // counts any more.
    results->item(resultRow, 3)->setText(QStringLiteral("50"));
    QTRY_COMPARE(points(), QStringLiteral("50"));
}

// A withdrawal or a correction whose teams cannot follow (their row refuses the update) is
// not stored either: the database is as it was, the table shows the stored value again and
// the user is told, by the archers table's warning or the results table's status line.
void TestTeamLists::refusedFiguresStoreNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("column"); // of the results table; -1: the "Выбыл" box
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // the cell, or the box as "checked"/"unchecked"
    // clang-format off
    QTest::newRow("withdrawal")            << "tick"    << -1 << "" << "unchecked";
    // Here the archer starts out withdrawn, so a refused change must leave the box ticked.
    QTest::newRow("withdrawal taken back") << "untick"  << -1 << "" << "checked";
    // The typed value must give way to the stored one: three nines make 27, and none of them is a
    // ten.
    QTest::newRow("round total")           << "correct" << 3  << "50" << "27";
    QTest::newRow("count of tens")         << "correct" << 6  << "5"  << "0";
    // clang-format on
}

void TestTeamLists::refusedFiguresStoreNothing()
{
    QFETCH(QString, change);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const int member = ids["Борисов"]; // 27, no tens
    // The withdrawal is written before the team is added and the tabs are built, so both start
    // from it.
    if (change == QLatin1String("untick"))
        fx->db.exec(QStringLiteral("UPDATE archers SET dropped = 1, dropped_comment = 'травма' "
                                   "WHERE id = ?"),
                    {member});
    fx->addTeam(comp, QStringLiteral("Орлы"), 2, 0, {ids["Алексеев"], member});
    auto tabs = makeTabs();
    // Taken from the list and not written as a number, because the starting state differs between
    // the data rows.
    const QString points = tabs->teams->item(1, 3)->text();
    // Set up after the team was added and the tabs were built, so that only the change under test
    // meets the refusal. The dump follows it, leaving nothing but the user's action between the
    // two dumps.
    fx->db.refuse(QStringLiteral("BEFORE UPDATE ON teams"), QStringLiteral("teams refused"));
    const QString before = fx->db.dump();

    if (column < 0) {
        Archers *archers = tabs->archers;
        int row = -1;
        for (int r = 0; r < archers->rowCount(); ++r) {
            if (archers->archerIdAt(r) == member)
                row = r;
        }
        QVERIFY(row >= 0);
        // Counts announcements of a changed withdrawal. A refused one must not be announced, or
        // listeners would act on a state that was not stored.
        QSignalSpy announced(archers, &Archers::withdrawalChanged);
        // The reason is asked for only when the box is ticked; taking a withdrawal back gets no
        // handler for that dialog.
        if (change == QLatin1String("tick")) {
            whenShown(QStringLiteral("droppedReason"), [](QWidget *w) {
                static_cast<QInputDialog *>(w)->setTextValue(QStringLiteral("травма"));
                static_cast<QInputDialog *>(w)->accept();
            });
        }
        QString told;
        // The warning opens and is closed while setCheckState is still running, so its text is
        // already in told when the next check reads it.
        whenShown(QStringLiteral("writeFailed"), [&told](QWidget *w) {
            told = static_cast<QMessageBox *>(w)->text();
            static_cast<QMessageBox *>(w)->accept();
        });
        QTableWidgetItem *box = archers->item(row, Archers::DroppedColumn);
        box->setCheckState(change == QLatin1String("tick") ? Qt::Checked : Qt::Unchecked);
        QVERIFY2(told.contains(QStringLiteral("teams refused")), qPrintable(told));
        QCOMPARE(box->checkState(),
                 shown == QLatin1String("checked") ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(announced.count(), 0);
    } else {
        Results *results = tabs->results;
        // Searches again at every use, since the table may be refilled when the stored value is
        // put back and an earlier row number or item may no longer fit.
        auto rowOf = [&] {
            for (int r = 0; r < results->rowCount(); ++r) {
                if (results->item(r, 2) && results->item(r, 2)->text().toInt() == member)
                    return r;
            }
            return -1;
        };
        QVERIFY(rowOf() >= 0);
        results->item(rowOf(), column)->setText(typed);
        QVERIFY2(status.text().contains(QStringLiteral("teams refused")),
                 qPrintable(status.text()));
        QVERIFY(status.styleSheet().contains(QStringLiteral("red")));
        // Retried while events are processed, because the stored value may return to the cell only
        // after the edit has finished.
        QTRY_COMPARE(results->item(rowOf(), column)->text(), shown);
    }
    QCOMPARE(fx->db.dump(), before);
    // Lets any refresh still waiting in the queue run first, so that the points are compared after
    // it and not before.
    QCoreApplication::processEvents();
    QCOMPARE(tabs->teams->item(1, 3)->text(), points);
}

QTEST_MAIN(TestTeamLists)
#include "tst_teamlists.moc"
