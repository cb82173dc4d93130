#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The competition database's tables and columns, written down once.
//
// Every column has the definition that a new table gets ("created as") and, when older
// files may lack it, the definition that the upgrade adds it with ("added as"). A column
// with no "created as" text is not part of the table's creation: the upgrade adds it right
// after creating the table. The upgrade steps name tables and columns only; the SQL text
// of every definition comes from here (through SqlDialect).
namespace Schema {

struct Column
{
    QString table;
    QString name;
    QString createdAs; // empty: not part of the table's creation
    QString addedAs;   // empty: never added to an existing table by an upgrade step
};

struct Table
{
    QString name;
    QList<Column> columns; // in their order in a newly created database

    // The columns that CREATE TABLE declares, in order.
    QList<Column> createdColumns() const;
    const Column *column(const QString &name) const;
    // Whether a deleted row's id is never given to a new row (its key "autoincrement").
    bool keysOnlyGrow() const;
};

// The tables in the order the upgrade creates them.
const QList<Table> &tables();
QStringList tableNames();
// nullptr when the schema has no such table / column.
const Table *table(const QString &name);
const Column *column(const QString &table, const QString &column);

// The columns by which the program looks rows up; the upgrade indexes them last.
struct Index
{
    QString table;
    QString column;
    QString name() const; // "idx_<table>_<column>"
};
const QList<Index> &indexes();

} // namespace Schema
