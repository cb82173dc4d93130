// The tab view's archer and competition commands, wired to the main-window side through
// its hooks exactly as the main window wires them: taking people from the register,
// editing and deleting archers, editing and deleting competitions.
#include "mainwindow/competitions/competitioncommands.h"
#include "mainwindow/competitions/createcompetition.h"
#include "mainwindow/dialoghooks.h"
#include "mainwindow/people/archercommands.h"
#include "mainwindow/people/archerform.h"
#include "mainwindow/people/peoples.h"
#include "scoring/archers.h"
#include "scoring/competitionslist.h"
#include "scoring/maintabwidget.h"
#include "scoring/results.h"
#include "scoring/roundtable.h"
#include "scoringfixture.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabBar>
#include <QTest>

// Runs the archer and competition commands of a MainTabWidget against a database rebuilt for each
// test, and compares what is stored with what the tables, the status label and the signals show. A
// test first stores its rows, then builds the view through makeTabs(), prepares answers for the
// expected dialogs, and triggers an action or emits a signal as the user would. Database dumps
// taken before and after prove that a cancelled or failed command wrote nothing. The fixture is
// shared through a member, while the view is local to the test and so is destroyed before
// cleanup() drops the fixture it points into.
class TestTabCommands : public QObject
{
    Q_OBJECT
private slots:
    // Raised in initTestCase(), a skip makes Qt Test pass over all the test functions rather than
    // just one.
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void init();
    void cleanup();
    void addFromRegister();
    void deleteArcher_data();
    void deleteArcher();
    void deleteArcherFailureChangesNothing_data();
    void deleteArcherFailureChangesNothing();
    void editArcher();
    void editCompetition();
    void deleteCompetition();

private:
    // Call it after the test's rows are stored, so that the view opens on them.
    std::unique_ptr<MainTabWidget> makeTabs();
    static int rowOf(QTableWidget *t, int idColumn, int id);
    static QAction *actionNamed(QWidget *w, const QString &text);
    // Rows left anywhere that belong to the competition or to one of the archers.
    int rowsLeft(int compId, const QList<int> &archerIds);

    // Has to outlive the view, which receives a raw pointer to the fixture's api.
    std::unique_ptr<ScoringFixture> fx;
    // One label serves all the tests and is handed to each view by address, so init() clears the
    // text the previous test left.
    QLabel status;
};

void TestTabCommands::init()
{
    // cleanup() has already emptied the pointer, so two fixtures never exist side by side.
    // Assignment alone would build the new one before destroying the old.
    fx = std::make_unique<ScoringFixture>();
    status.clear();
}

void TestTabCommands::cleanup()
{
    // Hooks set by a test outlive its function, and the confirm hook in deleteCompetition()
    // captures locals by reference. Qt Test calls cleanup() even after a failed check, so no later
    // test meets a leftover hook.
    DialogHooks::reset();
    fx.reset();
}

std::unique_ptr<MainTabWidget> TestTabCommands::makeTabs()
{
    QSqlDatabase handle = QSqlDatabase::database();
    auto tabs = std::make_unique<MainTabWidget>(nullptr, fx->api.get(), nullptr, &status, &handle);
    // As the main window sets them.
    tabs->editArcherHook = [](QWidget *parent, int id) {
        return ArcherCommands::editArcher(parent, id);
    };
    tabs->editCompetitionHook = [](QWidget *parent, int id) {
        return CompetitionCommands::editCompetition(parent, id);
    };
    tabs->deleteCompetitionHook = [](QWidget *parent, int id) {
        // The command and the view have separate result types, so the deleted flag and the next
        // competition's id are copied across field by field.
        const CompetitionCommands::DeleteOutcome r =
            CompetitionCommands::deleteCompetition(parent, id);
        return MainTabWidget::CompetitionDeletion{r.deleted, r.nextCurrent};
    };
    return tabs;
}

