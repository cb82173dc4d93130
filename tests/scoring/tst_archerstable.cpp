// The archers table of the tab view: the in-place cells write exactly their own column of
// the archer's row, the rows are grouped and ordered as the header asks, and refreshing
// any table writes nothing.
#include "scoring/archerrows.h"
#include "scoring/archers.h"
#include "scoring/delegates.h"
#include "scoring/maintabwidget.h"
#include "scoring/roundtable.h"
#include "scoringfixture.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

// Edits cells through their table items and compares whole database dumps from before and after,
// so a write to an unexpected row or column shows up as well as a missing one. Each data row gets
// its own ScoringFixture, built in init() and dropped in cleanup(); the tables and tab views are
// locals of the test functions, so they are gone before the fixture whose API they use. Dialogs
// raised by an edit are answered by hooks registered with whenShown() ahead of that edit. Tests
// that change divisions by SQL must reload the AppContext lookups before they fill a table.
class TestArchersTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void init();
    void cleanup();
    void cellEdits_data();
    void cellEdits();
    void typedShift_data();
    void typedShift();
    void ordering_data();
    void ordering();
    void refreshWritesNothing();
    void divisionNamesFollowLookups();

private:
    std::unique_ptr<MainTabWidget> makeTabs();
    static int rowOf(QTableWidget *t, int archerId);
    static QList<int> rowIds(QTableWidget *t);

    std::unique_ptr<ScoringFixture> fx;
    // Handed by address to each tab view, so it has to outlive them; as a member it does.
    QLabel status;
};

// Qt Test calls this before each data row, not just once per test function, so edits made by one
// row do not reach the next.
void TestArchersTable::init()
{
    fx = std::make_unique<ScoringFixture>();
}

void TestArchersTable::cleanup()
{
    fx.reset();
}

// The tab view gets no parent, which leaves the returned pointer as its sole owner. The caller
// must let it go before cleanup() resets the fixture that owns the API object.
std::unique_ptr<MainTabWidget> TestArchersTable::makeTabs()
{
    QSqlDatabase handle = QSqlDatabase::database();
    return std::make_unique<MainTabWidget>(nullptr, fx->api.get(), nullptr, &status, &handle);
}

// Column 0 holds the archer id as text. Heading rows have no item there, hence the null test
// before reading. Gives -1 when the archer is not listed.
int TestArchersTable::rowOf(QTableWidget *t, int archerId)
{
    for (int r = 0; r < t->rowCount(); ++r) {
        if (t->item(r, 0) && t->item(r, 0)->text().toInt() == archerId)
            return r;
    }
    return -1;
}

// Heading rows come out as 0, so count(0) on the result gives the number of groups.
QList<int> TestArchersTable::rowIds(QTableWidget *t)
{
    QList<int> out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, 0) ? t->item(r, 0)->text().toInt() : 0);
    return out;
}

void TestArchersTable::cellEdits_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");        // typed text, or "check" / "uncheck"
    QTest::addColumn<QString>("reason");      // answer of the reason dialog; "<cancel>" cancels it
    QTest::addColumn<QStringList>("changes"); // dumpChanges() of the whole database
    QTest::addColumn<QString>("shown"); // cell text, or the check state as "checked"/"unchecked"
    QTest::addColumn<int>("dataChanged");
    QTest::addColumn<QVariantMap>("stored"); // the archer's columns before the edit

    // clang-format off
    QTest::newRow("shift") << 7 << "2" << "" << QStringList{"archers.shift=2"} << "2" << 1 << QVariantMap{};
    // The leading space is dropped and the Cyrillic letter becomes a lower-case Latin one, so "
    // 4В" is both stored and shown as "4b". Text values carry quotes in a dump, numbers do not.
    QTest::newRow("target typed with a Cyrillic letter") << 8 << " 4В" << ""
        << QStringList{"archers.target='4b'"} << "4b" << 1 << QVariantMap{};
    QTest::newRow("finals flag cleared") << 16 << "uncheck" << "" << QStringList{"archers.final=0"} << "unchecked" << 0 << QVariantMap{};
    // One tick writes two columns, the flag and its reason, yet sends no dataChanged().
    QTest::newRow("withdrawn with a reason") << 17 << "check" << "травма"
        << QStringList{"archers.dropped=1", "archers.dropped_comment='травма'"} << "checked" << 0 << QVariantMap{};
    // Accepting the dialog with an empty reason counts as a refusal, with the same outcome as
    // cancelling: nothing is written and the box goes back to unchecked.
    QTest::newRow("withdrawal without a reason") << 17 << "check" << "" << QStringList{} << "unchecked" << 0 << QVariantMap{};
    QTest::newRow("withdrawal dialog cancelled") << 17 << "check" << "<cancel>" << QStringList{} << "unchecked" << 0 << QVariantMap{};
    // Starts from a withdrawn archer, because unchecking a box that is already clear would change
    // nothing. Clearing the flag empties the reason too.
    QTest::newRow("withdrawal taken back") << 17 << "uncheck" << ""
        << QStringList{"archers.dropped=0", "archers.dropped_comment=''"} << "unchecked" << 0
        << QVariantMap{{"dropped", 1}, {"dropped_comment", "травма"}};
    // Users cannot open an editor on this cell, but setText() from code gets past that. The text
    // stays in the cell while the database keeps the old name.
    QTest::newRow("name is not stored") << 1 << "Другой" << "" << QStringList{} << "Другой" << 0 << QVariantMap{};
    // clang-format on
}

