/*
 * Drives the division editor, its add dialog and the disciplines dialog the way a user would, then
 * compares what they show with what the database holds. Each test builds its own TestDatabase
 * before it opens a dialog or calls the division store. Modal dialogs block their caller, so a
 * test first queues an answer with whenShown and then makes the call that opens the dialog; the
 * answer runs inside that dialog's event loop. Warnings are diverted into a list that the tests
 * read. Refusals are often checked twice, through the dialog and by calling the store directly,
 * with a dump of the database showing that nothing was written.
 */
#include "core/appcontext.h"
#include "mainwindow/dialoghooks.h"
#include "mainwindow/people/archerform.h"
#include "mainwindow/people/disciplines.h"
#include "mainwindow/people/editdivizions.h"

#include "dialogdriver.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {
// Reads the stored row, not the editor's table. The list is empty when the id does not exist, so
// isEmpty() serves as the check for a removed division, and otherwise holds five texts in the
// order of the SELECT.
QStringList divisionRow(TestDatabase &db, int id)
{
    QSqlQuery q = db.exec(
        "SELECT shortname, name, one_gender, od, editable FROM divizions WHERE id = ?", {id});
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString()};
}

// Finds a row by the id in hidden column 0, since row numbers shift when divisions are removed.
// Returns -1 if no row has the id.
int rowOf(QTableWidget *t, int id)
{
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0)->text().toInt() == id)
            return r;
    return -1;
}

// Adds a division through the editor's add dialog.
void addThroughDialog(EditDivizions &editor, const QString &shortName, const QString &name)
{
    // Must be queued before addDivizion(), which returns only once the dialog is closed. The texts
    // are captured by value because the poll keeps its own copy of this callback and may run after
    // the function has returned.
    whenShown("AddDivizion", [=](QWidget *w) {
        auto *d = static_cast<AddDivizion *>(w);
        d->shortEdit->setText(shortName);
        d->fullEdit->setText(name);
        d->accept();
    });
    editor.addDivizion();
}
} // namespace

class TestDivisions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot first, and a skip raised here skips all the tests of the class.
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    // Runs before every test and also before every data row, so the warnings a row counts are its
    // own.
    void init()
    {
        Divisions::reloadLookups();
        m_warnings.clear();
        DialogHooks::warning() = [this](QWidget *, const QString &, const QString &text) {
            m_warnings << text;
        };
    }
    // Runs after a failed test as well. The hook captures this object, and a failing check leaves
    // its test at once, so a reset at the end of a test could be missed.
    void cleanup() { DialogHooks::reset(); }
    void builtInDivisions();
    void addRenameReorderRemove();
    void typedCells_data();
    void typedCells();
    void addDialogRefusesNameItCannotStore_data();
    void addDialogRefusesNameItCannotStore();
    void builtInDivisionRenamed();
    void removeRefusedWhileUsed_data();
    void removeRefusedWhileUsed();
    void removedDivisionLeavesNothingToInherit();
    void editorSaysWhyAndLookupsReload();
    void disciplinesDialogRows();
    void disciplineTitlesStored();

private:
    // Texts of the warnings raised since init(), in order.
    QStringList m_warnings;
};

void TestDivisions::builtInDivisions()
{
    TestDatabase db;
    EditDivizions editor;
    QTableWidget *t = editor.tableWidget;
    QCOMPARE(t->rowCount(), 3);
    QVERIFY(t->isColumnHidden(0));
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(t->item(r, 0)->text(), QString::number(r + 1));
        // The one-gender cell of a built-in division is disabled, unlike that of an added one (see
        // addRenameReorderRemove).
        QVERIFY(!(t->item(r, 3)->flags() & Qt::ItemIsEnabled)); // "Нет пола" fixed
    }
    QCOMPARE(t->item(1, 2)->text(), QStringLiteral("Классический лук"));

    // Built-in divisions may be renamed and reordered, but not removed.
    t->item(0, 2)->setText("Блочный");
    t->item(0, 4)->setText("5");
    // mid(1, 3) takes name, one_gender and od. The middle "0" shows that writing two cells left
    // the gender flag alone.
    QCOMPARE(divisionRow(db, 1).mid(1, 3), (QStringList{"Блочный", "0", "5"}));
    // Row 2 holds division 3. Column 1 is made current because column 0 is hidden.
    t->setCurrentCell(2, 1);
    editor.removeDivizion();
    QCOMPARE(db.value("SELECT COUNT(*) FROM divizions").toInt(), 3);
    // The store refuses by itself too, so the protection does not rest on the editor.
    QVERIFY(!Divisions::remove(3));
}

