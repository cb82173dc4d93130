// The team editor's choice of candidates, driven through the real dialog: who the pop-up
// menu offers for each division, gender and kind of team, with the members already chosen,
// the limits of three and two members, and a stored team opened for editing.
#include "finals/addteam.h"
#include "finals/teamcommands.h"
#include "teamsfixture.h"

#include "dialogdriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// The editor's form widgets, by their object names.
template <class T>
T *part(QWidget *editor, const char *name)
{
    T *w = editor->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}
QPushButton *addButton(QWidget *e)
{
    return part<QPushButton>(e, "addArcher");
}
QPushButton *delButton(QWidget *e)
{
    return part<QPushButton>(e, "delArcher");
}
QListWidget *memberList(QWidget *e)
{
    return part<QListWidget>(e, "archers");
}
QComboBox *genderBox(QWidget *e)
{
    return part<QComboBox>(e, "gender");
}
QComboBox *categoryBox(QWidget *e)
{
    return part<QComboBox>(e, "category");
}

class TestTeamEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void init();
    void cleanup();
    void candidates_data();
    void candidates();
    void storedTeam();
    void divisionFollowsFirstMember();

private:
    // Clicks the add button and returns what the menu offered, choosing `pick`.
    QStringList offer(AddTeam &editor, const QString &pick = {});

    std::unique_ptr<TeamsFixture> fx;
    int comp = 0;
    QHash<QString, int> ids; // last name -> archer id
    int team = 0;            // recurve men: Григорьев
    int mixed = 0;           // recurve: Васильев and Егорова
};

void TestTeamEditor::init()
{
    fx = std::make_unique<TeamsFixture>();
    comp = fx->db.addCompetition(QStringLiteral("Командный турнир"));
    const struct
    {
        const char *last, *first;
        int category, gender;
    } archers[] = {
        {"Алексеев", "Антон", 2, 0}, {"Борисов", "Борис", 2, 0},   {"Васильев", "Виктор", 2, 0},
        {"Григорьев", "Глеб", 2, 0}, {"Дмитриева", "Дарья", 2, 1}, {"Егорова", "Елена", 2, 1},
        {"Жуков", "Захар", 1, 0},
    };
    ids.clear();
    for (const auto &a : archers)
        ids.insert(QString::fromUtf8(a.last),
                   fx->db.addArcher(comp, QString::fromUtf8(a.last), QString::fromUtf8(a.first),
                                    a.category, a.gender));
    // Someone of another competition is never offered.
    const int other = fx->db.addCompetition(QStringLiteral("Другой турнир"));
    fx->db.addArcher(other, QStringLiteral("Чужой"), QStringLiteral("Человек"), 2, 0);
    team = fx->addTeam(comp, QStringLiteral("Стрелы"), 2, 0, {ids["Григорьев"]});
    mixed = fx->addTeam(comp, QStringLiteral("Пара"), 2, 2, {ids["Васильев"], ids["Егорова"]});
    QVERIFY(team > 0 && mixed > 0);
}

void TestTeamEditor::cleanup()
{
    fx.reset();
}

QStringList TestTeamEditor::offer(AddTeam &editor, const QString &pick)
{
    return popupEntries([&] { QTest::mouseClick(addButton(&editor), Qt::LeftButton); }, pick);
}

void TestTeamEditor::candidates_data()
{
    QTest::addColumn<int>("mix");           // the editor's mixed flag
    QTest::addColumn<int>("category");      // division chosen, 0: leave the first one
    QTest::addColumn<int>("gender");        // gender chosen, -1: leave it
    QTest::addColumn<QStringList>("steps"); // "+Name" choose, "-" remove the last member
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<bool>("canAdd");

    const QString a = QStringLiteral("Алексеев Антон"), b = QStringLiteral("Борисов Борис"),
                  v = QStringLiteral("Васильев Виктор"), g = QStringLiteral("Григорьев Глеб"),
                  d = QStringLiteral("Дмитриева Дарья"), e = QStringLiteral("Егорова Елена"),
                  zh = QStringLiteral("Жуков Захар");
    // clang-format off
    // The first division in display order is the recurve one; a member of a mixed team may
    // still join a team, and the other way round.
    QTest::newRow("team: first division, men")    << 0 << 0 << -1 << QStringList{} << QStringList{a, b, v} << true;
    QTest::newRow("team: recurve women")          << 0 << 0 << 1 << QStringList{} << QStringList{d, e} << true;
    QTest::newRow("team: compound men")           << 0 << 1 << 0 << QStringList{} << QStringList{zh} << true;
    QTest::newRow("team: chosen one left out")    << 0 << 0 << -1 << QStringList{"+" + a} << QStringList{b, v} << true;
    QTest::newRow("team: full at three")          << 0 << 0 << -1 << QStringList{"+" + a, "+" + b, "+" + v} << QStringList{} << false;
    QTest::newRow("team: one removed, one back")  << 0 << 0 << -1 << QStringList{"+" + a, "+" + b, "+" + v, "-"} << QStringList{v} << true;
    QTest::newRow("team: emptied, any division")  << 0 << 0 << -1 << QStringList{"+" + a, "-"} << QStringList{a, b, v, zh} << true;
    QTest::newRow("team dialog set to Миксы")     << 0 << 0 << 2 << QStringList{} << QStringList{a, b, g, d} << true;
    QTest::newRow("mixed: either gender first")   << 1 << 0 << -1 << QStringList{} << QStringList{a, b, g, d} << true;
    QTest::newRow("mixed: a man, then a woman")   << 1 << 0 << -1 << QStringList{"+" + a} << QStringList{d} << true;
    QTest::newRow("mixed: a woman, then men")     << 1 << 0 << -1 << QStringList{"+" + d} << QStringList{a, b, g} << true;
    QTest::newRow("mixed: full at two")           << 1 << 0 << -1 << QStringList{"+" + a, "+" + d} << QStringList{} << false;
    QTest::newRow("mixed: compound, nobody else") << 1 << 1 << -1 << QStringList{"+" + zh} << QStringList{} << true;
    // clang-format on
}

