/*
 * Builds the SQL text of the schema operations and returns it as strings; running it is left to
 * the caller. Column declarations pass through definition(), which rewrites them for a server and
 * leaves them alone for SQLite, so that created and added columns follow the same rules. The key
 * repairs belong to one engine each: keysNotNumbered() finds the tables for numberKeys() on a
 * server, while keysReused() and declaredColumns() supply keepKeysGrowing() on SQLite. For the
 * other engine they give an empty string or list, meaning there is nothing to run.
 */
#include "sqldialect.h"

#include "schema.h"

#include <QRegularExpression>
#include <QStringList>

SqlDialect::SqlDialect(Engine engine) : m_engine(engine) {}

QString SqlDialect::definition(const QString &sqliteDefinition) const
{
    if (m_engine != Mysql)
        return sqliteDefinition;
    // A server's AUTO_INCREMENT never gives a deleted row's id again: both SQLite keys are one.
    static const QRegularExpression key(
        QStringLiteral("^\\s*integer\\s+primary\\s+key(\\s+autoincrement)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // The pattern is anchored at both ends, so a plain "integer" or "integer NOT NULL" does not
    // match and is returned unchanged further down.
    if (key.match(sqliteDefinition).hasMatch())
        return QStringLiteral("integer NOT NULL AUTO_INCREMENT");
    static const QRegularExpression type(
        QStringLiteral(
            "^\\s*(varchar\\s*(?:\\(\\s*\\d+\\s*\\))?|datetime|date|blob)(?=\\s|$)(.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = type.match(sqliteDefinition);
    if (!m.hasMatch())
        return sqliteDefinition;
    const bool blob = m.captured(1).compare(QLatin1String("blob"), Qt::CaseInsensitive) == 0;
    // What follows the type is kept: "varchar(20) NOT NULL" leaves " NOT NULL" in the second group
    // and becomes "text NOT NULL".
    return (blob ? QStringLiteral("longblob") : QStringLiteral("text")) + m.captured(2);
}

QString SqlDialect::createdDefinition(const Schema::Column &column) const
{
    return definition(column.createdAs);
}

QString SqlDialect::createTable(const Schema::Table &table) const
{
    QStringList parts;
    for (const Schema::Column &c : table.createdColumns())
        parts.append(c.name + QLatin1Char(' ') + createdDefinition(c));
    if (m_engine == Mysql) {
        // A server takes an AUTO_INCREMENT column only if it is a key, and definition() has
        // dropped "primary key" from the column's text.
        parts.append(QStringLiteral("PRIMARY KEY (id)"));
        return QStringLiteral("CREATE TABLE %1 (%2) DEFAULT CHARSET=utf8mb4")
            .arg(table.name, parts.join(QStringLiteral(", ")));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, parts.join(QStringLiteral(", ")));
}

QString SqlDialect::addColumn(const Schema::Column &column) const
{
    const QString declared =
        definition(column.addedAs.isEmpty() ? column.createdAs : column.addedAs);
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
        .arg(column.table, column.name, declared);
}

QString SqlDialect::probe(const QString &table, const QString &column) const
{
    // An empty table passes too: the query then gives no row, but no error either.
    return QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(column, table);
}

QString SqlDialect::createIndex(const Schema::Index &index) const
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(index.name(), index.table, index.column);
}

QString SqlDialect::keysNotNumbered() const
{
    if (m_engine != Mysql)
        return QString();
    return QStringLiteral(
        "SELECT table_name FROM information_schema.columns WHERE table_schema = DATABASE()"
        " AND column_name = 'id' AND extra NOT LIKE '%auto_increment%'");
}

QStringList SqlDialect::numberKeys(const QString &table) const
{
    if (m_engine != Mysql)
        return {};
    // The order matters. Without NO_AUTO_VALUE_ON_ZERO the ALTER would give a row with id 0 a new
    // number. The old mode is kept in a session variable, so the statements must run on one
    // connection, and the last one is needed even when the ALTER fails, or the session keeps the
    // added mode.
    return {QStringLiteral("SET @vantrel_sql_mode = @@SESSION.sql_mode"),
            QStringLiteral(
                "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_AUTO_VALUE_ON_ZERO')"),
            QStringLiteral("ALTER TABLE %1 MODIFY id integer NOT NULL AUTO_INCREMENT").arg(table),
            QStringLiteral("SET SESSION sql_mode = @vantrel_sql_mode")};
}

QString SqlDialect::keysReused() const
{
    if (m_engine != Sqlite)
        return QString();
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"
                          " AND upper(sql) NOT LIKE '%AUTOINCREMENT%'");
}

QString SqlDialect::declaredColumns() const
{
    if (m_engine != Sqlite)
        return QString();
    // "notnull" is quoted because NOTNULL is an operator in SQLite.
    return QStringLiteral(
        "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid");
}

QStringList SqlDialect::keepKeysGrowing(const QString &table,
                                        const QList<DeclaredColumn> &columns) const
{
    if (m_engine != Sqlite || columns.isEmpty())
        return {};
    const QString made = QStringLiteral("vantrel_keys_") + table;
    QStringList definitions;
    QStringList names;
    int keys = 0;
    for (const DeclaredColumn &c : columns) {
        QString definition = c.name;
        if (!c.type.isEmpty())
            definition += QLatin1Char(' ') + c.type;
        // A key declared "INT" is turned down as well: SQLite ties a key to the row number only
        // when its type is exactly "integer", in either letter case.
        if (c.key) {
            // Only an integer key is the row's own number, which AUTOINCREMENT keeps growing.
            if (c.type.compare(QLatin1String("integer"), Qt::CaseInsensitive) != 0)
                return {};
            definition += QStringLiteral(" primary key autoincrement");
            ++keys;
        }
        if (c.notNull)
            definition += QStringLiteral(" NOT NULL");
        if (!c.defaultValue.isNull())
            definition += QStringLiteral(" default ") + c.defaultValue;
        definitions.append(definition);
        names.append(c.name);
    }
    // A table without a key, or with a key of several columns, cannot be written with one
    // autoincrement column, so it is left as it is.
    if (keys != 1)
        return {};
    const QString list = names.join(QStringLiteral(", "));
    // The rows are copied with their ids before the old table is dropped, and the drop frees the
    // name for the rename. In between no table has that name, so the statements belong in one
    // transaction. Indexes and triggers of the old table go with the DROP and are not made again
    // here.
    return {
        QStringLiteral("CREATE TABLE %1 (%2)").arg(made, definitions.join(QStringLiteral(", "))),
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(made, list, table),
        QStringLiteral("DROP TABLE %1").arg(table),
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(made, table)};
}