void TestDivisions::addRenameReorderRemove()
{
    TestDatabase db;
    EditDivizions editor;
    addThroughDialog(editor, "СЛ", "Составной лук");
    QTableWidget *t = editor.tableWidget;
    QCOMPARE(t->rowCount(), 4);
    const int id = t->item(3, 0)->text().toInt(); // ordered by id: the new one is last
    // Ids 1 to 3 belong to the built-in divisions.
    QVERIFY(id > 3);
    // 100 is the order given to a division added without one, which places it after those with
    // smaller numbers.
    QCOMPARE(t->item(3, 4)->text(), QStringLiteral("100"));
    QCOMPARE(t->item(3, 3)->checkState(), Qt::Unchecked);
    QVERIFY(t->item(3, 3)->flags() & Qt::ItemIsEnabled);
    QCOMPARE(divisionRow(db, id), (QStringList{"СЛ", "Составной лук", "0", "100", "1"}));

    // Each of these four changes is written as it is made; there is no separate save step before
    // the row is read back.
    t->item(3, 1)->setText("СОС");
    t->item(3, 2)->setText("Составной");
    t->item(3, 3)->setCheckState(Qt::Checked);
    t->item(3, 4)->setText("2");
    QCOMPARE(divisionRow(db, id), (QStringList{"СОС", "Составной", "1", "2", "1"}));
    QVERIFY(editor.changed());

    // Refresh writes nothing.
    const QString before = db.dump();
    editor.updateData();
    QCOMPARE(db.dump(), before);

    // An empty short name is accepted as typed (a blank name is not: typedCells).
    addThroughDialog(editor, "", "Арбалет");
    QCOMPARE(t->rowCount(), 5);
    // The newest division is again in the last row, and its id comes from the hidden cell.
    QCOMPARE(divisionRow(db, t->item(4, 0)->text().toInt()).mid(0, 2),
             (QStringList{"", "Арбалет"}));

    editor.tableWidget->setCurrentCell(rowOf(t, id), 2);
    editor.removeDivizion();
    QCOMPARE(rowOf(t, id), -1);
    QVERIFY(divisionRow(db, id).isEmpty());

    // Clears the current cell, so the removal has no row to work on. Four rows remain: the five
    // from before, less the one just removed.
    editor.tableWidget->setCurrentCell(-1, -1);
    editor.removeDivizion(); // no row: nothing
    QCOMPARE(t->rowCount(), 4);
}

// A cell typed in the editor: stored as its column stores it, or refused with a warning that
// names the column, nothing written and the stored value shown again. The store refuses the
// same value whoever calls it.
void TestDivisions::typedCells_data()
{
    // Column numbers are those of the editor's table: 1 is the short name, 2 the name and 4 the
    // order. Column 3 is a check box and takes no typed text.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("outcome"); // refused: the warning's start; else the stored text
    // clang-format off
    QTest::newRow("order as a word")    << 4 << "первый" << true  << "Порядок: нужно целое число";
    QTest::newRow("order with a point") << 4 << "1.5"    << true  << "Порядок: нужно целое число";
    QTest::newRow("order left empty")   << 4 << ""       << true  << "Порядок: нужно целое число";
    QTest::newRow("negative order")     << 4 << "-3"     << false << "-3";
    // Blanks around a number are dropped before it is stored: " 7 " becomes "7".
    QTest::newRow("order among blanks") << 4 << " 7 "    << false << "7";
    QTest::newRow("name left empty")    << 2 << ""       << true  << "Название: нужен непустой текст";
    QTest::newRow("name of blanks")     << 2 << "   "    << true  << "Название: нужен непустой текст";
    QTest::newRow("new name")           << 2 << "Лук"    << false << "Лук";
    QTest::newRow("short name emptied") << 1 << ""       << false << "";
    // clang-format on
}

