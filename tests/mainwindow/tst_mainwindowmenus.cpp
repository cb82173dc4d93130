// The main window offscreen in a home directory of its own: the menu structure, the
// state on first start, and a few commands driven through their menu entries.
#include "core/api.h"
#include "core/appcontext.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/people/editdivizions.h"
#include "reports/excelreports.h"
#include "reports/printreports.h"
#include "scoring/archers.h"
#include "scoring/bracketstagetable.h"
#include "scoring/competitionslist.h"
#include "scoring/maintabwidget.h"
#include "scoring/roundtable.h"

#include "../scoring/scoringfixture.h"
#include "mainwindowtest.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <memory>

// The tests open a window with openWindow(), trigger its entries and read the outcome from
// widgets, from the report objects or straight from the database. A command that opens a modal
// dialog returns from trigger() only after the dialog has closed, so the answer has to be
// registered with whenShown() or whenModal() beforehand; the flag or class name it leaves behind
// is checked afterwards. Tests that need the sample competition call seedSample() before
// openWindow(), so that the window comes up with it as the current one.
class TestMainWindowMenus : public MainWindowTest
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name: initTestCase() runs once before the tests, init() and
    // cleanup() around each of them, and a slot ending in _data supplies the rows for the slot
    // named like it without the ending.
    void initTestCase();
    void init();
    void cleanup();

    void menuBar();
    void menuEntries_data();
    void menuEntries();
    void actions_data();
    void actions();
    void firstStart();
    void storedCountry_data();
    void storedCountry();
    void countryChoiceIsStored();
    void onlySumReachesRoundTables();
    void searchCyclesThroughMatches();
    void commandsOpenTheirDialogs_data();
    void commandsOpenTheirDialogs();
    void printEntriesOpenPreview_data();
    void printEntriesOpenPreview();
    void otherOpensCompetitionDialog();
    void templateEntryCreatesCompetition();
    void tabViewReachesDialogs();
    void registerUpdate();
    void divisionRenameReachesTables();
    void finalsEntriesSeedAndLayOut();
    void bracketSheetEntrySeedsFirst_data();
    void bracketSheetEntrySeedsFirst();
    void teamGridEntrySeedsFirst();
    void protocolEntryAsksForSections_data();
    void protocolEntryAsksForSections();
    void excelEntriesWriteWorkbooks();
    void slaveWindow();

private:
    // Entries are looked up by object name because texts repeat: "Результаты" stands on
    // actionPrintResults, actionExcelResults and actionTeamResults. The result is null for an
    // unknown name.
    static QAction *action(MainWindow &w, const char *name)
    {
        return w.findChild<QAction *>(QLatin1String(name));
    }
    // A menu's entries in order: object names, "-" for a separator, "menu:" + name for a submenu.
    static QStringList entries(QMenu *menu);
    // The row of an archer (by the id in column 0), -1 when there is none.
    static int rowOf(const QTableWidget *t, int archerId);
};

// When this check fails, Qt Test runs none of the test functions, so no window is opened against
// root's own home.
void TestMainWindowMenus::initTestCase()
{
    // tools/run-test.sh gives the run a private HOME and working directory.
    QVERIFY(QDir::homePath() != QStringLiteral("/root"));
}

// This runs before each data row too, not just once per test function: storedCountry() with its
// three rows gets three fresh starts, and the country stored for one row does not decide the next.
void TestMainWindowMenus::init()
{
    startFresh();
}

// A failed check returns from the test function at once, but Qt Test still calls this, so closing
// the windows here also covers tests that ended early.
void TestMainWindowMenus::cleanup()
{
    closeAll();
}

// Heading rows carry 0 in column 0 and text that is no number converts to 0 as well, so a real
// archer id matches only an archer's row. Rows without an item in that column are passed over.
// With several matches the topmost wins.
int TestMainWindowMenus::rowOf(const QTableWidget *t, int archerId)
{
    for (int r = 0; r < t->rowCount(); ++r) {
        if (t->item(r, 0) && t->item(r, 0)->text().toInt() == archerId)
            return r;
    }
    return -1;
}

// Only one level is listed: a submenu appears as "menu:country" without its contents, which is why
// menuEntries_data() has rows of their own for country and menuExcel.
QStringList TestMainWindowMenus::entries(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << QStringLiteral("menu:") + a->menu()->objectName();
        else
            out << a->objectName();
    }
    return out;
}

// Names and titles are collected in one pass, so equal positions belong together: the second menu
// is menu_3 with the title "Настройки". The order on the bar is what counts, not the numbers in
// the names. Each action on the bar has to carry a menu, as its name is taken from there.
void TestMainWindowMenus::menuBar()
{
    auto w = openWindow();
    QStringList titles;
    QStringList names;
    for (QAction *a : w->menuBar()->actions()) {
        names << a->menu()->objectName();
        titles << a->text();
    }
    QCOMPARE(names,
             QStringList({"menu", "menu_3", "menu_2", "menu_4", "menu_6", "menu_7", "menu_5"}));
    QCOMPARE(titles, QStringList({"Соревнования", "Настройки", "Отчеты", "Карточки", "Финалы",
                                  "Команды", "Помощь"}));
    QCOMPARE(w->windowTitle(), QStringLiteral("Vantrel"));
    QVERIFY(!w->windowIcon().isNull());
    QCOMPARE(w->centralWidget()->objectName(), QStringLiteral("centralWidget"));
    QVERIFY(w->findChild<QToolBar *>(QStringLiteral("mainToolBar")));
    QCOMPARE(w->statusBar()->objectName(), QStringLiteral("statusBar"));
    // The parent is checked too, so that messages written to this label, like the one
    // finalsEntriesSeedAndLayOut() reads, really appear in the status bar.
    QVERIFY(w->statusLabel && w->statusLabel->parentWidget() == w->statusBar());
}

