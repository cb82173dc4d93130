// What the engines must agree on: values kept whole by the schema's columns, and keys that
// number themselves. Runs on SQLite and, in its "_mysql" variant, on the test MariaDB server.

#include "core/database.h"
#include "core/sqldialect.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QtTest>

class TestServerDialect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }

    // A strict server refuses or cuts what SQLite keeps; the schema must keep it on both.
    void valuesAreKeptWhole_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // clang-format off
        QTest::newRow("target longer than varchar(3)") << "archers"      << "target"     << QVariant(QStringLiteral("100a"));
        QTest::newRow("birth date as dd.MM.yyyy")      << "archers"      << "bdate"      << QVariant(QStringLiteral("31.12.1999"));
        QTest::newRow("competition date")              << "competitions" << "cdate"      << QVariant(QStringLiteral("01.06.2024"));
        QTest::newRow("discipline title, no length")   << "disciplines"  << "title"      << QVariant(QStringLiteral("Классический лук — мужчины, 70 м").repeated(8));
        QTest::newRow("short name of 6 letters")       << "divizions"    << "shortname"  << QVariant(QStringLiteral("АрбЛук"));
        QTest::newRow("Cyrillic with ё and emoji")     << "peoples"      << "lastname"   << QVariant(QStringLiteral("Ёлкина 🎯"));
        QTest::newRow("logo of 200 KB")                << "images"       << "idata"      << QVariant(QByteArray(200 * 1024, '\xA5'));
        // clang-format on
    }
    void valuesAreKeptWhole()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        TestDatabase db;
        const int id = db.insert(table, {{column, value}});
        QVERIFY(id > 0);
        QCOMPARE(
            db.value(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(column, table), {id}),
            value);
    }

    void everyTableNumbersItsRows()
    {
        TestDatabase db;
        for (const QString &table : db.tables()) {
            // A row given no id (NULL) gets the next number.
            const int first = db.insert(table, {{QStringLiteral("id"), QVariant()}});
            const int second = db.insert(table, {{QStringLiteral("id"), QVariant()}});
            QVERIFY2(first > 0 && second == first + 1, qPrintable(table));
        }
    }

    // A table of an earlier version on a server whose key does not number itself.
    void olderKeysAreMadeToNumberThemselves()
    {
        TestDatabase db(TestDatabase::Blank);
        db.exec(QStringLiteral("CREATE TABLE rounds (id integer primary key, comp_id int)"));
        db.exec(QStringLiteral("INSERT INTO rounds (id, comp_id) VALUES (0, 5), (7, 5)"));
        QVERIFY(Database::upgrade(db.db(), TestDatabase::isMysql()));
        QCOMPARE(db.insert(QStringLiteral("rounds"), {{QStringLiteral("comp_id"), 6}}), 8);
        QCOMPARE(
            db.value(QStringLiteral("SELECT count(*) FROM rounds WHERE id = 0 AND comp_id = 5"))
                .toInt(),
            1);
    }
};

QTEST_GUILESS_MAIN(TestServerDialect)
#include "tst_serverdialect.moc"