void TestArchersTable::cellEdits()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QFETCH(QStringList, changes);
    QFETCH(QString, shown);
    QFETCH(int, dataChanged);
    QFETCH(QVariantMap, stored);

    const int comp = fx->db.addCompetition(QStringLiteral("Кубок"));
    fx->db.addRound(comp, 1, 18, 10, 30, 0);
    // Added to whatever the data row supplies. The finals flag must start at 1 for its "uncheck"
    // row to be a real change, and "3a" differs from the "4b" that the target row stores.
    stored.insert(QStringLiteral("target"), QStringLiteral("3a"));
    stored.insert(QStringLiteral("final"), 1);
    const int archer =
        fx->db.addArcher(comp, QStringLiteral("Иванов"), QStringLiteral("Иван"), 2, 0, stored);
    // A neighbour in the same division and gender whose row must stay out of the change list, and
    // whose target must survive the refresh of the round table.
    const int other = fx->db.addArcher(comp, QStringLiteral("Петров"), QStringLiteral("Пётр"), 2, 0,
                                       {{"target", "3b"}});
    auto tabs = makeTabs();
    Archers *table = tabs->archers;
    QSignalSpy spy(table, &Archers::dataChanged);
    const int row = rowOf(table, archer);
    // Row 0 is the group heading and -1 means not found, so a valid archer row is above 0.
    QVERIFY(row > 0);
    // Only the cells that are stored open an editor.
    QCOMPARE(bool(table->item(row, 7)->flags() & Qt::ItemIsEditable), true);
    QCOMPARE(bool(table->item(row, 8)->flags() & Qt::ItemIsEditable), true);
    QCOMPARE(bool(table->item(row, 1)->flags() & Qt::ItemIsEditable), false);

    if (column == 17) {
        // Registered before the edit, since the dialog has to be answered while the edit is still
        // in progress; the checks after it read the finished result.
        whenShown(QStringLiteral("droppedReason"), [reason](QWidget *w) {
            auto *d = static_cast<QInputDialog *>(w);
            QCOMPARE(d->windowTitle(), QStringLiteral("Причина"));
            if (reason == QLatin1String("<cancel>"))
                return d->reject();
            d->setTextValue(reason);
            d->accept();
        });
    }
    // Taken after the tab view is built, so that the comparison covers the edit alone.
    const QString before = fx->db.dump();
    // This same item is read again after the edit, so the test relies on the table updating its
    // cells in place rather than replacing them.
    QTableWidgetItem *cell = table->item(row, column);
    if (text == QLatin1String("check") || text == QLatin1String("uncheck"))
        cell->setCheckState(text == QLatin1String("check") ? Qt::Checked : Qt::Unchecked);
    else
        cell->setText(text);

    QCOMPARE(dumpChanges(before, fx->db.dump()), changes);
    QCOMPARE(spy.count(), dataChanged);
    if (shown == QLatin1String("checked") || shown == QLatin1String("unchecked"))
        QCOMPARE(cell->checkState(),
                 shown == QLatin1String("checked") ? Qt::Checked : Qt::Unchecked);
    else
        QCOMPARE(cell->text(), shown);
    // A stored target reaches the round table through the tab view's refresh.
    if (column == 8) {
        RoundTable *round = tabs->roundTables().first();
        QCOMPARE(round->item(rowOf(round, archer), 2)->text(), QStringLiteral("4b"));
        QCOMPARE(round->item(rowOf(round, other), 2)->text(), QStringLiteral("3b"));
    }
}

