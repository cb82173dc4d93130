/*
 * Checks the name search at three depths: the row matcher on a bare table model, the search field
 * over a tab view, and the same search driven by key presses in the Peoples window. The matcher
 * takes a pattern and a number of matches to skip, and answers with a row or -1. The tab view test
 * also owns the state kept between searches, a last text and a match index, and passes both to
 * each call. A green field means a match and a red one none, and a failed search leaves the
 * selection where it was.
 */
#include "mainwindow/people/peoples.h"
#include "mainwindow/people/search.h"
#include "scoring/tableitems.h"

#include "testdatabase.h"

#include <QLineEdit>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace {

// An archer-list-like table: column 0 the id, column 1 the last name, with a group
// heading row (a NullRowItem in column 1) in front of each group.
QTableWidget *archerTable(QWidget *parent, const QString &name)
{
    auto *t = new QTableWidget(0, 3, parent);
    t->setObjectName(name);
    // A leading # marks a heading and id|name a data row. Headings take row numbers too, so
    // Сидоров sits at row 5 and not at 3.
    const QStringList rows = {"#Блочный лук - Мужчины",      "1|Иванов",  "2|Петров",  "3|иваненко",
                              "#Классический лук - Мужчины", "4|Сидоров", "5|Ivanoff*"};
    for (const QString &r : rows) {
        const int row = t->rowCount();
        t->insertRow(row);
        if (r.startsWith('#')) {
            // mid(1) drops the # mark. Column 0 gets no item here, so a heading row has no id.
            t->setItem(row, 1, new NullRowItem(r.mid(1), 0));
            continue;
        }
        const QStringList parts = r.split('|');
        t->setItem(row, 0, new QTableWidgetItem(parts[0]));
        t->setItem(row, 1, new QTableWidgetItem(parts[1]));
    }
    // selectedRow() relies on this: selectedRows() lists only rows whose columns are all selected.
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    return t;
}

// Gives -1 both for no selection and for several selected rows, so a compare with a row number
// also proves that it is the only one.
int selectedRow(QAbstractItemView *view)
{
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT
private slots:
    void matching_data();
    void matching();
    void registerModelIsSearchedBeyondFetchedRows();
    void tabViewSearchAndCtrlF();
    void registerSearchCtrlF();
};

void TestSearch::matching_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wildcard");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("row");
    // rows: 0 heading, 1 Иванов, 2 Петров, 3 иваненко, 4 heading, 5 Сидоров, 6 Ivanoff*
    // clang-format off
    QTest::newRow("lower case finds capitalised")   << "иван"  << true  << 0 << 1;
    // "иван" matches rows 1 and 3. Skipping one leaves row 3, and skipping both gives -1 in the
    // next case. Ivanoff* is in Latin letters and does not count.
    QTest::newRow("second match skips the first")   << "иван"  << true  << 1 << 3;
    QTest::newRow("past the last match")            << "иван"  << true  << 2 << -1;
    QTest::newRow("match in the middle of a cell")  << "ТРО"   << true  << 0 << 2;
    QTest::newRow("empty text: first data row")     << ""      << true  << 0 << 1;
    QTest::newRow("heading rows never match")       << "лук"   << true  << 0 << -1;
    QTest::newRow("question mark is one character") << "и?ан"  << true  << 0 << 1;
    QTest::newRow("star inside the text")           << "п*ов"  << true  << 0 << 2;
    // The set matches in either letter case: Иванов has neither п nor с, so Петров in row 2 comes
    // first.
    QTest::newRow("set of characters")              << "[пс]"  << true  << 0 << 2;
    // Иванов has н before "ов" and is passed over, while Петров has р there and matches.
    QTest::newRow("negated set")                    << "[!н]ов" << true  << 0 << 2;
    QTest::newRow("unclosed bracket is literal")    << "["     << true  << 0 << -1;
    QTest::newRow("fixed string: star is literal")  << "off*"  << false << 0 << 6;
    QTest::newRow("fixed string: no wildcard")      << "п*ов"  << false << 0 << -1;
    QTest::newRow("no match")                       << "Юрьев" << true  << 0 << -1;
    // clang-format on
}

void TestSearch::matching()
{
    QFETCH(QString, text);
    QFETCH(bool, wildcard);
    QFETCH(int, skip);
    QFETCH(int, row);
    // The table has no parent, so the unique_ptr is its only owner.
    std::unique_ptr<QTableWidget> table(archerTable(nullptr, "archers"));
    const auto mode = wildcard ? Search::Mode::Wildcard : Search::Mode::FixedString;
    QCOMPARE(Search::matchingRow(table->model(), 1, Search::pattern(text, mode), skip), row);
}

void TestSearch::registerModelIsSearchedBeyondFetchedRows()
{
    TestDatabase db;
    // One transaction around the 601 inserts, so that they are not committed one by one.
    db.exec("BEGIN");
    // The names run from Фамилия000 to Фамилия599 and none contains the searched text, which
    // leaves the last insert as the only match.
    for (int i = 0; i < 600; ++i)
        db.exec("INSERT INTO peoples (lastname, firstname) VALUES(?, ?)",
                {QStringLiteral("Фамилия%1").arg(i, 3, 10, QLatin1Char('0')), "Имя"});
    db.exec("INSERT INTO peoples (lastname, firstname) VALUES('Последний', 'Пётр')");
    db.exec("COMMIT");

    QSqlTableModel model;
    model.setTable("peoples");
    model.select();
    // Without this precondition the row might already be in the first batch, and the test would
    // prove nothing about fetching more.
    QVERIFY(model.canFetchMore()); // the model holds only the first batch
    const int row =
        Search::matchingRow(&model, 1, Search::pattern("последн", Search::Mode::FixedString), 0);
    QCOMPARE(row, 600);
    QCOMPARE(model.data(model.index(row, 1)).toString(), QStringLiteral("Последний"));
}

