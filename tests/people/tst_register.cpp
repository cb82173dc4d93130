/*
 * Exercises the register of people, the archers copied from it into competitions, and the forms
 * and table delegates that edit both. A typical test builds a fresh TestDatabase, prepares rows
 * through ArcherCommands or SQL, arms a whenShown() callback, then calls the method that runs the
 * dialog. The callback has to be armed first, because the call returns after the dialog has
 * closed. Results are then read back by SQL, and db.dump() taken before and after shows that a
 * refused or cancelled action wrote nothing. Form warnings go through DialogHooks into a list
 * shared by the test methods.
 */
#include "core/appcontext.h"
#include "mainwindow/dialoghooks.h"
#include "mainwindow/people/archercommands.h"
#include "mainwindow/people/archerform.h"
#include "mainwindow/people/peoples.h"
#include "scoring/delegates.h"

#include "dialogdriver.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// The standard person of these tests; only the last name varies, so person("Орлов") stored and
// read back gives exactly kPersonValues. The birth date is dd.MM.yyyy text, while level, category
// and gender are numeric codes. A change to a value here needs the same change in kPersonValues
// and in the archers comparison of createPersonAndAddToCompetition().
ArcherData person(const QString &lastname)
{
    ArcherData d;
    d.lastname = lastname;
    d.firstname = "Иван";
    d.middlename = "Петрович";
    d.bdate = "05.03.2001";
    d.level = 7;
    d.category = 2;
    d.gender = 0;
    d.city = "Томск";
    d.region = "Томская обл.";
    d.dept = "ДОСААФ";
    d.traner = "Сидоров";
    d.phone = "123";
    d.school = "СШОР";
    d.misc = "заметка";
    return d;
}

// Fills the visible person fields of an archer form.
void fill(AddArcher *f, const ArcherData &d)
{
    f->lastname->setText(d.lastname);
    f->firstname->setText(d.firstname);
    f->middlename->setText(d.middlename);
    // The format must match the text in ArcherData: "05.03.2001" is 5 March. Text that does not
    // parse gives an invalid QDate.
    f->bdate->setDate(QDate::fromString(d.bdate, "dd.MM.yyyy"));
    // A level code is also the row of its combo box, so level 7 selects row 7. Gender works the
    // same way.
    f->level->setCurrentIndex(d.level);
    // A division is looked up by the id kept as item data, since its row need not equal its id. An
    // id without an entry gives -1, which clears the selection.
    f->category->setCurrentIndex(f->category->findData(d.category));
    f->gender->setCurrentIndex(d.gender);
    f->city->setText(d.city);
    f->region->setText(d.region);
    f->vedomstvo->setText(d.dept);
    f->traner->setText(d.traner);
    f->phone->setText(d.phone);
    f->school->setText(d.school);
    f->misc->setText(d.misc);
}

// Reads the first record of a query as text, in the order of the SELECT; the SQL must have one
// placeholder, which takes the id. Without a record the list is empty, so a comparison with
// expected values fails. NULL and an empty string both come out as "", so a test that cares about
// the difference has to ask for isNull() itself.
QStringList row(TestDatabase &db, const QString &sql, int id)
{
    QSqlQuery q = db.exec(sql, {id});
    QStringList values;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
    return values;
}

// Presses OK of a form that was filled; returns whether the form is still open (then it is
// cancelled, as a user gives up after the warning).
bool pressOkKeptOpen(QWidget *form)
{
    auto *buttons = form->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    // click() runs the connected slots before it returns, so the visibility read next already
    // shows whether the form accepted its input.
    buttons->button(QDialogButtonBox::Ok)->click();
    const bool open = form->isVisible();
    // A form that refused its input is still inside its modal loop. Without the Cancel click the
    // call that opened it would not return and the test would hang.
    if (open)
        buttons->button(QDialogButtonBox::Cancel)->click();
    return open;
}

// The column order is the order of kPersonValues; row() pairs the two by position, so a column
// added here needs its value at the same place there.
const QString kPersonColumns =
    "SELECT firstname, lastname, middlename, bdate, level, category, "
    "gender, city, region, dept, traner, phone, school, misc FROM peoples WHERE id = ?";
const QStringList kPersonValues = {"Иван",    "Орлов", "Петрович", "05.03.2001",   "7",
                                   "2",       "0",     "Томск",    "Томская обл.", "ДОСААФ",
                                   "Сидоров", "123",   "СШОР",     "заметка"};

} // namespace