// The expected lists fix order and separators as well as the entries. A new command therefore
// needs its place here and a row in actions_data(). The contents of createCFromTemplate_2 are left
// to firstStart() and storedCountry(), because they depend on the country.
void TestMainWindowMenus::menuEntries_data()
{
    // The values of a row are streamed in the order of these columns and must have their types; a
    // plain literal is stored as a QString, which is why it fits the first two.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("expected");
    // clang-format off
    QTest::newRow("competitions") << "menu" << "Соревнования" << QStringList{
        "menu:createCFromTemplate_2", "actionSetTargets", "actionFillTabs", "setNormatives", "actionPeoples",
        "actionDisciplines", "-", "actionExportPeoples", "actionImportPeoples", "actionImportCSVIanseo",
        "actionExportCompetition", "actionImportCompetition", "-", "actionExit"};
    QTest::newRow("settings") << "menu_3" << "Настройки" << QStringList{
        "actionDivizions", "onlysum", "menu:country", "actionNormatives", "-", "actionDatabase",
        "actionTemplatesOptions", "actionScheduleTemplates"};
    QTest::newRow("country") << "country" << "Страна" << QStringList{"russia", "kazakhstan"};
    QTest::newRow("reports") << "menu_2" << "Отчеты" << QStringList{
        "actionPrintArchers", "actionPrintResults", "actionFinalsReport", "actionProtocols", "actionPrintTeams",
        "actionPrintJudges", "actionPrintRegions", "-", "menu:menuExcel", "actionSchedule"};
    // title() returns the text with its mnemonic mark, so the ampersand belongs to the expected
    // value.
    QTest::newRow("excel") << "menuExcel" << "&Excel" << QStringList{"actionExcelResults", "actionExcelTeamResults"};
    QTest::newRow("cards") << "menu_4" << "Карточки" << QStringList{"actionPrintCards", "actionArcherCard"};
    QTest::newRow("finals") << "menu_6" << "Финалы" << QStringList{
        "actionFinals", "actionFinals_2", "actionFinalCards", "actionFinalsTargets"};
    QTest::newRow("teams") << "menu_7" << "Команды" << QStringList{
        "actionAddTeam", "actionBuildTeamGrid", "actionTeamsGrid", "actionTeamCards", "actionTeamResults"};
    QTest::newRow("help") << "menu_5" << "Помощь" << QStringList{"aboutAction", "actionCheckUpdate"};
    // clang-format on
}

// findChild() searches the whole tree below the window, so the same lookup serves the menus on the
// bar and the submenus inside them.
void TestMainWindowMenus::menuEntries()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, expected);
    auto w = openWindow();
    QMenu *m = w->findChild<QMenu *>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), title);
    QCOMPARE(entries(m), expected);
}

// Each row describes one entry and is named after its object name, so a failure says which entry
// is meant. The three flags stand in the order checkable, icon, enabled: onlysum with true, false,
// true can be ticked, has no icon and is enabled.
void TestMainWindowMenus::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<bool>("enabled"); // the command exists in this build
    // clang-format off
    const struct { const char *name, *text, *shortcut; bool checkable, icon, enabled; } rows[] = {
        {"actionOtherComp", "Другое", "", false, false, true},
        {"actionSetTargets", "Распределение по щитам", "", false, false, true},
        {"actionFillTabs", "Ввод с планшетов", "", false, true, true},
        {"setNormatives", "Проставить нормативы", "", false, false, true},
        {"actionPeoples", "Спортсмены", "", false, true, true},
        {"actionDisciplines", "Дисциплины", "", false, false, true},
        {"actionExportPeoples", "Экспорт спортсменов", "", false, false, true},
        {"actionImportPeoples", "Импорт спортсменов", "", false, false, true},
        {"actionImportCSVIanseo", "Импорт спортсменов из CSV Ianseo", "", false, false, true},
        {"actionExportCompetition", "Экспортировать текущее соревнование", "", false, false, true},
        {"actionImportCompetition", "Импорировать соревнование", "", false, false, true},
        {"actionExit", "В&ыход", "Ctrl+Q", false, false, true},
        {"actionDivizions", "Дивизионы", "", false, false, true},
        {"onlysum", "Вводить только сумму серии", "", true, false, true},
        {"russia", "Россия", "", true, false, true},
        {"kazakhstan", "Казахстан", "", true, false, true},
        {"actionNormatives", "Нормативы", "", false, false, true},
        {"actionDatabase", "База данных", "", false, false, true},
        {"actionTemplatesOptions", "Шаблоны", "", false, false, true},
        {"actionScheduleTemplates", "Шаблоны расписаний", "", false, false, true},
        {"actionPrintArchers", "Список участников", "", false, false, true},
        {"actionPrintResults", "Результаты", "", false, false, true},
        {"actionFinalsReport", "Финалы", "", false, false, true},
        {"actionProtocols", "Протоколы", "", false, false, true},
        {"actionPrintTeams", "Команды", "", false, false, true},
        {"actionPrintJudges", "Список судей", "", false, false, true},
        {"actionPrintRegions", "Список регионов", "", false, false, true},
        {"actionExcelResults", "Результаты", "", false, false, true},
        {"actionExcelTeamResults", "Результаты команд", "", false, false, true},
        {"actionSchedule", "Расписание", "", false, false, true},
        {"actionPrintCards", "Квалификация", "", false, false, true},
        {"actionArcherCard", "Карточка участника", "", false, false, true},
        {"actionFinals", "Заполнить сетку", "", false, false, true},
        {"actionFinals_2", "Финальная сетка", "", false, false, true},
        {"actionFinalCards", "Финальные карточки", "", false, false, true},
        {"actionFinalsTargets", "Распределить по щитам", "", false, false, true},
        {"actionAddTeam", "Добавить команду", "", false, false, true},
        {"actionBuildTeamGrid", "Перестроить сетку", "", false, false, true},
        {"actionTeamsGrid", "Сетка", "", false, false, true},
        {"actionTeamCards", "Командные карточки", "", false, false, true},
        {"actionTeamResults", "Результаты", "", false, false, true},
        {"aboutAction", "О программе", "", false, false, true},
        {"actionCheckUpdate", "Проверить обновление", "", false, false, true},
    };
    // clang-format on
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromUtf8(r.text)
                              << QString::fromLatin1(r.shortcut) << r.checkable << r.icon
                              << r.enabled;
}

