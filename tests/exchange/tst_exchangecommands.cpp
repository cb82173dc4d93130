// The exchange and normatives commands as the organiser reaches them, offscreen: the menu
// entries of the main window with their file pickers and messages answered by hooks, the
// normatives viewer, and the normative-set choices of the competition dialog.
#include "core/api.h"
#include "core/appcontext.h"
#include "mainwindow/competitions/createcompetition.h"
#include "mainwindow/dialoghooks.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/normatives/editnormatives.h"
#include "scoring/archers.h"
#include "scoring/competitionslist.h"
#include "scoring/maintabwidget.h"

#include "dialogdriver.h"
#include "mainwindowtest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

#include <memory>

// Drives the exchange and normatives commands through real widgets and then checks the database,
// the files written, the status line and the warnings. For each test function and data row, init()
// resets the shared fields and installs hooks that read m_file and fill m_warnings and
// m_filesAsked. A menu test sets m_file, arms choose() if a choice dialog will appear, and only
// then calls trigger(), because the command runs inside that call. The viewer and the competition
// dialog are built directly, without a main window.
class TestExchangeCommands : public MainWindowTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    // QTest calls init() and cleanup() around every test function, and around every row of a
    // data-driven one, so rows do not see each other's warnings or file names.
    void init();
    void cleanup();

    void viewerShowsEverySet();
    void viewerIgnoresRowsOutsideTheTable();
    // QTest pairs a slot with its data by the _data suffix; renaming one of the two without the
    // other would leave the test without its rows.
    void competitionDialogOffersTheCountrysSets_data();
    void competitionDialogOffersTheCountrysSets();

    void competitionExportAndImport();
    void brokenCompetitionFileIsReported();
    void csvWithoutCompetitionAsksForNoFile();
    void csvImportFillsTheArchersTable();
    void peopleThroughTheChoiceDialogs();
    void peopleExportNamesWhatToCorrect();
    void importsSayWhatTheyLeftOutOrRefused_data();
    void importsSayWhatTheyLeftOutOrRefused();
    void normativesThroughTheMenu();