// Qt Test runs the private slots as tests, in the order of declaration. A slot ending in _data
// supplies the rows for the test of the same name, and init() and cleanup() run around each row,
// so a row starts with an empty warning list and a newly set hook.
class TestRegister : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_warnings.clear();
        // Replaces the warning box with a recorder: no modal box opens that would wait for a
        // click, and the text can be checked. The lambda holds this, and cleanup() takes it out
        // again after each test, a failed one included.
        DialogHooks::warning() = [this](QWidget *, const QString &, const QString &text) {
            m_warnings << text;
        };
    }
    void cleanup() { DialogHooks::reset(); }
    void levelDelegate_data();
    void levelDelegate();
    void levelDelegateWritesCodeOrName();
    void genderAndDivisionCells();
    void formCompletersAndDivisions();
    void createPersonAndAddToCompetition();
    void editWithoutCurrentRowDoesNothing();
    void editPersonUpdatesCompetitionCopies();
    void editArcherInForm();
    void archerFormTypedValues_data();
    void archerFormTypedValues();
    void registerFormTypedNames_data();
    void registerFormTypedNames();
    void storesRefuseOnTheirOwn_data();
    void storesRefuseOnTheirOwn();
    void droppedReason_data();
    void droppedReason();
    void deleteArcherRemovesItsRows();
    void deletePersonUnlinksArchers();
    void registerStoresGeometryOnEsc();

private:
    // Warning texts since init(), in the order they were raised. Tests of refused input expect
    // exactly one, tests of accepted input expect none.
    QStringList m_warnings;
};

// In mode 0 the cell holds a code from 0 to 10, as a number or as numeric text, and is drawn as a
// short name: 7 and "7" both give "КМС". Codes just outside that range, 11 and -1, and text that
// is no number are drawn as nothing. In mode 1 the cell holds the name itself. Mode 2 differs from
// mode 0 at code 0, which becomes a single blank instead of "бр".
void TestRegister::levelDelegate_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("code 0 in code mode")         << 0 << QVariant(0)      << "бр";
    QTest::newRow("code 7 as text")              << 0 << QVariant("7")    << "КМС";
    QTest::newRow("code 10")                     << 0 << QVariant(10)     << "ЗМС";
    QTest::newRow("code 11 from an import")      << 0 << QVariant(11)     << "";
    QTest::newRow("negative code")               << 0 << QVariant(-1)     << "";
    QTest::newRow("no number")                   << 0 << QVariant("abc")  << "";
    QTest::newRow("name mode shows the text")    << 1 << QVariant("КМС")  << "КМС";
    QTest::newRow("other mode: 0 is a blank")    << 2 << QVariant(0)      << " ";
    // clang-format on
}

void TestRegister::levelDelegate()
{
    QFETCH(int, mode);
    QFETCH(QVariant, cell);
    QFETCH(QString, shown);
    LevelDelegate d(nullptr, mode);
    QCOMPARE(d.textFor(cell), shown);
}

// Takes a cell through the editor round trip in both modes: createEditor(), setEditorData(), a new
// choice, setModelData(). Column 0 of the model holds a code and column 1 a name, so each delegate
// must write back the kind of value it found.
void TestRegister::levelDelegateWritesCodeOrName()
{
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), 7);
    model.setData(model.index(0, 1), "КМС");
    QWidget host;
    LevelDelegate codes(nullptr, 0), names(nullptr, 1);

    // The editor is a child of host and is also owned by the unique_ptr. That works because host
    // is declared earlier and so destroyed later: the editor goes first and removes itself from
    // its parent, and nothing is deleted twice.
    std::unique_ptr<QWidget> e0(codes.createEditor(&host, {}, model.index(0, 0)));
    auto *combo0 = qobject_cast<QComboBox *>(e0.get());
    QVERIFY(combo0);
    // Eleven entries are the codes 0 to 10, one per row, which lets the row serve as the code.
    QCOMPARE(combo0->count(), 11);
    codes.setEditorData(combo0, model.index(0, 0));
    QCOMPARE(combo0->currentText(), QStringLiteral("КМС"));
    combo0->setCurrentIndex(8);
    codes.setModelData(combo0, &model, model.index(0, 0));
    QCOMPARE(model.data(model.index(0, 0)).toInt(), 8); // the code, not "МС"

    std::unique_ptr<QWidget> e1(names.createEditor(&host, {}, model.index(0, 1)));
    auto *combo1 = qobject_cast<QComboBox *>(e1.get());
    // The first entry is a blank in name mode, where code mode shows "бр" for code 0.
    QCOMPARE(combo1->itemText(0), QStringLiteral(" "));
    names.setEditorData(combo1, model.index(0, 1));
    QCOMPARE(combo1->currentText(), QStringLiteral("КМС"));
    // Row 9 has to arrive in the model as the text "МСМК", not as the number 9.
    combo1->setCurrentIndex(9);
    names.setModelData(combo1, &model, model.index(0, 1));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("МСМК"));
}

void TestRegister::genderAndDivisionCells()
{
    TestDatabase db;
    AppContext::instance()->divizionNames(true);
    GenderDelegate gender(nullptr);
    CategoryDelegate category(nullptr);
    QCOMPARE(gender.textFor(1), QStringLiteral("Женский"));
    QCOMPARE(gender.textFor(3), QStringLiteral("Юниорка"));
    QCOMPARE(gender.textFor(4), QString());
    // The division id is accepted as text as well as a number.
    QCOMPARE(category.textFor("2"), QStringLiteral("Классический лук"));
    QCOMPARE(category.textFor(99), QString()); // a removed division is drawn blank
    QWidget host;
    QStandardItemModel model(1, 1);
    // A null editor tells the item view not to start editing, so division and gender cells are
    // read-only in place.
    QCOMPARE(category.createEditor(&host, {}, model.index(0, 0)), nullptr);
    QCOMPARE(gender.createEditor(&host, {}, model.index(0, 0)), nullptr);
}