// Texts are compared as stored, mnemonic mark included, so a changed accelerator letter fails here
// just like a changed word.
void TestMainWindowMenus::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(bool, checkable);
    QFETCH(bool, icon);
    QFETCH(bool, enabled);
    auto w = openWindow();
    QAction *a = w->findChild<QAction *>(name);
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    // toString() uses the portable form by default, so "Ctrl+Q" does not depend on the platform or
    // language. An action without a shortcut gives an empty string, which equals the "" in the
    // rows.
    QCOMPARE(a->shortcut().toString(), shortcut);
    QCOMPARE(a->isCheckable(), checkable);
    QCOMPARE(!a->icon().isNull(), icon);
    QCOMPARE(a->isEnabled(), enabled);
    // The tool tip has no mnemonic mark: the entry reads "В&ыход", its tip plain "Выход".
    if (name == QLatin1String("actionExit"))
        QCOMPARE(a->toolTip(), QStringLiteral("Выход"));
}

// Checks what the window shows when no setting is stored: defaults for colour, country and target
// faces, the tool bar, and the template submenu in full.
void TestMainWindowMenus::firstStart()
{
    // Other tests of the same run may have left the settings file behind; a file without keys is
    // as good as none for a first start.
    QVERIFY(!QFile::exists(QDir::home().filePath(QStringLiteral(".vantrel.conf")))
            || AppContext::instance()->settings->allKeys().isEmpty());
    auto w = openWindow();
    // This depends on the screen the test runs on: on a 1920x1080 screen the first start leaves
    // the window unmaximized, as tst_firststart.cpp checks.
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    QCOMPARE(w->settings->value(QStringLiteral("header_color")).toString(),
             QStringLiteral("#8FFFFF"));
    // Russia is ticked although no country is stored, so it is the default and not a value read
    // back.
    QVERIFY(action(*w, "russia")->isChecked());
    QVERIFY(!action(*w, "kazakhstan")->isChecked());
    QVERIFY(!action(*w, "onlysum")->isChecked());
    QCOMPARE(w->targetFaces, QStringList({"6-10", "1-10", "9-10", "5-10", "5,8,10,11"}));
    QVERIFY(w->findChild<QLineEdit *>(QStringLiteral("search"))->isHidden());

    // The bar holds the same QAction objects as the menu, compared here by pointer, so ticking,
    // disabling or renaming an entry shows in both places. They are also the two entries that
    // actions_data() expects to have an icon.
    QToolBar *bar = w->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QCOMPARE(bar->actions(),
             QList<QAction *>({action(*w, "actionPeoples"), action(*w, "actionFillTabs")}));

    QMenu *templates = w->findChild<QMenu *>(QStringLiteral("createCFromTemplate_2"));
    QCOMPARE(templates->title(), QStringLiteral("Создать соревнование"));
    QStringList texts;
    // Separators become "-" as in entries(), but here the visible texts are compared, because the
    // template entries are told apart by their text.
    for (QAction *a : templates->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // value(0) gives an empty string for an empty list, so an empty submenu reaches the comparison
    // below and fails there with a readable message instead of stopping on an index out of range.
    if (texts.value(0) == QLatin1String("-"))
        texts.removeFirst(); // the form's own separator, folded away by the menu
    QCOMPARE(texts,
             QStringList({"12+12", "18+18", "50+30", "70+70", "90+90", "30+50+70", "90+70+50+30",
                          "М1", "(50+50)/(70+70)", "50+50", "3D", "-", "Другое"}));
    // Comparing the pointer makes sure that the last entry is the form's own action and not
    // another one that happens to have the same text.
    QCOMPARE(templates->actions().last(), action(*w, "actionOtherComp"));
}

// The second template tells which country's list was loaded: "18+18" belongs to Russia, "М4
// (18+18)" to Kazakhstan.
void TestMainWindowMenus::storedCountry_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("secondTemplate");
    QTest::newRow("kazakhstan") << "KZ"
                                << "kazakhstan"
                                << "М4 (18+18)";
    QTest::newRow("russia") << "RU"
                            << "russia"
                            << "18+18";
    // With an unknown code the tick on Russia stays, but no second template is there; the empty
    // string stands for the missing entry.
    QTest::newRow("unknown code keeps russia") << "UA"
                                               << "russia"
                                               << "";
}

void TestMainWindowMenus::storedCountry()
{
    QFETCH(QString, stored);
    QFETCH(QString, checked);
    QFETCH(QString, secondTemplate);
    // The country has to be stored before the window is opened, as the submenu is built at that
    // point and does not follow later changes.
    AppContext::instance()->settings->setValue(QStringLiteral("country"), stored);
    auto w = openWindow();
    QCOMPARE(w->countryGroup->checkedAction()->objectName(), checked);
    QList<QAction *> entries;
    for (QAction *a : w->findChild<QMenu *>(QStringLiteral("createCFromTemplate_2"))->actions()) {
        // Without the separators and "Другое" the index counts templates only, so for Russia entry
        // 0 is "12+12" and entry 1 is "18+18".
        if (!a->isSeparator() && a->objectName() != QLatin1String("actionOtherComp"))
            entries << a;
    }
    // value(1) gives a null pointer when there are fewer than two templates. It is turned into an
    // empty string here, which is what the row for the unknown code expects.
    QCOMPARE(entries.value(1) ? entries.value(1)->text() : QString(), secondTemplate);
}

// Triggers the two country entries in turn and checks that the ticks exclude each other and that
// the code is stored at once, without waiting for the window to close.
void TestMainWindowMenus::countryChoiceIsStored()
{
    auto w = openWindow();
    QMenu *templates = w->findChild<QMenu *>(QStringLiteral("createCFromTemplate_2"));
    const int entriesBefore = templates->actions().size();
    action(*w, "kazakhstan")->trigger();
    QVERIFY(action(*w, "kazakhstan")->isChecked());
    QVERIFY(!action(*w, "russia")->isChecked());
    QCOMPARE(AppContext::instance()->settings->value(QStringLiteral("country")).toString(),
             QStringLiteral("KZ"));
    // The submenu keeps the templates it was built with until the next start.
    QCOMPARE(templates->actions().size(), entriesBefore);
    // The way back is read through the window's settings member, the way there through AppContext,
    // so the test also holds both to the same stored value.
    action(*w, "russia")->trigger();
    QCOMPARE(w->settings->value(QStringLiteral("country")).toString(), QStringLiteral("RU"));
}

