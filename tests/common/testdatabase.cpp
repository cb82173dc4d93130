/*
 * Gives a test its own database, either an SQLite file in a temporary directory or a new database
 * on a MySQL server, with helpers to fill it and read it back as text. The constructor opens it as
 * Qt's default connection, so code using that connection sees the same data, and the destructor
 * unregisters it; only one such object can therefore be in use at a time. The helpers that insert
 * and query send their SQL through exec(), which turns an SQL error into a test failure. The
 * readers of tables and schema have a branch for each backend.
 */
#include "testdatabase.h"

#include "core/database.h"
#include "core/schema.h"
#include "core/serverdatabase.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

namespace {

QString defaultConnection()
{
    return QLatin1String(QSqlDatabase::defaultConnection);
}

// qFail() records the failure but does not leave the test function, so callers return or carry on
// themselves. The reported position is the one in this helper, so the message has to tell what
// went wrong.
void fail(const QString &message)
{
    QTest::qFail(message.toUtf8().constData(), __FILE__, __LINE__);
}

// Keeps types apart in dump(): the text 5 gives '5', the number 5 gives 5, and the bytes 01 ff
// give x'01ff'. The null test comes first because a null QVariant can still have a string type and
// would print as ''.
QString valueText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(v.toByteArray().toHex()));
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    return v.toString();
}

QString env(const char *name)
{
    return QProcessEnvironment::systemEnvironment().value(QLatin1String(name));
}

} // namespace

// An unset variable reads as an empty string, so SQLite is used unless the value is exactly
// "mysql".
TestDatabase::Backend TestDatabase::backend()
{
    return env("VANTREL_TEST_BACKEND") == QLatin1String("mysql") ? Mysql : Sqlite;
}

// A port that is unset or not a number converts to 0 and makes MySQL count as unavailable. User
// and password are not looked at here.
bool TestDatabase::backendAvailable()
{
    return backend() == Sqlite
           || (!env("VANTREL_MYSQL_HOST").isEmpty() && env("VANTREL_MYSQL_PORT").toInt() > 0);
}

// A database of this fixture only, on the test server, as the default connection.
bool TestDatabase::openServerDatabase(QString *error)
{
    // Id128 prints a UUID as 32 hex digits without braces or dashes. The first 16 make a name of
    // 25 characters that needs no quoting in SQL and keeps parallel runs apart.
    const QString name =
        QStringLiteral("vantrel_t%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    {
        // This second connection names no database, since the new one does not exist yet. The
        // block destroys the handle and its query before removeDatabase(), which would otherwise
        // warn that the connection is still in use.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"),
                                                       QStringLiteral("testdatabase-admin"));
        admin.setHostName(env("VANTREL_MYSQL_HOST"));
        admin.setPort(env("VANTREL_MYSQL_PORT").toInt());
        admin.setUserName(env("VANTREL_MYSQL_USER"));
        admin.setPassword(env("VANTREL_MYSQL_PASSWORD"));
        QSqlQuery create(admin);
        if (!admin.open()
            || !create.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(name)))
            *error = QStringLiteral("cannot create the test database %1: %2 %3")
                         .arg(name, admin.lastError().text(), create.lastError().text());
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("testdatabase-admin"));
    // Success is told by the error text, so the caller must pass in an empty string.
    if (!error->isEmpty())
        return false;
    m_path = name;
    return ServerDatabase::openServer(env("VANTREL_MYSQL_HOST"), env("VANTREL_MYSQL_USER"),
                                      env("VANTREL_MYSQL_PASSWORD"), name, error,
                                      env("VANTREL_MYSQL_PORT").toInt());
}