void TestRegister::formCompletersAndDivisions()
{
    TestDatabase db;
    AppContext::instance()->divizions(true);
    // Covers the cases the city completer must sort out: an exact duplicate, a variant in case, an
    // empty string and, from the next insert, NULL.
    for (const char *city : {"Томск", "томск", "", "Омск", "Томск"})
        db.exec("INSERT INTO peoples (lastname, city) VALUES('x', ?)", {QString::fromUtf8(city)});
    db.exec("INSERT INTO peoples (lastname) VALUES('y')"); // city NULL

    AddArcher form;
    auto *model = qobject_cast<QStringListModel *>(form.city->completer()->model());
    QVERIFY(model);
    QStringList cities = model->stringList();
    // Sorted so that the test does not depend on the order of the query. QStringList::sort()
    // compares case-sensitively by character code, which puts the capital "Т" before the small "т"
    // and gives the order expected below.
    cities.sort();
    // Six people leave three cities: the second "Томск", the empty string and the NULL are
    // dropped, while "томск" stays a separate entry because duplicates are matched by exact text.
    QCOMPARE(cities, (QStringList{"Омск", "Томск", "томск"}));
    QCOMPARE(form.city->completer()->caseSensitivity(), Qt::CaseInsensitive);

    QCOMPARE(form.category->count(), 3);
    // Looks the division up by id 3 through findData(), the same way fill() selects one, so the
    // test does not rely on the row order.
    QCOMPARE(form.category->itemText(form.category->findData(3)),
             QStringLiteral("Традиционный лук"));
    QCOMPARE(form.shift->text(), QStringLiteral("1"));
    QVERIFY(form.addComp->isChecked());
    QVERIFY(form.updatePeople->isChecked());
    QVERIFY(!form.finals->isChecked());
}

// Follows a new person from the register form into the peoples table, out through the addMan
// signal, and into a competition as an archer row. The signal is only observed by a spy here; the
// copy into the competition is made by calling addFromRegister() directly with the id the signal
// carried.
void TestRegister::createPersonAndAddToCompetition()
{
    TestDatabase db;
    const int comp = db.addCompetition("Кубок");
    auto *peoples = new Peoples(nullptr);
    QSignalSpy added(peoples, &Peoples::addMan);

    ArcherData typed = person("Орлов");
    whenShown("AddArcher", [&](QWidget *w) {
        auto *f = static_cast<AddArcher *>(w);
        // The form is shared with the editing of a competitor. Opened from the register it must
        // hide the fields that belong to a competition entry.
        QVERIFY(f->target->isHidden() && f->shift->isHidden() && f->finals->isHidden()
                && f->updatePeople->isHidden());
        fill(f, typed);
        f->accept();
    });
    peoples->createMan();
    QCOMPARE(added.size(), 1);
    // The first argument of addMan is the id of the person in peoples, and it is what links the
    // archer row later.
    const int id = added.at(0).at(0).toInt();
    QCOMPARE(row(db, kPersonColumns, id), kPersonValues);
    QCOMPARE(peoples->model->rowCount(), 1); // the list was read again

    // Without "Добавить в соревнования" nobody is asked to add the person.
    whenShown("AddArcher", [&](QWidget *w) {
        auto *f = static_cast<AddArcher *>(w);
        fill(f, person("Волков"));
        f->addComp->setChecked(false);
        f->accept();
    });
    peoples->createMan();
    QCOMPARE(added.size(), 1);
    // Row 1 must be "Волков", the person inserted second, so his id is one more than the first.
    // Ordered by last name he would be in row 0 instead. The double click asks to add him although
    // the check box was off when he was created.
    peoples->doubleClick(peoples->model->index(1, 1));
    QCOMPARE(added.size(), 2);
    QCOMPARE(added.at(1).at(0).toInt(), id + 1);
    // Created without a parent, so the test has to delete it.
    delete peoples;

    // Into the competition: a copy of every field of the person form, the note included,
    // linked by people_id.
    QVERIFY(ArcherCommands::addFromRegister(comp, id));
    QCOMPARE(row(db,
                 "SELECT firstname, lastname, middlename, bdate, level, category, gender, city, "
                 "region, dept, traner, phone, school, misc, comp_id, people_id, target, shift "
                 "FROM archers WHERE people_id = ?",
                 id),
             (QStringList{"Иван", "Орлов", "Петрович", "05.03.2001", "7", "2", "0", "Томск",
                          "Томская обл.", "ДОСААФ", "Сидоров", "123", "СШОР", "заметка",
                          QString::number(comp), QString::number(id), "", "1"}));
    // Comparing whole dumps catches a stray write to any table, not just to archers.
    const QString before = db.dump();
    QVERIFY(!ArcherCommands::addFromRegister(comp, id));  // already an archer there
    QVERIFY(!ArcherCommands::addFromRegister(comp, 999)); // no such person
    QCOMPARE(db.dump(), before);
}

