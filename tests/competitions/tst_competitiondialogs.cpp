// The competition dialog and its commands, driven offscreen by object name: creating a
// competition (from scratch and from every built-in template), editing, cancelling at every
// stage, deleting, the round dialog and the about box.

#include "core/appcontext.h"
#include "core/competitions/competitionstore.h"
#include "dialogdriver.h"
#include "mainwindow/about.h"
#include "mainwindow/competitions/competitioncommands.h"
#include "mainwindow/competitions/createcompetition.h"
#include "mainwindow/competitions/rounddialog.h"
#include "mainwindow/competitions/scheduletemplates.h"
#include "mainwindow/dialoghooks.h"
#include "testdatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Clicks the real OK button instead of calling accept(), so the dialog's own checks run and may
// keep it open. The click is handled before this function returns, which lets a caller look at the
// dialog right afterwards. The dialog must have a button box named "buttonBox".
void pressOk(QWidget *dialog)
{
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
        ->button(QDialogButtonBox::Ok)
        ->click();
}

// Counterpart of pressOk for leaving a dialog without storing. It is also the way out after a
// refused OK, because the command that opened the dialog does not return while the dialog is still
// open.
void pressCancel(QWidget *dialog)
{
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
        ->button(QDialogButtonBox::Cancel)
        ->click();
}

// A logo the competition takes: an image file of that name in the test's working folder.
QString logoImage(const QString &name)
{
    // The path is absolute because the tests compare it with the path stored in the images table.
    // Calling this again with the same name overwrites the file and gives the same path.
    const QString path = QDir::current().absoluteFilePath(name);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.save(path);
    return path;
}

// Searches the whole widget tree below parent for the type and the object name together. When
// there is no match it warns with the name and returns null, so the log shows which widget was
// missing before the caller uses the pointer.
template <class T>
T *child(QWidget *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w)
        qWarning() << "no child" << name;
    return w;
}

// What to choose in the round dialog. Distance, target and gender are positions in their boxes,
// while series and division are looked up by text. For example {6, "6", "36", 1, "Классический
// лук", 1} ends up as 70 m, 6 series, 36 shots, target 1, division 2, gender 1.
struct RoundChoice
{
    // Position in the distance box, not metres: in these tests 0 is 12 m, 3 is 30 m, 4 is 50 m and
    // 6 is 70 m.
    int distanceIndex;
    const char *series;
    const char *shots;
    // The position in the target box is also the stored number: 0 is listed as "6-10" and 1 as
    // "1-10".
    int target;
    const char *division; // item text of the division box
    // 0 means everyone and 1 men, as the expected table texts "Все" and "Мужчины" show. This
    // differs from an archer's gender, where 0 is men.
    int gender;
};

// Presses "+" of the rounds list and answers the round dialog.
void addRoundThroughDialog(QWidget *competition, const RoundChoice &choice, bool accept = true)
{
    // Armed before the click below, because the click opens a modal dialog and comes back only
    // after that dialog closes; the poll then runs inside the dialog's own event loop. The choice
    // is captured by value, so the callback does not depend on the caller's temporary.
    whenShown(QStringLiteral("AddRound"), [=](QWidget *w) {
        auto *category = child<QComboBox>(w, "category");
        // findText gives -1 for a text the box does not have, which would leave the box without a
        // selection, so the division must be spelled exactly as the dialog shows it.
        category->setCurrentIndex(category->findText(QString::fromUtf8(choice.division)));
        child<QComboBox>(w, "gender")->setCurrentIndex(choice.gender);
        child<QComboBox>(w, "distance")->setCurrentIndex(choice.distanceIndex);
        child<QComboBox>(w, "target")->setCurrentIndex(choice.target);
        auto *series = child<QComboBox>(w, "series");
        series->setCurrentIndex(series->findText(QString::fromLatin1(choice.series)));
        child<QLineEdit>(w, "shots")->setText(QString::fromLatin1(choice.shots));
        // With accept false the round dialog is filled in completely and then cancelled, which
        // shows that filling it stores nothing by itself.
        accept ? pressOk(w) : pressCancel(w);
    });
    child<QToolButton>(competition, "addButton")->click();
}

// Fills one row of the judges table: columns 0 to 3 take name, position, category and city, column
// 4 is the print check box and column 5 the order number. Fewer than four texts leave the
// remaining cells as the dialog made them.
void setJudge(QTableWidget *judges, int row, const QStringList &texts, bool print,
              const QString &position)
{
    for (int c = 0; c < texts.size(); ++c)
        judges->setItem(row, c, new QTableWidgetItem(texts[c]));
    // Changes the existing item, so the row must first be made with the "addJudge" button, which
    // puts an item into column 4.
    judges->item(row, 4)->setCheckState(print ? Qt::Checked : Qt::Unchecked);
    // A null string leaves the order cell untouched; an empty but non-null string would replace
    // it.
    if (!position.isNull())
        judges->setItem(row, 5, new QTableWidgetItem(position));
}

// Turns a competition into one line of text, so that a single QCOMPARE covers all of these fields
// and a failure prints both sides. Judges keep their order, which is part of what is compared.
QString describe(const CompetitionStore::Competition &c)
{
    QStringList parts{c.title,
                      c.city,
                      c.cdate,
                      c.cdate2,
                      c.shifts,
                      QString::number(c.usex),
                      QString::number(c.teams),
                      QString::number(c.mixes),
                      QString::number(c.scheduleTemplate),
                      QString::number(c.scheduleEdited),
                      c.leftLogo,
                      c.rightLogo};
    // The first arg call fills %1 to %4 together, and the two numbers then take %5 and %6. An
    // unprinted judge with order 1 therefore ends in "/0/1".
    for (const auto &j : c.judges)
        parts << QStringLiteral("judge:%1/%2/%3/%4/%5/%6")
                     .arg(j.judge, j.pos, j.category, j.city)
                     .arg(j.print)
                     .arg(j.jorder);
    QStringList divisions;
    for (const auto &d : c.divisions)
        divisions << QStringLiteral("%1:%2/%3/%4")
                         .arg(d.category)
                         .arg(d.finalType)
                         .arg(d.teamFinalType)
                         .arg(d.normId);
    // Sorted so that the order in which divisions are given or loaded makes no difference: entries
    // given for 2, 1, 3 compare equal to the same entries loaded as 1, 2, 3.
    divisions.sort();
    return (parts + divisions).join(QLatin1Char(';'));
}

} // namespace