// A failed opening marks the test as failed and returns before the upgrade. With a layout other
// than Upgraded, the database stays as the opening left it.
TestDatabase::TestDatabase(Layout layout)
{
    if (isMysql()) {
        QString error;
        m_open = openServerDatabase(&error);
        if (!m_open) {
            fail(error);
            return;
        }
        if (layout == Upgraded && !Database::upgrade(db(), true))
            fail(QStringLiteral("the upgrade left tables or columns missing in %1").arg(m_path));
        return;
    }
    if (!m_dir.isValid()) {
        fail(QStringLiteral("cannot create a temporary directory: %1").arg(m_dir.errorString()));
        return;
    }
    m_path = m_dir.filePath(QString::fromLatin1(Database::fileName));
    QString error;
    m_open = Database::openSqlite(m_path, &error);
    if (!m_open) {
        fail(error);
        return;
    }
    // A test file need not survive a power cut; this keeps a test's many commits fast.
    exec(QStringLiteral("PRAGMA synchronous = OFF"));
    if (layout == Upgraded && !Database::upgrade(db()))
        fail(QStringLiteral("the upgrade left tables or columns missing in %1").arg(m_path));
}

// The inner block destroys the connection handle before removeDatabase(), as Qt requires. The body
// runs before the members are destroyed, so the connection is closed while m_dir still exists.
TestDatabase::~TestDatabase()
{
    {
        QSqlDatabase connection = QSqlDatabase::database(defaultConnection(), false);
        if (isMysql() && m_open)
            QSqlQuery(connection).exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_path));
        connection.close();
    }
    QSqlDatabase::removeDatabase(defaultConnection());
}

bool TestDatabase::isOpen() const
{
    return m_open;
}

QString TestDatabase::path() const
{
    return m_path;
}

// VACUUM INTO is an SQLite statement that copies the database while its connection stays open. It
// refuses a target that already has content, hence the removal, and it fails inside an open
// transaction. Failure is only returned; the test is not marked as failed.
bool TestDatabase::saveCopy(const QString &target)
{
    QFile::remove(target);
    QSqlQuery q(db());
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(target);
    return q.exec();
}

QSqlDatabase TestDatabase::db() const
{
    return QSqlDatabase::database(defaultConnection(), false);
}

// Values go to the ? marks by position. After an error the query is still returned but has no
// rows, so a loop over next() ends at once and the test goes on with its failure recorded.
QSqlQuery TestDatabase::exec(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(db());
    bool ok = q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok)
        fail(QStringLiteral("%1: %2").arg(sql, q.lastError().text()));
    return q;
}

// The event is the text between the trigger name and FOR EACH ROW, for example BEFORE INSERT ON
// shots. An empty condition becomes 1 = 1 because both statements need an expression there. The
// name is fixed, so a second call needs dropTrigger() first. The message lands inside single
// quotes and must not contain one.
void TestDatabase::refuse(const QString &event, const QString &message, const QString &when)
{
    const QString condition = when.isEmpty() ? QStringLiteral("1 = 1") : when;
    if (isMysql())
        exec(QStringLiteral("CREATE TRIGGER fail %1 FOR EACH ROW BEGIN IF %2 THEN SIGNAL SQLSTATE "
                            "'45000' SET MESSAGE_TEXT = '%3'; END IF; END")
                 .arg(event, condition, message));
    else
        exec(QStringLiteral("CREATE TRIGGER fail %1 FOR EACH ROW WHEN %2 BEGIN SELECT RAISE(ABORT, "
                            "'%3'); END")
                 .arg(event, condition, message));
}

void TestDatabase::dropTrigger()
{
    exec(QStringLiteral("DROP TRIGGER fail"));
}

// No row gives an invalid QVariant, and SQL NULL gives a null one; isNull() is true for both.
QVariant TestDatabase::value(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

// A row (1, NULL, '') becomes "1|NULL|", which keeps NULL apart from empty text.
QStringList TestDatabase::rows(const QString &sql, const QVariantList &binds)
{
    QStringList result;
    QSqlQuery q = exec(sql, binds);
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields.append(q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        result.append(fields.join(QLatin1Char('|')));
    }
    return result;
}

// keys() and values() of a map run in the same key order, so columns and values line up: n = 1 and
// comp_id = 7 give (comp_id,n) VALUES (?,?), bound to 7 and 1.
int TestDatabase::insert(const QString &table, const QVariantMap &values)
{
    const QStringList columns = values.keys();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    const QSqlQuery q =
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             values.values());
    return q.lastInsertId().toInt();
}