// With no row selected there is no current person, and editMan() must neither open the form nor
// emit updateMan. The archer typed in by hand has people_id 0, the value that a missing selection
// could be mistaken for.
void TestRegister::editWithoutCurrentRowDoesNothing()
{
    TestDatabase db;
    const int comp = db.addCompetition("Кубок");
    ArcherCommands::insertPerson(person("Орлов"));
    const int typedIn = db.addArcher(comp, "Ручной", "Ввод", 1, 0); // people_id 0
    const QString before = db.dump();

    auto *peoples = new Peoples(nullptr);
    QSignalSpy updated(peoples, &Peoples::updateMan);
    // The form would be run with exec(), so it is either shown and closed while editMan()
    // runs or not at all. The watcher lives only as long as the call: a poll left pending
    // after the test would act on a later test's form.
    bool formShown = false;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // If editMan() did run the form, this timer would still fire inside the modal loop. It
        // notes the form and closes it, so the test fails at the check below instead of hanging.
        if (auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            formShown = true;
            form->accept();
        }
    });
    watcher.start();
    peoples->editMan();
    watcher.stop();
    QVERIFY(!formShown);
    QCOMPARE(updated.size(), 0);
    delete peoples;

    // An update for "person 0" would overwrite every archer typed in directly.
    QCOMPARE(ArcherCommands::updateFromRegister(comp, 0), ArcherCommands::RegisterUpdate::Ignored);
    QCOMPARE(db.value("SELECT lastname FROM archers WHERE id = ?", {typedIn}).toString(),
             QStringLiteral("Ручной"));
    QCOMPARE(db.dump(), before); // opening and reading the register wrote nothing
}

