// The shared TestDatabase fixture itself: fresh files, series with inner tens, the sample
// competition and the dump.
#include "testdatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

// The fixture's file exists, or on a server its database (asked on the open connection).
static bool stored(const QString &path)
{
    if (!TestDatabase::isMysql())
        return QFile::exists(path);
    // Uses the default connection, so on a server a TestDatabase has to be alive when this is
    // called.
    QSqlQuery q;
    q.prepare(
        QStringLiteral("SELECT count(*) FROM information_schema.schemata WHERE schema_name = ?"));
    q.addBindValue(path);
    return q.exec() && q.next() && q.value(0).toInt() == 1;
}

class TestTestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }

    void eachFixtureIsAFreshFile()
    {
        // Kept outside the block, as the path is needed after the fixture it names is gone.
        QString firstPath;
        {
            TestDatabase db;
            QVERIFY(db.isOpen());
            firstPath = db.path();
            QVERIFY(stored(firstPath));
            // This row would turn up in the count below if the second fixture took over the first
            // one's data.
            db.addCompetition(QStringLiteral("Первый"));
        }
        // Has to come before the second fixture, which registers the default connection again.
        QVERIFY(!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)));
        TestDatabase db;
        // Asked after the second fixture is open because stored() needs a connection on a server.
        QVERIFY(!stored(firstPath));
        QVERIFY(db.path() != firstPath);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM competitions")).toInt(), 0);
        // Code that asks Qt for the default database reaches this fixture's, so it can be tested
        // without being handed a connection.
        QCOMPARE(QSqlDatabase::database().databaseName(), db.path());
    }

    void blankLayoutHasNoTables()
    {
        // The upgrade tests build on this: their scripts create older tables in a database that
        // must have none.
        TestDatabase db(TestDatabase::Blank);
        QCOMPARE(db.tables(), QStringList());
    }

    void addSeriesStoresShotsSumAndRoundCounts()
    {
        TestDatabase db;
        const int comp = db.addCompetition(QStringLiteral("Кубок"), QStringLiteral("12.05.2024"));
        const int archer =
            db.addArcher(comp, QStringLiteral("Иванов"), QStringLiteral("Иван"), 2, 0);
        // X counts 10, so the sum is 10 + 9 + 10 = 29. The second series gives 9 + 8 + 7 = 24.
        QCOMPARE(db.addSeries(archer, 1, 1, {TestDatabase::X, 9, 10}), 29);
        QCOMPARE(db.addSeries(archer, 1, 2, {9, 8, 7}), 24);

        QSqlQuery shots = db.exec(QStringLiteral("SELECT result, extra_ten FROM shots WHERE "
                                                 "archer_id = ? AND serie = 1 ORDER BY id"),
                                  {archer});
        QStringList stored;
        while (shots.next())
            stored.append(shots.value(0).toString() + QLatin1Char('/') + shots.value(1).toString());
        // An inner ten is stored as result 10 with extra_ten 1; a plain ten differs from it in the
        // flag alone.
        QCOMPARE(stored, QStringList({QStringLiteral("10/1"), QStringLiteral("9/0"),
                                      QStringLiteral("10/0")}));
        QCOMPARE(
            db.value(QStringLiteral(
                         "SELECT s FROM series WHERE archer_id = ? AND round = 1 AND serie = 1"),
                     {archer})
                .toInt(),
            29);

        QSqlQuery rr = db.exec(QStringLiteral("SELECT result, nines, tens, extra_tens FROM "
                                              "round_results WHERE archer_id = ? AND round = 1"),
                               {archer});
        QVERIFY(rr.next());
        // 53 is 29 + 24. The nines are one from each series. The tens are the X and the plain 10,
        // so an inner ten counts in tens and again in extra_tens.
        QCOMPARE(rr.value(0).toInt(), 53);
        QCOMPARE(rr.value(1).toInt(), 2);
        QCOMPARE(rr.value(2).toInt(), 2);
        QCOMPARE(rr.value(3).toInt(), 1);
        // Both series share one row for the archer and round.
        QVERIFY(!rr.next());
    }

    void addSeriesReplacesTheSeries()
    {
        TestDatabase db;
        const int comp = db.addCompetition(QStringLiteral("Кубок"));
        const int archer =
            db.addArcher(comp, QStringLiteral("Иванов"), QStringLiteral("Иван"), 2, 0);
        db.addSeries(archer, 1, 1, {10, 10, 10});
        // Shorter than the series it replaces, so a shot left from the old one would show in the
        // count of 2. The round's totals must be made anew as well: the result is 5 + 5 = 10, and
        // the tens fall from 3 to 0.
        db.addSeries(archer, 1, 1, {5, 5});
        QCOMPARE(
            db.value(QStringLiteral("SELECT count(*) FROM shots WHERE archer_id = ?"), {archer})
                .toInt(),
            2);
        QCOMPARE(
            db.value(QStringLiteral("SELECT count(*) FROM series WHERE archer_id = ?"), {archer})
                .toInt(),
            1);
        QCOMPARE(db.value(QStringLiteral("SELECT result FROM round_results WHERE archer_id = ?"),
                          {archer})
                     .toInt(),
                 10);
        QCOMPARE(
            db.value(QStringLiteral("SELECT tens FROM round_results WHERE archer_id = ?"), {archer})
                .toInt(),
            0);
    }

    void fillSampleMakesASmallCompetition()
    {
        TestDatabase db;
        const TestDatabase::Sample s = db.fillSample();
        QCOMPARE(s.roundIds.size(), 2);
        QCOMPARE(s.archerIds.size(), 5);
        QCOMPARE(db.value(QStringLiteral(
                              "SELECT count(DISTINCT category) FROM archers WHERE comp_id = ?"),
                          {s.compId})
                     .toInt(),
                 2);
        QCOMPARE(
            db.value(QStringLiteral("SELECT count(DISTINCT gender) FROM archers WHERE comp_id = ?"),
                     {s.compId})
                .toInt(),
            2);
        // With two rounds, a lowest number of 1 and a highest of 2 leave no room for a repeat.
        QCOMPARE(db.value(QStringLiteral("SELECT min(n) FROM rounds WHERE comp_id = ?"), {s.compId})
                     .toInt(),
                 1);
        QCOMPARE(db.value(QStringLiteral("SELECT max(n) FROM rounds WHERE comp_id = ?"), {s.compId})
                     .toInt(),
                 2);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM series")).toInt(), 10);
        QCOMPARE(db.value(QStringLiteral(
                              "SELECT result FROM round_results WHERE archer_id = ? AND round = 1"),
                          {s.archerIds[0]})
                     .toInt(),
                 29 + 28 + 15);
        QCOMPARE(db.value(QStringLiteral("SELECT sum(extra_tens) FROM round_results")).toInt(), 5);
    }

    void rowsJoinFieldsAndShowNull()
    {
        TestDatabase db;
        db.addCompetition(QStringLiteral("Кубок"), QStringLiteral("12.05.2024"));
        // NULL appears as a word, so it can be told from an empty text, which would leave nothing
        // between the bars.
        QCOMPARE(db.rows(QStringLiteral("SELECT title, city, shifts FROM competitions")),
                 QStringList({QStringLiteral("Кубок|NULL|1")}));
        QCOMPARE(db.rows(QStringLiteral("SELECT id FROM divizions WHERE id > ? ORDER BY id"), {1}),
                 QStringList({QStringLiteral("2"), QStringLiteral("3")}));
    }

    void dumpListsEveryRow()
    {
        TestDatabase db;
        const int comp = db.addCompetition(QStringLiteral("Кубок"), QStringLiteral("12.05.2024"));
        const QString dump = db.dump();
        // Text is quoted while numbers and NULL are not, so a city called 'NULL' would differ from
        // a missing one.
        QVERIFY2(
            dump.contains(
                QStringLiteral("[competitions]\nid=%1|title='Кубок'|city=NULL|cdate='12.05.2024'|")
                    .arg(comp)),
            qPrintable(dump));
        QVERIFY(dump.contains(QStringLiteral(
            "[divizions]\nid=1|name='Блочный лук'|shortname='БЛ'|editable=0|od=2|one_gender=0\n")));
        db.exec(QStringLiteral("UPDATE competitions SET city = 'Казань'"));
        // Other tests take equal dumps as proof that nothing changed, so a single changed field
        // has to show.
        QVERIFY(db.dump() != dump);
    }
};

QTEST_GUILESS_MAIN(TestTestDatabase)
#include "tst_testdatabase.moc"