private:
    // The name must be the objectName of an action in the window, since findChild() gives null for
    // an unknown one. The connected slots have run by the time trigger() returns, so callers can
    // check results on the next line.
    static void trigger(MainWindow &w, const char *action)
    {
        w.findChild<QAction *>(QLatin1String(action))->trigger();
    }
    // Runs on the default connection and reads the first column of the first row. -1 means the
    // query gave no row, as when the SQL fails, so a mistyped table cannot pass for an empty one.
    // A NULL value reads as 0.
    static int count(const QString &sql)
    {
        QSqlQuery q(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Answers the next choice dialog: checks the given radio button ("first", "second" or
    // none) and presses OK.
    static void choose(const char *button, bool *shown)
    {
        // Copied into a QString held by the lambda, which runs after choose() has returned. The
        // flag behind shown must likewise outlive the dialog, so callers keep it as a local of the
        // test.
        const QString name = QLatin1String(button);
        whenShown(
            QStringLiteral("exchangeChoice"),
            [name](QWidget *d) {
                // A name that matches no radio button leaves the dialog's selection as it opened,
                // and OK is still pressed.
                if (auto *radio = d->findChild<QRadioButton *>(name))
                    radio->setChecked(true);
                QTest::mousePress(d->findChild<QPushButton *>(QStringLiteral("ok")),
                                  Qt::LeftButton);
            },
            shown);
    }

    // Texts of the warnings since init(), without their titles. The list grows through a whole
    // test, so a second expected warning is checked as size 2.
    QStringList m_warnings;
    // Counts calls of both the open and the save picker, including those answered with an empty
    // name.
    int m_filesAsked = 0;
    QString m_file; // what the file pickers answer
};

void TestExchangeCommands::initTestCase()
{
    // The tests write their files into the home directory, so they insist that it is not root's
    // own. A failure here makes QTest skip the test functions.
    QVERIFY(QDir::homePath() != QStringLiteral("/root"));
}

void TestExchangeCommands::init()
{
    startFresh();
    m_warnings.clear();
    m_filesAsked = 0;
    m_file.clear();
    // One lambda serves both pickers. Only the caption "Find Files" gets m_file; another caption
    // gets an empty name, which a command sees as a cancelled picker, so a changed caption makes
    // the file tests fail.
    const auto answer = [this](QWidget *, const QString &caption, const QString &,
                               const QString &) {
        ++m_filesAsked;
        return caption == QLatin1String("Find Files") ? m_file : QString();
    };
    DialogHooks::openFileName() = answer;
    DialogHooks::saveFileName() = answer;
    DialogHooks::warning() = [this](QWidget *, const QString &, const QString &text) {
        m_warnings.append(text);
    };
}

void TestExchangeCommands::cleanup()
{
    // The hooks capture this and write to its fields, so they are dropped after each test instead
    // of staying installed.
    DialogHooks::reset();
    closeAll();
}

void TestExchangeCommands::viewerShowsEverySet()
{
    // The viewer takes the country as an argument, so no setting and no main window is needed.
    EditNormatives viewer(nullptr, QStringLiteral("RU"));
    const QTableWidget *t = viewer.tableWidget;
    QCOMPARE(t->columnCount(), 12);
    // Two header rows, then two rows for each of 18 sets, men above women: 38 in all.
    QCOMPARE(t->rowCount(), 2 + 2 * 18);
    QCOMPARE(t->item(0, 3)->text(), QStringLiteral("Нормативы"));
    // The heading spans columns 3 to 11, one for each of nine levels. Level n therefore stands in
    // column n + 2: level 1 in column 3, level 9 in column 11.
    QCOMPARE(t->columnSpan(0, 3), 9);
    QCOMPARE(t->item(1, 3)->text(), QStringLiteral("3юн"));
    QCOMPARE(t->item(1, 11)->text(), QStringLiteral("МСМК"));
    const QStringList titles{QStringLiteral("18+18 БЛ"),
                             QStringLiteral("18+18 КЛ"),
                             QStringLiteral("50+30 БЛ"),
                             QStringLiteral("50+30 КЛ"),
                             QStringLiteral("70+70 БЛ"),
                             QStringLiteral("70+70 КЛ"),
                             QStringLiteral("90+90 БЛ"),
                             QStringLiteral("90+90 КЛ"),
                             QStringLiteral("М1 БЛ"),
                             QStringLiteral("М1 КЛ"),
                             QStringLiteral("50+50 БЛ"),
                             QStringLiteral("12+12 КЛ"),
                             QStringLiteral("12+12 БЛ"),
                             QStringLiteral("3Д - БЛ - 5-45м"),
                             QStringLiteral("3Д - КЛ - 5-30м"),
                             QStringLiteral("3Д - составной лук - 5-30м"),
                             QStringLiteral("3Д - длинный лук - 5-30м"),
                             QStringLiteral("КЛ - бесприцельный - 18м")};
    // Set k takes rows 2k + 2 and 2k + 3 under the two header rows. For k = 2, «50+30 БЛ», these
    // are row 6 for men and row 7 for women. The title cell spans both, so it is looked up in the
    // upper row only. The order of titles is part of what is checked.
    for (int k = 0; k < titles.size(); ++k) {
        QCOMPARE(t->item(2 * k + 2, 0)->text(), titles.at(k));
        QCOMPARE(t->rowSpan(2 * k + 2, 0), 2);
        QCOMPARE(t->item(2 * k + 2, 2)->text(), QStringLiteral("М"));
        QCOMPARE(t->item(2 * k + 3, 2)->text(), QStringLiteral("Ж"));
    }
    QCOMPARE(t->item(2, 11)->text(), QStringLiteral("586")); // men, level 9
    QCOMPARE(t->item(2, 8)->text(), QStringLiteral("260"));  // men, level 6: one round
    QCOMPARE(t->item(2, 3)->text(), QStringLiteral("155"));  // the one-round row comes later
    QCOMPARE(t->item(3, 11)->text(), QStringLiteral("582")); // women, level 9
    // The cell must hold an item with empty text; with no item at all, item() would return null
    // and this line would crash.
    QCOMPARE(t->item(7, 11)->text(), QString());             // 50+30 БЛ has no level 9: empty
    QVERIFY(!(t->item(2, 11)->flags() & Qt::ItemIsEditable));

    // mousePress() sends no release, so the button has to act on the press itself; a slot tied to
    // clicked would not run. Two presses must add two rows to the 38.
    QTest::mousePress(viewer.pushButton, Qt::LeftButton);
    QTest::mousePress(viewer.pushButton, Qt::LeftButton);
    QCOMPARE(t->rowCount(), 2 + 2 * 18 + 2);

    // A country without a file leaves the table as the form made it.
    EditNormatives none(nullptr, QStringLiteral("KZ"));
    QCOMPARE(none.tableWidget->rowCount(), 0);
    // The filled table has 12 columns, so 5 shows that the headers were not built either.
    QCOMPARE(none.tableWidget->columnCount(), 5);
}

void TestExchangeCommands::viewerIgnoresRowsOutsideTheTable()
{
    EditNormatives viewer(nullptr, QStringLiteral("XT"));
    const QTableWidget *t = viewer.tableWidget;
    // Two header rows and a single set with its men's and women's rows.
    QCOMPARE(t->rowCount(), 4);
    QCOMPARE(t->item(2, 0)->text(), QStringLiteral("Смешанный"));
    // Row 3 is the women's row and column 6 is level 4, so a valid value of this country still
    // reaches its cell.
    QCOMPARE(t->item(3, 6)->text(), QStringLiteral("400"));
    // The men's row has to stay empty in all nine level columns, so a value put there by mistake
    // would show.
    for (int column = 3; column < 12; ++column)
        QCOMPARE(t->item(2, column)->text(), QString());
}

void TestExchangeCommands::competitionDialogOffersTheCountrysSets_data()
{
    QTest::addColumn<QString>("country");
    QTest::newRow("Russia") << QStringLiteral("RU");
    QTest::newRow("no file of its own") << QStringLiteral("KZ");
    // An empty country stands for a setting that was not written; the test then skips setValue()
    // instead of storing an empty string.
    QTest::newRow("not chosen") << QString();
}

void TestExchangeCommands::competitionDialogOffersTheCountrysSets()
{
    QFETCH(QString, country);
    // Declared before the dialog and so destroyed after it, which keeps the database in place for
    // as long as the dialog lives.
    TestDatabase db;
    AppContext *app = AppContext::instance();
    app->divizions(true);
    if (!country.isEmpty())
        app->settings->setValue(QStringLiteral("country"), country);
    CreateCompetition dialog(nullptr, false);
    QCOMPARE(dialog.normBoxes.size(), 3);
    for (QComboBox *box : std::as_const(dialog.normBoxes)) {
        // Entry 0 carries "0" and is followed by the 18 sets, which makes 19. The three countries
        // expect the same list: a country without a file, or none chosen, gets the Russian sets.
        QCOMPARE(box->count(), 19);
        QCOMPARE(box->itemData(0).toString(), QStringLiteral("0"));
        QCOMPARE(box->itemText(1), QStringLiteral("18+18 БЛ"));
        // The data is the set's id as a string and equals its index here. Id 1 is «18+18 БЛ», the
        // same id that normativesThroughTheMenu() stores as norm_id.
        QCOMPARE(box->itemData(1).toString(), QStringLiteral("1"));
        QCOMPARE(box->itemData(18).toString(), QStringLiteral("18"));
    }
}

void TestExchangeCommands::competitionExportAndImport()
{
    const TestDatabase::Sample sample = seedSample();
    auto w = openWindow();
    QCOMPARE(w->currentCompetition, sample.compId);
    const int rows = w->tabWidget->competitionsList->rowCount();

    // Given without a suffix on purpose: the export must add ".json" itself, and the file is
    // opened below under that longer name.
    m_file = QDir::home().filePath(QStringLiteral("кубок"));
    trigger(*w, "actionExportCompetition");
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(QLatin1Char('\n'))));
    QFile file(m_file + QStringLiteral(".json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readAll())["competition"]["archers"].toArray().size(), 5);
    QVERIFY2(w->statusLabel->text().startsWith(QStringLiteral("Соревнование сохранено")),
             qPrintable(w->statusLabel->text()));

    // The import reads back the file just exported, now with its full name. The original
    // competition is still in the database, so the result must be a second one and not a
    // replacement.
    m_file = file.fileName();
    trigger(*w, "actionImportCompetition");
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(QLatin1Char('\n'))));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM competitions")), 2);
    QCOMPARE(w->tabWidget->competitionsList->rowCount(), rows + 1);
    QCOMPARE(w->currentCompetition, sample.compId); // listed, not made current
    QCOMPARE(w->statusLabel->text(),
             QStringLiteral("Соревнование импортировано: спортсменов 5, команд 0"));

    // A cancelled picker does nothing and says nothing.
    m_file.clear();
    trigger(*w, "actionImportCompetition");
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM competitions")), 2);
    QVERIFY(m_warnings.isEmpty());
}