// Changes a person in the register and carries the change into one competition. The setup has two
// archers linked to him in that competition, one in another competition, and a second person who
// competes nowhere, so the test shows both what the update reaches and what it leaves alone.
void TestRegister::editPersonUpdatesCompetitionCopies()
{
    TestDatabase db;
    const int comp = db.addCompetition("Кубок");
    const int otherComp = db.addCompetition("Другой");
    const int id = ArcherCommands::insertPerson(person("Орлов"));
    const int stranger = ArcherCommands::insertPerson(person("Чужой"));
    QVERIFY(ArcherCommands::addFromRegister(comp, id));
    QVERIFY(ArcherCommands::addFromRegister(otherComp, id));
    // A second archer of the competition carrying the same person.
    const int twin = db.addArcher(
        comp, "Орлов", "Иван", 2, 0,
        {{"people_id", id}, {"target", "4b"}, {"shift", 2}, {"traner", "Свой"}, {"phone", "555"}});

    auto *peoples = new Peoples(nullptr);
    QSignalSpy updated(peoples, &Peoples::updateMan);
    // Row 0 is the person inserted first; currentId() is checked so that the edit below is known
    // to act on him.
    peoples->archers->selectRow(0);
    QCOMPARE(peoples->currentId(), id);
    whenShown("AddArcher", [&](QWidget *w) {
        auto *f = static_cast<AddArcher *>(w);
        QCOMPARE(f->lastname->text(), QStringLiteral("Орлов"));
        QCOMPARE(f->misc->text(), QStringLiteral("заметка"));
        f->lastname->setText("Орлов-Новый");
        f->city->setText("Омск");
        f->traner->setText("Новый тренер");
        f->level->setCurrentIndex(8);
        f->accept();
    });
    peoples->editMan();
    QCOMPARE(updated.size(), 1);
    QCOMPARE(updated.at(0).at(0).toInt(), id);
    QCOMPARE(db.value("SELECT traner FROM peoples WHERE id = ?", {id}).toString(),
             QStringLiteral("Новый тренер"));
    delete peoples;

    // The edit changed the peoples row; the copies in archers are brought up to date by this call,
    // which takes one competition and the id that updateMan reported.
    QCOMPARE(ArcherCommands::updateFromRegister(comp, id), ArcherCommands::RegisterUpdate::Updated);
    // Ordering by id puts the archer made by addFromRegister() first and the twin second. The
    // failing third next() at the end proves there are exactly two.
    QSqlQuery q = db.exec("SELECT lastname, city, level, target, shift, traner, phone FROM archers "
                          "WHERE comp_id = ? AND people_id = ? ORDER BY id",
                          {comp, id});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Орлов-Новый"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("Омск"));
    QCOMPARE(q.value(2).toInt(), 8);
    QCOMPARE(q.value(5).toString(), QStringLiteral("Сидоров")); // coach not carried
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Орлов-Новый"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("4b"));
    QCOMPARE(q.value(4).toInt(), 2);
    QCOMPARE(q.value(5).toString(), QStringLiteral("Свой"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("555"));
    QVERIFY(!q.next());
    QCOMPARE(db.value("SELECT lastname FROM archers WHERE comp_id = ?", {otherComp}).toString(),
             QStringLiteral("Орлов")); // another competition keeps its copy
    Q_UNUSED(twin);

    // A person who exists in the register but has no archer in this competition gives a result of
    // its own, distinct from Ignored, the answer for person id 0.
    QCOMPARE(ArcherCommands::updateFromRegister(comp, stranger),
             ArcherCommands::RegisterUpdate::NotInCompetition);
}

// Runs editArcher() several times on one archer, each run building on the rows the last one left:
// cancel, accept with the register updated, accept without it, and an unknown level code. The
// order of the blocks matters, because the later checks expect the first name "Иоанн" stored by
// the second run.
void TestRegister::editArcherInForm()
{
    TestDatabase db;
    const int comp = db.addCompetition("Кубок");
    const int man = ArcherCommands::insertPerson(person("Орлов"));
    QVERIFY(ArcherCommands::addFromRegister(comp, man));
    const int archer = db.value("SELECT id FROM archers WHERE people_id = ?", {man}).toInt();
    // Sets a known start value, so that the unchecked box in the form and the later "1" in the row
    // both prove something.
    db.exec("UPDATE archers SET final = 0 WHERE id = ?", {archer});

    // Cancel writes nothing.
    const QString before = db.dump();
    whenShown("AddArcher", [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    QVERIFY(!ArcherCommands::editArcher(nullptr, archer));
    QCOMPARE(db.dump(), before);

    whenShown("AddArcher", [](QWidget *w) {
        auto *f = static_cast<AddArcher *>(w);
        QVERIFY(f->addComp->isHidden());
        QVERIFY(!f->finals->isChecked());
        QCOMPARE(f->shift->text(), QStringLiteral("1"));
        f->shift->setText("2");
        // The target is normalised when it is stored: the capital Cyrillic letter becomes the
        // small Latin "a", giving "5a" in the row below.
        f->target->setText("5\u0410"); // typed with the Cyrillic А
        f->finals->setChecked(true);
        f->firstname->setText("Иоанн");
        f->misc->setText("новое");
        f->updatePeople->setChecked(true);
        f->accept();
    });
    QVERIFY(ArcherCommands::editArcher(nullptr, archer));
    QCOMPARE(
        row(db, "SELECT shift, target, final, firstname, misc FROM archers WHERE id = ?", archer),
        (QStringList{"2", "5a", "1", "Иоанн", "новое"}));
    // The register entry receives the person fields only.
    QCOMPARE(row(db, "SELECT firstname, misc FROM peoples WHERE id = ?", man),
             (QStringList{"Иоанн", "новое"}));

    // Without "Обновить в списке людей" the register stays as it is.
    whenShown("AddArcher", [](QWidget *w) {
        auto *f = static_cast<AddArcher *>(w);
        f->firstname->setText("Иван");
        f->updatePeople->setChecked(false);
        f->accept();
    });
    QVERIFY(ArcherCommands::editArcher(nullptr, archer));
    QCOMPARE(db.value("SELECT firstname FROM peoples WHERE id = ?", {man}).toString(),
             QStringLiteral("Иоанн"));

    // A level code outside the table (from an import) survives an edit that leaves it alone.
    db.exec("UPDATE archers SET level = 15 WHERE id = ?", {archer});
    whenShown("AddArcher", [](QWidget *w) {
        auto *f = static_cast<AddArcher *>(w);
        // Code 15 has no entry in the combo box, so the form shows no level. Storing the selection
        // as it stands would lose the 15, hence the check that it is still there after OK.
        QCOMPARE(f->level->currentText(), QString());
        f->accept();
    });
    QVERIFY(ArcherCommands::editArcher(nullptr, archer));
    QCOMPARE(db.value("SELECT level FROM archers WHERE id = ?", {archer}).toInt(), 15);

    // The in-place cells of the archers table.
    QCOMPARE(ArcherCommands::setTarget(archer, " 12в "), QStringLiteral("12b"));
    ArcherCommands::setShift(archer, "3");
    ArcherCommands::setFinal(archer, false);
    QCOMPARE(row(db, "SELECT target, shift, final FROM archers WHERE id = ?", archer),
             (QStringList{"12b", "3", "0"}));
}

// Values typed into the archer form of a competitor, as a user edits him and presses OK:
// stored as the competition file takes them back, or refused with a warning that names the
// field while the form stays open, and nothing is written.
void TestRegister::archerFormTypedValues_data()
{
    // The field name does double duty: it is the object name of the line edit in the form and the
    // column name in archers. A new row must use a name that is valid for both.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("outcome"); // refused: the warning's start; else the stored value
    // Just the start of the warning; the full text goes on to quote the typed value, as the row
    // with the word shows. The test therefore compares with startsWith().
    const QString shiftRange = QStringLiteral("Смена: нужно целое число от 1 до 99");
    const QString noLastname = QStringLiteral("Фамилия: нужен непустой текст");
    // clang-format off
    QTest::newRow("last name left empty")  << "lastname"   << ""    << true  << noLastname;
    QTest::newRow("last name of blanks")   << "lastname"   << "  "  << true  << noLastname;
    QTest::newRow("shift as a word")       << "shift"      << "две" << true
        << QStringLiteral("Смена: нужно целое число от 1 до 99, а введено \"две\"");
    QTest::newRow("shift 0")               << "shift"      << "0"   << true  << shiftRange;
    QTest::newRow("shift 100")             << "shift"      << "100" << true  << shiftRange;
    // A number followed by a letter is refused as a whole, not read as 1.
    QTest::newRow("shift 1а")              << "shift"      << "1а"  << true  << shiftRange;
    QTest::newRow("shift left empty")      << "shift"      << ""    << true  << shiftRange;
    // The upper bound itself is accepted; together with the row for 100 this fixes the range from
    // both sides.
    QTest::newRow("shift 99")              << "shift"      << "99"  << false << "99";
    QTest::newRow("first name left empty") << "firstname"  << ""    << false << "";
    QTest::newRow("patronymic left empty") << "middlename" << ""    << false << "";
    // clang-format on
}

void TestRegister::archerFormTypedValues()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, outcome);
    TestDatabase db;
    const int comp = db.addCompetition("Кубок");
    const int man = ArcherCommands::insertPerson(person("Орлов"));
    QVERIFY(ArcherCommands::addFromRegister(comp, man));
    const int archer = db.value("SELECT id FROM archers WHERE people_id = ?", {man}).toInt();
    const QString before = db.dump();

    bool keptOpen = false;
    whenShown("AddArcher", [&](QWidget *w) {
        w->findChild<QLineEdit *>(field)->setText(typed);
        // Records whether OK was refused. In that case the helper also cancels the form, which is
        // why editArcher() then returns false.
        keptOpen = pressOkKeptOpen(w);
    });
    const bool stored = ArcherCommands::editArcher(nullptr, archer);
    if (refused) {
        QVERIFY(!stored);
        QVERIFY(keptOpen);
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY2(m_warnings.first().startsWith(outcome), qPrintable(m_warnings.first()));
        QCOMPARE(db.dump(), before);
    } else {
        QVERIFY(stored);
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join('\n')));
        QCOMPARE(
            db.value(QStringLiteral("SELECT %1 FROM archers WHERE id = ?").arg(field), {archer})
                .toString(),
            outcome);
    }
}

