// A window in slave mode against a master data service served on loopback in this
// process: it shows the master's competition and sends the series typed at it there.
#include "../api/apifixture.h"
#include "../scoring/scoringfixture.h"

#include "core/api.h"
#include "core/appcontext.h"
#include "mainwindow/mainwindow.h"
#include "scoring/archers.h"
#include "scoring/competitionslist.h"
#include "scoring/maintabwidget.h"
#include "scoring/roundtable.h"
#include "scoring/serieedit.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>

// Runs one window through a whole session as a slave in a single test, since the later steps build
// on the earlier ones. Master and slave live in one process, so the test can type into the window
// and then read the outcome straight from the master's tables. Typed shots go from the focused
// editor through the slave's API to the server, and a refusal comes back as text in the status
// label. The server is destroyed near the end, so steps that need its answer must stand before
// that.
class TestSlaveWindow : public QObject
{
    Q_OBJECT
private slots:
    void showsMasterAndSendsSeries();

private:
    // The editor is reached through the keyboard focus, as the parent of the focused shot field.
    // Null means that no shot field has the focus yet or that its parent is something else.
    static SerieEdit *currentEditor()
    {
        ShotEdit *f = focusedField();
        return f ? qobject_cast<SerieEdit *>(f->parentWidget()) : nullptr;
    }
};

void TestSlaveWindow::showsMasterAndSendsSeries()
{
    ApiDb master;
    QVERIFY(master.isOpen());
    master.addCompetition(QStringLiteral("Старый турнир"), QStringLiteral("01.05.2023"));
    const int comp =
        master.addCompetition(QStringLiteral("Кубок мастера"), QStringLiteral("01.06.2024"));
    master.addRound(comp, 1, 2, 6); // two series of three shots
    const int archer = master.addArcher(comp, QStringLiteral("Алексеев"));
    API masterApi;
    // Held by pointer so that the test can destroy the server midway while the database stays open
    // for queries.
    auto server = std::make_unique<ApiServer>(&masterApi);
    QVERIFY(server->port() > 0);

    API slaveApi;
    slaveApi.setSlave(server->address());
    MainWindow w(&slaveApi);
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));

    QVERIFY(w.slaveMode());
    QVERIFY(w.menuBar()->isHidden());
    QVERIFY(w.findChild<QToolBar *>(QStringLiteral("mainToolBar"))->actions().isEmpty());
    QVERIFY(!QFile::exists(QDir::home().filePath(QStringLiteral("dornel.db"))));

    // The master's competitions, its newest one current with its round and archer.
    MainTabWidget *tabs = w.tabWidget;
    QCOMPARE(tabs->competitionsList->rowCount(), 2);
    QCOMPARE(tabs->competitionsList->item(1, 1)->text(), QStringLiteral("Кубок мастера"));
    QCOMPARE(w.currentCompetition, comp);
    QCOMPARE(tabs->roundTables().size(), 1);
    QCOMPARE(tabs->archers->archerCount(), 1);

    // A series typed at the slave is stored by the master.
    RoundTable *round = tabs->roundTables().at(0);
    tabs->setCurrentWidget(tabs->personalRounds());
    tabs->personalRounds()->setCurrentWidget(round);
    // Column 0 holds the archer's id. The row stays -1 when no row carries it, and the check after
    // the loop then fails.
    int row = -1;
    for (int r = 0; r < round->rowCount(); ++r) {
        if (round->item(r, 0) && round->item(r, 0)->text().toInt() == archer)
            row = r;
    }
    QVERIFY(row >= 0);
    // Column 3 takes series 1, as the query below shows; column 4 takes series 2.
    round->setCurrentCell(row, 3);
    round->edit(round->model()->index(row, 3));
    QVERIFY(QTest::qWaitFor([] { return currentEditor() && currentEditor()->isVisible(); }));
    const QStringList shots = {QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("8")};
    for (int i = 0; i < shots.size(); ++i) {
        typeIntoField(shots.at(i));
        // Space goes on to the next shot and Return ends the series: with three shots, i = 0 and 1
        // press Space and i = 2 presses Return.
        pressInField(i + 1 < shots.size() ? Qt::Key_Space : Qt::Key_Return);
    }
    // 9 + 10 + 8 = 27. The query is repeated while events are processed, because the server runs
    // in this same process.
    QTRY_COMPARE(
        master.db()
            .value(QStringLiteral(
                       "SELECT s FROM series WHERE archer_id = ? AND round = 1 AND serie = 1"),
                   {archer})
            .toInt(),
        27);
    // Read without waiting: the round's result must be there as soon as the series is, and with
    // one series stored it is 27 too.
    QCOMPARE(master.db()
                 .value(QStringLiteral(
                            "SELECT result FROM round_results WHERE archer_id = ? AND round = 1"),
                        {archer})
                 .toInt(),
             27);

    const auto typeSeries2 = [&](const QStringList &values) {
        round->setCurrentCell(row, 4);
        round->edit(round->model()->index(row, 4));
        QVERIFY(QTest::qWaitFor([] { return currentEditor() && currentEditor()->isVisible(); }));
        for (int i = 0; i < values.size(); ++i) {
            // Text left in the field by an earlier attempt is replaced, not added to.
            focusedField()->selectAll();
            typeIntoField(values.at(i));
            pressInField(i + 1 < values.size() ? Qt::Key_Space : Qt::Key_Return);
        }
    };
    const QString notStored = QStringLiteral("Серия 2 круга 1 не сохранена: ");

    // A shot that no face scores is refused by the master's route, and the slave gives the
    // master's reason.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not stored")));
    // 15 lies outside 0..11 and stands second, so the reason must name shot 2.
    typeSeries2({QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("8")});
    QTRY_VERIFY2(w.statusLabel->text().startsWith(notStored), qPrintable(w.statusLabel->text()));
    QCOMPARE(w.statusLabel->text(),
             notStored + QStringLiteral("shot 2: \"result\" is not an integer in 0..11"));

    // With the master gone, the next series is refused and the slave says so.
    server.reset();
    // Cleared so that the text of the earlier refusal cannot satisfy the next wait.
    w.statusLabel->clear();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not stored")));
    typeSeries2(shots);
    QTRY_VERIFY2(w.statusLabel->text().startsWith(notStored), qPrintable(w.statusLabel->text()));
    QCOMPARE(
        master.db()
            .value(QStringLiteral("SELECT count(*) FROM series WHERE archer_id = ? AND serie = 2"),
                   {archer})
            .toInt(),
        0);
}

QTEST_MAIN(TestSlaveWindow)
#include "tst_slavewindow.moc"