void TestExchangeCommands::brokenCompetitionFileIsReported()
{
    seedSample();
    auto w = openWindow();
    m_file = QDir::home().filePath(QStringLiteral("broken.json"));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text stops where a value should follow "lastname", so it is not valid JSON, though the
    // title before it could be read.
    file.write(R"({"competition": {"title": "Обрыв", "archers": [{"lastname": )");
    // Closing flushes the buffered text to disk before the command opens the file by name.
    file.close();
    trigger(*w, "actionImportCompetition");
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY2(m_warnings.first().contains(QStringLiteral("повреждён")),
             qPrintable(m_warnings.first()));
    // Only the seeded competition remains: the readable start of the broken file created nothing.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM competitions")), 1);
}

void TestExchangeCommands::csvWithoutCompetitionAsksForNoFile()
{
    auto w = openWindow();
    // No sample was seeded, so no competition is current, and -1 is the value for that.
    QCOMPARE(w->currentCompetition, -1);
    // A real file is offered although no picker should open. If the command did ask, it would have
    // something to import, and the checks below would notice.
    m_file = QStringLiteral(EXCHANGE_TEST_DATA "/ianseo_cp1251.csv");
    trigger(*w, "actionImportCSVIanseo");
    QCOMPARE(m_filesAsked, 0);
    QCOMPARE(m_warnings.size(), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM archers")), 0);

    // Nor does the people import write anything into a competition that is not there.
    m_file = QDir::home().filePath(QStringLiteral("people.json"));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"peoples": [{"lastname": "Новиков", "firstname": "Илья"}]})");
    file.close();
    bool shown = false;
    choose("second", &shown);
    trigger(*w, "actionImportPeoples");
    QVERIFY(shown);
    // One warning from the CSV command and one from this import. Here the choice dialog does
    // appear, and the missing competition is reported after it.
    QCOMPARE(m_warnings.size(), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM archers")), 0);
}

