// The team entries of the main window's menu "Команды": "Добавить команду" opens the team
// editor, "Перестроить сетку" seeds team or mixed-team brackets through the bracket fill
// dialog (Cancel writes nothing) and shows their stages.
#include "core/api.h"
#include "core/appcontext.h"
#include "dialogdriver.h"
#include "mainwindow/mainwindow.h"
#include "mainwindowtest.h"
#include "scoring/maintabwidget.h"
#include "scoring/teams.h"
#include "scoring/teamstagetable.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// Every test starts from a database that init() builds afresh and opens its own window on it. A
// dialog handler is registered with whenShown() before the menu action is triggered, because the
// checks that follow trigger() rely on the dialog having been answered by then. What an entry did
// is then read from the window's tabs and from the default database connection.
class TestTeamsMenu : public MainWindowTest
{
    Q_OBJECT
private slots:
    // The check of the home path comes first because the steps after it write there. A failed
    // check in init() also makes Qt Test skip the test function itself.
    void init();
    void cleanup();
    void addTeamEntry();
    void seedingCancelled();
    void seedingMixedTeams();

private:
    // A competition with teams and mixed teams in the home directory's database.
    void prepare();
    // A snapshot of all tables as text, so that two calls can be compared for any write in
    // between. Each row carries its table's name. A null and an empty field look the same in it.
    QString dump();
    static QAction *action(MainWindow &w, const char *name)
    {
        // The lookup goes by object name, so the strings in the tests must match the names of the
        // window's actions; findChild() gives null for an unknown one.
        return w.findChild<QAction *>(QLatin1String(name));
    }
};

void TestTeamsMenu::init()
{
    QVERIFY(QDir::homePath() != QStringLiteral("/root"));
    startFresh();
    prepare();
}

void TestTeamsMenu::cleanup()
{
    closeAll();
}

void TestTeamsMenu::prepare()
{
    TestDatabase db;
    const int comp = db.addCompetition(QStringLiteral("Командный турнир"),
                                       QStringLiteral("01.06.2024"), {{"teams", 1}, {"mixes", 1}});
    db.addRound(comp, 1, 18, 10, 3, 0);
    db.insert(QStringLiteral("comp_final_set"), {{"comp_id", comp}, {"category", 2}});
    // The pair with fewer points is entered first (300, then 310), so the order seedingMixedTeams
    // expects can come neither from the order of entry nor from the titles.
    const struct
    {
        const char *title;
        int gender, points;
    } teams[] = {{"Орлы", 0, 500},
                 {"Соколы", 0, 480},
                 {"Ястребы", 0, 470},
                 {"Пара 1", 2, 300},
                 {"Пара 2", 2, 310}};
    for (const auto &t : teams)
        db.insert(QStringLiteral("teams"), {{"comp_id", comp},
                                            {"title", QString::fromUtf8(t.title)},
                                            {"category", 2},
                                            {"gender", t.gender},
                                            {"points", t.points},
                                            {"ttype", t.gender == 2 ? "m" : "t"}});
    QVERIFY(db.saveCopy(dbPath()));
}

QString TestTeamsMenu::dump()
{
    QStringList out;
    QStringList tables = QSqlDatabase::database().tables();
    tables.sort();
    for (const QString &table : std::as_const(tables)) {
        QSqlQuery q(QStringLiteral("SELECT * FROM %1").arg(table));
        QStringList rows;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            rows << table + QLatin1Char(':') + fields.join(QLatin1Char('|'));
        }
        // A SELECT without ORDER BY promises no order, so the rows are sorted before they are
        // compared.
        rows.sort();
        out << rows;
    }
    return out.join(QLatin1Char('\n'));
}

void TestTeamsMenu::addTeamEntry()
{
    auto w = openWindow();
    QVERIFY(action(*w, "actionAddTeam")->isEnabled());
    // The comparisons in the handler run only if the dialog appears; without this flag the test
    // would pass when nothing opens.
    bool shown = false;
    whenShown(
        QStringLiteral("AddTeam"),
        [](QWidget *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Добавить команду"));
            QCOMPARE(d->findChild<QComboBox *>(QStringLiteral("gender"))->currentIndex(), 0);
            static_cast<QDialog *>(d)->reject();
        },
        &shown);
    action(*w, "actionAddTeam")->trigger();
    QVERIFY(shown);
}

void TestTeamsMenu::seedingCancelled()
{
    auto w = openWindow();
    // Taken after the window is open, so that anything written while opening belongs to both
    // snapshots.
    const QString before = dump();
    const int tabs = w->tabWidget->teamRounds()->count();
    QStringList rows;
    whenShown(QStringLiteral("Finals"), [&](QWidget *d) {
        // One row per division and gender with teams: men's and mixed recurve teams.
        auto *dialog = static_cast<QDialog *>(d);
        // The first box chooses between teams and mixed teams. The others hold the opening stage:
        // "1/2" for three men's teams, "Финал" for two mixed ones. If the dialog never opens, rows
        // stays empty and the comparison fails.
        for (QComboBox *c : dialog->findChildren<QComboBox *>())
            rows << c->currentText();
        dialog->reject();
    });
    action(*w, "actionBuildTeamGrid")->trigger();
    QCOMPARE(rows, (QStringList{"Команды", "1/2", "Финал"}));
    QCOMPARE(dump(), before);
    QCOMPARE(w->tabWidget->teamRounds()->count(), tabs);
}

void TestTeamsMenu::seedingMixedTeams()
{
    auto w = openWindow();
    whenShown(QStringLiteral("Finals"), [&](QWidget *d) {
        auto *dialog = static_cast<QDialog *>(d);
        dialog->findChildren<QComboBox *>().first()->setCurrentIndex(1); // "Миксы"
        dialog->accept();
    });
    action(*w, "actionBuildTeamGrid")->trigger();
    QSqlQuery q(QStringLiteral("SELECT t.title, tr.round, tr.pair, tr.fn, tr.ttype FROM "
                               "team_rounds tr INNER JOIN teams t ON t.id = tr.team_id "
                               "ORDER BY tr.fn"));
    // Both pairs meet in round 1, pair 1, and the one with 310 points gets fn 1. The exact list
    // also shows that the three men's teams were not seeded along with them.
    QStringList got;
    while (q.next())
        got << QStringLiteral("%1 %2/%3/%4 %5")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toString());
    QCOMPARE(got, (QStringList{"Пара 2 1/1/1 m", "Пара 1 1/1/2 m"}));
    QTabWidget *t = w->tabWidget->teamRounds();
    QCOMPARE(t->tabText(t->count() - 1), QStringLiteral("Финал М"));
    QCOMPARE(w->tabWidget->teamStageTables().first()->rowCount(), 3);
}

QTEST_MAIN(TestTeamsMenu)
#include "tst_teamsmenu.moc"
