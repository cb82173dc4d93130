// A newly created database: its tables and columns against the hand-written description
// in data/new-schema.txt, its only rows, and its lookup indexes.
#include "testdatabase.h"

#include "core/schema.h"
#include "core/sqldialect.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

namespace {

// The golden file without comments and blank lines, each line's fields split by one space.
QString readGolden(const QString &name)
{
    QFile file(QStringLiteral(DATABASE_TEST_DATA "/") + name);
    // A file that cannot be opened gives a null string, which the caller can tell from a wrong
    // description: an opened but empty file still comes back as "\n" and fails in the comparison
    // instead.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QStringList lines;
    // Text mode has already turned "\r\n" into "\n", so the split works on a golden file with
    // either line ending.
    const QStringList raw = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : raw) {
        // simplified() trims the line and folds runs of blanks, so the golden file can align its
        // columns: "  id    integer " becomes "id integer". The '#' is looked for afterwards, so
        // an indented comment is dropped too, while a '#' later in a line stays.
        const QString fields = line.simplified();
        if (!fields.isEmpty() && !fields.startsWith(QLatin1Char('#')))
            lines.append(fields);
    }
    // The closing newline is part of the comparison, so schemaText() has to end its last line with
    // one as well.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

// Tests that need a database build a TestDatabase of their own, so rows added in one are not seen
// in another. The dialect tests compare strings and need none.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots, and a skip here leaves them unrun, so the tests
    // below need no check of their own.
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }

    void newFileMatchesGoldenDescription()
    {
        // A server declares its own types (see SqlDialect): it has a description of its own.
        const QString name = TestDatabase::isMysql() ? QStringLiteral("new-schema-mysql.txt")
                                                     : QStringLiteral("new-schema.txt");
        const QString golden = readGolden(name);
        // Checked before the database is built, so that a missing file is reported by name and not
        // as a difference in the first line.
        QVERIFY2(!golden.isEmpty(), qPrintable(QStringLiteral("data/%1 is missing").arg(name)));
        TestDatabase db;
        const QString actual = db.schemaText();
        if (actual != golden) {
            // Name the first line that differs; the whole texts follow for context.
            const QStringList a = actual.split(QLatin1Char('\n'));
            const QStringList g = golden.split(QLatin1Char('\n'));
            // QCOMPARE leaves the function at the first mismatch, so one line is reported. qMin
            // keeps both lookups in range when one text is longer.
            for (qsizetype i = 0; i < qMin(a.size(), g.size()); ++i)
                QCOMPARE(a.at(i), g.at(i));
            // Reached when the shared lines agree but the texts differ in length, as "a\nb" and
            // "a\nb\n" do, where the second has one more, empty field.
            QCOMPARE(actual, golden);
        }
    }

    void newFileHasTheTwentyFiveTables()
    {
        TestDatabase db;
        QStringList expected = Schema::tableNames();
        // QCOMPARE on lists minds the order, and db.tables() is expected to come sorted.
        expected.sort();
        // The literal count guards the list itself: a table lost from Schema could vanish from the
        // expected names and from the new database alike, and the comparison below would still
        // pass.
        QCOMPARE(expected.size(), 25);
        QCOMPARE(db.tables(), expected);
    }

    void newFileHoldsOnlyTheBuiltInDivisions()
    {
        TestDatabase db;
        for (const QString &table : db.tables()) {
            if (table != QLatin1String("divizions"))
                QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 0);
        }
        QSqlQuery q = db.exec(QStringLiteral(
            "SELECT id, name, shortname, editable, od, one_gender FROM divizions ORDER BY id"));
        QStringList rows;
        while (q.next()) {
            QStringList fields;
            // The bound has to follow the number of columns selected above.
            for (int i = 0; i < 6; ++i)
                fields.append(q.value(i).toString());
            rows.append(fields.join(QLatin1Char('|')));
        }
        // The whole list is compared, so a missing, additional or reordered row fails as well as a
        // changed field.
        QCOMPARE(rows, QStringList({QStringLiteral("1|Блочный лук|БЛ|0|2|0"),
                                    QStringLiteral("2|Классический лук|КЛ|0|1|0"),
                                    QStringLiteral("3|Традиционный лук|ТЛ|0|100|0")}));
    }

    void defaultsOfANewFile()
    {
        TestDatabase db;
        const int comp = db.addCompetition(QStringLiteral("Кубок"));
        // The inserts leave out the columns under test, so the queries below read what the table
        // declares as defaults.
        db.exec(QStringLiteral("INSERT INTO judges (comp_id, judge) VALUES (?, 'Судья')"), {comp});
        db.exec(QStringLiteral("INSERT INTO rounds (comp_id) VALUES (?)"), {comp});
        // NULL is asked for in SQL because toInt() turns a NULL into 0, which could not be told
        // from a stored 0.
        QCOMPARE(
            db.value(QStringLiteral("SELECT print IS NULL AND jorder IS NULL FROM judges")).toInt(),
            1);
        QCOMPARE(db.value(QStringLiteral("SELECT category FROM rounds")).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("SELECT distance FROM rounds")).toInt(), 18);
        QCOMPARE(db.value(QStringLiteral("SELECT n FROM rounds")).toInt(), 1);
        QCOMPARE(db.value(QStringLiteral("SELECT gender FROM rounds")).toInt(), 0);
        QCOMPARE(
            db.value(QStringLiteral(
                         "SELECT hedit IS NULL AND hpub IS NULL AND usex = 1 FROM competitions"))
                .toInt(),
            1);
    }

    void idsNumberFromOneWithoutGaps()
    {
        // Archers get 1 and 2, archer 2 is deleted and the next is 3, where numbering on from the
        // highest id left would give 2 again. Competitions count apart from archers: 1, then 2,
        // and after its deletion 3.
        TestDatabase db;
        const int comp = db.addCompetition(QStringLiteral("Кубок"));
        QCOMPARE(comp, 1);
        QCOMPARE(db.addArcher(comp, QStringLiteral("А"), QStringLiteral("Б"), 2, 0), 1);
        QCOMPARE(db.addArcher(comp, QStringLiteral("В"), QStringLiteral("Г"), 2, 0), 2);
        // The id of a deleted last archer or competition is never given again: a tablet may
        // still send that archer's series.
        db.exec(QStringLiteral("DELETE FROM archers WHERE id = 2"));
        QCOMPARE(db.addArcher(comp, QStringLiteral("Д"), QStringLiteral("Е"), 2, 0), 3);
        QCOMPARE(db.addCompetition(QStringLiteral("Первенство")), 2);
        db.exec(QStringLiteral("DELETE FROM competitions WHERE id = 2"));
        QCOMPARE(db.addCompetition(QStringLiteral("Чемпионат")), 3);
    }

    void lookupColumnsAreIndexed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        const char *rows[][2] = {
            {"archers", "comp_id"},        {"series", "archer_id"},
            {"shots", "archer_id"},        {"round_results", "archer_id"},
            {"finals", "archer_id"},       {"finals", "comp_id"},
            {"final_shots", "archer_id"},  {"final_add_order", "archer_id"},
            {"comp_results", "archer_id"}, {"team_members", "archer_id"},
            {"team_members", "team_id"},   {"rounds", "comp_id"},
            {"judges", "comp_id"},         {"images", "comp_id"},
            {"teams", "comp_id"},          {"team_rounds", "comp_id"},
            {"disciplines", "comp_id"},    {"comp_final_set", "comp_id"},
            {"comp_norm_set", "comp_id"},  {"final_targets", "comp_id"},
            {"team_shots", "team_id"},
        };
        for (const auto &row : rows) {
            // The tag comes out as "finals.comp_id", so a failed row names the lookup that has
            // lost its index.
            QTest::addRow("%s.%s", row[0], row[1])
                << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
        }
    }

    void lookupColumnsAreIndexed()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        TestDatabase db;
        QVERIFY2(db.indexedColumns(table).contains(table + QLatin1Char('.') + column),
                 qPrintable(db.indexedColumns(table).join(QLatin1Char(' '))));
    }

    void serverDialectDefinitions_data()
    {
        // The left text is in SQLite's form, the right is what a server must be given. The key row
        // has no PRIMARY KEY on the right because createTable() puts that in a clause at the end,
        // as serverTablesNumberTheirKeys() checks.
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("server");
        // clang-format off
        QTest::newRow("key")                 << "integer primary key"        << "integer NOT NULL AUTO_INCREMENT";
        // The length goes with the type, while the default after it stays.
        QTest::newRow("varchar(n) default")  << "varchar(128) default ''"    << "text default ''";
        QTest::newRow("upper-case varchar")  << "VARCHAR(128)"               << "text";
        QTest::newRow("varchar, no length")  << "varchar"                    << "text";
        QTest::newRow("varchar default NULL")<< "varchar(4) default NULL"    << "text default NULL";
        QTest::newRow("date")                << "date"                       << "text";
        QTest::newRow("datetime")            << "datetime"                   << "text";
        QTest::newRow("blob")                << "blob"                       << "longblob";
        QTest::newRow("int default")         << "int default 0"              << "int default 0";
        QTest::newRow("tinyint")             << "tinyint default 1"          << "tinyint default 1";
        // A plain integer is left as it is; the words "primary key" are what bring AUTO_INCREMENT.
        QTest::newRow("integer")             << "integer"                    << "integer";
        // clang-format on
    }
    void serverDialectDefinitions()
    {
        QFETCH(QString, sqlite);
        QFETCH(QString, server);
        QCOMPARE(SqlDialect(SqlDialect::Mysql).definition(sqlite), server);
        QCOMPARE(SqlDialect(SqlDialect::Sqlite).definition(sqlite), sqlite);
    }

    // On a server every table numbers its own keys and keeps Unicode text.
    void serverTablesNumberTheirKeys()
    {
        // Both dialects are asked for text alone, so the server's statements are checked on SQLite
        // too.
        const SqlDialect server(SqlDialect::Mysql);
        const SqlDialect sqlite(SqlDialect::Sqlite);
        for (const Schema::Table &table : Schema::tables()) {
            const QString create = server.createTable(table);
            QVERIFY2(create.startsWith(
                         QStringLiteral("CREATE TABLE %1 (id integer NOT NULL AUTO_INCREMENT, ")
                             .arg(table.name)),
                     qPrintable(create));
            QVERIFY2(create.endsWith(QStringLiteral(", PRIMARY KEY (id)) DEFAULT CHARSET=utf8mb4")),
                     qPrintable(create));
            QVERIFY2(!create.contains(QStringLiteral("varchar"), Qt::CaseInsensitive),
                     qPrintable(create));
            // Deleted archers' and competitions' ids are never given again.
            const bool growing = table.name == u"archers" || table.name == u"competitions";
            QCOMPARE(table.keysOnlyGrow(), growing);
            // %2 is " autoincrement" for archers and competitions and empty otherwise, so judges
            // begins "CREATE TABLE judges (id integer primary key, ". Without that keyword SQLite
            // can give the highest id again after a delete.
            QVERIFY(sqlite.createTable(table).startsWith(
                QStringLiteral("CREATE TABLE %1 (id integer primary key%2, ")
                    .arg(table.name, growing ? QStringLiteral(" autoincrement") : QString())));
        }
        // Spelled out in full for one table, so the check does not rest on text put together
        // above. Schema::table() gives a pointer, so archers has to be in the schema.
        QVERIFY(sqlite.createTable(*Schema::table(QStringLiteral("archers")))
                    .startsWith(QStringLiteral("CREATE TABLE archers (id integer primary key "
                                               "autoincrement, lastname varchar(128),")));
    }

    void everyIndexIsOnAColumnOfTheSchema()
    {
        for (const Schema::Index &index : Schema::indexes())
            QVERIFY2(Schema::column(index.table, index.column), qPrintable(index.name()));
    }
};

// This main starts a QCoreApplication, which needs no display. The moc file is included below
// because the Q_OBJECT class stands in a .cpp file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