// The person form of the register: a blank last name is refused with a warning while the
// form stays open, whether a person is created or edited; a blank first name is taken.
void TestRegister::registerFormTypedNames_data()
{
    // The flag chooses between createMan() and editMan(), which run the same form and must apply
    // the same rule to the last name.
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("lastname");
    QTest::addColumn<QString>("firstname");
    QTest::addColumn<bool>("refused");
    // clang-format off
    QTest::newRow("new, last name left empty")  << true  << ""      << "Иван" << true;
    QTest::newRow("new, last name of blanks")   << true  << "   "   << "Иван" << true;
    QTest::newRow("new, first name left empty") << true  << "Орлов" << ""     << false;
    QTest::newRow("edit, last name left empty") << false << ""      << "Иван" << true;
    QTest::newRow("edit, first name emptied")   << false << "Орлов" << ""     << false;
    // clang-format on
}

void TestRegister::registerFormTypedNames()
{
    QFETCH(bool, create);
    QFETCH(QString, lastname);
    QFETCH(QString, firstname);
    QFETCH(bool, refused);
    TestDatabase db;
    const int existing = ArcherCommands::insertPerson(person("Волков"));
    const QString before = db.dump();
    auto *peoples = new Peoples(nullptr);
    // editMan() acts on the current row and does nothing without one, so the only person is
    // selected first.
    peoples->archers->selectRow(0);

    bool keptOpen = false;
    whenShown("AddArcher", [&](QWidget *w) {
        auto *f = static_cast<AddArcher *>(w);
        f->lastname->setText(lastname);
        f->firstname->setText(firstname);
        // Keeps the test to the register itself: an accepted new person does not raise the request
        // to add him to a competition.
        f->addComp->setChecked(false);
        keptOpen = pressOkKeptOpen(w);
    });
    create ? peoples->createMan() : peoples->editMan();
    delete peoples;
    if (refused) {
        QVERIFY(keptOpen);
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY2(m_warnings.first().startsWith("Фамилия: нужен непустой текст"),
                 qPrintable(m_warnings.first()));
        QCOMPARE(db.dump(), before);
    } else {
        QVERIFY(!keptOpen);
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join('\n')));
        const int id = create ? db.value("SELECT max(id) FROM peoples").toInt() : existing;
        // Had nothing been inserted, max(id) would be the person created in the setup; the
        // different id shows that a new row was made.
        QVERIFY(!create || id != existing);
        QCOMPARE(row(db, "SELECT lastname, firstname FROM peoples WHERE id = ?", id),
                 (QStringList{lastname, firstname}));
    }
}