int TestDatabase::addCompetition(const QString &title, const QString &cdate,
                                 const QVariantMap &more)
{
    QVariantMap values{{QStringLiteral("title"), title}, {QStringLiteral("cdate"), cdate}};
    // Entries of the caller's map replace those above that have the same key.
    values.insert(more);
    return insert(QStringLiteral("competitions"), values);
}

int TestDatabase::addRound(int compId, int n, int distance, int series, int shots, int target,
                           int category, int gender)
{
    return insert(QStringLiteral("rounds"), {{QStringLiteral("comp_id"), compId},
                                             {QStringLiteral("n"), n},
                                             {QStringLiteral("distance"), distance},
                                             {QStringLiteral("series"), series},
                                             {QStringLiteral("shots"), shots},
                                             {QStringLiteral("target"), target},
                                             {QStringLiteral("category"), category},
                                             {QStringLiteral("gender"), gender}});
}

int TestDatabase::addArcher(int compId, const QString &lastname, const QString &firstname,
                            int category, int gender, const QVariantMap &more)
{
    QVariantMap values{{QStringLiteral("comp_id"), compId},
                       {QStringLiteral("lastname"), lastname},
                       {QStringLiteral("firstname"), firstname},
                       {QStringLiteral("category"), category},
                       {QStringLiteral("gender"), gender}};
    values.insert(more);
    return insert(QStringLiteral("archers"), values);
}

// The old rows are deleted first, so a second call for the same archer, round and series replaces
// the first. The parameters take the round before the series, while the key list below has the
// series first.
int TestDatabase::addSeries(int archerId, int round, int serie, const QList<int> &shots)
{
    const QVariantList key{archerId, serie, round};
    exec(QStringLiteral("DELETE FROM series WHERE archer_id = ? AND serie = ? AND round = ?"), key);
    exec(QStringLiteral("DELETE FROM shots WHERE archer_id = ? AND serie = ? AND round = ?"), key);
    int sum = 0;
    for (const int shot : shots) {
        // X is stored as 10 with extra_ten set, so {X, 10, 9} sums to 29 and has two tens, one of
        // them extra.
        const int result = shot == X ? 10 : shot;
        exec(QStringLiteral("INSERT INTO shots (archer_id, serie, round, result, extra_ten) VALUES "
                            "(?,?,?,?,?)"),
             {archerId, serie, round, result, shot == X ? 1 : 0});
        sum += result;
    }
    exec(QStringLiteral("INSERT INTO series (archer_id, serie, round, s) VALUES (?,?,?,?)"),
         {archerId, serie, round, sum});

    const QVariantList archerRound{archerId, round};
    // The totals are counted afresh from the tables, so a replaced series is not counted twice.
    // The first sample archer's series of 29, 28 and 15 in round 1 give 72, with 3 nines, 3 tens
    // and 1 extra ten.
    const QVariantList totals{
        value(QStringLiteral(
                  "SELECT coalesce(sum(s), 0) FROM series WHERE archer_id = ? AND round = ?"),
              archerRound),
        value(QStringLiteral(
                  "SELECT count(*) FROM shots WHERE archer_id = ? AND round = ? AND result = 9"),
              archerRound),
        value(QStringLiteral(
                  "SELECT count(*) FROM shots WHERE archer_id = ? AND round = ? AND result = 10"),
              archerRound),
        value(QStringLiteral(
                  "SELECT count(*) FROM shots WHERE archer_id = ? AND round = ? AND extra_ten = 1"),
              archerRound),
    };
    const QSqlQuery update = exec(
        QStringLiteral("UPDATE round_results SET result = ?, nines = ?, tens = ?, extra_tens = ?"
                       " WHERE archer_id = ? AND round = ?"),
        totals + archerRound);
    // An archer's first series in a round finds no row to update. The INSERT lists archer_id and
    // round last so that the same values fit both statements.
    if (update.numRowsAffected() == 0) {
        exec(QStringLiteral(
                 "INSERT INTO round_results (result, nines, tens, extra_tens, archer_id, round)"
                 " VALUES (?,?,?,?,?,?)"),
             totals + archerRound);
    }
    return sum;
}