void TestArchersTable::typedShift_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("storeFails"); // the database refuses the update
    QTest::addColumn<QString>("message"); // why it was refused; "" when the shift is stored
    // Common start of the refusal texts; each row adds what was typed, word for word, or says that
    // the field is empty.
    const QString takes = QStringLiteral("нужно целое число от 1 до 99, ");
    // clang-format off
    QTest::newRow("letter after the number") << "1а"  << false << takes + "а введено \"1а\"";
    QTest::newRow("zero")                    << "0"   << false << takes + "а введено \"0\"";
    QTest::newRow("above 99")                << "100" << false << takes + "а введено \"100\"";
    QTest::newRow("negative")                << "-1"  << false << takes + "а введено \"-1\"";
    QTest::newRow("fraction")                << "2.5" << false << takes + "а введено \"2.5\"";
    QTest::newRow("blank")                   << " "   << false << takes + "а поле пустое";
    // 5 is a valid shift, so this refusal can come only from the database and not from the range
    // check.
    QTest::newRow("database refuses")        << "5"   << true  << "disk full";
    QTest::newRow("largest")                 << "99"  << false << "";
    // clang-format on
}

// A shift cell takes a whole number from 1 to 99. Anything else, and a failed write, is
// refused with a warning: nothing stored, the stored shift shown again, no dataChanged();
// the store itself refuses it too, whoever calls it.
void TestArchersTable::typedShift()
{
    QFETCH(QString, typed);
    QFETCH(bool, storeFails);
    QFETCH(QString, message);
    const int comp = fx->db.addCompetition(QStringLiteral("Кубок"));
    // The stored 3 is the value a refused edit has to bring back into the cell.
    const int archer = fx->db.addArcher(comp, QStringLiteral("Иванов"), QStringLiteral("Иван"), 2,
                                        0, {{"shift", 3}});
    Archers table(nullptr, fx->api.get(), comp);
    QSignalSpy spy(&table, &Archers::dataChanged);
    // The trigger fires on updates, so it is installed after the archer has been inserted and lies
    // in wait for the cell edit.
    if (storeFails)
        fx->db.refuse(QStringLiteral("BEFORE UPDATE ON archers"), QStringLiteral("disk full"));
    const QString before = fx->db.dump();
    QString told;
    if (!message.isEmpty()) {
        whenShown(QStringLiteral("writeFailed"), [&told](QWidget *w) {
            told = static_cast<QMessageBox *>(w)->text();
            static_cast<QMessageBox *>(w)->accept();
        });
    }
    QTableWidgetItem *cell = table.item(rowOf(&table, archer), Archers::ShiftColumn);
    cell->setText(typed);

    if (message.isEmpty()) {
        // 99 is fixed here because the single accepted data row types it; another accepted value
        // would need this comparison changed.
        QCOMPARE(fx->db.value("SELECT shift FROM archers WHERE id = ?", {archer}).toInt(), 99);
        QCOMPARE(cell->text(), typed);
        QCOMPARE(spy.count(), 1);
        return;
    }
    // The database adds words of its own to its reason.
    QVERIFY2(told.startsWith(QStringLiteral("Смена не сохранена:\n") + message), qPrintable(told));
    QCOMPARE(fx->db.dump(), before);
    QCOMPARE(cell->text(), QStringLiteral("3"));
    // Putting the old text back is itself a change of the item, and it must not be announced as an
    // edit.
    QCOMPARE(spy.count(), 0);
    QString error;
    // Calls the store directly with the same text, bypassing the cell. The refusing trigger is
    // still installed, so the "database refuses" row fails here as well. The reason comes without
    // the heading that the warning box puts in front.
    QVERIFY(!ArcherCommands::setShift(archer, typed, &error));
    QVERIFY2(error.startsWith(message), qPrintable(error));
    QCOMPARE(fx->db.dump(), before);
}

