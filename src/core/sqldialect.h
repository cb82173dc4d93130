#pragma once

#include <QString>

namespace Schema {
struct Column;
struct Table;
struct Index;
} // namespace Schema

// The SQL text of the schema operations, for one database engine.
//
// SQLite and a database server (MariaDB, through QMYSQL) differ only here. Today the one
// difference is the key column of `archers`, which on a server is declared
// "integer NOT NULL AUTO_INCREMENT" and made the primary key; every other definition is
// taken from the schema as written.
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

private:
    QString createdDefinition(const Schema::Column &column) const;

    Engine m_engine;
};