// Triggers the checkable entry twice. The first trigger switches it on, the second off, and after
// each one both round tables of the sample must have followed.
void TestMainWindowMenus::onlySumReachesRoundTables()
{
    seedSample();
    auto w = openWindow();
    // This refers to the tab widget's own list and is no copy, so it must not be used after the
    // window is gone.
    const QList<RoundTable *> &tables = w->tabWidget->roundTables();
    QCOMPARE(tables.size(), 2);
    QAction *onlysum = action(*w, "onlysum");
    onlysum->trigger();
    QVERIFY(onlysum->isChecked());
    for (RoundTable *t : tables)
        QVERIFY(t->onlySum());
    onlysum->trigger();
    for (RoundTable *t : w->tabWidget->roundTables())
        QVERIFY(!t->onlySum());
}

// Follows the search through one full round. Typing lands on the first match, each Ctrl+F moves
// one further, and after the last match the field turns red instead of starting over. The archers
// table is brought to the front first, since its current row is what the test reads.
void TestMainWindowMenus::searchCyclesThroughMatches()
{
    seedSample();
    auto w = openWindow();
    MainTabWidget *tabs = w->tabWidget;
    tabs->setCurrentWidget(tabs->personalRounds());
    tabs->personalRounds()->setCurrentWidget(tabs->archers);
    QLineEdit *field = w->findChild<QLineEdit *>(QStringLiteral("search"));

    // The key goes to the window and not to the field, as when the user presses it with the focus
    // elsewhere.
    const auto ctrlF = [&] { QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier); };
    ctrlF();
    QVERIFY(field->isVisible());
    // Focus arrives through the event loop, so the check is repeated for a while instead of being
    // made once.
    QTRY_VERIFY(field->hasFocus());
    // Opening the field is not a step of the search: the index stays at 0 until there is a text
    // and Ctrl+F is pressed again.
    QCOMPARE(w->searchIndex, 0);

    // "ОВ" is in the names of all five archers of the sample (any case).
    field->insert(QStringLiteral("ОВ")); // keyClicks takes Latin-1 only
    QCOMPARE(field->styleSheet(), QStringLiteral("color:green"));
    // The set keeps different rows only. Typing gives the row for index 0, presses 1 to 4 give
    // four more, so a size of 5 at the end proves that no match came up twice and none was left
    // out.
    QSet<int> rows;
    rows << tabs->archers->currentRow();
    for (int press = 1; press < 5; ++press) {
        ctrlF();
        QCOMPARE(w->searchIndex, press);
        QCOMPARE(field->styleSheet(), QStringLiteral("color:green"));
        const int row = tabs->archers->currentRow();
        QVERIFY2(
            tabs->archers->item(row, 1)->text().contains(QStringLiteral("ов"), Qt::CaseInsensitive),
            qPrintable(tabs->archers->item(row, 1)->text()));
        rows << row;
    }
    QCOMPARE(rows.size(), 5);
    ctrlF(); // past the last match
    // The index now equals the number of matches, one past the last valid one, and red marks that
    // state.
    QCOMPARE(w->searchIndex, 5);
    QCOMPARE(field->styleSheet(), QStringLiteral("color:red"));

    // A new text starts again at the first match.
    QTest::keyClick(field, Qt::Key_Backspace);
    // Backspace leaves "О", which is still found in the names, so the colour returns to green
    // along with the index.
    QCOMPARE(w->searchIndex, 0);
    QCOMPARE(field->styleSheet(), QStringLiteral("color:green"));
}

void TestMainWindowMenus::commandsOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialog"); // object name of the modal dialog the entry opens
    QTest::newRow("target allocation") << "actionSetTargets"
                                       << "SetTargets";
    QTest::newRow("disciplines") << "actionDisciplines"
                                 << "Disciplines";
    QTest::newRow("divisions") << "actionDivizions"
                               << "EditDivizions";
    QTest::newRow("database") << "actionDatabase"
                              << "ChangeDatabase";
    QTest::newRow("schedule templates") << "actionScheduleTemplates"
                                        << "ScheduleTemplates";
    QTest::newRow("about") << "aboutAction"
                           << "About";
    QTest::newRow("normatives") << "actionNormatives"
                                << "EditNormatives";
    QTest::newRow("column options") << "actionTemplatesOptions"
                                    << "TemplatesOptions";
}

void TestMainWindowMenus::finalsEntriesSeedAndLayOut()
{
    // "Заполнить сетку" seeds the brackets and shows their stage; "Распределить по щитам"
    // gives the pairs butts and says how many got none.
    const TestDatabase::Sample sample = seedSample();
    auto w = openWindow();
    // The butt is written straight to the database with the window already open, and before
    // seeding. As one archer alone has a butt, one of the four pairs can be placed and three are
    // left over.
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE archers SET target = '3a' WHERE id = ?"));
    q.addBindValue(sample.archerIds.at(0));
    QVERIFY(q.exec());
    bool shown = false;
    // The handler runs while trigger() below is still inside the dialog; accepting it lets the
    // command go on to the seeding.
    whenShown(QStringLiteral("Finals"), [&](QWidget *d) {
        shown = true;
        qobject_cast<QDialog *>(d)->accept();
    });
    action(*w, "actionFinals")->trigger();
    QVERIFY(shown);
    // The finals stage is added behind the qualification rounds, so it is looked for on the last
    // tab.
    QTabWidget *personal = w->tabWidget->personalRounds();
    QCOMPARE(personal->tabText(personal->count() - 1), QStringLiteral("Финал"));
    QCOMPARE(w->tabWidget->bracketTables().size(), 1);
    // Four brackets of one pair; only Иванов's butt 3 is there to take.
    action(*w, "actionFinalsTargets")->trigger();
    QCOMPARE(w->statusLabel->text(),
             QStringLiteral("Пары распределены по щитам: 1, без щита осталось пар: 3"));
    QTableWidget *final = w->tabWidget->bracketTables().first();
    // Column 2 holds the target. The first archer keeps "3a" and the opponent gets the free place
    // beside it, "3b", so the pair shares butt 3.
    QCOMPARE(final->item(rowOf(final, sample.archerIds.at(0)), 2)->text(), QStringLiteral("3a"));
    QCOMPARE(final->item(rowOf(final, sample.archerIds.at(1)), 2)->text(), QStringLiteral("3b"));
}

