// The server connection itself, against the test MariaDB server.

#include "core/serverdatabase.h"
#include "testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Each test opens its own connection under the fixed name m_name, and cleanup() drops the probe
// tables and unregisters that name, so the next test starts from nothing.
class TestServerDatabase : public QObject
{
    Q_OBJECT

private:
    MysqlEnv m_env = MysqlEnv::fromEnvironment();
    const QString m_name = QStringLiteral("server-test");

    // Registers and opens the connection m_name. Only the password varies between tests; on
    // failure the reason is left in error.
    bool open(const QString &password, QString *error)
    {
        return ServerDatabase::openServer(m_env.host, m_env.user, password, m_env.database, error,
                                          m_env.port, m_name);
    }

private slots:
    void init() { SKIP_WITHOUT_MYSQL(m_env); }
    void cleanup()
    {
        {
            // The false argument fetches the handle without opening it, so a connection whose
            // login was refused is not tried again here.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen()) {
                QSqlQuery(db).exec(QStringLiteral("DROP TABLE IF EXISTS found_rows_probe"));
                QSqlQuery(db).exec(QStringLiteral("DROP TABLE IF EXISTS text_probe"));
            }
            // The handle lives in an inner block because removeDatabase() needs every QSqlDatabase
            // and QSqlQuery copy on the connection to be gone; otherwise Qt warns that it is still
            // in use.
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    // Re-sending an identical series must count as an update of its round row.
    void updateReportsMatchedRows()
    {
        QString error;
        QVERIFY2(open(m_env.password, &error), qPrintable(error));
        QSqlDatabase db = QSqlDatabase::database(m_name);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE found_rows_probe (id integer NOT NULL "
                                      "AUTO_INCREMENT PRIMARY KEY, result int)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO found_rows_probe (result) VALUES (27)")));
        // The row already holds 27 and is set to 27 again. MySQL by default counts only changed
        // rows and would report 0; the expected 1 needs a connection that counts matched rows.
        QVERIFY(q.prepare(QStringLiteral("UPDATE found_rows_probe SET result = ? WHERE id = ?")));
        q.addBindValue(27);
        q.addBindValue(1);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QCOMPARE(q.numRowsAffected(), 1);
    }

    void cyrillicTextRoundTrips()
    {
        QString error;
        QVERIFY2(open(m_env.password, &error), qPrintable(error));
        QSqlDatabase db = QSqlDatabase::database(m_name);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE text_probe (id integer NOT NULL AUTO_INCREMENT "
                                      "PRIMARY KEY, name varchar(128))")));
        // The emoji takes four bytes in UTF-8, so it survives only if connection and column both
        // use a four-byte character set; the Cyrillic letters alone would not show that.
        const QString name = QStringLiteral("Ёлкина Дарья 🎯");
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO text_probe (name) VALUES (?)")));
        q.addBindValue(name);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("SELECT name FROM text_probe")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), name);
    }

    void refusedLoginSaysWhy()
    {
        QString error;
        // One added letter makes the password wrong while host, user and database stay right, so
        // the login itself is what gets refused.
        QVERIFY(!open(m_env.password + QStringLiteral("x"), &error));
        QVERIFY2(error.contains(QStringLiteral("Access denied")), qPrintable(error));
        // The connection stays registered, unopened.
        QVERIFY(QSqlDatabase::database(m_name, false).isValid());
        QVERIFY(!error.contains(m_env.password));
    }
};

QTEST_GUILESS_MAIN(TestServerDatabase)
#include "tst_serverdatabase.moc"