void TestDivisions::typedCells()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, outcome);
    TestDatabase db;
    const int id = Divisions::add("Составной лук", "СЛ");
    // Gives the order a known value other than the default 100, so that a refused entry must bring
    // back exactly this 5. It has to happen before the editor is built, because the editor loads
    // its cells then.
    db.exec("UPDATE divizions SET od = 5 WHERE id = ?", {id});
    // divisionRow leaves out the id that the table keeps in column 0, so each value sits one place
    // further left: name is column 2 and field 1, order is column 4 and field 3.
    const int field = column == 4 ? 3 : column - 1; // in divisionRow
    const QString shown = divisionRow(db, id).at(field);
    EditDivizions editor;
    QTableWidget *t = editor.tableWidget;
    const int row = rowOf(t, id);
    const QString before = db.dump();

    t->item(row, column)->setText(typed); // as the cell editor's commit does
    if (refused) {
        QCOMPARE(db.dump(), before);
        // Exactly one warning per refusal. The count also guards first() below, which must not be
        // called on an empty list.
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY2(m_warnings.first().startsWith(outcome), qPrintable(m_warnings.first()));
        // The cell goes back to the stored value; otherwise the table would show something the
        // database does not hold.
        QCOMPARE(t->item(row, column)->text(), shown);
        QVERIFY(!editor.changed());

        QString why;
        // The same value given straight to the store, without the editor, must fail for the same
        // reason and leave the database as it was.
        QVERIFY(!Divisions::store(id, column, typed, &why));
        QVERIFY2(why.startsWith(outcome), qPrintable(why));
        QCOMPARE(db.dump(), before);
    } else {
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join('\n')));
        QCOMPARE(divisionRow(db, id).at(field), outcome);
        QVERIFY(editor.changed());
    }
}

void TestDivisions::addDialogRefusesNameItCannotStore_data()
{
    QTest::addColumn<QString>("renameBuiltIn"); // typed over «Традиционный лук» first
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");
    // clang-format off
    QTest::newRow("empty")  << "" << ""   << "Название: нужен непустой текст, а поле пустое";
    QTest::newRow("blanks") << "" << "  " << "Название: нужен непустой текст, а поле пустое";
    // The name differs from «Арбалет» by a leading blank and by case, and still counts as taken.
    // The test adds that division before it opens the dialog.
    QTest::newRow("an added division's, in capitals") << "" << " АРБАЛЕТ"
        << "Название: так уже называется дивизион «Арбалет»";
    QTest::newRow("a built-in division's") << "" << "классический лук"
        << "Название: так называется встроенный дивизион «Классический лук»";
    // Division 3 is renamed to «Трад» first, so its current name is taken. The row after this one
    // shows that its first name stays taken as well.
    QTest::newRow("a renamed built-in division's") << "Трад" << "Трад"
        << "Название: так называется встроенный дивизион «Трад»";
    // A file of this database goes to others, where the division is still called so.
    QTest::newRow("a renamed built-in division's first") << "Трад" << "Традиционный лук"
        << "Название: так называется встроенный дивизион «Традиционный лук» (здесь он "
           "переименован в «Трад»)";
    // clang-format on
}