void TestArchersTable::ordering_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("order"); // last names, "-" for a heading row

    // Recurve (display order 1) before compound (2); compound merges the genders.
    const QStringList heads{"-"};
    // clang-format off
    QTest::newRow("last name by default") << QList<int>{}
        << QStringList{"-", "Алексеев", "Борисов", "Васильев", "-", "Жукова", "-", "Зайцев", "Ильина"};
    // Targets 9a, 10a, 10b give Борисов, Васильев, Алексеев; compared as plain text, 10a would
    // come before 9a. Under the shared compound heading Зайцев (2a) still precedes Ильина (1a), so
    // the target does not sort across genders.
    QTest::newRow("target: butt number, then letter") << QList<int>{8}
        << QStringList{"-", "Борисов", "Васильев", "Алексеев", "-", "Жукова", "-", "Зайцев", "Ильина"};
    // The second click turns 9a, 10a, 10b into 10b, 10a, 9a, while the headings and the
    // men-before-women order of the merged group stay put.
    QTest::newRow("target twice: reversed inside each group") << QList<int>{8, 8}
        << QStringList{"-", "Алексеев", "Васильев", "Борисов", "-", "Жукова", "-", "Зайцев", "Ильина"};
    // 05.03.2001, 01.01.2002, 03.03.2003 run in calendar order; compared as text, Борисов with
    // "05" would come last.
    QTest::newRow("birth date as a date") << QList<int>{10}
        << QStringList{"-", "Борисов", "Алексеев", "Васильев", "-", "Жукова", "-", "Зайцев", "Ильина"};
    // Levels 2, 9, 10 in number order; as text, "10" would put Алексеев first.
    QTest::newRow("level as a number") << QList<int>{5}
        << QStringList{"-", "Васильев", "Борисов", "Алексеев", "-", "Жукова", "-", "Зайцев", "Ильина"};
    // clang-format on
}

void TestArchersTable::ordering()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, order);
    // Compound has the lower id but gets the higher display order, so a table grouped by id would
    // fail the comparison.
    fx->db.exec(QStringLiteral("UPDATE divizions SET od = 2, one_gender = 1 WHERE id = 1"));
    fx->db.exec(QStringLiteral("UPDATE divizions SET od = 1 WHERE id = 2"));
    // The lookups live in a shared AppContext, which direct SQL does not touch, so they are
    // reloaded before the table is built from them.
    AppContext::instance()->divizions(true);
    AppContext::instance()->divizionsById(true);
    const int comp = fx->db.addCompetition(QStringLiteral("Кубок"));
    auto add = [&](const char *name, int category, int gender, const char *target,
                   const char *bdate, int level) {
        fx->db.addArcher(comp, QString::fromUtf8(name), QStringLiteral("И"), category, gender,
                         {{"target", target}, {"bdate", bdate}, {"level", level}});
    };
    // Inserted in an order that matches none of the expected ones, so rows left in storage order
    // cannot pass.
    add("Ильина", 1, 1, "1a", "01.01.2000", 0);
    add("Васильев", 2, 0, "10a", "03.03.2003", 2);
    add("Алексеев", 2, 0, "10b", "01.01.2002", 10);
    add("Жукова", 2, 1, "5a", "01.01.2000", 0);
    add("Зайцев", 1, 0, "2a", "01.01.2000", 0);
    add("Борисов", 2, 0, "9a", "05.03.2001", 9);

    Archers table(nullptr, fx->api.get(), comp);
    // Calls the handler that takes a column number directly, without a mouse event; repeating a
    // column reverses its order.
    for (int c : clicks)
        table.headerclicked(c);
    QStringList got;
    for (int r = 0; r < table.rowCount(); ++r)
        got << (table.item(r, 0) ? table.item(r, 1)->text() : QStringLiteral("-"));
    QCOMPARE(got, order);
    QCOMPARE(table.columnSpan(0, 1), 18);
    // Coded cells hold their codes; the delegates draw the names.
    const int row = order.indexOf(QStringLiteral("Алексеев"));
    QCOMPARE(table.item(row, 4)->text(), QStringLiteral("0"));
    QCOMPARE(table.item(row, 5)->text(), QStringLiteral("10"));
    QCOMPARE(table.item(row, 6)->text(), QStringLiteral("2"));
}