// Most tests follow one pattern: open a fresh TestDatabase, arm whenShown with the user's actions,
// call a command that blocks until its dialog closes, then check the returned value and the stored
// rows. Warnings, confirmations and file choices go through the global DialogHooks functions,
// which init() sets again before each test, so tests do not depend on their order.
class TestCompetitionDialogs : public QObject
{
    Q_OBJECT

private slots:
    // A skip inside initTestCase makes QtTest skip the whole class, so without a reachable
    // database server no test tries to open a fixture.
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    // QtTest calls this before each test function and also before each of its data rows, so the
    // warnings counted in a test belong to that row alone.
    void init()
    {
        // Hooks set by earlier tests capture local variables by reference. They have to be dropped
        // before anything can call them, because those variables are gone.
        DialogHooks::reset();
        m_warnings.clear();
        // Warnings are collected instead of shown, so no message box waits for an answer and a
        // test can check both the number and the text.
        DialogHooks::warning() = [this](QWidget *, const QString &, const QString &text) {
            m_warnings << text;
        };
        // An empty name is what a cancelled file dialog gives, so a test that wants a logo from
        // the picker has to install its own answer.
        DialogHooks::openFileName() = [](QWidget *, const QString &, const QString &,
                                         const QString &) { return QString(); };
    }

    // Sets nearly everything the competition dialog offers in one pass, then compares the rows of
    // each table that creation writes. Values left alone are checked too, such as mixes 0 and
    // template_id 0.
    void createWithEverything()
    {
        TestDatabase db;
        AppContext::instance()->divizions(true);
        AppContext::instance()->divizionShortNames(true);
        const QString left = logoImage(QStringLiteral("left.png"));
        const QString right = logoImage(QStringLiteral("right.png"));
        QStringList files{left, right};
        // Each call hands out the next name, so the order of the logo button clicks decides which
        // file goes left and which goes right. The list holds exactly two names, and a third call
        // would find it empty.
        DialogHooks::openFileName() = [&files](QWidget *, const QString &, const QString &,
                                               const QString &) { return files.takeFirst(); };
        bool shown = false;
        QDate followed;
        QStringList listed;
        // The callback may capture local variables by reference because createCompetition below
        // does not return until the dialog has closed, so they all outlive it.
        whenShown(
            QStringLiteral("CreateCompetition"),
            [&](QWidget *w) {
                child<QLineEdit>(w, "title")->setText(QStringLiteral("Первенство"));
                child<QLineEdit>(w, "city")->setText(QStringLiteral("Омск"));
                auto *date = child<QDateEdit>(w, "date");
                auto *date2 = child<QDateEdit>(w, "date2");
                // A start date far ahead must pull the end date along, and the result is read
                // before anything else changes it. The real dates follow with the start first,
                // because a change of the start can move the end.
                date->setDate(QDate(2030, 1, 1));
                followed = date2->date();
                date->setDate(QDate(2024, 5, 10));
                date2->setDate(QDate(2024, 5, 12));
                child<QLineEdit>(w, "shifts")->setText(QStringLiteral("3"));
                child<QRadioButton>(w, "useX")->setChecked(true);
                child<QCheckBox>(w, "teamCheckbox")->setChecked(true);

                // The rounds get their numbers from the order in which they are added, here 1 and
                // 2. The second one is for all divisions and genders, stored as category 0 and
                // gender 0.
                addRoundThroughDialog(w, {6, "6", "36", 1, "Классический лук", 1});
                addRoundThroughDialog(w, {3, "6", "36", 0, "Все", 0});
                auto *rounds = child<QTableWidget>(w, "rounds");
                // Read while the dialog is open, since the table goes away with it. The columns
                // are distance, shots, series, target, division, gender and number, so the first
                // row reads "70|36|6|1-10|КЛ|Мужчины|1".
                for (int r = 0; r < rounds->rowCount(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < rounds->columnCount(); ++c)
                        cells << rounds->item(r, c)->text();
                    listed << cells.join(QLatin1Char('|'));
                }

                auto *judges = child<QTableWidget>(w, "judges");
                child<QToolButton>(w, "addJudge")->click();
                child<QToolButton>(w, "addJudge")->click();
                setJudge(judges, 0, {"Орлов", "Главный судья", "ВК", "Омск"}, true,
                         QStringLiteral("1"));
                // The second judge stays blank on purpose: the row is still stored, with empty
                // texts, print 0 and order 0.
                setJudge(judges, 1, {}, false, QString());

                // Left before right, matching the order of the names in the file list above.
                child<QToolButton>(w, "leftButton")->click();
                child<QToolButton>(w, "rightButton")->click();

                auto *dialog = static_cast<CreateCompetition *>(w);
                // These maps are keyed by division id, not by position on the screen: 2 is recurve
                // and 1 is compound.
                dialog->finalTypeBoxes.value(2)->setCurrentIndex(1);
                // The extra entry carries the data "7", so finding norm_id 7 in the database shows
                // that the item's data is stored and not its text. Being the last item, it is
                // selected through count() - 1.
                dialog->normBoxes.value(2)->addItem(QStringLiteral("Тестовый"),
                                                    QStringLiteral("7"));
                dialog->normBoxes.value(2)->setCurrentIndex(dialog->normBoxes.value(2)->count()
                                                            - 1);
                dialog->teamFinalTypeBoxes.value(1)->setCurrentIndex(1);
                pressOk(w);
            },
            &shown);

        QString error;
        // Runs the dialog and returns the new competition's id, which is positive; cancelling and
        // failing both give -1.
        const int comp = CompetitionCommands::createCompetition(nullptr, &error);
        QVERIFY(shown);
        QVERIFY2(comp > 0, qPrintable(error));
        QVERIFY(m_warnings.isEmpty());
        QCOMPARE(followed, QDate(2030, 1, 1)); // the end date follows a later start
        QCOMPARE(listed, (QStringList{"70|36|6|1-10|КЛ|Мужчины|1", "30|36|6|6-10|Все|Все|2"}));

        // Each row reads "id|path", and ordering by id relies on the left logo being stored before
        // the right one.
        const QStringList images = db.rows(
            QStringLiteral("SELECT id, path FROM images WHERE comp_id = ? ORDER BY id"), {comp});
        QCOMPARE(images.size(), 2);
        // Each logo column is followed by the path its id points to. The numbered places are
        // therefore filled crosswise: %1 and %3 are the left id and path, %2 and %4 the right
        // ones.
        QCOMPARE(db.rows(QStringLiteral(
                     "SELECT title, city, cdate, cdate2, shifts, usex, teams, mixes, template_id, "
                     "logo1, (SELECT path FROM images WHERE id = logo1), "
                     "logo2, (SELECT path FROM images WHERE id = logo2) "
                     "FROM competitions")),
                 QStringList{QStringLiteral("Первенство|Омск|10.05.2024|12.05.2024|3|1|1|0|0|%1|%3|"
                                            "%2|%4")
                                 .arg(images[0].section('|', 0, 0), images[1].section('|', 0, 0),
                                      left, right)});
        QCOMPARE(db.rows(QStringLiteral("SELECT comp_id, distance, series, shots, target, "
                                        "category, gender, n FROM rounds ORDER BY id")),
                 (QStringList{QStringLiteral("%1|70|6|36|1|2|1|1").arg(comp),
                              QStringLiteral("%1|30|6|36|0|0|0|2").arg(comp)}));
        QCOMPARE(db.rows(QStringLiteral("SELECT comp_id, judge, pos, category, city, print, jorder "
                                        "FROM judges ORDER BY id")),
                 (QStringList{QStringLiteral("%1|Орлов|Главный судья|ВК|Омск|1|1").arg(comp),
                              QStringLiteral("%1|||||0|0").arg(comp)}));
        // final_type is the box position plus one, so position 1 for division 2 gives 2 and
        // untouched boxes give 1. team_final_type is the position itself, so division 1 gets 1 and
        // the others 0.
        QCOMPARE(db.rows(QStringLiteral("SELECT comp_id, category, gender, final_type, "
                                        "team_final_type FROM comp_final_set ORDER BY category")),
                 (QStringList{QStringLiteral("%1|1|0|1|1").arg(comp),
                              QStringLiteral("%1|2|0|2|0").arg(comp),
                              QStringLiteral("%1|3|0|1|0").arg(comp)}));
        // All three divisions get a row even when no norm was chosen; norm_id is 0 there.
        QCOMPARE(
            db.rows(QStringLiteral(
                "SELECT comp_id, category, gender, norm_id FROM comp_norm_set ORDER BY category")),
            (QStringList{QStringLiteral("%1|1|0|0").arg(comp), QStringLiteral("%1|2|0|7").arg(comp),
                         QStringLiteral("%1|3|0|0").arg(comp)}));
    }