// OK refuses what the division store would refuse: the dialog stays open with its warning
// and the typed name, and nothing is stored.
void TestDivisions::addDialogRefusesNameItCannotStore()
{
    QFETCH(QString, renameBuiltIn);
    QFETCH(QString, name);
    QFETCH(QString, warning);
    TestDatabase db;
    QVERIFY(Divisions::add("Арбалет", "АР") > 0);
    EditDivizions editor;
    if (!renameBuiltIn.isEmpty()) {
        editor.tableWidget->item(rowOf(editor.tableWidget, 3), 2)->setText(renameBuiltIn);
        QCOMPARE(divisionRow(db, 3).at(1), renameBuiltIn);
    }
    // Taken after the renaming, so that the later comparison covers the refused addition alone.
    const QString before = db.dump();
    bool keptOpen = false;
    QString kept;
    QStringList warningsThen;
    // The callback only records what it sees, and the checks follow once the dialog is closed. A
    // failing QVERIFY in here would leave just the lambda, before Cancel is clicked, and the
    // dialog would stay open.
    whenShown("AddDivizion", [&](QWidget *w) {
        auto *d = static_cast<AddDivizion *>(w);
        d->shortEdit->setText("СЛ");
        d->fullEdit->setText(name);
        auto *buttons = d->findChild<QDialogButtonBox *>("buttonBox");
        // Clicks the real button instead of calling accept(), so the button's connection is tested
        // too.
        buttons->button(QDialogButtonBox::Ok)->click();
        keptOpen = d->isVisible();
        kept = d->fullEdit->text();
        // Copied before Cancel is clicked. Comparing m_warnings again afterwards shows that
        // cancelling added no second warning.
        warningsThen = m_warnings;
        buttons->button(QDialogButtonBox::Cancel)->click();
    });
    editor.addDivizion();
    QVERIFY(keptOpen);
    QCOMPARE(kept, name);
    QCOMPARE(warningsThen, QStringList{warning});
    QCOMPARE(m_warnings, QStringList{warning});
    QCOMPARE(db.dump(), before);

    QString why;
    // add() returns the new id on success and 0 on refusal, with the reason in why.
    QCOMPARE(Divisions::add(name, "СЛ", &why), 0);
    QCOMPARE(why, warning);
    QCOMPARE(db.dump(), before);
}

// A built-in division may be renamed, and back again, but never to another built-in
// division's name in a new database.
void TestDivisions::builtInDivisionRenamed()
{
    TestDatabase db;
    QString why;
    QVERIFY2(Divisions::store(3, 2, "Трад", &why), qPrintable(why));
    // Refused although division 3 is called «Трад» at this point: a built-in division's first name
    // stays reserved, whatever the case of its letters.
    QVERIFY(!Divisions::store(1, 2, "традиционный лук", &why));
    QCOMPARE(why, QStringLiteral("Название: так называется встроенный дивизион «Традиционный лук» "
                                 "(здесь он переименован в «Трад»)"));
    // The reservation does not bind its owner, so division 3 can take its first name back.
    QVERIFY2(Divisions::store(3, 2, "Традиционный лук", &why), qPrintable(why));
    QCOMPARE(divisionRow(db, 3).at(1), QStringLiteral("Традиционный лук"));
}

// Each row names a table whose category column can refer to a division, and a word the refusal
// must contain, so that the user learns what still uses it.
void TestDivisions::removeRefusedWhileUsed_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("mentioned");
    QTest::newRow("an archer") << "archers"
                               << "участников";
    QTest::newRow("a person of the register") << "peoples"
                                              << "людей";
    QTest::newRow("a round") << "rounds"
                             << "кругов";
    QTest::newRow("a team") << "teams"
                            << "команд";
}

void TestDivisions::removeRefusedWhileUsed()
{
    QFETCH(QString, table);
    QFETCH(QString, mentioned);
    TestDatabase db;
    const int id = Divisions::add("Составной лук", "СЛ");
    db.insert(table, {{"category", id}});
    QString why;
    QVERIFY(!Divisions::remove(id, &why));
    QVERIFY2(why.contains(mentioned), qPrintable(why));
    // Five fields mean the row still exists after the refused removal.
    QCOMPARE(divisionRow(db, id).size(), 5);

    // A table name cannot be a bound parameter, so it is put into the text; it comes from the
    // fixed rows above. With the reference gone, the same removal succeeds.
    db.exec(QStringLiteral("DELETE FROM %1").arg(table));
    QVERIFY(Divisions::remove(id, &why));
    QVERIFY(divisionRow(db, id).isEmpty());
}