void TestArchersTable::refreshWritesNothing()
{
    const TestDatabase::Sample sample = fx->db.fillSample();
    // A withdrawn archer makes each refill set a checked box, the case in which filling mistaken
    // for an edit would ask for a reason or write to the row.
    fx->db.exec(
        QStringLiteral("UPDATE archers SET dropped = 1, dropped_comment = 'травма' WHERE id = ?"),
        {sample.archerIds.at(1)});
    const QString before = fx->db.dump();
    auto tabs = makeTabs();
    Archers *table = tabs->archers;
    QSignalSpy spy(table, &Archers::dataChanged);
    table->headerclicked(8);
    table->updateData();
    tabs->updateTablesData(true, true, true);
    tabs->archersDataChanged();
    // The table pointer is used again below, so this relies on the tab view keeping its Archers
    // object when the competition is recreated.
    tabs->recreateCompetition(sample.compId);
    // Lets queued events run first, so that a write put off until later would still appear in the
    // dump.
    QCoreApplication::processEvents();
    QCOMPARE(fx->db.dump(), before);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(table->item(rowOf(table, sample.archerIds.at(1)), 17)->checkState(), Qt::Checked);
    QCOMPARE(rowIds(table).count(0), 4); // recurve men, recurve women, compound men, compound women
}

void TestArchersTable::divisionNamesFollowLookups()
{
    const int comp = fx->db.addCompetition(QStringLiteral("Кубок"));
    const int renamed = fx->db.addArcher(comp, QStringLiteral("Орлов"), QStringLiteral("И"), 2, 0);
    const int moved = fx->db.addArcher(comp, QStringLiteral("Соколов"), QStringLiteral("И"), 1, 0);
    Archers table(nullptr, fx->api.get(), comp);
    auto *delegate = qobject_cast<CategoryDelegate *>(table.itemDelegateForColumn(6));
    QVERIFY(delegate);
    // Looks the row up anew on each call, since a refill may move archers, and passes the cell's
    // code through the delegate as painting would need it.
    const auto shown = [&](int archerId) {
        return delegate->textFor(table.item(rowOf(&table, archerId), 6)->data(Qt::EditRole));
    };
    QCOMPARE(shown(renamed), QStringLiteral("Классический лук"));

    // A division renamed and one added, as the divisions editor stores them and reloads
    // the lookups; the table refilled for the moved archer keeps its delegate.
    fx->db.exec(QStringLiteral("UPDATE divizions SET name = 'Олимпийский лук' WHERE id = 2"));
    fx->db.exec(QStringLiteral(
        "INSERT INTO divizions (name, shortname, editable) VALUES ('Длинный лук', 'ДЛ', 1)"));
    // The id of the division just inserted, taken as the highest one in the table.
    const int added = fx->db.value(QStringLiteral("SELECT max(id) FROM divizions")).toInt();
    fx->db.exec(QStringLiteral("UPDATE archers SET category = ? WHERE id = ?"), {added, moved});
    // All three lookups are reloaded after the SQL and before updateData(), so that the grouping
    // and the delegate both see the new divisions.
    AppContext::instance()->divizions(true);
    AppContext::instance()->divizionsById(true);
    AppContext::instance()->divizionNames(true);
    table.updateData();
    // With the delegate unchanged, the new names below prove that it follows the reloaded lookup
    // instead of a copy made when the table was built.
    QCOMPARE(table.itemDelegateForColumn(6), delegate);
    QCOMPARE(shown(renamed), QStringLiteral("Олимпийский лук"));
    QCOMPARE(shown(moved), QStringLiteral("Длинный лук"));
}

// Creates the QApplication before the test object, which the QLabel member needs, as no widget may
// be constructed earlier.
QTEST_MAIN(TestArchersTable)
#include "tst_archerstable.moc"