// The functions beneath the forms refuse such values whoever calls them: nothing written,
// and they say why.
void TestRegister::storesRefuseOnTheirOwn_data()
{
    // The writer is the name of the ArcherCommands function the row calls. The rows that test a
    // last name carry the valid shift "1", and those that test a shift carry a valid last name, so
    // each refusal has a single cause.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("lastname");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QString>("reason");
    const QString noLastname = QStringLiteral("Фамилия: нужен непустой текст");
    const QString shiftRange = QStringLiteral("Смена: нужно целое число от 1 до 99");
    // clang-format off
    QTest::newRow("new person, last name left empty") << "insertPerson" << ""      << "1"   << noLastname;
    QTest::newRow("person, last name of blanks")      << "updatePerson" << " "     << "1"   << noLastname;
    QTest::newRow("archer, last name left empty")     << "writeArcher"  << ""      << "1"   << noLastname;
    QTest::newRow("archer, shift as a word")          << "writeArcher"  << "Орлов" << "две" << shiftRange;
    QTest::newRow("archer, shift 0")                  << "writeArcher"  << "Орлов" << "0"   << shiftRange;
    QTest::newRow("archer, shift 100")                << "writeArcher"  << "Орлов" << "100" << shiftRange;
    // A person left with a blank last name by an older version is not carried into the
    // competition's copies.
    QTest::newRow("register person without a last name") << "updateFromRegister" << "" << "1" << "";
    // clang-format on
}

void TestRegister::storesRefuseOnTheirOwn()
{
    QFETCH(QString, writer);
    QFETCH(QString, lastname);
    QFETCH(QString, shift);
    QFETCH(QString, reason);
    TestDatabase db;
    const int comp = db.addCompetition("Кубок");
    const int man = ArcherCommands::insertPerson(person("Орлов"));
    QVERIFY(ArcherCommands::addFromRegister(comp, man));
    const int archer = db.value("SELECT id FROM archers WHERE people_id = ?", {man}).toInt();
    // The blank name is put in by SQL, since updatePerson() would refuse it. This has to happen
    // before the dump is taken, otherwise the setup itself would count as a change.
    if (writer == QLatin1String("updateFromRegister"))
        db.exec("UPDATE peoples SET lastname = ? WHERE id = ?", {lastname, man});
    const QString before = db.dump();

    ArcherData typed = person(lastname);
    typed.shift = shift;
    QString why;
    if (writer == QLatin1String("updateFromRegister"))
        QCOMPARE(ArcherCommands::updateFromRegister(comp, man),
                 ArcherCommands::RegisterUpdate::Ignored);
    else if (writer == QLatin1String("insertPerson"))
        QCOMPARE(ArcherCommands::insertPerson(typed, &why), 0);
    else if (writer == QLatin1String("updatePerson"))
        QVERIFY(!ArcherCommands::updatePerson(man, typed, &why));
    else
        QVERIFY(!ArcherCommands::writeArcher(archer, typed, true, &why));
    if (!reason.isEmpty())
        QVERIFY2(why.startsWith(reason), qPrintable(why));
    QCOMPARE(db.dump(), before);
}

void TestRegister::droppedReason_data()
{
    // Dropped is both the flag expected in the row and the answer expected from askDropped().
    // Accepting an empty reason and cancelling end the same way: the flag goes to 0 and the
    // comment is cleared, even when a reason had been typed before Cancel.
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<QString>("comment");
    QTest::newRow("reason given") << true << "травма" << 1 << "травма";
    QTest::newRow("empty reason accepted") << true << "" << 0 << "";
    QTest::newRow("dialog cancelled") << false << "травма" << 0 << "";
}

void TestRegister::droppedReason()
{
    QFETCH(bool, accept);
    QFETCH(QString, reason);
    QFETCH(int, dropped);
    QFETCH(QString, comment);
    TestDatabase db;
    // The archer starts as dropped with an old comment, so each row has to replace or clear
    // existing values; an untouched row would fail the comparison.
    const int archer = db.addArcher(db.addCompetition("Кубок"), "Орлов", "Иван", 2, 0,
                                    {{"dropped", 1}, {"dropped_comment", "старое"}});
    whenShown("droppedReason", [=](QWidget *w) {
        auto *d = static_cast<QInputDialog *>(w);
        QCOMPARE(d->labelText(), QStringLiteral("Причина"));
        d->setTextValue(reason);
        accept ? d->accept() : d->reject();
    });
    QCOMPARE(ArcherCommands::askDropped(nullptr, archer), dropped == 1);
    QCOMPARE(row(db, "SELECT dropped, dropped_comment FROM archers WHERE id = ?", archer),
             (QStringList{QString::number(dropped), comment}));
    // row() turns NULL into "", so this separate check is what shows that a cleared comment is
    // stored as an empty string.
    QVERIFY(!db.value("SELECT dropped_comment FROM archers WHERE id = ?", {archer}).isNull());
}