// The two rows take the same entry through both answers to the seeding dialog.
void TestMainWindowMenus::bracketSheetEntrySeedsFirst_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("seeded, then printed") << true;
    QTest::newRow("seeding cancelled: nothing to print") << false;
}

// "Финальная сетка" on a competition without brackets offers the seeding first, then prints
// what there is.
void TestMainWindowMenus::bracketSheetEntrySeedsFirst()
{
    QFETCH(bool, accept);
    const TestDatabase::Sample sample = seedSample();
    auto w = openWindow();
    QString preview;
    bool seedingShown = false;
    // The preview handler is registered from inside this one because the preview opens only after
    // the seeding dialog has been accepted. Registered earlier, it could have caught the seeding
    // dialog, which is modal too.
    whenShown(QStringLiteral("Finals"), [&](QWidget *d) {
        seedingShown = true;
        // A preview is only waited for where one must come: a waiting answer would take the
        // next test's dialog.
        if (accept)
            whenModal([&](QWidget *dialog) {
                preview = QString::fromLatin1(dialog->metaObject()->className());
                dialog->close();
            });
        accept ? qobject_cast<QDialog *>(d)->accept() : qobject_cast<QDialog *>(d)->reject();
    });
    action(*w, "actionFinals_2")->trigger();
    QVERIFY(seedingShown);
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM finals"));
    QVERIFY(q.next());
    // One comparison covers both rows: accepting must store brackets, cancelling must leave the
    // table empty.
    QCOMPARE(q.value(0).toInt() > 0, accept);
    if (!accept) {
        // An empty document shows that the cancelled command stopped before printing anything.
        QVERIFY(w->printReports->document().pages.isEmpty());
        return;
    }
    QCOMPARE(preview, QStringLiteral("QPrintPreviewDialog"));
    // One sheet per bracket of the sample: recurve men and women, compound men and women.
    QCOMPARE(w->printReports->document().pages.size(), 4);
    QCOMPARE(w->printReports->comp_id, sample.compId);

    // With brackets stored, the entry prints at once.
    preview.clear();
    // whenModal() takes the dialog whatever it is called, so the class name shows that this time
    // the preview came up directly and not the seeding dialog again. The name was cleared above so
    // that the first run's value cannot pass for it.
    whenModal([&](QWidget *dialog) {
        preview = QString::fromLatin1(dialog->metaObject()->className());
        dialog->close();
    });
    action(*w, "actionFinals_2")->trigger();
    QCOMPARE(preview, QStringLiteral("QPrintPreviewDialog"));
}

// "Сетка" of the team menu seeds the team brackets first when there are none, then prints.
void TestMainWindowMenus::teamGridEntrySeedsFirst()
{
    const TestDatabase::Sample sample = seedSample();
    auto w = openWindow();
    // The sample has no teams, so two are inserted. They share category, gender and type and thus
    // meet in one bracket, which gives the single sheet expected below.
    for (const char *title : {"Команда А", "Команда Б"}) {
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO teams (comp_id, title, category, gender, ttype, "
                                 "points) VALUES (?, ?, 2, 0, 't', 100)"));
        q.addBindValue(sample.compId);
        q.addBindValue(QString::fromUtf8(title));
        QVERIFY(q.exec());
    }
    QString preview;
    bool seedingShown = false;
    whenShown(QStringLiteral("Finals"), [&](QWidget *d) {
        seedingShown = true;
        // Registered before accept(), since the command moves on to the preview as soon as the
        // seeding dialog has closed.
        whenModal([&](QWidget *dialog) {
            preview = QString::fromLatin1(dialog->metaObject()->className());
            dialog->close();
        });
        qobject_cast<QDialog *>(d)->accept();
    });
    action(*w, "actionTeamsGrid")->trigger();
    QVERIFY(seedingShown);
    QCOMPARE(preview, QStringLiteral("QPrintPreviewDialog"));
    QCOMPARE(w->printReports->document().pages.size(), 1);
    // The leading space is part of the printed cell, so it has to stay in the expected text. Both
    // teams have 100 points; the one inserted first heads the sheet.
    QCOMPARE(w->printReports->document().pages.first().rows.first().value("field1"),
             QStringLiteral(" Команда А"));
}

void TestMainWindowMenus::protocolEntryAsksForSections_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

// "Протоколы" asks for its sections in the print selection and prints them in one preview.
void TestMainWindowMenus::protocolEntryAsksForSections()
{
    QFETCH(bool, accept);
    seedSample();
    auto w = openWindow();
    QString preview;
    bool asked = false;
    // The box "all" is cleared before the other two are ticked, so whatever clearing it does to
    // the rest cannot undo the choice made here.
    whenShown(QStringLiteral("PrintSelect"), [&](QWidget *d) {
        asked = true;
        // Only the qualification results and the judges.
        d->findChild<QCheckBox *>(QStringLiteral("all"))->setChecked(false);
        d->findChild<QCheckBox *>(QStringLiteral("results"))->setChecked(true);
        d->findChild<QCheckBox *>(QStringLiteral("judgesList"))->setChecked(true);
        // A cancelled selection opens no preview, and a handler left waiting would answer a dialog
        // of a later test.
        if (accept)
            whenModal([&](QWidget *dialog) {
                preview = QString::fromLatin1(dialog->metaObject()->className());
                dialog->close();
            });
        accept ? qobject_cast<QDialog *>(d)->accept() : qobject_cast<QDialog *>(d)->reject();
    });
    action(*w, "actionProtocols")->trigger();
    QVERIFY(asked);
    if (!accept) {
        QVERIFY(w->printReports->document().pages.isEmpty());
        return;
    }
    QCOMPARE(preview, QStringLiteral("QPrintPreviewDialog"));
    // One page for each of the two sections ticked. The five rows on the first are the sample's
    // archers, so the results come before the judges, of whom the sample has none.
    QCOMPARE(w->printReports->document().pages.size(), 2);
    QCOMPARE(w->printReports->document().pages.first().rows.size(), 5);
}