void TestTeamEditor::candidates()
{
    QFETCH(int, mix);
    QFETCH(int, category);
    QFETCH(int, gender);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, offered);
    QFETCH(bool, canAdd);

    AddTeam editor(comp, mix, nullptr);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCOMPARE(genderBox(&editor)->currentIndex(), mix ? 2 : 0);
    if (category)
        editor.selectCategory(category);
    if (gender >= 0)
        genderBox(&editor)->setCurrentIndex(gender);

    for (const QString &step : steps) {
        if (step == QLatin1String("-")) {
            memberList(&editor)->setCurrentRow(memberList(&editor)->count() - 1);
            QTest::mouseClick(delButton(&editor), Qt::LeftButton);
        } else {
            const QString name = step.mid(1);
            QVERIFY2(offer(editor, name).contains(name), qPrintable(name));
        }
    }
    QCOMPARE(addButton(&editor)->isEnabled(), canAdd);
    QCOMPARE(offer(editor), offered);
    // The list and the ids stay in step.
    QCOMPARE(editor.ids.size(), memberList(&editor)->count());
    QCOMPARE(editor.members().size(), editor.ids.size());
}

// A stored team opened for editing: its members count toward the limit at once, and a member
// removed in the dialog may be chosen again before the team is saved.
void TestTeamEditor::storedTeam()
{
    const int full = fx->addTeam(comp, QStringLiteral("Тройка"), 2, 0,
                                 {ids["Алексеев"], ids["Борисов"], ids["Васильев"]});
    QStringList seenAtOpen, seenAfterRemoval;
    bool addAtOpen = true;
    bool gendersLocked = false;
    whenShown(QStringLiteral("AddTeam"), [&](QWidget *w) {
        auto *editor = static_cast<AddTeam *>(w);
        addAtOpen = addButton(editor)->isEnabled();
        gendersLocked = !genderBox(editor)->isEnabled() && !categoryBox(editor)->isEnabled();
        seenAtOpen = offer(*editor);
        memberList(editor)->setCurrentRow(0);
        QTest::mouseClick(delButton(editor), Qt::LeftButton);
        seenAfterRemoval = offer(*editor);
        editor->reject();
    });
    const QString before = fx->db.dump();
    const MainTabWidget::TeamEdit outcome = TeamCommands::editTeam(nullptr, comp, full);
    QVERIFY(!outcome.stored);
    QVERIFY(outcome.error.isEmpty());
    QCOMPARE(fx->db.dump(), before);
    QVERIFY(!addAtOpen);
    QVERIFY(gendersLocked);
    QCOMPARE(seenAtOpen, QStringList());
    QCOMPARE(seenAfterRemoval, QStringList{QStringLiteral("Алексеев Антон")});
}

// After the list was emptied the first member brings the team's division with it: the
// division shown and stored is the members' one.
void TestTeamEditor::divisionFollowsFirstMember()
{
    whenShown(QStringLiteral("AddTeam"), [&](QWidget *w) {
        auto *editor = static_cast<AddTeam *>(w);
        part<QLineEdit>(editor, "title")->setText(QStringLiteral("Блочники"));
        offer(*editor, QStringLiteral("Алексеев Антон"));
        memberList(editor)->setCurrentRow(0);
        QTest::mouseClick(delButton(editor), Qt::LeftButton);
        offer(*editor, QStringLiteral("Жуков Захар"));
        editor->accept();
    });
    const MainTabWidget::TeamEdit outcome = TeamCommands::addTeam(nullptr, comp, 0);
    QVERIFY2(outcome.stored, qPrintable(outcome.error));
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT title, category, gender, ttype FROM teams "
                                        "WHERE title = ?"),
                         {QStringLiteral("Блочники")}),
             QStringList{QStringLiteral("Блочники|1|0|t")});
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT archer_id FROM team_members tm INNER JOIN teams t "
                                        "ON t.id = tm.team_id WHERE t.title = ?"),
                         {QStringLiteral("Блочники")}),
             QStringList{QString::number(ids["Жуков"])});
}

QTEST_MAIN(TestTeamEditor)
#include "tst_teameditor.moc"