// A division added after the newest one was removed receives its id again.
void TestDivisions::removedDivisionLeavesNothingToInherit()
{
    TestDatabase db;
    const int comp = db.addCompetition("Кубок");
    const int id = Divisions::add("Составной лук", "СЛ");
    // These four tables hold settings kept per division. Unlike archers or teams they do not block
    // its removal, so the removal has to clear them.
    db.insert("comp_final_set",
              {{"comp_id", comp}, {"category", id}, {"gender", 0}, {"final_type", 2}});
    db.insert("comp_norm_set",
              {{"comp_id", comp}, {"category", id}, {"gender", 0}, {"norm_id", 5}});
    db.insert("disciplines",
              {{"comp_id", comp}, {"category", id}, {"gender", 0}, {"title", "Старое"}});
    db.insert("final_targets", {{"comp_id", comp}, {"category", id}});
    QVERIFY(Divisions::remove(id));

    // If rows had stayed behind under the reused id, the new division would start with the old
    // one's finals, norms, titles and targets.
    const int again = Divisions::add("Арбалет", "А");
    for (const char *table : {"comp_final_set", "comp_norm_set", "disciplines", "final_targets"})
        QVERIFY2(db.value(QStringLiteral("SELECT count(*) FROM %1 WHERE category = ?")
                              .arg(QLatin1String(table)),
                          {again})
                         .toInt()
                     == 0,
                 table);
}

void TestDivisions::editorSaysWhyAndLookupsReload()
{
    TestDatabase db;
    const int comp = db.addCompetition("Кубок");
    QCOMPARE(AppContext::instance()->divizionNames().size(), 3); // cached before the editor

    int added = 0;
    QString refusal;
    // Three dialogs nest here. runEditor() below opens the editor, this callback opens the add
    // dialog inside it, and the removal then raises a message box. Each answer is queued before
    // the call that needs it.
    whenShown("EditDivizions", [&](QWidget *w) {
        auto *editor = static_cast<EditDivizions *>(w);
        addThroughDialog(*editor, "СЛ", "Составной лук");
        added = editor->tableWidget->item(3, 0)->text().toInt();
        // Puts an archer into the new division, so that the removal below is refused.
        db.addArcher(comp, "Орлов", "Иван", added, 0);
        whenShown("divisionInUse", [&](QWidget *box) {
            refusal = static_cast<QMessageBox *>(box)->text();
            static_cast<QMessageBox *>(box)->accept();
        });
        editor->tableWidget->setCurrentCell(3, 1);
        editor->removeDivizion();
        // runEditor() still returns true after this reject: it reports that divisions were
        // changed, not how the editor was closed.
        editor->reject(); // the result does not matter
    });
    QVERIFY(Divisions::runEditor(nullptr));
    QVERIFY2(refusal.contains("участников соревнований: 1"), qPrintable(refusal));
    QVERIFY(!divisionRow(db, added).isEmpty());

    // The new division is usable at once.
    QCOMPARE(AppContext::instance()->divizionNames().value(QString::number(added)),
             QStringLiteral("Составной лук"));
    AddArcher form;
    // findData() returns -1 when the id is absent, so this shows that a form built now offers the
    // new division.
    QVERIFY(form.category->findData(added) >= 0);

    // An editor closed without a change reports none.
    whenShown("EditDivizions", [](QWidget *w) { static_cast<QDialog *>(w)->accept(); });
    QVERIFY(!Divisions::runEditor(nullptr));
}

void TestDivisions::disciplinesDialogRows()
{
    TestDatabase db;
    const int comp = db.addCompetition("Кубок");
    db.addRound(comp, 1, 70, 12, 72, 0);
    // Makes the order differ from the ids: with od 3, 1 and 2 for divisions 1, 2 and 3, the dialog
    // must list them as 2, 3, 1.
    db.exec("UPDATE divizions SET od = 3 WHERE id = 1");
    db.exec("UPDATE divizions SET od = 1 WHERE id = 2");
    db.exec("UPDATE divizions SET od = 2 WHERE id = 3");
    db.insert("disciplines",
              {{"comp_id", comp}, {"category", 3}, {"gender", 1}, {"title", "Своя"}, {"final", 1}});
    // The orders were changed by plain SQL, behind the back of the cached division list, so the
    // list is requested afresh before the dialog is built.
    AppContext::instance()->divizions(true);

    Disciplines dialog(nullptr, comp);
    // Three divisions times two genders. The edit, category and gender lists run in parallel:
    // index 3 is division 3 with gender 1 in each of them.
    QCOMPARE(dialog.qualificationEdits.size(), 6);
    QCOMPARE(dialog.finalEdits.size(), 6);
    QCOMPARE(dialog.qualificationCategories, (QList<int>{2, 2, 3, 3, 1, 1}));
    QCOMPARE(dialog.qualificationGenders, (QList<int>{0, 1, 0, 1, 0, 1}));
    QCOMPARE(dialog.finalCategories, dialog.qualificationCategories);

    auto *rows = dialog.findChild<QFormLayout *>("formLayout_4");
    QVERIFY(rows);
    // Form row 1 is division 2 with gender 1, the second entry of the lists above.
    auto *label = qobject_cast<QLabel *>(rows->itemAt(1, QFormLayout::LabelRole)->widget());
    QCOMPARE(label->text(), QStringLiteral("Классический лук, Женский"));

    // The title was stored with final = 1, so it appears among the finals and the qualification
    // field at the same index stays empty.
    QCOMPARE(dialog.finalEdits.at(3)->text(), QStringLiteral("Своя"));
    QVERIFY(dialog.qualificationEdits.at(3)->text().isEmpty());
    // The composed title is shown as a placeholder only. The field's text stays empty, so a
    // default is not mistaken for a title someone typed.
    QCOMPARE(dialog.qualificationEdits.at(0)->placeholderText(),
             AppContext::instance()->disciplineTitle(comp, 2, 0, true, false));
    QVERIFY(dialog.qualificationEdits.at(0)->placeholderText().contains("70м(72 выстр.)"));
}