void TestExchangeCommands::csvImportFillsTheArchersTable()
{
    const TestDatabase::Sample sample = seedSample();
    auto w = openWindow();
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM archers"));
    m_file = QStringLiteral(EXCHANGE_TEST_DATA "/ianseo_cp1251.csv");
    trigger(*w, "actionImportCSVIanseo");
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(QLatin1Char('\n'))));
    // Compared with the count taken before the import, so the check does not depend on how many
    // archers the sample holds.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM archers")), before + 4);
    // Searches the widget as well as the database, to show that the open table was refreshed. The
    // sample's «Петров» cannot satisfy the search, as it lacks the final letter of «Петрова».
    // Cells may have no item, hence the null check.
    bool listed = false;
    const Archers *archers = w->tabWidget->archers;
    for (int r = 0; r < archers->rowCount(); ++r)
        listed = listed
                 || (archers->item(r, 1)
                     && archers->item(r, 1)->text().contains(QStringLiteral("Петрова")));
    QVERIFY(listed);
    QVERIFY2(w->statusLabel->text().startsWith(QStringLiteral("Импортировано спортсменов: 4")),
             qPrintable(w->statusLabel->text()));
    Q_UNUSED(sample);
}

void TestExchangeCommands::peopleThroughTheChoiceDialogs()
{
    seedSample();
    auto w = openWindow();
    // Set before the first dialog is rejected, so that the check for a missing file looks at the
    // very path a later export would write.
    m_file = QDir::home().filePath(QStringLiteral("register.json"));

    // Closed without OK: nothing is asked or written.
    whenShown(QStringLiteral("exchangeChoice"),
              [](QWidget *d) { qobject_cast<QDialog *>(d)->reject(); });
    trigger(*w, "actionExportPeoples");
    QCOMPARE(m_filesAsked, 0);
    QVERIFY(!QFile::exists(m_file));

    bool shown = false;
    choose("second", &shown); // the archers of the current competition
    trigger(*w, "actionExportPeoples");
    QVERIFY(shown);
    QVERIFY(QFile::exists(m_file));
    // Exporting a competition's archers must not add them to the register. The empty table also
    // explains the later result of 5 imported and 0 already there.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM peoples")), 0);

    // Still true from the export, so it is cleared; otherwise the check after the import would
    // pass even if no dialog appeared.
    shown = false;
    choose("", &shown); // neither button: the register
    trigger(*w, "actionImportPeoples");
    QVERIFY(shown);
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(QLatin1Char('\n'))));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM peoples")), 5);
    QCOMPARE(w->statusLabel->text(), QStringLiteral("Импортировано спортсменов: 5, уже были: 0"));
}