void TestMainWindowMenus::commandsOpenTheirDialogs()
{
    // This local name hides the helper action(), so the entry is looked up with findChild()
    // further down.
    QFETCH(QString, action);
    QFETCH(QString, dialog);
    seedSample();
    auto w = openWindow();
    // Read before the command runs, because the row for ChangeDatabase opens the dialog where this
    // setting is chosen.
    const QString before =
        AppContext::instance()->settings->value(QStringLiteral("dbtype")).toString();
    bool shown = false;
    // The dialog is awaited by its object name and rejected, so the command is tried without
    // changing the sample.
    whenShown(dialog, [&](QWidget *d) {
        shown = true;
        qobject_cast<QDialog *>(d)->reject();
    });
    w->findChild<QAction *>(action)->trigger();
    QVERIFY2(shown, qPrintable(dialog));
    // Cancelled, the database choice stays as it was.
    QCOMPARE(AppContext::instance()->settings->value(QStringLiteral("dbtype")).toString(), before);
}

// The sample has five archers, hence 5 in the rows that list or print them one by one. Score cards
// take two archers to a row, 2 + 2 + 1, which makes 3. It has no teams, judges or schedule, so
// these reports have 0 rows, yet printEntriesOpenPreview() still expects one page from them.
void TestMainWindowMenus::printEntriesOpenPreview_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("rows"); // printed rows of the sample competition
    QTest::newRow("participants") << "actionPrintArchers" << 5;
    QTest::newRow("results") << "actionPrintResults" << 5;
    QTest::newRow("teams") << "actionPrintTeams" << 0;
    QTest::newRow("judges") << "actionPrintJudges" << 0;
    QTest::newRow("regions") << "actionPrintRegions" << 1;
    QTest::newRow("schedule") << "actionSchedule" << 0;
    QTest::newRow("score cards") << "actionPrintCards" << 3; // no butts: pairs in entry order
    QTest::newRow("archer cards") << "actionArcherCard" << 5;
    QTest::newRow("final cards") << "actionFinalCards" << 5;
    QTest::newRow("team cards") << "actionTeamCards" << 0;
}

// Each entry prints the current competition into the print preview.
void TestMainWindowMenus::printEntriesOpenPreview()
{
    QFETCH(QString, action);
    QFETCH(int, rows);
    const TestDatabase::Sample sample = seedSample();
    auto w = openWindow();
    QVERIFY(w->printReports);
    QCOMPARE(w->printReports->comp_id, sample.compId);
    // The addresses are compared: the reports look at the tab widget's own list of round tables,
    // so they see tables that are rebuilt later without being told.
    QCOMPARE(w->printReports->roundTables, &w->tabWidget->roundTables());
    QString opened;
    whenModal([&](QWidget *dialog) {
        opened = QString::fromLatin1(dialog->metaObject()->className());
        dialog->close();
    });
    w->findChild<QAction *>(action)->trigger();
    // The class name is checked since the handler closes whichever modal dialog comes up, a
    // question or an error message included.
    QCOMPARE(opened, QStringLiteral("QPrintPreviewDialog"));
    QCOMPARE(w->printReports->document().pages.size(), 1);
    QCOMPARE(w->printReports->document().pages.first().rows.size(), rows);
}

// Starts without any competition, creates one through the dialog, then opens the dialog again and
// cancels it. The first pass must make the new competition current, the second must change
// nothing.
void TestMainWindowMenus::otherOpensCompetitionDialog()
{
    auto w = openWindow();
    // On an empty database no competition is current, which is expressed as -1.
    QCOMPARE(w->currentCompetition, -1);
    bool shown = false;
    whenShown(QStringLiteral("CreateCompetition"), [&](QWidget *dialog) {
        shown = true;
        dialog->findChild<QLineEdit *>(QStringLiteral("title"))
            ->setText(QStringLiteral("Первенство школы"));
        qobject_cast<QDialog *>(dialog)->accept();
    });
    action(*w, "actionOtherComp")->trigger();
    QVERIFY(shown);

    QSqlQuery q(QStringLiteral("SELECT id FROM competitions WHERE title = 'Первенство школы'"));
    QVERIFY(q.next());
    const int id = q.value(0).toInt();
    QCOMPARE(w->currentCompetition, id);
    // The window and its tab widget each hold the current competition, and they have to agree,
    // otherwise commands and tables would work on different ones.
    QCOMPARE(w->tabWidget->currentCompetition, id);
    QCOMPARE(w->tabWidget->competitionsList->rowCount(), 1);

    // Cancelled, nothing is stored and the current competition stays.
    whenShown(QStringLiteral("CreateCompetition"),
              [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    action(*w, "actionOtherComp")->trigger();
    QCOMPARE(w->currentCompetition, id);
    QSqlQuery count(QStringLiteral("SELECT count(*) FROM competitions"));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 1);
}

// Creates a competition from the "3D" template entry. Only the city is filled in by the test, so
// the rest of what the dialog stores comes from its own start values.
void TestMainWindowMenus::templateEntryCreatesCompetition()
{
    auto w = openWindow();
    QAction *entry = nullptr;
    for (QAction *a : w->findChild<QMenu *>(QStringLiteral("createCFromTemplate_2"))->actions()) {
        if (a->text() == QLatin1String("3D"))
            entry = a;
    }
    QVERIFY(entry);
    whenShown(QStringLiteral("CreateCompetition"), [](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("city"))->setText(QStringLiteral("Казань"));
        qobject_cast<QDialog *>(dialog)->accept();
    });
    entry->trigger();
    QSqlQuery q(QStringLiteral("SELECT id, template_id, city FROM competitions"));
    QVERIFY(q.next());
    // The stored number is the template's id and not its place in the menu: "3D" is the eleventh
    // template listed in firstStart() but has the id 12.
    QCOMPARE(q.value(1).toInt(), 12);
    QCOMPARE(q.value(2).toString(), QStringLiteral("Казань"));
    QCOMPARE(w->currentCompetition, q.value(0).toInt());
    QCOMPARE(w->tabWidget->roundTables().size(), 2);
}