    // One row per built-in template, with the expected rounds written out here by hand instead of
    // read from the program. A deliberate change to a template therefore needs the same change in
    // this table.
    void createFromTemplate_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<int>("templateId");
        QTest::addColumn<QString>("title");
        // distance/series/shots/target index/category/gender/n per round, in template order
        QTest::addColumn<QStringList>("rounds");
        // division:final_type for divisions 1, 2, 3
        QTest::addColumn<QString>("finals");

        // Here rounds for men and women share a number: round 1 is 90 m for gender 1 and 70 m for
        // gender 2, and round 2 is 70 m and 60 m. Six rows thus carry only the numbers 1 to 4.
        const QStringList m1{"90/6/36/1/0/1/1", "70/6/36/1/0/2/1", "70/6/36/1/0/1/2",
                             "60/6/36/1/0/2/2", "50/6/36/3/0/0/3", "30/6/36/0/0/0/4"};
        // Final type 1 for all three divisions; the other list differs only in division 2, which
        // gets type 2.
        const QString cumulative = QStringLiteral("1:1,2:1,3:1");
        const QString proposed = QStringLiteral("1:1,2:2,3:1");
        QTest::newRow("RU 12+12") << "RU" << 1 << "12+12"
                                  << QStringList{"12/10/30/0/0/0/1", "12/10/30/0/0/0/2"}
                                  << cumulative;
        QTest::newRow("RU 18+18") << "RU" << 2 << "18+18"
                                  << QStringList{"18/10/30/0/0/0/1", "18/10/30/0/0/0/2"}
                                  << proposed;
        QTest::newRow("RU 50+30") << "RU" << 3 << "50+30"
                                  << QStringList{"50/6/36/3/0/0/1", "30/6/36/0/0/0/2"}
                                  << cumulative;
        QTest::newRow("RU 70+70") << "RU" << 5 << "70+70"
                                  << QStringList{"70/6/36/1/0/0/1", "70/6/36/1/0/0/2"}
                                  << cumulative;
        QTest::newRow("RU 90+90") << "RU" << 6 << "90+90"
                                  << QStringList{"90/6/36/1/0/0/1", "90/6/36/1/0/0/2"}
                                  << cumulative;
        QTest::newRow("RU 30+50+70")
            << "RU" << 7 << "30+50+70"
            << QStringList{"30/6/36/0/0/0/1", "50/6/36/3/0/0/2", "70/6/36/1/0/0/3"} << cumulative;
        QTest::newRow("RU 90+70+50+30") << "RU" << 8 << "90+70+50+30"
                                        << QStringList{"90/6/36/1/0/0/1", "70/6/36/1/0/0/2",
                                                       "50/6/36/3/0/0/3", "30/6/36/0/0/0/4"}
                                        << cumulative;
        QTest::newRow("RU М1") << "RU" << 9 << "М1" << m1 << cumulative;
        // Each division has its own distance, 50 m for compound (1) and 70 m for recurve (2), and
        // both count from 1. The numbers in stored order are 1, 2, 1, 2.
        QTest::newRow("RU (50+50)/(70+70)") << "RU" << 10 << "(50+50)/(70+70)"
                                            << QStringList{"50/6/36/3/1/0/1", "50/6/36/3/1/0/2",
                                                           "70/6/36/1/2/0/1", "70/6/36/1/2/0/2"}
                                            << proposed;
        // The target index is 1 here, while the other 50 m rounds in this table have 3.
        QTest::newRow("RU 50+50") << "RU" << 11 << "50+50"
                                  << QStringList{"50/6/36/1/0/0/1", "50/6/36/1/0/0/2"}
                                  << cumulative;
        QTest::newRow("RU 3D") << "RU" << 12 << "3D"
                               << QStringList{"330/24/48/4/0/0/1", "330/24/48/4/0/0/2"}
                               << cumulative;
        QTest::newRow("KZ 12+12") << "KZ" << 1 << "12+12"
                                  << QStringList{"12/10/30/0/0/0/1", "12/10/30/0/0/0/2"}
                                  << cumulative;
        // Template ids are separate for each country: id 2 is "18+18" for RU but "М4 (18+18)" for
        // KZ. A template is identified only by country and id together.
        QTest::newRow("KZ М4") << "KZ" << 2 << "М4 (18+18)"
                               << QStringList{"18/10/30/0/0/0/1", "18/10/30/0/0/0/2"} << proposed;
        QTest::newRow("KZ М3") << "KZ" << 4 << "М3 (25+25)"
                               << QStringList{"25/10/30/0/0/0/1", "25/10/30/0/0/0/2"} << proposed;
        QTest::newRow("KZ 50+30") << "KZ" << 3 << "50+30"
                                  << QStringList{"50/6/36/3/0/0/1", "30/6/36/0/0/0/2"}
                                  << cumulative;
        QTest::newRow("KZ 70+70") << "KZ" << 5 << "70+70"
                                  << QStringList{"70/6/36/1/0/0/1", "70/6/36/1/0/0/2"}
                                  << cumulative;
        QTest::newRow("KZ 90+90") << "KZ" << 6 << "90+90"
                                  << QStringList{"90/6/36/1/0/0/1", "90/6/36/1/0/0/2"}
                                  << cumulative;
        QTest::newRow("KZ 30+50+70")
            << "KZ" << 7 << "30+50+70"
            << QStringList{"30/6/36/0/0/0/1", "50/6/36/3/0/0/2", "70/6/36/1/0/0/3"} << cumulative;
        QTest::newRow("KZ М1") << "KZ" << 9 << "М1(90/70+70/60+50+30)" << m1 << cumulative;
    }

    // Opens the dialog from a template, adds a judge, accepts, and checks three moments: what the
    // dialog shows, what waits in the database while it is open, and what is stored afterwards.
    void createFromTemplate()
    {
        QFETCH(QString, country);
        QFETCH(int, templateId);
        QFETCH(QString, title);
        QFETCH(QStringList, rounds);
        QFETCH(QString, finals);
        TestDatabase db;
        AppContext::instance()->divizions(true);

        QString shownTitle;
        // Starts at -1, a value no row count can have, so a dialog that never appears fails the
        // comparisons below.
        int shownRounds = -1;
        int pendingWhileOpen = -1;
        whenShown(QStringLiteral("CreateCompetition"), [&](QWidget *w) {
            shownTitle = child<QLineEdit>(w, "title")->text();
            shownRounds = child<QTableWidget>(w, "rounds")->rowCount();
            // While the dialog is open its rounds already sit in the rounds table under comp_id
            // -1. Accepting has to move them to the new competition, which is why the same count
            // must be 0 at the end.
            pendingWhileOpen =
                db.value(QStringLiteral("SELECT COUNT(*) FROM rounds WHERE comp_id = -1")).toInt();
            // A judge of a template competition keeps its print flag and position.
            auto *judges = child<QTableWidget>(w, "judges");
            child<QToolButton>(w, "addJudge")->click();
            setJudge(judges, 0, {"Орлов"}, true, QStringLiteral("3"));
            pressOk(w);
        });
        const int comp = CompetitionCommands::createFromTemplate(nullptr, country, templateId);
        QVERIFY(comp > 0);
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownRounds, rounds.size());
        QCOMPARE(pendingWhileOpen, rounds.size());

        QStringList stored =
            db.rows(QStringLiteral("SELECT distance, series, shots, target, category, gender, n "
                                   "FROM rounds WHERE comp_id = ? ORDER BY id"),
                    {comp});
        // Brings the rows into the notation of the data table, so "12|10|30|0|0|0|1" becomes
        // "12/10/30/0/0/0/1".
        stored.replaceInStrings(QStringLiteral("|"), QStringLiteral("/"));
        QCOMPARE(stored, rounds);
        // Numbered 1…k in the order they are shot, so every round prints under its heading.
        QList<int> numbers;
        for (const QString &r : std::as_const(stored)) {
            // Section 6 is the last field, the round number. Only its first appearance counts: 1,
            // 1, 2, 2, 3, 4 is reduced to 1, 2, 3, 4, while a list starting with 2 or skipping a
            // number would fail.
            const int n = r.section(QLatin1Char('/'), 6).toInt();
            if (!numbers.contains(n))
                numbers.append(n);
        }
        for (int k = 0; k < numbers.size(); ++k)
            QCOMPARE(numbers.at(k), k + 1);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM rounds WHERE comp_id = -1")).toInt(),
                 0);
        QCOMPARE(
            db.value(QStringLiteral("SELECT template_id FROM competitions WHERE id = ?"), {comp})
                .toInt(),
            templateId);
        QCOMPARE(
            db.rows(QStringLiteral("SELECT judge, print, jorder FROM judges WHERE comp_id = ?"),
                    {comp}),
            QStringList{QStringLiteral("Орлов|1|3")});
        // The rows "1|1", "2|2", "3|1" become "1:1,2:2,3:1", the form used in the data table.
        QCOMPARE(db.rows(QStringLiteral("SELECT category, final_type FROM comp_final_set "
                                        "WHERE comp_id = ? ORDER BY category"),
                         {comp})
                     .replaceInStrings(QStringLiteral("|"), QStringLiteral(":"))
                     .join(QLatin1Char(',')),
                 finals);
    }

    // The stage names the point at which the user backs out, and the test below branches on that
    // text, so a new row needs a branch of its own there unless cancelling the competition dialog
    // is all it does.
    void cancelWritesNothing_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("competition dialog after two rounds") << "create";
        QTest::newRow("round dialog") << "round";
        QTest::newRow("logo picker") << "logo";
        QTest::newRow("schedule editor") << "schedule";
        QTest::newRow("template dialog") << "template";
        QTest::newRow("edit dialog") << "edit";
        QTest::newRow("delete confirmation") << "delete";
    }

    // Compares a dump of the whole database before and after, so a leftover in any table fails the
    // test, including rounds still waiting under comp_id -1.
    void cancelWritesNothing()
    {
        QFETCH(QString, stage);
        TestDatabase db;
        AppContext::instance()->divizions(true);
        const TestDatabase::Sample sample = db.fillSample();
        // A judge and a schedule template with one day are added so that those tables have
        // contents that a wrong delete or rewrite would change.
        db.insert(QStringLiteral("judges"), {{QStringLiteral("comp_id"), sample.compId},
                                             {QStringLiteral("judge"), QStringLiteral("Орлов")},
                                             {QStringLiteral("print"), 1},
                                             {QStringLiteral("jorder"), 1}});
        const int schedule = db.insert(QStringLiteral("schedule_templates"),
                                       {{QStringLiteral("title"), QStringLiteral("День")}});
        db.insert(QStringLiteral("schedule_template_days"),
                  {{QStringLiteral("template_id"), schedule},
                   {QStringLiteral("day"), 1},
                   {QStringLiteral("start_time"), QStringLiteral("09:00:00")}});
        // Taken after all preparations, as any insert made later would itself count as a
        // difference.
        const QString before = db.dump();
        bool confirmAsked = false;
        // Answers no, and records that the question was asked at all: without that, a delete that
        // stopped for another reason would also pass.
        DialogHooks::confirm() = [&](QWidget *, const QString &, const QString &) {
            confirmAsked = true;
            return false;
        };
        DialogHooks::openFileName() = [](QWidget *, const QString &, const QString &,
                                         const QString &) { return QString(); };

        bool shown = false;
        int pendingSeen = -1;
        // Shared by all stages that open the competition dialog. It takes the detour belonging to
        // the stage, if there is one, and then cancels; the "template" and "edit" stages go
        // straight to the cancel.
        auto rejectCompetition = [&](QWidget *w) {
            if (stage == QLatin1String("create")) {
                addRoundThroughDialog(w, {1, "10", "30", 0, "Все", 0});
                addRoundThroughDialog(w, {1, "10", "30", 0, "Все", 0});
                // Seeing two waiting rounds proves that the cancel had something to clean up, so
                // the equal dumps at the end mean more than that nothing was ever written.
                pendingSeen =
                    db.value(QStringLiteral("SELECT COUNT(*) FROM rounds WHERE comp_id = -1"))
                        .toInt();
            } else if (stage == QLatin1String("round")) {
                addRoundThroughDialog(w, {1, "10", "30", 0, "Все", 0}, false);
            } else if (stage == QLatin1String("logo")) {
                child<QToolButton>(w, "leftButton")->click();
            } else if (stage == QLatin1String("schedule")) {
                auto *templates = child<QComboBox>(w, "scheduleTemplates");
                // Selected by its id, since the editor opened below is meant for the template
                // currently chosen in this box.
                templates->setCurrentIndex(templates->findData(schedule));
                // Armed before the click for the same reason as the round dialog. The editor's
                // cancel button is found by its visible text, so changing that text would leave
                // the editor open and the test waiting.
                whenShown(QStringLiteral("ScheduleTemplates"), [](QWidget *editor) {
                    for (auto *b : editor->findChildren<QPushButton *>()) {
                        if (b->text() == QStringLiteral("Отмена"))
                            b->click();
                    }
                });
                child<QPushButton>(w, "editSchedule")->click();
            }
            pressCancel(w);
        };
        // Deleting opens no competition dialog here, only the confirmation, which the hook above
        // declines.
        if (stage == QLatin1String("delete")) {
            const auto outcome = CompetitionCommands::deleteCompetition(nullptr, sample.compId);
            QVERIFY(confirmAsked);
            QVERIFY(!outcome.deleted);
        } else if (stage == QLatin1String("template")) {
            whenShown(QStringLiteral("CreateCompetition"), rejectCompetition, &shown);
            QCOMPARE(CompetitionCommands::createFromTemplate(nullptr, QStringLiteral("RU"), 9), -1);
            QVERIFY(shown);
        } else if (stage == QLatin1String("edit")) {
            whenShown(QStringLiteral("CreateCompetition"), rejectCompetition, &shown);
            QVERIFY(!CompetitionCommands::editCompetition(nullptr, sample.compId));
            QVERIFY(shown);
        } else {
            // Reached by the "create", "round", "logo" and "schedule" stages. The result -1 is the
            // same as for a failure, and the empty error text is what marks a cancel.
            whenShown(QStringLiteral("CreateCompetition"), rejectCompetition, &shown);
            QString error;
            QCOMPARE(CompetitionCommands::createCompetition(nullptr, &error), -1);
            QVERIFY(error.isEmpty());
            QVERIFY(shown);
        }
        QCOMPARE(db.dump(), before);
        QVERIFY(m_warnings.isEmpty());
        if (stage == QLatin1String("create"))
            QCOMPARE(pendingSeen, 2);
    }

    // When the insert of the competition is refused, the caller must get -1 and the database's
    // message, the user one warning, and the database must be left as it was.
    void failedCreationTellsTheUser()
    {
        TestDatabase db;
        // A trigger makes the database itself refuse the row, so the program's real error path
        // runs. It is set before the dump, which lists table rows.
        db.refuse(QStringLiteral("BEFORE INSERT ON competitions"), QStringLiteral("no room"));
        const QString before = db.dump();
        whenShown(QStringLiteral("CreateCompetition"), [](QWidget *w) {
            child<QLineEdit>(w, "title")->setText(QStringLiteral("Кубок"));
            // The round and the logo belong to other tables, so the failure has more to undo than
            // the refused competition row.
            addRoundThroughDialog(w, {1, "10", "30", 0, "Все", 0});
            child<QLineEdit>(w, "leftLogo")->setText(logoImage(QStringLiteral("a.png")));
            pressOk(w);
        });
        QString error;
        QCOMPARE(CompetitionCommands::createCompetition(nullptr, &error), -1);
        QVERIFY(error.contains(QStringLiteral("no room")));
        QCOMPARE(m_warnings.size(), 1);
        QCOMPARE(db.dump(), before);
    }

    // Stores a competition directly, opens and accepts it unchanged, then edits it for real. The
    // text from describe() has to stay the same through storing, loading, showing and storing
    // again.
    void editRoundTrip()
    {
        TestDatabase db;
        AppContext::instance()->divizions(true);
        const int schedule = db.insert(QStringLiteral("schedule_templates"),
                                       {{QStringLiteral("title"), QStringLiteral("Два дня")}});
        CompetitionStore::Competition c;
        c.title = QStringLiteral("Кубок «Осень»");
        c.city = QStringLiteral("Тверь");
        c.cdate = QStringLiteral("05.03.2024");
        c.cdate2 = QStringLiteral("07.03.2024");
        c.shifts = QStringLiteral("2");
        c.usex = true;
        c.mixes = true;
        c.scheduleTemplate = schedule;
        // Choosing another schedule template in the dialog clears this flag, so filling the dialog
        // from stored values must still leave it at 1.
        c.scheduleEdited = 1;
        c.leftLogo = logoImage(QStringLiteral("l.png"));
        // The apostrophe in the name would end a text literal if the name were pasted into the
        // SQL. The two judges also differ in print and order, and one has no city.
        c.judges = {{QStringLiteral("Д'Артаньян"), QStringLiteral("Секретарь"),
                     QStringLiteral("1К"), QStringLiteral("Тверь"), 0, 1},
                    {QStringLiteral("Орлов"), QStringLiteral("Главный судья"), QStringLiteral("ВК"),
                     QString(), 1, 2}};
        // Given out of order; describe() sorts them, so only the values matter.
        c.divisions = {{2, 2, 1, 0}, {1, 1, 0, 0}, {3, 2, 0, 0}};
        const int comp = CompetitionStore::create(c);
        QVERIFY(comp > 0);
        db.addRound(comp, 1, 70, 6, 36, 1);
        CompetitionStore::Competition stored;
        QVERIFY(CompetitionStore::load(comp, &stored));
        QCOMPARE(describe(stored), describe(c));

        // What the dialog shows is what is stored, and accepting it unchanged keeps it.
        QString shown;
        int listedRounds = -1;
        // The cast relies on the object name belonging to this class. It gives direct access to
        // values(), which reports what the dialog would store at this moment.
        whenShown(QStringLiteral("CreateCompetition"), [&](QWidget *w) {
            auto *dialog = static_cast<CreateCompetition *>(w);
            shown = describe(dialog->values());
            listedRounds = dialog->rounds->rowCount();
            pressOk(w);
        });
        QVERIFY(CompetitionCommands::editCompetition(nullptr, comp));
        QCOMPARE(shown, describe(stored));
        QCOMPARE(listedRounds, 1);
        QVERIFY(CompetitionStore::load(comp, &stored));
        QCOMPARE(describe(stored), describe(c));

        // Changes reach the database; an emptied logo leaves no reference behind.
        whenShown(QStringLiteral("CreateCompetition"), [&](QWidget *w) {
            auto *dialog = static_cast<CreateCompetition *>(w);
            dialog->title->setText(QStringLiteral("Кубок «Зима»"));
            dialog->use10->setChecked(true);
            dialog->leftLogo->clear();
            // The button removes the judge of the current row, so the row is selected first. Row 0
            // is the judge with order 1, and only "Орлов" is left.
            dialog->judges->setCurrentCell(0, 0);
            child<QToolButton>(w, "removeJudge")->click();
            dialog->finalTypeBoxes.value(1)->setCurrentIndex(1);
            // Distance position 4 is 50 m. The competition already has round 1, so the new one
            // must get number 2.
            addRoundThroughDialog(w, {4, "6", "36", 3, "Все", 0});
            pressOk(w);
        });
        QVERIFY(CompetitionCommands::editCompetition(nullptr, comp));
        QCOMPARE(db.rows(QStringLiteral("SELECT title, usex, logo1 FROM competitions WHERE id = ?"),
                         {comp}),
                 QStringList{QStringLiteral("Кубок «Зима»|0|NULL")});
        QCOMPARE(db.rows(QStringLiteral("SELECT judge FROM judges WHERE comp_id = ?"), {comp}),
                 QStringList{"Орлов"});
        QCOMPARE(
            db.value(
                  QStringLiteral(
                      "SELECT final_type FROM comp_final_set WHERE comp_id = ? AND category = 1"),
                  {comp})
                .toInt(),
            2);
        QCOMPARE(
            db.rows(QStringLiteral("SELECT distance, n FROM rounds WHERE comp_id = ? ORDER BY n"),
                    {comp}),
            (QStringList{"70|1", "50|2"}));
        // The emptied logo was the only image, so its row in images must be gone as well as the
        // reference in logo1.
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM images")).toInt(), 0);
    }

    // Values typed into the dialog, as a user edits a competition: stored as the competition
    // file takes them back, or refused with a warning that names the field while the dialog
    // stays open for a correction, and nothing is written.
    void typedValuesInTheDialog_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("outcome"); // refused: the warning's start; else the stored value
        const QString shiftsRange =
            QStringLiteral("Колличество смен: нужно целое число от 1 до 99");
        const QString noTitle = QStringLiteral("Название соревнования: нужен непустой текст");
        // The message counts judges from 1, so the judge in table row 0 is reported as row 1.
        const QString position = QStringLiteral("Позиция судьи в строке 1: нужно целое число");
        // clang-format off
        QTest::newRow("shifts as a word")     << "shifts"   << "две" << true
            << QStringLiteral("Колличество смен: нужно целое число от 1 до 99, а введено \"две\"");
        QTest::newRow("no shifts")            << "shifts"   << "0"      << true  << shiftsRange;
        QTest::newRow("a hundred shifts")     << "shifts"   << "100"    << true  << shiftsRange;
        QTest::newRow("negative shifts")      << "shifts"   << "-1"     << true  << shiftsRange;
        QTest::newRow("shifts left empty")    << "shifts"   << ""       << true  << shiftsRange;
        QTest::newRow("99 shifts")            << "shifts"   << "99"     << false << "99";
        QTest::newRow("title left empty")     << "title"    << ""       << true  << noTitle;
        QTest::newRow("title of blanks")      << "title"    << "   "    << true  << noTitle;
        QTest::newRow("position as a word")   << "position" << "первый" << true  << position;
        QTest::newRow("position with a point")<< "position" << "2.5"    << true  << position;
        QTest::newRow("position left empty")  << "position" << ""       << false << "0";
        QTest::newRow("position among blanks")<< "position" << " 7 "    << false << "7";
        // clang-format on
    }

    void typedValuesInTheDialog()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, outcome);
        TestDatabase db;
        CompetitionStore::Competition c;
        c.title = QStringLiteral("Кубок");
        c.shifts = QStringLiteral("2");
        // The stored order is 3, different from the accepted outcomes 0 and 7, so a value that was
        // never written cannot pass as a stored one.
        c.judges = {
            {QStringLiteral("Орлов"), QStringLiteral("Главный судья"), QString(), QString(), 1, 3}};
        const int comp = CompetitionStore::create(c);
        QVERIFY(comp > 0);
        const QString before = db.dump();

        bool keptOpen = false;
        whenShown(QStringLiteral("CreateCompetition"), [&](QWidget *w) {
            auto *dialog = static_cast<CreateCompetition *>(w);
            // The judge's order lives in a table cell. The other fields are line edits whose
            // object name is the field name itself.
            if (field == QLatin1String("position"))
                dialog->judges->item(0, 5)->setText(typed);
            else
                child<QLineEdit>(w, qPrintable(field))->setText(typed);
            pressOk(w);
            // A refused OK leaves the dialog visible. It must then be cancelled, or
            // editCompetition would go on waiting in it and the test would never finish.
            keptOpen = w->isVisible();
            if (keptOpen)
                pressCancel(w);
        });
        const bool stored = CompetitionCommands::editCompetition(nullptr, comp);
        if (refused) {
            QVERIFY(!stored);
            QVERIFY(keptOpen);
            QCOMPARE(m_warnings.size(), 1);
            QVERIFY2(m_warnings.first().startsWith(outcome), qPrintable(m_warnings.first()));
            QCOMPARE(db.dump(), before);
        } else {
            QVERIFY(stored);
            QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(QLatin1Char('\n'))));
            // The field name doubles as the column name in competitions, except for "position",
            // which is jorder in judges.
            const QString sql =
                field == QLatin1String("position")
                    ? QStringLiteral("SELECT jorder FROM judges WHERE comp_id = ?")
                    : QStringLiteral("SELECT %1 FROM competitions WHERE id = ?").arg(field);
            QCOMPARE(db.value(sql, {comp}).toString(), outcome);
        }
    }

    // Covers an id that does not exist when editing starts and one that disappears while its
    // dialog is open. The first must not open a dialog, the second must leave no rows behind.
    void editMissingCompetition()
    {
        TestDatabase db;
        const int comp = db.addCompetition(QStringLiteral("Кубок"));
        bool shown = false;
        whenShown(
            QStringLiteral("CreateCompetition"), [](QWidget *) {}, &shown);
        QString error;
        QVERIFY(!CompetitionCommands::editCompetition(nullptr, comp + 1, &error));
        QVERIFY(!error.isEmpty());
        // Gives the poll, which looks about every 10 ms, several chances to see a dialog that
        // should not be there.
        QTest::qWait(50);
        // Has to be checked before the next dialog opens: the first poll is still running, and it
        // would find that dialog and set shown. Its callback does nothing, so it does not disturb
        // the second one.
        QVERIFY(!shown);

        // Deleted while its dialog is open: accepting writes nothing.
        whenShown(QStringLiteral("CreateCompetition"), [&](QWidget *w) {
            // The order matters: the round is already waiting when the competition is removed, so
            // accepting has something that could be attached to an id no longer there.
            addRoundThroughDialog(w, {1, "10", "30", 0, "Все", 0});
            CompetitionStore::remove(comp);
            pressOk(w);
        });
        QVERIFY(!CompetitionCommands::editCompetition(nullptr, comp));
        QCOMPARE(m_warnings.size(), 1);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM rounds")).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM judges")).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM comp_final_set")).toInt(), 0);
    }

    // Opens an imported round in the round dialog and accepts both dialogs untouched. Values
    // without an entry in the boxes must survive, and so must the fifth column, although
    // addCategory stops at four.
    void roundsOutsideTheChoicesAreKept()
    {
        TestDatabase db;
        AppContext::instance()->divizions(true);
        const int comp = db.addCompetition(QStringLiteral("Импорт"));
        // Five rows under one round number, with values the round dialog does not offer.
        db.addRound(comp, 1, 40, 12, 60, 2, 1, 1);
        // Gender 2, and below it target 7 and category 9, come on top of distances such as 40 and
        // 25 m, so several boxes meet unusual values in the same round.
        db.addRound(comp, 1, 18, 12, 60, 0, 2, 2);
        db.addRound(comp, 1, 70, 12, 60, 1, 3, 0);
        db.addRound(comp, 1, 90, 12, 60, 7, 0, 1);
        db.addRound(comp, 1, 25, 12, 60, 3, 9, 0);
        db.addRound(comp, 2, 18, 10, 30, 0);
        // Sorted by number and distance and without the id, so the check still holds if rows are
        // deleted and inserted again. The distances within round 1 differ, which makes the order
        // definite.
        const QString sql = QStringLiteral(
            "SELECT distance, series, shots, target, category, gender, n FROM rounds "
            "WHERE comp_id = ? ORDER BY n, distance");
        const QStringList before = db.rows(sql, {comp});

        int columns = 0;
        QString series;
        int listed = 0;
        whenShown(QStringLiteral("CreateCompetition"), [&](QWidget *w) {
            auto *dialog = static_cast<CreateCompetition *>(w);
            listed = dialog->rounds->rowCount();
            // Armed before editRound, which does not return until the round dialog has been
            // answered.
            whenShown(QStringLiteral("AddRound"), [&](QWidget *r) {
                auto *round = static_cast<AddRound *>(r);
                columns = round->categoryCount;
                series = round->series->currentText();
                pressOk(r);
            });
            // The first table row belongs to round 1, and editing it brings up all five rows of
            // that number as columns of one dialog.
            dialog->editRound(dialog->rounds->model()->index(0, 0));
            pressOk(w);
        });
        QVERIFY(CompetitionCommands::editCompetition(nullptr, comp));
        QCOMPARE(listed, 6);
        QCOMPARE(columns, 5);
        QCOMPARE(series, QStringLiteral("12"));
        QCOMPARE(db.rows(sql, {comp}), before);
    }

    // Works on the dialog's members directly. It is opened with show() and not exec(), so no event
    // loop has to be driven and each change can be checked at once.
    void roundDialogColumns()
    {
        TestDatabase db;
        AppContext::instance()->divizions(true);
        AddRound dialog;
        dialog.show();
        auto *add = child<QPushButton>(&dialog, "addCButton");
        QVERIFY(add->isHidden());
        QCOMPARE(dialog.distances[0]->currentText(), QStringLiteral("12 метров"));
        // Leaving "Все" in the first column's division or gender shows the button; going
        // back to "Все" in the box just changed hides it.
        dialog.genders[0]->setCurrentIndex(2);
        QVERIFY(!add->isHidden());
        // Only the box changed last decides: the button disappears although the gender box still
        // stands at 2, which the check of columns[0].gender confirms later.
        dialog.categories[0]->setCurrentIndex(1);
        dialog.categories[0]->setCurrentIndex(0);
        QVERIFY(add->isHidden());
        // Starting from one column, three calls reach the limit of four and the fourth has no
        // effect.
        for (int i = 0; i < 4; ++i)
            dialog.addCategory();
        QCOMPARE(dialog.categoryCount, 4);
        QVERIFY(add->isHidden());
        dialog.categories[3]->setCurrentIndex(
            dialog.categories[3]->findText(QStringLiteral("Блочный лук")));
        // Position 9 in the distance box is stored as distance 345.
        dialog.distances[3]->setCurrentIndex(9);
        dialog.targets[3]->setCurrentIndex(4);
        dialog.shots->setText(QStringLiteral("48"));
        // The argument is the round number, written into each row as n. There is one row per
        // column, and the single shots field applies to all of them: 48 typed once is also the
        // value of the fourth row.
        const QList<CompetitionStore::RoundRow> columns = dialog.rows(3);
        QCOMPARE(columns.size(), 4);
        QCOMPARE(columns[0].gender, 2);
        QCOMPARE(columns[3].category, 1);
        QCOMPARE(columns[3].distance, 345);
        QCOMPARE(columns[3].target, 4);
        QCOMPARE(columns[3].shots, 48);
        QCOMPARE(columns[3].n, 3);
    }

    // A storedSeries of -1 means the dialog starts fresh. With 0 it is filled from a stored round
    // that has no series, a state the user did not type.
    void roundDialogRefusesEmptyRounds_data()
    {
        QTest::addColumn<QString>("shots");
        QTest::addColumn<int>("storedSeries");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty shots") << "" << -1 << false;
        QTest::newRow("zero shots") << "0" << -1 << false;
        QTest::newRow("stored round without series") << "30" << 0 << false;
        QTest::newRow("usual") << "30" << -1 << true;
    }

    void roundDialogRefusesEmptyRounds()
    {
        QFETCH(QString, shots);
        QFETCH(int, storedSeries);
        QFETCH(bool, accepted);
        TestDatabase db;
        AddRound dialog;
        // Done before the shots are set, so that the typed text is what counts and the refusal can
        // come from the series alone.
        if (storedSeries >= 0) {
            CompetitionStore::RoundRow row;
            row.series = storedSeries;
            dialog.prefill({row});
        }
        dialog.shots->setText(shots);
        // The slot is called directly on a dialog that was never shown. Its result starts as
        // Rejected, so a refusal simply leaves it unchanged.
        dialog.onOk();
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        // A refusal must come with a warning, and an accepted round must come without one.
        QCOMPARE(m_warnings.isEmpty(), accepted);
    }

    // The hook from init() answers as a cancelled picker, so the first click must not empty the
    // field. The second part shows that a chosen file goes only to the side whose button was
    // pressed.
    void cancelledLogoPickerKeepsTheLogo()
    {
        TestDatabase db;
        CreateCompetition dialog(nullptr, false);
        dialog.leftLogo->setText(QStringLiteral("/img/old.png"));
        child<QToolButton>(&dialog, "leftButton")->click();
        QCOMPARE(dialog.leftLogo->text(), QStringLiteral("/img/old.png"));
        DialogHooks::openFileName() = [](QWidget *, const QString &, const QString &,
                                         const QString &) {
            return QStringLiteral("/img/new.png");
        };
        child<QToolButton>(&dialog, "rightButton")->click();
        QCOMPARE(dialog.rightLogo->text(), QStringLiteral("/img/new.png"));
        QCOMPARE(dialog.leftLogo->text(), QStringLiteral("/img/old.png"));
    }

    // The edited flag belongs to the template whose copy was saved: another template has
    // no copy of the competition's, so the flag must not carry over to it.
    void otherScheduleTemplateClearsEditedFlag()
    {
        TestDatabase db;
        db.insert(QStringLiteral("schedule_templates"),
                  {{QStringLiteral("title"), QStringLiteral("Один день")}});
        db.insert(QStringLiteral("schedule_templates"),
                  {{QStringLiteral("title"), QStringLiteral("Два дня")}});
        CreateCompetition dialog(nullptr, false);
        // The two stored templates plus an entry at position 0 of the box's own, so the templates
        // are at positions 1 and 2.
        QCOMPARE(dialog.scheduleTemplates->count(), 3);
        dialog.scheduleTemplates->setCurrentIndex(1);
        // Set after the template is chosen, because choosing one would clear it again.
        dialog.scheduleEdited = 1;
        dialog.scheduleTemplates->setCurrentIndex(2);
        QCOMPARE(dialog.scheduleEdited, 0);
    }

    // An empty text stands for the separator. A country without templates still gets the separator
    // and the last entry.
    void templateMenu_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("RU") << "RU"
                            << QStringList{"12+12",           "18+18",    "50+30",       "70+70",
                                           "90+90",           "30+50+70", "90+70+50+30", "М1",
                                           "(50+50)/(70+70)", "50+50",    "3D",          "",
                                           "Другое"};
        QTest::newRow("no template file") << "XX" << QStringList{"", "Другое"};
    }

    void templateMenu()
    {
        QFETCH(QString, country);
        QFETCH(QStringList, entries);
        QMenu menu;
        QAction other(QStringLiteral("Другое"));
        const QList<QAction *> templates =
            CompetitionCommands::fillTemplateMenu(&menu, country, &other);
        QStringList texts;
        for (QAction *a : menu.actions())
            texts << (a->isSeparator() ? QString() : a->text());
        QCOMPARE(texts, entries);
        // The returned list holds only the template entries, without the separator and "Другое":
        // 13 - 2 = 11 for RU and 2 - 2 = 0 for the unknown country.
        QCOMPARE(templates.size(), entries.size() - 2);
    }

    // The entries come from two menus filled for different countries, and opening one takes only
    // the entry itself. It must therefore carry its country along with its template id.
    void templateEntryKeepsItsCountry()
    {
        TestDatabase db;
        QMenu ru;
        QMenu kz;
        const QList<QAction *> ruEntries =
            CompetitionCommands::fillTemplateMenu(&ru, QStringLiteral("RU"), nullptr);
        const QList<QAction *> kzEntries =
            CompetitionCommands::fillTemplateMenu(&kz, QStringLiteral("KZ"), nullptr);
        // Whatever the country setting says now, each entry opens the template it shows.
        for (QAction *entry :
             {ruEntries.at(6), ruEntries.at(1), kzEntries.at(1), kzEntries.at(2)}) {
            QString title;
            // The dialog is cancelled once its title has been read, so nothing is created between
            // the rounds of this loop.
            whenShown(QStringLiteral("CreateCompetition"), [&](QWidget *w) {
                title = child<QLineEdit>(w, "title")->text();
                pressCancel(w);
            });
            CompetitionCommands::createFromTemplate(nullptr, entry);
            QCOMPARE(title, entry->text());
        }
    }

    // The sample is the only competition, so after deleting it there is none to switch to and
    // nextCurrent is -1. The question must name the competition, and its archers must go with it.
    void deleteTheLastCompetition()
    {
        TestDatabase db;
        const TestDatabase::Sample sample = db.fillSample();
        QString question;
        DialogHooks::confirm() = [&](QWidget *, const QString &, const QString &text) {
            question = text;
            return true;
        };
        const auto outcome = CompetitionCommands::deleteCompetition(nullptr, sample.compId);
        QVERIFY(outcome.deleted);
        QCOMPARE(outcome.nextCurrent, -1);
        QCOMPARE(question, QStringLiteral(
                               "Вы уверены, что хотите удалить соревнования \"Тестовый турнир\"?"));
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM archers")).toInt(), 0);
        // Nothing acts on the deleted id afterwards.
        QVERIFY(!CompetitionCommands::deleteCompetition(nullptr, sample.compId).deleted);
        QVERIFY(!CompetitionCommands::editCompetition(nullptr, sample.compId));
    }

    // The build text is "2." followed by the first run of digits in the revision: 372 gives
    // "2.372", "r12 of 7" gives "2.12", and without digits only "2." remains.
    void aboutShowsTheBuild_data()
    {
        QTest::addColumn<QString>("revision");
        QTest::addColumn<QString>("shown");
        QTest::newRow("program revision") << "$Revision: 372 $"
                                          << "Build: 2.372";
        QTest::newRow("no digits") << "$Revision$"
                                   << "Build: 2.";
        QTest::newRow("first number only") << "r12 of 7"
                                           << "Build: 2.12";
    }

    void aboutShowsTheBuild()
    {
        QFETCH(QString, revision);
        QFETCH(QString, shown);
        About about;
        about.setVersion(revision);
        QCOMPARE(child<QLabel>(&about, "version_label")->text(), shown);
        // A null pixmap would mean that the picture of the about box was not loaded.
        QVERIFY(!child<QLabel>(&about, "label")->pixmap().isNull());
    }

private:
    // Texts of the warnings since init(), in the order they came; the titles are dropped. It is a
    // member because the hook set in init() fills it while a test runs.
    QStringList m_warnings;
};

// Provides main() with a QApplication, which the widgets need, and runs the private slots as
// tests. The .moc include after it is required because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TestCompetitionDialogs)
#include "tst_competitiondialogs.moc"