// A people file that its import would refuse is not written: the warning names the archer
// and the field, and once the value is mended the file is written.
void TestExchangeCommands::peopleExportNamesWhatToCorrect()
{
    seedSample();
    auto w = openWindow();
    QSqlQuery q;
    // Gender must be 0 or 1. The value is changed directly in the database while the window is
    // open, and the export has to notice it there.
    QVERIFY(q.exec(QStringLiteral("UPDATE archers SET gender = 2 WHERE lastname = 'Петров'")));
    m_file = QDir::home().filePath(QStringLiteral("archers.json"));

    bool shown = false;
    choose("second", &shown); // the archers of the current competition
    trigger(*w, "actionExportPeoples");
    QVERIFY(shown);
    // The data is checked before the picker opens, so the organiser is not asked for a file name
    // when nothing can be written.
    QCOMPARE(m_filesAsked, 0);
    QVERIFY(!QFile::exists(m_file));
    QCOMPARE(m_warnings.size(), 1);
    // Only the parts that matter are matched: the failure, the archer, and the field with its
    // allowed range and the value found.
    for (const char *named : {"Спортсмены не экспортированы", "спортсмен «Петров Пётр»",
                              "поле «Пол»: нужно целое число от 0 до 1, а в файле 2"})
        QVERIFY2(m_warnings.first().contains(QString::fromUtf8(named)),
                 qPrintable(m_warnings.first()));

    QVERIFY(q.exec(QStringLiteral("UPDATE archers SET gender = 0 WHERE lastname = 'Петров'")));
    // choose() answers one dialog, so it is armed again for the second export.
    choose("second", &shown);
    trigger(*w, "actionExportPeoples");
    // Still the one warning from the refused attempt; the second export added none.
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY(QFile::exists(m_file));
    QCOMPARE(w->statusLabel->text(),
             QStringLiteral("Спортсмены сохранены в %1: 5").arg(QDir::toNativeSeparators(m_file)));
}