// The data is uneven: the first archer has series in both rounds, the next three only in round 1,
// and the last has none. Round 1 ends at 72, 51, 51 and 59; the two with 51 differ in nines (2 and
// 3) and extra tens (0 and 1).
TestDatabase::Sample TestDatabase::fillSample()
{
    Sample s;
    s.compId = addCompetition(QStringLiteral("Тестовый турнир"), QStringLiteral("01.06.2024"),
                              {{QStringLiteral("cdate2"), QStringLiteral("02.06.2024")},
                               {QStringLiteral("city"), QStringLiteral("Казань")}});
    s.roundIds = {addRound(s.compId, 1, 18, 10, 30, 0), addRound(s.compId, 2, 18, 10, 30, 0)};

    const struct
    {
        const char *last;
        const char *first;
        int category;
        int gender;
    } people[] = {
        {"Иванов", "Иван", 2, 0},   {"Петров", "Пётр", 2, 0},    {"Сидорова", "Анна", 2, 1},
        {"Кузнецов", "Олег", 1, 0}, {"Смирнова", "Мария", 1, 1},
    };
    for (const auto &p : people) {
        s.archerIds.append(addArcher(s.compId, QString::fromUtf8(p.last),
                                     QString::fromUtf8(p.first), p.category, p.gender));
    }

    const QList<int> &a = s.archerIds;
    addSeries(a[0], 1, 1, {X, 10, 9});
    addSeries(a[0], 1, 2, {10, 9, 9});
    addSeries(a[0], 1, 3, {8, 7, 0});
    addSeries(a[0], 2, 1, {X, X, 10});
    addSeries(a[1], 1, 1, {9, 9, 8});
    addSeries(a[1], 1, 2, {10, 8, 7});
    addSeries(a[2], 1, 1, {X, 9, 9});
    addSeries(a[2], 1, 2, {9, 8, 6});
    addSeries(a[3], 1, 1, {10, 10, 10});
    addSeries(a[3], 1, 2, {X, 10, 9});
    return s;
}

