#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Schema {
struct Column;
struct Table;
struct Index;
} // namespace Schema

// The SQL text of the schema operations, for one database engine.
//
// SQLite and a database server (MariaDB or MySQL, through QMYSQL) differ only here. The
// schema is written for SQLite; on a server in its default strict mode its definitions
// would not keep the same values, so there:
// - every table's `id` is "integer NOT NULL AUTO_INCREMENT" and the primary key (SQLite
//   numbers an "integer primary key" by itself; a server does not);
// - "varchar", "varchar(n)", "date" and "datetime" columns are "text": SQLite stores any
//   text whole (also beyond n, also "dd.MM.yyyy" in a date column), a strict server
//   refuses longer text, a varchar without a length and such dates;
// - "blob" is "longblob" (a server's blob holds 64 KB, a logo image may be larger);
// - tables are utf8mb4, so Cyrillic text is kept whatever the server's default character
//   set. The server's default collation of utf8mb4 applies: it compares text without
//   regard to letter case (SQLite compares code points). A binary collation would make
//   the driver hand text back as bytes.
// Statements that other code writes and that differ between the engines belong here too.
class SqlDialect
{
public:
    enum Engine { Sqlite, Mysql };

    explicit SqlDialect(Engine engine = Sqlite);
    static SqlDialect forMysql(bool isMysql) { return SqlDialect(isMysql ? Mysql : Sqlite); }

    Engine engine() const { return m_engine; }

    // "CREATE TABLE t (c1 def1, c2 def2, ...)" with the created columns of the table.
    QString createTable(const Schema::Table &table) const;
    // "ALTER TABLE t ADD COLUMN c def" with the column's "added as" definition, or its
    // "created as" one when the schema never adds it.
    QString addColumn(const Schema::Column &column) const;
    // The one-row query that fails when the table or the column is missing.
    QString probe(const QString &table, const QString &column) const;
    QString createIndex(const Schema::Index &index) const;

    // A query listing the tables whose `id` the engine does not number by itself (on a
    // server: tables that an earlier version created; none on SQLite), and the statements
    // that make a table's `id` number itself, keeping every id it holds (also 0).
    QString keysNotNumbered() const;
    QStringList numberKeys(const QString &table) const;

    // Tables whose keys must only grow (Schema::Table::keysOnlyGrow) but that an earlier
    // version made so that the engine may give a deleted row's id again: on SQLite a table
    // without AUTOINCREMENT gives the highest id anew once its row is deleted. keysReused() is
    // a query with the table's name as its one "?" that gives a row when the table is such
    // a table; declaredColumns() one that gives the table's columns as declared, in order:
    // name, type, not null, default (NULL: none), key. keepKeysGrowing() gives the statements
    // that make such a table anew from those columns with keys that only grow, keeping every
    // row with its id; none when that cannot be done. Empty on a server, whose AUTO_INCREMENT
    // never goes back.
    struct DeclaredColumn
    {
        QString name;
        QString type;
        QString defaultValue; // null: no default
        bool notNull = false;
        bool key = false;
    };
    QString keysReused() const;
    QString declaredColumns() const;
    QStringList keepKeysGrowing(const QString &table, const QList<DeclaredColumn> &columns) const;

    // The column definition as this engine declares it (see above).
    QString definition(const QString &sqliteDefinition) const;

private:
    QString createdDefinition(const Schema::Column &column) const;

    Engine m_engine;
};