void TestMainWindowMenus::tabViewReachesDialogs()
{
    seedSample();
    auto w = openWindow();
    MainTabWidget *tabs = w->tabWidget;
    // The tab widget reaches the window's dialogs through these hooks, so each must be set before
    // anything is clicked. slaveWindow() checks the opposite for two of them.
    QVERIFY(tabs->editArcherHook && tabs->showPeoplesHook && tabs->editCompetitionHook
            && tabs->deleteCompetitionHook && tabs->publishHook);

    // "Опубликовать" (F12) on the competitions list publishes: with no service address
    // stored, the address is asked for first.
    QAction *publish = nullptr;
    for (QAction *a : tabs->competitionsList->actions())
        if (a->text() == QStringLiteral("Опубликовать"))
            publish = a;
    QVERIFY(publish);
    bool asked = false;
    whenModal([&](QWidget *dialog) {
        // The cast is null for other kinds of dialog, so the flag says that an input was asked for
        // and not just that something opened.
        asked = qobject_cast<QInputDialog *>(dialog) != nullptr;
        qobject_cast<QDialog *>(dialog)->reject();
    });
    publish->trigger();
    QVERIFY(asked);

    // "Редактировать" on the competitions list opens the competition dialog.
    bool shown = false;
    whenShown(QStringLiteral("CreateCompetition"), [&](QWidget *dialog) {
        shown = true;
        qobject_cast<QDialog *>(dialog)->reject();
    });
    tabs->editCompetition(0, 1);
    QVERIFY(shown);

    // The tab view's people register is the main window's: one more register window.
    const auto registers = [] {
        // Adding the condition counts one for each visible register window. Hidden windows are
        // left out, and inherits() compares by class name, so the class need not be included here.
        int n = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            n += top->inherits("Peoples") && top->isVisible();
        return n;
    };
    tabs->showPeoplesHook();
    QCOMPARE(registers(), 1);
    // The entry opens a second window beside the first, so neither way reuses a register that is
    // already open.
    action(*w, "actionPeoples")->trigger();
    QCOMPARE(registers(), 2);
}