// MySQL orders names by collation, so its list is sorted here instead. In LIKE an underscore
// matches any character; escaping it leaves out just the names that begin with sqlite_, which
// SQLite reserves for itself.
QStringList TestDatabase::tables()
{
    QStringList names;
    if (isMysql()) {
        QSqlQuery q = exec(QStringLiteral(
            "SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE()"));
        while (q.next())
            names.append(q.value(0).toString());
        names.sort();
        return names;
    }
    QSqlQuery q =
        exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                            "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

// The statistics view has a row for each column of an index, hence DISTINCT. The SQLite query has
// no such filter for keys, so indexes SQLite creates itself for constraints are listed too.
QStringList TestDatabase::indexes()
{
    QStringList names;
    if (isMysql()) {
        QSqlQuery q =
            exec(QStringLiteral("SELECT DISTINCT index_name FROM information_schema.statistics"
                                " WHERE table_schema = DATABASE() AND index_name <> 'PRIMARY'"));
        while (q.next())
            names.append(q.value(0).toString());
        names.sort();
        return names;
    }
    QSqlQuery q =
        exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"));
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

// SQL promises no row order without ORDER BY, so sorting by key is what makes two dumps
// comparable. On MySQL each table needs an id column for this.
QString TestDatabase::dump()
{
    QString text;
    for (const QString &table : tables()) {
        text += QStringLiteral("[%1]\n").arg(table);
        QSqlQuery q =
            exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                     .arg(table, isMysql() ? QStringLiteral("id") : QStringLiteral("rowid")));
        while (q.next()) {
            const QSqlRecord r = q.record();
            QStringList fields;
            for (int i = 0; i < r.count(); ++i)
                fields.append(r.fieldName(i) + QLatin1Char('=') + valueText(r.value(i)));
            text += fields.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return text;
}

// Writes a line for each column with its name, type, default (or -) and a pk mark, such as "id
// integer - pk". NOT NULL is not shown. MySQL lines may end with further attributes such as
// auto_increment.
QString TestDatabase::schemaText()
{
    QString text;
    if (isMysql()) {
        // The schema's tables in their order, then any other table by name.
        QStringList order = Schema::tableNames();
        const QStringList present = tables();
        for (const QString &name : present) {
            if (!order.contains(name))
                order.append(name);
        }
        for (const QString &table : order) {
            if (!present.contains(table))
                continue;
            text += QStringLiteral("[%1]\n").arg(table);
            QSqlQuery q = exec(
                QStringLiteral("SELECT column_name, column_type, column_default, column_key, extra"
                               " FROM information_schema.columns WHERE table_schema = DATABASE()"
                               " AND table_name = ? ORDER BY ordinal_position"),
                {table});
            while (q.next()) {
                const QVariant dflt = q.value(2);
                text +=
                    QStringLiteral("%1 %2 %3%4%5\n")
                        .arg(q.value(0).toString(), q.value(1).toString(),
                             dflt.isNull() ? QStringLiteral("-") : dflt.toString(),
                             q.value(3).toString() == QLatin1String("PRI") ? QStringLiteral(" pk")
                                                                           : QString(),
                             q.value(4).toString().isEmpty()
                                 ? QString()
                                 : QLatin1Char(' ') + q.value(4).toString());
            }
        }
        return text;
    }
    QSqlQuery tablesQuery =
        exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                            "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    while (tablesQuery.next()) {
        const QString table = tablesQuery.value(0).toString();
        text += QStringLiteral("[%1]\n").arg(table);
        // cid, name, type, notnull, dflt_value, pk
        QSqlQuery q = exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (q.next()) {
            const QVariant dflt = q.value(4);
            // The last field is the column's position in the primary key, counted from 1, so a
            // test for nonzero marks each column of a composite key.
            text += QStringLiteral("%1 %2 %3%4\n")
                        .arg(q.value(1).toString(), q.value(2).toString().toLower(),
                             dflt.isNull() ? QStringLiteral("-") : dflt.toString(),
                             q.value(5).toInt() ? QStringLiteral(" pk") : QString());
        }
    }
    return text;
}

// An index on columns a and b of table t gives "t.a,b", in index order, which seq_in_index keeps
// on MySQL. Index names are left out, and no order is set among the entries.
QStringList TestDatabase::indexedColumns(const QString &table)
{
    QStringList result;
    if (isMysql()) {
        QSqlQuery q = exec(
            QStringLiteral(
                "SELECT index_name, GROUP_CONCAT(column_name ORDER BY seq_in_index SEPARATOR ',')"
                " FROM information_schema.statistics WHERE table_schema = DATABASE()"
                " AND table_name = ? AND index_name <> 'PRIMARY' GROUP BY index_name"),
            {table});
        while (q.next())
            result.append(table + QLatin1Char('.') + q.value(1).toString());
        return result;
    }
    QSqlQuery list = exec(QStringLiteral("PRAGMA index_list(%1)").arg(table));
    while (list.next()) {
        QSqlQuery info =
            exec(QStringLiteral("PRAGMA index_info(%1)").arg(list.value(1).toString()));
        QStringList columns;
        while (info.next())
            columns.append(info.value(2).toString());
        result.append(table + QLatin1Char('.') + columns.join(QLatin1Char(',')));
    }
    return result;
}