void TestSearch::tabViewSearchAndCtrlF()
{
    // The tab view: competitions page, individual-championship page (a tab widget holding
    // the archer list and one round table), team page.
    QTabWidget tabView;
    auto *competitions = new QTableWidget(&tabView);
    competitions->setObjectName("competitions");
    auto *personal = new QTabWidget(&tabView);
    personal->setObjectName("personal_rounds");
    QTableWidget *archers = archerTable(personal, "archers");
    auto *round = new QTableWidget(3, 2, personal);
    round->setObjectName("round1");
    round->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only row 1 starts with Иванов, while the second column says Иванов in every row. A search of
    // the wrong column would stop at row 0.
    const QStringList roundNames = {"Петров Пётр", "Иванов Иван", "Кузнецов"};
    for (int i = 0; i < 3; ++i) {
        round->setItem(i, 0, new QTableWidgetItem(roundNames[i]));
        round->setItem(i, 1, new QTableWidgetItem("Иванов")); // never the key column here
    }
    personal->addTab(archers, "Участники");
    personal->addTab(round, "1");
    tabView.addTab(competitions, "Соревнования");
    tabView.addTab(personal, "Личное первенство");
    QLineEdit field;
    field.hide();
    tabView.show();

    QString lastText;
    int index = 0;
    // One press of Ctrl+F: when showField() only had to open the field it returns false and no
    // search follows. With the field already open, the press goes on to the next match.
    auto ctrlF = [&] {
        if (Search::showField(&field, index))
            Search::searchTabView(&tabView, &field, field.text(), lastText, index);
    };

    // On the competitions page nothing is searched and the last text stays.
    tabView.setCurrentIndex(0);
    Search::searchTabView(&tabView, &field, "Петров", lastText, index);
    QCOMPARE(lastText, QString());
    QVERIFY(field.styleSheet().isEmpty());

    tabView.setCurrentIndex(1);
    ctrlF(); // first press: shows the field, no search
    QVERIFY(field.isVisible());
    QCOMPARE(index, 0);
    field.setText("иван"); // typing searches
    Search::searchTabView(&tabView, &field, field.text(), lastText, index);
    QCOMPARE(selectedRow(archers), 1);
    QCOMPARE(field.styleSheet(), QStringLiteral("color:green"));

    // The text is unchanged, so index moves from 0 to 1 and the second match, row 3, is selected.
    ctrlF();
    QCOMPARE(index, 1);
    QCOMPARE(selectedRow(archers), 3);
    // Index 2 is past the two matches. The search does not wrap round to row 1.
    ctrlF();
    QCOMPARE(index, 2);
    QCOMPARE(field.styleSheet(), QStringLiteral("color:red"));
    QCOMPARE(selectedRow(archers), 3); // the selection stays

    // Another text starts again; a round table is searched on its first column.
    personal->setCurrentIndex(1);
    // The text differs from the last one only in letter case, and index still goes back from 2 to
    // 0.
    Search::searchTabView(&tabView, &field, "ИВАН", lastText, index);
    QCOMPARE(index, 0);
    QCOMPARE(selectedRow(round), 1);
    QCOMPARE(selectedRow(archers), 3); // the match is selected where it was found

    // Hiding the field and pressing Ctrl+F again starts from the first match.
    field.hide();
    // A leftover value, so that the 0 below can only come from opening the field again.
    index = 5;
    ctrlF();
    QCOMPARE(index, 0);
}

void TestSearch::registerSearchCtrlF()
{
    TestDatabase db;
    // The ids follow the order of insertion: the two names that start with "бо" get 1 and 3.
    for (const char *name : {"Борисов", "Алексеев", "БОРИСЕНКО", "Павлов"})
        db.exec("INSERT INTO peoples (lastname, firstname) VALUES(?, 'И')",
                {QString::fromUtf8(name)});
    auto *peoples = new Peoples(nullptr);
    peoples->show();
    peoples->activateWindow();
    // Qt matches shortcuts only in the active window, so the key press has to wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(peoples));
    QTest::keyClick(peoples, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(peoples->search->isVisible());
    QCOMPARE(peoples->archers->selectionModel()->selectedRows().size(), 0);

    // setText() emits textChanged, and the window searches on it without a further call from the
    // test.
    peoples->search->setText("бо"); // any letter case
    QCOMPARE(peoples->currentId(), 1);
    QCOMPARE(peoples->search->styleSheet(), QStringLiteral("color:green"));
    QTest::keyClick(peoples, Qt::Key_F, Qt::ControlModifier);
    // Алексеев, id 2, lies between the two matches and is passed over.
    QCOMPARE(peoples->currentId(), 3);
    QTest::keyClick(peoples, Qt::Key_F, Qt::ControlModifier);
    // A third press finds no further match: the field turns red and the person with id 3 stays
    // current.
    QCOMPARE(peoples->search->styleSheet(), QStringLiteral("color:red"));
    QCOMPARE(peoples->currentId(), 3);
    peoples->search->setText("бор"); // a new text starts at the first match again
    QCOMPARE(peoples->currentId(), 1);
    peoples->close();
}

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