// Takes a changed person of the register through updateMan() into the competition, then a new one.
// The first has an archer linked by people_id, whose row must be updated; the second has none, so
// a row is added.
void TestMainWindowMenus::registerUpdate()
{
    const TestDatabase::Sample sample = seedSample();
    auto w = openWindow();
    QSqlQuery q;
    QVERIFY(q.exec(
        QStringLiteral("INSERT INTO peoples (firstname, lastname, category, gender, city, traner) "
                       "VALUES ('Илья', 'Иванов-Петров', 1, 0, 'Тула', 'Новый тренер')")));
    const int inCompetition = q.lastInsertId().toInt();
    // The link to the person is what updateMan() has to follow, as the names differ by then. The
    // archer gets a trainer different from the one in the register, so that it shows later which
    // of the two survives.
    QVERIFY(q.prepare(QStringLiteral(
        "UPDATE archers SET people_id = ?, traner = 'Прежний тренер' WHERE id = ?")));
    q.addBindValue(inCompetition);
    q.addBindValue(sample.archerIds.at(0));
    QVERIFY(q.exec());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO peoples (firstname, lastname, category, gender) "
                                  "VALUES ('Нина', 'Новикова', 2, 1)")));
    const int newcomer = q.lastInsertId().toInt();

    // The spy records from here on, so it has to exist before the first call.
    QSignalSpy updated(w.get(), &MainWindow::dataUpdated);
    w->updateMan(inCompetition);
    QCOMPARE(updated.size(), 1);
    // The spy keeps the arguments of each signal as a list, so this compares both flags and their
    // order.
    QCOMPARE(updated.at(0), QVariantList({true, false}));
    QVERIFY(q.exec(QStringLiteral("SELECT lastname, city, traner FROM archers WHERE id = %1")
                       .arg(sample.archerIds.at(0))));
    QVERIFY(q.next());
    // Name and city come over from the register, while the trainer already entered for the archer
    // is kept.
    QCOMPARE(q.value(0).toString(), QStringLiteral("Иванов-Петров"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("Тула"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("Прежний тренер"));
    // The tables show the new name, the round table under the new division's heading.
    const Archers *archers = w->tabWidget->archers;
    QCOMPARE(archers->item(rowOf(archers, sample.archerIds.at(0)), 1)->text(),
             QStringLiteral("Иванов-Петров"));
    const RoundTable *round = w->tabWidget->roundTables().at(0);
    const int row = rowOf(round, sample.archerIds.at(0));
    // Greater than 0 and not just found: a heading must stand above the archer for the search
    // below to reach one.
    QVERIFY(row > 0);
    QCOMPARE(round->item(row, 1)->text(), QStringLiteral("Иванов-Петров Илья"));
    // Goes up from the archer to the nearest row with 0 in the first column, which is the heading
    // of the archer's group. Stopping at row 0 keeps the index valid.
    int heading = row;
    while (heading > 0 && round->item(heading, 0)->text() != QStringLiteral("0"))
        --heading;
    // The expected heading is asked for with category 1 and gender 0, the values of the person in
    // the register, so the archer must have moved to that division.
    QCOMPARE(round->item(heading, 1)->text(),
             AppContext::instance()->disciplineTitle(w->currentCompetition, 1, 0, false, false));

    // A person not yet in the competition is added to it, once.
    const int before = w->tabWidget->archers->archerCount();
    // The first call adds the archer and sends the second signal of this test. The repeated call
    // finds the person already there, adds no row and sends no signal, so the counts below stay at
    // 2 and 1.
    w->updateMan(newcomer);
    w->updateMan(newcomer);
    QCOMPARE(updated.size(), 2);
    QVERIFY(
        q.exec(QStringLiteral("SELECT count(*) FROM archers WHERE people_id = %1 AND comp_id = %2")
                   .arg(newcomer)
                   .arg(w->currentCompetition)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(w->tabWidget->archers->archerCount(), before + 1);
}

// Renames division 2 in the editor and checks that the new name reaches the shared name list and
// the headings of tables that were open all the while.
void TestMainWindowMenus::divisionRenameReachesTables()
{
    const TestDatabase::Sample sample = seedSample();
    auto w = openWindow();
    whenShown(QStringLiteral("EditDivizions"), [](QWidget *d) {
        auto *editor = static_cast<EditDivizions *>(d);
        // The row is found by the id in column 0, since the order of the divisions is not fixed
        // here; the name is in column 2.
        for (int r = 0; r < editor->tableWidget->rowCount(); ++r) {
            if (editor->tableWidget->item(r, 0)->text() == QStringLiteral("2"))
                editor->tableWidget->item(r, 2)->setText(QStringLiteral("Олимпийский лук"));
        }
        editor->accept();
    });
    action(*w, "actionDivizions")->trigger();
    QCOMPARE(AppContext::instance()->divizionNames().value(QStringLiteral("2")),
             QStringLiteral("Олимпийский лук"));

    // The headings above a recurve archer, in the archers table and in a round table.
    const auto heading = [&](const QTableWidget *t) {
        // Climbs from the archer to the first row whose id is 0 or missing. The limit r > 0 ends
        // the climb at the top row.
        int r = rowOf(t, sample.archerIds.at(0));
        while (r > 0 && t->item(r, 0) && t->item(r, 0)->text().toInt() != 0)
            --r;
        return t->item(r, 1)->text();
    };
    // Only the start is compared, so whatever follows the division's name in a heading is left
    // open.
    QVERIFY2(heading(w->tabWidget->archers).startsWith(QStringLiteral("Олимпийский лук")),
             qPrintable(heading(w->tabWidget->archers)));
    QVERIFY2(
        heading(w->tabWidget->roundTables().at(0)).startsWith(QStringLiteral("Олимпийский лук")),
        qPrintable(heading(w->tabWidget->roundTables().at(0))));
}

// The two workbook entries write into the chosen folder and open the file, always for the
// competition shown.
void TestMainWindowMenus::excelEntriesWriteWorkbooks()
{
    const TestDatabase::Sample sample = seedSample();
    auto w = openWindow();
    ExcelReports *excel = w->excelReports;
    QVERIFY(excel);
    // As a child of the window, the object is deleted together with it and needs no clean-up here.
    QCOMPARE(excel->parent(), w.get());
    QCOMPARE(excel->compId, sample.compId);

    QTemporaryDir folder;
    QList<QUrl> opened;
    // The three functions are replaced so that no folder dialog, no other program and no message
    // box appears. The folder is removed with everything in it when the test ends.
    excel->chooseFolder = [&folder](const QString &) { return folder.path(); };
    excel->openUrl = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    // QFAIL returns only from this function and marks the test as failed; the test itself runs on
    // to the next line.
    excel->reportError = [](const QString &message) { QFAIL(qPrintable(message)); };
    action(*w, "actionExcelResults")->trigger();
    action(*w, "actionExcelTeamResults")->trigger();
    // The list fixes the file names and the order, and its length shows that each entry opened
    // exactly one file.
    QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(folder.filePath("Results.xlsx")),
                                  QUrl::fromLocalFile(folder.filePath("TeamResults.xlsx"))}));
    QVERIFY(QFileInfo(folder.filePath("Results.xlsx")).size() > 0);

    // Another competition chosen in the list becomes the workbooks' competition.
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("INSERT INTO competitions (title, cdate) "
                                  "VALUES ('Зимний кубок', '01.01.2020')")));
    const int other = q.lastInsertId().toInt();
    CompetitionsList *list = w->tabWidget->competitionsList;
    // The competition was inserted past the window, so the list has to be read again before it has
    // a row to click.
    list->updateData();
    // Sending the signal stands in for a mouse click on the row and reaches whatever is connected
    // to it, without depending on the row being in view.
    for (int r = 0; r < list->rowCount(); ++r) {
        if (list->item(r, 0)->text().toInt() == other)
            emit list->cellClicked(r, 1);
    }
    QCOMPARE(w->tabWidget->currentCompetition, other);
    // The reports must follow the choice, otherwise the next workbook would be written for the
    // competition shown before.
    QCOMPARE(excel->compId, other);
}

void TestMainWindowMenus::slaveWindow()
{
    // A master address where nothing answers: the window still comes up as a viewer.
    m_api->setSlave(QStringLiteral("127.0.0.1:1"));
    // The slave address was set on the API object first, because the window settles its mode while
    // it is being opened.
    auto w = openWindow();
    QVERIFY(w->slaveMode());
    QVERIFY(w->menuBar()->isHidden());
    QVERIFY(w->findChild<QToolBar *>(QStringLiteral("mainToolBar"))->actions().isEmpty());
    // A viewer takes its data from the master, so no database file may appear in the home
    // directory.
    QVERIFY(!QFile::exists(dbPath()));
    QVERIFY(w->tabWidget);
    QVERIFY(w->statusLabel);
    QVERIFY(w->divizions.isEmpty());
    // With these hooks empty, the tables have no way to the editing dialogs.
    QVERIFY(!w->tabWidget->editCompetitionHook && !w->tabWidget->showPeoplesHook);
    QCOMPARE(w->findChild<QMenu *>(QStringLiteral("createCFromTemplate_2"))->actions().size(),
             1); // the form's separator

    QLineEdit *field = w->findChild<QLineEdit *>(QStringLiteral("search"));
    QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
    // The field must not appear, and that cannot be awaited: a repeated check would pass at once.
    // The event loop therefore gets 20 ms in which a late reaction to the key would show.
    QTest::qWait(20);
    QVERIFY(field->isHidden());
}

QTEST_MAIN(TestMainWindowMenus)
#include "tst_mainwindowmenus.moc"
