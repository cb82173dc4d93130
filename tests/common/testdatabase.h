#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A fresh competition database for one test: a new SQLite file in a temporary directory,
// opened as the default connection and brought to the current schema by the program's own
// Database::openSqlite and Database::upgrade. The destructor closes and removes the default
// connection, so the next test can make a new one.
//
// The same tests run on a database server too: CTest's "<test>_mysql" variant sets
// VANTREL_TEST_BACKEND=mysql, and every fixture is then a new database of its own on the
// test MariaDB server (VANTREL_MYSQL_*, started by tools/test.sh), dropped again by the
// destructor. A test class starts with SKIP_UNLESS_BACKEND_AVAILABLE() in initTestCase.
//
//     TestDatabase db;
//     const int comp = db.addCompetition("Кубок города", "12.05.2024");
//     db.addRound(comp, 1, 18, 10, 30, 0);
//     const int archer = db.addArcher(comp, "Иванов", "Иван", 2, 0);
//     db.addSeries(archer, 1, 1, {TestDatabase::X, 10, 9});
//
// Every helper fails the running test (QtTest) when its statement fails.
class TestDatabase
{
public:
    // Shot value for an inner ten: stored as result 10 with extra_ten 1.
    static constexpr int X = 11;

    enum Backend { Sqlite, Mysql };
    // The engine of this run (VANTREL_TEST_BACKEND), and whether it can be reached.
    static Backend backend();
    static bool isMysql() { return backend() == Mysql; }
    static bool backendAvailable();

    enum Layout {
        Upgraded, // the current schema (the normal case)
        Blank,    // an empty file: for tests that build an older layout themselves
    };

    explicit TestDatabase(Layout layout = Upgraded);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool isOpen() const;
    // The file, or on a server the database name.
    QString path() const;
    QSqlDatabase db() const;
    // Writes a complete copy of the database to target (replacing it). The file at path()
    // alone may lack the latest commits while they sit in the write-ahead log.
    bool saveCopy(const QString &target);

    // Runs one statement with "?" placeholders bound in order; the query is returned
    // positioned before its first row.
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant value(const QString &sql, const QVariantList &binds = {});
    // Every row of the result, its fields joined by '|', NULL as "NULL".
    QStringList rows(const QString &sql, const QVariantList &binds = {});
    // Inserts one row (column → value) and returns its id.
    int insert(const QString &table, const QVariantMap &values);
    // Makes every statement of `event` (such as "BEFORE DELETE ON shots") fail with
    // `message` for each row where the condition `when` (such as "NEW.serie = 5"; none: every
    // row) holds: a trigger "fail" in the syntax of the engine. dropTrigger removes it.
    void refuse(const QString &event, const QString &message = QStringLiteral("refused"),
                const QString &when = QString());
    void dropTrigger();

    // A competition; `more` adds or overrides columns (city, cdate2, shifts, usex, ...).
    int addCompetition(const QString &title, const QString &cdate = QStringLiteral("01.06.2024"),
                       const QVariantMap &more = {});
    int addRound(int compId, int n, int distance, int series, int shots, int target,
                 int category = 0, int gender = 0);
    // category is a division id (1 compound, 2 recurve, 3 traditional); gender 0 men, 1 women.
    int addArcher(int compId, const QString &lastname, const QString &firstname, int category,
                  int gender, const QVariantMap &more = {});
    // Stores one series the way the program does: replaces its `shots` and `series` rows
    // and recomputes the archer's `round_results` row of the round (sum, nines, tens,
    // extra_tens). A shot of X (11) is an inner ten. Returns the series sum.
    int addSeries(int archerId, int round, int serie, const QList<int> &shots);

    // A small competition "Тестовый турнир" (01.06.2024 to 02.06.2024) with two rounds of
    // 18 m (n = 1 and 2, 10 series of 3 shots, target 0) and five archers:
    //   0 Иванов Иван      recurve (2), men      3 series in round 1, 1 in round 2
    //   1 Петров Пётр      recurve (2), men      2 series in round 1
    //   2 Сидорова Анна    recurve (2), women    2 series in round 1
    //   3 Кузнецов Олег    compound (1), men     2 series in round 1
    //   4 Смирнова Мария   compound (1), women   no series
    struct Sample
    {
        int compId = 0;
        QList<int> roundIds;  // rounds n = 1 and n = 2
        QList<int> archerIds; // in the order above
    };
    Sample fillSample();

    // Every table's rows, one line per row, tables by name and rows by id: for comparing
    // a database before and after an operation.
    QString dump();
    // Every table's columns as "name type default [pk]" lines under "[table]" headers,
    // tables in creation order, columns in their order: the schema's text form. Types are
    // in lower case, a missing default is "-".
    QString schemaText();
    // Names of the tables and of the indexes in the file, sorted; SQLite's own bookkeeping
    // tables (sqlite_sequence) are no tables of the program and are left out here, in dump()
    // and in schemaText().
    QStringList tables();
    QStringList indexes();
    // The indexed columns of a table, one "table.column[,column]" per index.
    QStringList indexedColumns(const QString &table);

private:
    bool openServerDatabase(QString *error);

    QTemporaryDir m_dir;
    QString m_path;
    bool m_open = false;
};

#define SKIP_UNLESS_BACKEND_AVAILABLE()                                                            \
    if (!TestDatabase::backendAvailable())                                                         \
    QSKIP("no test MariaDB server (VANTREL_MYSQL_* unset; tools/test.sh starts one)")