// Finds the row by comparing the id column as a number, and returns -1 if there is none. Cells
// without an item are skipped. Text that is not a number reads as 0, so the search is meaningful
// only for non-zero ids.
int TestTabCommands::rowOf(QTableWidget *t, int idColumn, int id)
{
    for (int r = 0; r < t->rowCount(); ++r) {
        if (t->item(r, idColumn) && t->item(r, idColumn)->text().toInt() == id)
            return r;
    }
    return -1;
}

// Looks only at actions added to the widget itself, not to its children, and needs the exact text.
// Returns nullptr when nothing matches.
QAction *TestTabCommands::actionNamed(QWidget *w, const QString &text)
{
    for (QAction *a : w->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// Adds up the matches over every table that has a comp_id or an archer_id column, read from the
// schema rather than from a fixed list. A row that matches by both columns counts twice: one
// team_members row of the competition and the archer adds 2. Only a result of 0 therefore has an
// exact meaning.
int TestTabCommands::rowsLeft(int compId, const QList<int> &archerIds)
{
    // A placeholder binds one value, not a list, so the ids go into the SQL as text: {3, 5}
    // becomes "3,5". They are integers and need no quoting.
    QStringList ids;
    for (int id : archerIds)
        ids << QString::number(id);
    int left =
        fx->db.value(QStringLiteral("SELECT COUNT(*) FROM competitions WHERE id = ?"), {compId})
            .toInt();
    for (const QString &table : fx->db.tables()) {
        QSqlRecord columns = QSqlDatabase::database().record(table);
        if (columns.contains(QStringLiteral("comp_id")))
            left +=
                fx->db
                    .value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE comp_id = ?").arg(table),
                           {compId})
                    .toInt();
        // Without ids the condition would read IN (), so the archer count is left out.
        if (columns.contains(QStringLiteral("archer_id")) && !ids.isEmpty())
            left += fx->db
                        .value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE archer_id IN (%2)")
                                   .arg(table, ids.join(',')))
                        .toInt();
    }
    return left;
}

void TestTabCommands::addFromRegister()
{
    const int comp = fx->db.addCompetition(QStringLiteral("Кубок"));
    fx->db.addRound(comp, 1, 18, 10, 30, 0);
    fx->db.addArcher(comp, QStringLiteral("Иванов"), QStringLiteral("Иван"), 2, 0);
    // The city and the note are filled in so that the test can see them copied into the archer's
    // row.
    const int man = fx->db.insert(QStringLiteral("peoples"), {{"lastname", "Орлов"},
                                                              {"firstname", "Олег"},
                                                              {"middlename", ""},
                                                              {"bdate", "05.03.2001"},
                                                              {"level", 7},
                                                              {"category", 2},
                                                              {"gender", 0},
                                                              {"city", "Томск"},
                                                              {"misc", "заметка"}});
    auto tabs = makeTabs();

    // The add button opens the register through the main window, which connects the
    // register's addMan(int) to the tab view.
    QPointer<Peoples> peoples;
    MainTabWidget *view = tabs.get();
    tabs->showPeoplesHook = [&] {
        peoples = new Peoples(nullptr);
        connect(peoples, &Peoples::addMan, view, &MainTabWidget::addMan);
    };
    // The cast gives null if the tab carries no push button on its right side, which the next
    // check catches.
    auto *button = qobject_cast<QPushButton *>(
        tabs->personalRounds()->tabBar()->tabButton(0, QTabBar::RightSide));
    QVERIFY(button && button->isEnabled());
    // Emitting the signal directly reaches the slots even when the button is disabled, which is
    // why its enabled state is checked first.
    emit button->pressed();
    QVERIFY(peoples);

    // The person is looked up by the id in column 0, so the test does not depend on how the
    // register sorts its rows.
    const int personRow = [&] {
        for (int r = 0; r < peoples->model->rowCount(); ++r)
            if (peoples->model->index(r, 0).data().toInt() == man)
                return r;
        return -1;
    }();
    const QString before = fx->db.dump();
    peoples->doubleClick(peoples->model->index(personRow, 1));
    peoples->doubleClick(peoples->model->index(personRow, 1)); // a second time: still one archer
    // The dumps cover more than the archers table: one added archer has to be the only difference,
    // so the register itself must stay as it was.
    QCOMPARE(dumpChanges(before, fx->db.dump()), QStringList{"+archers"});
    // people_id is the link from the new archer back to the person in the register.
    const int archer =
        fx->db.value(QStringLiteral("SELECT id FROM archers WHERE people_id = ?"), {man}).toInt();
    // The fields come back joined by "|", so for competition 1 the expected row is
    // "1|Орлов|Томск|заметка".
    QCOMPARE(fx->db.rows(
                 QStringLiteral("SELECT comp_id, lastname, city, misc FROM archers WHERE id = ?"),
                 {archer}),
             QStringList{QStringLiteral("%1|Орлов|Томск|заметка").arg(comp)});
    // The view shows the new archer at once.
    QVERIFY(rowOf(tabs->archers, 0, archer) > 0);
    // Row 0 is a heading, so an archer's row is at least 1. Testing for > 0 rejects both the
    // heading and the -1 of a failed search.
    QVERIFY(rowOf(tabs->roundTables().first(), 0, archer) > 0);
    // Иванов, stored before the view was built, plus the one taken from the register.
    QCOMPARE(status.text(), QStringLiteral("Спортсменов: 2"));
    // Created without a parent, the register has no owner that would delete it.
    delete peoples;

    // Without a current competition nobody is added.
    fx->db.exec(QStringLiteral("DELETE FROM competitions"));
    // The competition was removed by plain SQL, so the view has to be told; -1 stands for no
    // current competition.
    tabs->recreateCompetition(-1);
    // Taken after the view is rebuilt, so that the comparison covers addMan() alone.
    const QString empty = fx->db.dump();
    tabs->addMan(man);
    QCOMPARE(fx->db.dump(), empty);
}