void TestDivisions::disciplineTitlesStored()
{
    TestDatabase db;
    const int comp = db.addCompetition("Кубок");
    const int other = db.addCompetition("Другой");
    // A title for the same division and gender in another competition. It must survive everything
    // below, including the removal of this competition's titles.
    db.insert("disciplines",
              {{"comp_id", other}, {"category", 2}, {"gender", 0}, {"title", "Чужая"}});
    AppContext *ctx = AppContext::instance();
    // Remembered while the competition has no titles of its own, for comparison once they have
    // been removed again.
    const QString composed = ctx->disciplineTitle(comp, 2, 0, true, false);

    // Opens the dialog, fills both fields of division 2 with gender 0 and closes it either way,
    // returning what runDisciplines() reports. The fields are found by division and gender, so the
    // order of the rows does not matter.
    auto setTitles = [&](const QString &qualification, const QString &final, bool accept) {
        whenShown("Disciplines", [=](QWidget *w) {
            auto *d = static_cast<Disciplines *>(w);
            for (int i = 0; i < d->qualificationEdits.size(); ++i) {
                if (d->qualificationCategories[i] == 2 && d->qualificationGenders[i] == 0)
                    d->qualificationEdits[i]->setText(qualification);
                if (d->finalCategories[i] == 2 && d->finalGenders[i] == 0)
                    d->finalEdits[i]->setText(final);
            }
            accept ? d->accept() : d->reject();
        });
        return runDisciplines(nullptr, comp);
    };

    QVERIFY(setTitles("Классика 70м", "Классика финал", true));
    QCOMPARE(ctx->disciplineTitle(comp, 2, 0, false, false), QStringLiteral("Классика 70м"));
    QCOMPARE(ctx->disciplineTitle(comp, 2, 0, false, true), QStringLiteral("Классика финал"));
    // Qualification and final titles are separate rows, hence two for one division and gender.
    QCOMPARE(db.value("SELECT COUNT(*) FROM disciplines WHERE comp_id = ?", {comp}).toInt(), 2);

    QVERIFY(!setTitles("Отменено", "", false));
    QCOMPARE(ctx->disciplineTitle(comp, 2, 0, false, false), QStringLiteral("Классика 70м"));

    // Emptied fields remove the titles: the composed defaults apply again.
    QVERIFY(setTitles("", "", true));
    // Emptying a field deletes its row instead of storing an empty title, which lets the composed
    // one come through again.
    QCOMPARE(db.value("SELECT COUNT(*) FROM disciplines WHERE comp_id = ?", {comp}).toInt(), 0);
    QCOMPARE(ctx->disciplineTitle(comp, 2, 0, false, false), composed);
    QCOMPARE(db.value("SELECT title FROM disciplines WHERE comp_id = ?", {other}).toString(),
             QStringLiteral("Чужая"));
}

// Creates a full QApplication, which the widgets and dialogs of these tests need.
QTEST_MAIN(TestDivisions)
#include "tst_divisions.moc"
