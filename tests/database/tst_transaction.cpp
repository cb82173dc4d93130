// The guard for writes of several statements: all of them land, or none does.
#include "core/sql.h"
#include "testdatabase.h"

#include <QTest>

// init() gives each test a new database with one competition; the judges of that competition are
// what the tests write and look for.
class TestTransaction : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    int comp = 0;

    QString judges()
    {
        return db->rows(QStringLiteral("SELECT judge FROM judges ORDER BY id")).join(',');
    }
    // Passes on what Transaction::exec() returns, so a test can ask for a refusal as well as for
    // success.
    bool addJudge(Sql::Transaction &t, const QString &name)
    {
        return t.exec(QStringLiteral("INSERT INTO judges (comp_id, judge) VALUES (?, ?)"),
                      {comp, name});
    }

private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void init()
    {
        db = std::make_unique<TestDatabase>();
        comp = db->addCompetition(QStringLiteral("Кубок"));
    }
    // make_unique() builds the new database before the old one is let go, and both would use the
    // default connection. Ending the old one here, which Qt Test does after a failed test too,
    // keeps them apart.
    void cleanup() { db.reset(); }

    void commitStoresEveryStatement()
    {
        Sql::Transaction t;
        QVERIFY(t.ok());
        QVERIFY(addJudge(t, QStringLiteral("Орлов")));
        QSqlQuery q =
            t.query(QStringLiteral("SELECT COUNT(*) FROM judges WHERE comp_id = ?"), {comp});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1); // reads inside see the transaction's own writes
        QVERIFY(addJudge(t, QStringLiteral("Соколов")));
        QVERIFY(t.commit());
        QVERIFY(t.error().isEmpty());
        QCOMPARE(judges(), QStringLiteral("Орлов,Соколов"));
    }

    // A refused statement undoes the ones before it, keeps its reason, and nothing runs
    // after it; the connection is left usable.
    void firstFailureRollsBackAndStops()
    {
        const QString before = db->dump();
        // Set up before the transaction begins, so a rollback leaves the refusal in place until
        // dropTrigger().
        db->refuse(QStringLiteral("BEFORE UPDATE ON competitions"), QStringLiteral("disk full"));
        {
            Sql::Transaction t;
            QVERIFY(addJudge(t, QStringLiteral("Орлов")));
            QVERIFY(
                !t.exec(QStringLiteral("UPDATE competitions SET city = 'X' WHERE id = ?"), {comp}));
            QVERIFY(!t.ok());
            QVERIFY2(t.error().contains(QStringLiteral("disk full")), qPrintable(t.error()));
            QVERIFY(!addJudge(t, QStringLiteral("Соколов")));
            // query() has no bool to return; an inactive query is its sign of refusal.
            QVERIFY(!t.query(QStringLiteral("SELECT 1")).isActive());
            QVERIFY(!t.commit());
            // Asked again since the calls after the failure must not replace the first reason with
            // their own.
            QVERIFY2(t.error().contains(QStringLiteral("disk full")), qPrintable(t.error()));
        }
        db->dropTrigger();
        QCOMPARE(db->dump(), before);

        // Begins on the same connection, which works only if the failed transaction was really
        // ended.
        Sql::Transaction again;
        QVERIFY(addJudge(again, QStringLiteral("Белов")));
        QVERIFY(again.commit());
        QCOMPARE(judges(), QStringLiteral("Белов"));
    }

    void leavingScopeWithoutCommitRollsBack()
    {
        const QString before = db->dump();
        {
            Sql::Transaction t;
            QVERIFY(addJudge(t, QStringLiteral("Орлов")));
        }
        // The inner block has ended, so the Transaction's destructor has run by the time of this
        // dump.
        QCOMPARE(db->dump(), before);
    }

    // A check that fails outside SQL ends the transaction the same way; the first reason
    // stays.
    void failForAReasonOfOurOwn()
    {
        const QString before = db->dump();
        Sql::Transaction t;
        QVERIFY(addJudge(t, QStringLiteral("Орлов")));
        t.fail(QStringLiteral("no such archer"));
        t.fail(QStringLiteral("another reason"));
        QVERIFY(!addJudge(t, QStringLiteral("Соколов")));
        QVERIFY(!t.commit());
        QCOMPARE(t.error(), QStringLiteral("no such archer"));
        // t is still in scope, so the rollback has come from fail() or commit() and not from the
        // destructor.
        QCOMPARE(db->dump(), before);
    }

    void closedDatabaseIsAFailure()
    {
        QSqlDatabase::database().close();
        // Without the false, database() would open the closed connection again and there would be
        // no failure to see.
        Sql::Transaction t(
            QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false));
        QVERIFY(!t.ok());
        QVERIFY(!t.error().isEmpty());
        QVERIFY(!addJudge(t, QStringLiteral("Орлов")));
        QVERIFY(!t.commit());
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