void TestTabCommands::deleteArcher_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestTabCommands::deleteArcher()
{
    QFETCH(bool, confirm);
    const TestDatabase::Sample s = fx->db.fillSample();
    const int gone = s.archerIds.at(0);
    // Gives the archer a team membership too, so that rowsLeft() would notice a deletion that
    // forgets this table.
    fx->db.insert(QStringLiteral("team_members"),
                  {{"comp_id", s.compId}, {"team_id", 1}, {"archer_id", gone}});
    auto tabs = makeTabs();
    Archers *table = tabs->archers;
    table->selectRow(rowOf(table, 0, gone));
    QAction *del = actionNamed(table, QStringLiteral("Удалить"));
    QVERIFY(del && del->isEnabled());
    QCOMPARE(del->shortcut(), QKeySequence(QKeySequence::Delete));
    // With this context the key works only while the table itself has the focus. Delete pressed in
    // a cell editor or in another widget does not remove an archer.
    QCOMPARE(del->shortcutContext(), Qt::WidgetShortcut);

    // Prepared before the action is triggered, because trigger() returns only once the question
    // has been answered.
    whenShown(QStringLiteral("confirmDeleteArcher"), [confirm](QWidget *w) {
        auto *box = static_cast<QMessageBox *>(w);
        QCOMPARE(box->text(), QStringLiteral("Вы уверены, что хотите удалить участника?"));
        // With Cancel as the default, pressing Enter by habit deletes nothing.
        QVERIFY(box->defaultButton() == box->button(QMessageBox::Cancel));
        box->button(confirm ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    });
    // One number for the rows of all the other archers in three tables. The id is bound three
    // times, once for each placeholder.
    const QString othersSql =
        QStringLiteral("SELECT (SELECT COUNT(*) FROM series WHERE archer_id <> ?) + "
                       "(SELECT COUNT(*) FROM shots WHERE archer_id <> ?) + "
                       "(SELECT COUNT(*) FROM round_results WHERE archer_id <> ?)");
    const int others = fx->db.value(othersSql, {gone, gone, gone}).toInt();
    const QString before = fx->db.dump();
    del->trigger();
    if (confirm) {
        // No competition has the id -999, so only rows tied to the archer are counted.
        QCOMPARE(rowsLeft(-999, {gone}), 0);
        // The archer's own row is identified by id, not by archer_id, so it needs a query of its
        // own.
        QCOMPARE(fx->db.value(QStringLiteral("SELECT COUNT(*) FROM archers WHERE id = ?"), {gone})
                     .toInt(),
                 0);
        QCOMPARE(rowOf(table, 0, gone), -1);
        QCOMPARE(rowOf(tabs->roundTables().first(), 0, gone), -1);
        // The results table keeps the archer's id in column 2, unlike the other two tables, which
        // have it in column 0.
        QCOMPARE(rowOf(tabs->results, 2, gone), -1);
        QCOMPARE(status.text(), QStringLiteral("Спортсменов: 4"));
        // Nobody else lost a row.
        QCOMPARE(fx->db.value(othersSql, {gone, gone, gone}).toInt(), others);
    } else {
        QCOMPARE(fx->db.dump(), before);
        QVERIFY(rowOf(table, 0, gone) > 0);
    }

    // Without a current row nothing is deleted (the table is refreshed all the same).
    table->setCurrentCell(-1, -1);
    // The handler below would answer OK if the question appeared, so a deletion started without a
    // current row would show up in this dump.
    const QString now = fx->db.dump();
    whenShown(QStringLiteral("confirmDeleteArcher"),
              [](QWidget *w) { static_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click(); });
    del->trigger();
    QCOMPARE(fx->db.dump(), now);
}

void TestTabCommands::deleteArcherFailureChangesNothing_data()
{
    QTest::addColumn<QString>("event");
    // Each text serves both as the name of the data row and as the event to refuse. finals appears
    // twice because the archer can stand there in two roles, as the row's own archer and as
    // somebody's competitor.
    for (const char *event :
         {"BEFORE DELETE ON series", "BEFORE DELETE ON shots", "BEFORE DELETE ON round_results",
          "BEFORE DELETE ON comp_results", "BEFORE DELETE ON finals", "BEFORE UPDATE ON finals",
          "BEFORE DELETE ON final_shots", "BEFORE UPDATE ON final_targets",
          "BEFORE DELETE ON team_members", "BEFORE DELETE ON final_add_order",
          "BEFORE DELETE ON archers"})
        QTest::newRow(event) << QString::fromLatin1(event);
}

// The deletion is one transaction: a statement refused at any step leaves every row of the
// archer in place, and the user is told why.
void TestTabCommands::deleteArcherFailureChangesNothing()
{
    QFETCH(QString, event);
    const TestDatabase::Sample s = fx->db.fillSample();
    const int gone = s.archerIds.at(0);
    const int opponent = s.archerIds.at(1);
    // A refusal on a table takes effect only if the deletion touches a row there, so the archer
    // gets a row in each of these.
    for (const char *table :
         {"comp_results", "final_shots", "final_targets", "team_members", "final_add_order"})
        fx->db.insert(QString::fromLatin1(table), {{"archer_id", gone}});
    fx->db.insert(QStringLiteral("finals"), {{"archer_id", gone}, {"competitor", opponent}});
    // The reverse pairing: here the archer is only the competitor in the opponent's row.
    fx->db.insert(QStringLiteral("finals"), {{"archer_id", opponent}, {"competitor", gone}});
    // The reason given here has to reappear in the message shown to the user, which ties that
    // message to this very refusal.
    fx->db.refuse(event, QStringLiteral("disk full"));
    auto tabs = makeTabs();
    Archers *table = tabs->archers;
    table->selectRow(rowOf(table, 0, gone));
    const QString before = fx->db.dump();

    whenShown(QStringLiteral("confirmDeleteArcher"),
              [](QWidget *w) { static_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click(); });
    QString told;
    // Follows the confirmation within the same trigger(), so both handlers are prepared
    // beforehand. If the message never appears, told stays empty and the check on its text fails.
    whenShown(QStringLiteral("writeFailed"), [&told](QWidget *w) {
        told = static_cast<QMessageBox *>(w)->text();
        static_cast<QMessageBox *>(w)->accept();
    });
    actionNamed(table, QStringLiteral("Удалить"))->trigger();
    QVERIFY2(told.contains(QStringLiteral("disk full")), qPrintable(told));
    QCOMPARE(fx->db.dump(), before);
    // The view must keep showing the archer as well, in line with the unchanged database.
    QVERIFY(rowOf(table, 0, gone) > 0);
}

void TestTabCommands::editArcher()
{
    const int comp = fx->db.addCompetition(QStringLiteral("Кубок"));
    fx->db.addRound(comp, 1, 18, 10, 30, 0);
    const int archer = fx->db.addArcher(comp, QStringLiteral("Иванов"), QStringLiteral("Иван"), 2,
                                        0, {{"target", "3a"}});
    auto tabs = makeTabs();
    int formRuns = 0;
    // The original hook is copied out before being replaced; calling tabs->editArcherHook from
    // inside the wrapper would call the wrapper again without end.
    auto realHook = tabs->editArcherHook;
    tabs->editArcherHook = [&](QWidget *parent, int id) {
        ++formRuns;
        return realHook(parent, id);
    };
    Archers *table = tabs->archers;
    const int row = rowOf(table, 0, archer);

    // The target and shift cells are edited in place: no form.
    table->show();
    const QModelIndex target = table->model()->index(row, Archers::TargetColumn);
    emit table->doubleClicked(target);
    QCOMPARE(formRuns, 0);
    // indexWidget() also returns an editor that is open on the cell, which proves that in-place
    // editing has started.
    QWidget *editor = table->indexWidget(target);
    QVERIFY(editor);
    // Escape closes the editor without storing anything, so it does not stay open during the steps
    // that follow.
    QTest::keyClick(editor, Qt::Key_Escape);

    // A heading row opens nothing.
    emit table->doubleClicked(table->model()->index(0, 1));
    QCOMPARE(formRuns, 0);

    // Cancel: nothing written.
    const QString before = fx->db.dump();
    whenShown(QStringLiteral("AddArcher"), [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    emit table->doubleClicked(table->model()->index(row, 1));
    // Shows that the form really ran, so the unchanged dump below is due to the cancel and not to
    // a form that never opened.
    QCOMPARE(formRuns, 1);
    QCOMPARE(fx->db.dump(), before);

    // The form has to arrive filled with the stored data before the name is changed.
    whenShown(QStringLiteral("AddArcher"), [](QWidget *w) {
        auto *f = static_cast<AddArcher *>(w);
        QCOMPARE(f->lastname->text(), QStringLiteral("Иванов"));
        f->lastname->setText(QStringLiteral("Иванов-Петров"));
        f->accept();
    });
    emit table->doubleClicked(table->model()->index(row, 2));
    QCOMPARE(formRuns, 2);
    QCOMPARE(fx->db.value(QStringLiteral("SELECT lastname FROM archers WHERE id = ?"), {archer})
                 .toString(),
             QStringLiteral("Иванов-Петров"));
    // The tables show the stored name.
    QCOMPARE(table->item(rowOf(table, 0, archer), 1)->text(), QStringLiteral("Иванов-Петров"));
    RoundTable *round = tabs->roundTables().first();
    // Only the beginning is compared, so the cell may hold more text after the last name.
    QVERIFY(round->item(rowOf(round, 0, archer), 1)
                ->text()
                .startsWith(QStringLiteral("Иванов-Петров")));
}

void TestTabCommands::editCompetition()
{
    const int older = fx->db.addCompetition(QStringLiteral("Старый"), QStringLiteral("01.01.2023"));
    // This round has 6 series against 10 in the newer competition, which later tells whose round
    // table is on screen.
    fx->db.addRound(older, 1, 18, 6, 18, 0);
    const int newer = fx->db.addCompetition(QStringLiteral("Новый"), QStringLiteral("01.01.2024"));
    fx->db.addRound(newer, 1, 18, 10, 30, 0);
    auto tabs = makeTabs();
    QCOMPARE(tabs->currentCompetition, newer);
    CompetitionsList *list = tabs->competitionsList;
    // Created after the view, so signals emitted while it was being built are not counted.
    QSignalSpy changed(tabs.get(), &MainTabWidget::competition_changed);
    QAction *edit = actionNamed(list, QStringLiteral("Редактировать"));
    QVERIFY(edit && edit->isEnabled());
    // Clicks the real button in the dialog's button box rather than calling accept() or reject(),
    // so the box's own connections are tested too.
    auto pressButton = [](QWidget *dialog, QDialogButtonBox::StandardButton which) {
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which)->click();
    };

    // Cancel: nothing stored, nothing rebuilt.
    QPointer<RoundTable> shown = tabs->roundTables().first();
    const QString before = fx->db.dump();
    whenShown(QStringLiteral("CreateCompetition"), [&](QWidget *w) {
        static_cast<CreateCompetition *>(w)->title->setText(QStringLiteral("Не сохранять"));
        pressButton(w, QDialogButtonBox::Cancel);
    });
    // The action works on the list's current row, so the row is set first. The second trigger()
    // further down relies on it still being current.
    list->setCurrentCell(rowOf(list, 0, newer), 1);
    edit->trigger();
    QCOMPARE(fx->db.dump(), before);
    // A QPointer turns null when its object is destroyed, so a pointer that is still set means the
    // round tables were not rebuilt.
    QVERIFY(shown);

    // The current competition, edited through the list's action: stored and rebuilt.
    whenShown(QStringLiteral("CreateCompetition"), [&](QWidget *w) {
        auto *dialog = static_cast<CreateCompetition *>(w);
        QCOMPARE(dialog->title->text(), QStringLiteral("Новый"));
        dialog->title->setText(QStringLiteral("Новый кубок"));
        pressButton(w, QDialogButtonBox::Ok);
    });
    edit->trigger();
    QCOMPARE(fx->db.value(QStringLiteral("SELECT title FROM competitions WHERE id = ?"), {newer})
                 .toString(),
             QStringLiteral("Новый кубок"));
    QVERIFY(!shown); // the round tables were rebuilt
    QCOMPARE(list->item(rowOf(list, 0, newer), 1)->text(), QStringLiteral("Новый кубок"));
    QCOMPARE(tabs->currentCompetition, newer);
    // Editing the competition already on screen leaves the current id as it was, so no change is
    // announced.
    QCOMPARE(changed.count(), 0);

    // A double click on another row edits that competition and makes it current.
    whenShown(QStringLiteral("CreateCompetition"),
              [&](QWidget *w) { pressButton(w, QDialogButtonBox::Ok); });
    // OK is pressed without altering any field: accepting the dialog is enough to make the
    // competition current.
    emit list->cellDoubleClicked(rowOf(list, 0, older), 1);
    QCOMPARE(tabs->currentCompetition, older);
    // Six series belong to the older competition's round, so the round tables were rebuilt for it.
    QCOMPARE(tabs->roundTables().first()->seriesCount(), 6);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), older);

    // A competition deleted behind the list's back: no dialog, nothing written.
    fx->db.exec(QStringLiteral("DELETE FROM competitions WHERE id = ?"), {newer});
    const QString gone = fx->db.dump();
    QPointer<RoundTable> still = tabs->roundTables().first();
    // Replaces the warning with one that does nothing, so no message box waits for an answer and
    // blocks the test.
    DialogHooks::warning() = [](QWidget *, const QString &, const QString &) {};
    // The list was not told of the deletion, so it still has the row of the missing competition.
    emit list->cellDoubleClicked(rowOf(list, 0, newer), 1);
    QCOMPARE(fx->db.dump(), gone);
    QVERIFY(still);
    QCOMPARE(tabs->currentCompetition, older);
}

