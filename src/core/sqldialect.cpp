#include "sqldialect.h"

#include "schema.h"

#include <QStringList>

SqlDialect::SqlDialect(Engine engine)
    : m_engine(engine)
{
}

QString SqlDialect::createdDefinition(const Schema::Column &column) const
{
    if (m_engine == Mysql && column.table == QLatin1String("archers")
        && column.name == QLatin1String("id"))
        return QStringLiteral("integer NOT NULL AUTO_INCREMENT");
    return column.createdAs;
}

QString SqlDialect::createTable(const Schema::Table &table) const
{
    QStringList parts;
    for (const Schema::Column &c : table.createdColumns())
        parts.append(c.name + QLatin1Char(' ') + createdDefinition(c));
    if (m_engine == Mysql && table.name == QLatin1String("archers"))
        parts.append(QStringLiteral("PRIMARY KEY (id)"));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, parts.join(QStringLiteral(", ")));
}

QString SqlDialect::addColumn(const Schema::Column &column) const
{
    const QString definition = column.addedAs.isEmpty() ? column.createdAs : column.addedAs;
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(column.table, column.name, definition);
}

QString SqlDialect::probe(const QString &table, const QString &column) const
{
    return QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(column, table);
}

QString SqlDialect::createIndex(const Schema::Index &index) const
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)").arg(index.name(), index.table, index.column);
}