// Gives two archers of the sample rows in the dependent tables, deletes one and checks that his
// references are gone while the other archer's row counts stay the same.
void TestRegister::deleteArcherRemovesItsRows()
{
    TestDatabase db;
    const TestDatabase::Sample s = db.fillSample();
    const int gone = s.archerIds.at(0), stays = s.archerIds.at(1);
    for (int a : {gone, stays}) {
        db.insert("finals", {{"comp_id", s.compId},
                             {"archer_id", a},
                             {"final", 8},
                             {"competitor", a == gone ? stays : gone}});
        db.insert(
            "final_shots",
            {{"comp_id", s.compId}, {"archer_id", a}, {"final", 8}, {"serie", 1}, {"result", 9}});
        db.insert("final_targets",
                  {{"comp_id", s.compId}, {"final", 8}, {"archer_id", a}, {"target", "1"}});
        db.insert("final_add_order", {{"archer_id", a}, {"forder", 1}});
        db.insert("team_members", {{"comp_id", s.compId}, {"team_id", 1}, {"archer_id", a}});
        db.insert("comp_results", {{"archer_id", a}, {"tens", 1}});
    }
    // The tables that refer to an archer through archer_id. The archers table is checked
    // separately, because its key is id.
    const QStringList tables = {"series",       "shots",        "round_results",
                                "finals",       "final_shots",  "final_add_order",
                                "team_members", "comp_results", "final_targets"};
    auto count = [&](const QString &table, int archer) {
        // A table name cannot be bound as a query parameter, so it is put into the text with
        // arg(); the archer id is bound.
        return db
            .value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE archer_id = ?").arg(table),
                   {archer})
            .toInt();
    };
    QMap<QString, int> staysBefore;
    // Taken before the deletion, because the number of rows the sample creates is not fixed here.
    for (const QString &t : tables)
        staysBefore[t] = count(t, stays);

    QVERIFY(ArcherCommands::deleteArcher(gone));
    QCOMPARE(db.value("SELECT COUNT(*) FROM archers WHERE id = ?", {gone}).toInt(), 0);
    for (const QString &t : tables) {
        QVERIFY2(count(t, gone) == 0, qPrintable(t));
        QVERIFY2(count(t, stays) == staysBefore[t], qPrintable(t));
    }
    // The opponent keeps his place in the final, with competitor set to 0 in place of the deleted
    // id.
    QCOMPARE(db.value("SELECT competitor FROM finals WHERE archer_id = ?", {stays}).toInt(), 0);
    // Two slots were inserted above, one per archer, and the loop has just shown none left for the
    // deleted one. A total of 2 therefore means that his slot was unlinked and not removed.
    QCOMPARE(db.value("SELECT COUNT(*) FROM final_targets").toInt(), 2); // the slot itself stays
}

void TestRegister::deletePersonUnlinksArchers()
{
    TestDatabase db;
    const int comp = db.addCompetition("Кубок");
    const int man = ArcherCommands::insertPerson(person("Орлов"));
    QVERIFY(ArcherCommands::addFromRegister(comp, man));

    auto *peoples = new Peoples(nullptr);
    peoples->archers->selectRow(0);
    // First round: rejecting the question must leave the person in the register.
    whenShown("confirmDeletePerson", [](QWidget *w) { static_cast<QMessageBox *>(w)->reject(); });
    peoples->deleteArcher();
    QCOMPARE(db.value("SELECT COUNT(*) FROM peoples").toInt(), 1);

    // Selected again so that the second attempt does not depend on the selection outlasting the
    // cancelled one.
    peoples->archers->selectRow(0);
    whenShown("confirmDeletePerson", [](QWidget *w) {
        auto *box = static_cast<QMessageBox *>(w);
        // With Cancel as the default button, pressing Enter at once does not delete anybody.
        QVERIFY(box->defaultButton() == box->button(QMessageBox::Cancel));
        box->button(QMessageBox::Ok)->click();
    });
    peoples->deleteArcher();
    QCOMPARE(db.value("SELECT COUNT(*) FROM peoples").toInt(), 0);
    QCOMPARE(peoples->model->rowCount(), 0);
    // The archer keeps its data but no longer points at a register entry that a new person
    // could inherit.
    QCOMPARE(db.value("SELECT people_id FROM archers WHERE lastname = 'Орлов'").toInt(), 0);
    delete peoples;
}

void TestRegister::registerStoresGeometryOnEsc()
{
    TestDatabase db;
    QSettings *settings = AppContext::instance()->settings;
    // Drops any value left from an earlier run, so the non-empty value found at the end must have
    // been stored by this window.
    settings->remove("peoples_geometry");

    // The window deletes itself when closed, so a plain pointer would be left dangling. QPointer
    // becomes null at that moment, which is also how the test notices the release.
    QPointer<Peoples> peoples = new Peoples(nullptr);
    peoples->show();
    peoples->setGeometry(40, 50, 700, 300);
    QVERIFY(QTest::qWaitForWindowExposed(peoples));
    QTest::keyClick(peoples, Qt::Key_Escape);
    // Retries while events are processed, since the window need not be gone by the time keyClick()
    // returns.
    QTRY_VERIFY(peoples.isNull()); // released
    QVERIFY(!settings->value("peoples_geometry").toByteArray().isEmpty());

    QPointer<Peoples> again = new Peoples(nullptr);
    // The geometry is restored on construction, before any show(). Just the size is compared, not
    // the position.
    QCOMPARE(again->size(), QSize(700, 300));
    again->close();
    QTRY_VERIFY(again.isNull());
}

// Supplies main() with a QApplication, which the widgets need. The moc file included after it
// holds the meta-object code of the class, necessary because the Q_OBJECT class is declared in a
// source file and not in a header.
QTEST_MAIN(TestRegister)
#include "tst_register.moc"