void TestExchangeCommands::importsSayWhatTheyLeftOutOrRefused_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("refused");    // a warning, and the database as it was
    QTest::addColumn<QString>("message"); // the warning, or the status line once imported

    // The team lists archers 1 and 2, but the file holds only archer 1. The second membership is
    // dropped and counted as one skipped row, while the archer and the team are still imported.
    QTest::newRow("team member of no archer of the file")
        << QByteArray("actionImportCompetition") << QByteArray(R"({"competition": {"title": "Кубок",
               "archers": [{"id": 1, "lastname": "Первый", "firstname": "А", "category": 2}],
               "teams": [{"id": 1, "title": "Тверь", "category": 2,
                          "team_members": [{"archer_id": 1}, {"archer_id": 2}]}]}})")
        << false
        << QStringLiteral("Соревнование импортировано: спортсменов 1, команд 1, пропущено строк "
                          "со ссылками вне файла: 1");
    // The bracket entry names target "1a", but the import does not fail on it; the status line
    // tells the organiser to assign the butts again.
    QTest::newRow("competition with a bracket: its butts are not in the file")
        << QByteArray("actionImportCompetition") << QByteArray(R"({"competition": {"title": "Кубок",
               "archers": [{"id": 1, "lastname": "Первый", "firstname": "А", "category": 2,
                            "finals": [{"final": 2, "pair": 1, "fn": 1, "target": "1a"}]}]}})")
        << false
        << QStringLiteral("Соревнование импортировано: спортсменов 1, команд 0; щиты сеток "
                          "распределите заново («Распределить по щитам»)");
    // The division list is present but empty, so category 7 cannot be resolved and the whole file
    // is refused. The rows above have no such list at all, and their category 2 is accepted.
    QTest::newRow("archer of a division the file does not carry")
        << QByteArray("actionImportCompetition")
        << QByteArray(R"({"competition": {"title": "Кубок", "divizions": [],
               "archers": [{"id": 1, "lastname": "Первый", "firstname": "А", "category": 7}]}})")
        << true
        << QStringLiteral("Соревнование не импортировано: Неверное значение в файле: таблица "
                          "«archers», строка 1, столбец «category»: дивизион 7 не найден среди "
                          "дивизионов файла");
    // The message gives the table, the row counted from 1, the column, the allowed range and the
    // value found.
    QTest::newRow("person of gender 5")
        << QByteArray("actionImportPeoples")
        << QByteArray(R"({"peoples": [{"lastname": "Новиков", "firstname": "Илья", "gender": 5}]})")
        << true
        << QStringLiteral("Спортсмены не импортированы: Неверное значение в файле: таблица "
                          "«peoples», строка 1, столбец «gender»: нужно целое число от 0 до 1, а "
                          "в файле 5");
    // Files that hold no people are no people files.
    QTest::newRow("people import of a competition file")
        << QByteArray("actionImportPeoples") << QByteArray(R"({"competition": {"title": "Кубок",
               "archers": [{"id": 1, "lastname": "Первый", "firstname": "А", "category": 2}]}})")
        << true
        << QStringLiteral("Спортсмены не импортированы: это файл соревнования, его импортирует "
                          "команда «Импорировать соревнование»");
    // Valid JSON is not enough: without a list of people the import must be refused, not reported
    // as a success with 0 archers.
    QTest::newRow("people import of an empty object")
        << QByteArray("actionImportPeoples") << QByteArray("{}") << true
        << QStringLiteral("Спортсмены не импортированы: в файле нет списка спортсменов");
    QTest::newRow("people import of another program's file")
        << QByteArray("actionImportPeoples")
        << QByteArray(R"({"version": 3, "players": [{"name": "Первый"}]})") << true
        << QStringLiteral("Спортсмены не импортированы: в файле нет списка спортсменов");
}