void TestTabCommands::deleteCompetition()
{
    const TestDatabase::Sample s = fx->db.fillSample(); // competition 1
    const int middle = s.compId;
    const int last =
        fx->db.addCompetition(QStringLiteral("Последний"), QStringLiteral("01.01.2020"));
    fx->db.addRound(last, 1, 18, 10, 30, 0);
    // An archer outside the competition to be deleted, who must still be there afterwards.
    const int lastArcher =
        fx->db.addArcher(last, QStringLiteral("Лебедев"), QStringLiteral("Л"), 1, 0);
    // The team, its member, the final and the judge give rowsLeft() something to find in each of
    // these tables if the deletion misses one.
    const int team = fx->db.insert(QStringLiteral("teams"),
                                   {{"comp_id", middle}, {"title", "Сборная"}, {"category", 2}});
    fx->db.insert(QStringLiteral("team_members"),
                  {{"comp_id", middle}, {"team_id", team}, {"archer_id", s.archerIds.at(0)}});
    fx->db.insert(QStringLiteral("finals"),
                  {{"comp_id", middle}, {"archer_id", s.archerIds.at(1)}, {"final", 8}});
    fx->db.insert(QStringLiteral("judges"), {{"comp_id", middle}, {"judge", "Судья"}});

    auto tabs = makeTabs();
    QCOMPARE(tabs->currentCompetition, last);
    QSignalSpy changed(tabs.get(), &MainTabWidget::competition_changed);
    CompetitionsList *list = tabs->competitionsList;
    // The view opens on the other competition; a single click on a row is enough to switch.
    emit list->cellClicked(rowOf(list, 0, middle), 1);
    QCOMPARE(tabs->currentCompetition, middle);
    // Drops the signal caused by the click, so that the later count covers the deletion alone.
    changed.clear();
    QAction *del = actionNamed(list, QStringLiteral("Удалить"));
    QVERIFY(del && del->isEnabled());

    // Cancel: nothing deleted, nothing rebuilt.
    QString asked;
    bool answer = false;
    // Takes the place of the question box and keeps its text. answer is captured by reference, so
    // the same hook cancels now and agrees once the variable is set to true.
    DialogHooks::confirm() = [&](QWidget *, const QString &, const QString &text) {
        asked = text;
        return answer;
    };
    const QString before = fx->db.dump();
    QPointer<RoundTable> shown = tabs->roundTables().first();
    del->trigger();
    QCOMPARE(asked,
             QStringLiteral("Вы уверены, что хотите удалить соревнования \"Тестовый турнир\"?"));
    QCOMPARE(fx->db.dump(), before);
    QVERIFY(shown);
    QCOMPARE(changed.count(), 0);

    // OK: every row of the competition goes, the newest one left becomes current.
    answer = true;
    del->trigger();
    // The archers' ids are passed too, to catch rows tied to an archer by archer_id alone.
    QCOMPARE(rowsLeft(middle, s.archerIds), 0);
    QCOMPARE(tabs->currentCompetition, last);
    // Deleting and switching to the remaining competition together announce one change, carrying
    // the new current id.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().first().toInt(), last);
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(tabs->roundTables().size(), 1);
    QCOMPARE(tabs->archers->archerCount(), 1);
    QVERIFY(rowOf(tabs->archers, 0, lastArcher) > 0);

    // The last one: the view is left with no competition at all.
    del->trigger();
    // answer is still true, so this deletion was confirmed as well.
    QCOMPARE(rowsLeft(last, {lastArcher}), 0);
    QCOMPARE(tabs->currentCompetition, -1);
    QCOMPARE(changed.last().first().toInt(), -1);
    QCOMPARE(list->rowCount(), 0);
    QVERIFY(tabs->roundTables().isEmpty());
    // No rows at all: the headings have gone along with the archers.
    QCOMPARE(tabs->archers->rowCount(), 0);
    QCOMPARE(tabs->results->rowCount(), 0);
    // No command acts on the deleted id any more.
    const QString empty = fx->db.dump();
    // Clears the text of the previous question, so that anything found here afterwards could only
    // come from a new one.
    asked.clear();
    del->trigger();
    tabs->addMan(1);
    QVERIFY(asked.isEmpty());
    QCOMPARE(fx->db.dump(), empty);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestTabCommands)
#include "tst_tabcommands.moc"