// What an import left out, or why it took nothing, is said to the organiser.
void TestExchangeCommands::importsSayWhatTheyLeftOutOrRefused()
{
    QFETCH(QByteArray, action);
    QFETCH(QByteArray, file);
    QFETCH(bool, refused);
    QFETCH(QString, message);
    seedSample();
    auto w = openWindow();
    m_file = QDir::home().filePath(QStringLiteral("import.json"));
    QFile out(m_file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    // Joins the row counts of five tables into one string, so a single comparison covers them and
    // a failure prints them side by side. It compares numbers of rows, not their contents.
    const auto counts = [] {
        QStringList n;
        for (const char *table : {"competitions", "archers", "teams", "peoples", "divizions"})
            n << QString::number(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)));
        return n.join(QLatin1Char(' '));
    };
    const QString before = counts();

    bool shown = false;
    // Only the people import opens the choice dialog, so only that action has an answer armed.
    if (action == "actionImportPeoples")
        choose("second", &shown); // into the current competition
    trigger(*w, action.constData());
    if (refused) {
        // Comparing whole lists checks the exact text and also that there was one warning and no
        // more.
        QCOMPARE(m_warnings, QStringList{message});
        QCOMPARE(counts(), before);
    } else {
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(QLatin1Char('\n'))));
        QCOMPARE(w->statusLabel->text(), message);
    }
}

void TestExchangeCommands::normativesThroughTheMenu()
{
    const TestDatabase::Sample sample = seedSample();
    {
        // A separate named connection writes the scores before the window opens, leaving the
        // default connection, which count() uses, out of it.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        db.setDatabaseName(dbPath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(
            q.exec(QStringLiteral(
                       "UPDATE round_results SET result = 290 WHERE round = 1 AND archer_id = %1")
                       .arg(sample.archerIds.at(0))));
        QVERIFY(
            q.exec(QStringLiteral(
                       "UPDATE round_results SET result = 285 WHERE round = 2 AND archer_id = %1")
                       .arg(sample.archerIds.at(0))));
    }
    // Called after the inner block because db and q must be gone by then; Qt warns that the
    // connection is still in use if a handle to it remains.
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    auto w = openWindow();

    trigger(*w, "setNormatives");
    QCOMPARE(m_warnings.size(), 1); // no division has a set
    // The command stops at the warning and leaves the levels at 0.
    QCOMPARE(count(QStringLiteral("SELECT MAX(result_level) FROM archers")), 0);

    QSqlQuery q;
    // Gives division 2 of the sample competition set 1, «18+18 БЛ», which is what the first run
    // lacked.
    QVERIFY(q.exec(
        QStringLiteral("INSERT INTO comp_norm_set (comp_id, category, norm_id) VALUES (%1, 2, 1)")
            .arg(sample.compId)));
    // The country has no file of its own: the Russian sets apply, as the dialog offers them.
    AppContext::instance()->settings->setValue(QStringLiteral("country"), QStringLiteral("KZ"));
    trigger(*w, "setNormatives");
    QCOMPARE(m_warnings.size(), 1);
    // The two rounds give 290 + 285 = 575. That is below the level 9 marks seen in
    // viewerShowsEverySet(), 586 for men and 582 for women, so level 8 is expected.
    QCOMPARE(count(QStringLiteral("SELECT result_level FROM archers WHERE id = %1")
                       .arg(sample.archerIds.at(0))),
             8);
    // Five archers are considered, but only the one whose level differs from the stored value
    // counts as changed.
    QCOMPARE(w->statusLabel->text(),
             QStringLiteral("Нормативы проставлены: спортсменов 5, уровень изменён у 1"));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the definition, or its meta-object would be missing at link time.
QTEST_MAIN(TestExchangeCommands)
#include "tst_exchangecommands.moc"
