#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlRecord;

// Small helpers for statements with values bound to their "?" placeholders.
namespace Sql {

// The statement prepared on db with binds bound in order.
QSqlQuery prepared(const QString &sql, const QVariantList &binds = {},
                   const QSqlDatabase &db = QSqlDatabase::database());

// Runs a prepared statement; a failure is logged with the statement and the reason.
bool run(QSqlQuery &q);

// Prepares and runs sql with binds on the default connection.
bool exec(const QString &sql, const QVariantList &binds = {});

// A column value as the tablets and the web service read it: integers (and booleans) as
// JSON numbers, reals as numbers, NULL as "", anything else as text.
QJsonValue jsonValue(const QVariant &v);

// One result row as an object keyed by column name, from column `first` on.
QJsonObject rowObject(const QSqlQuery &q, const QSqlRecord &rec, int first = 0);

// A write of several statements that lands whole or not at all. It begins on
// construction; every statement goes through it and is checked; the first failure
// rolls the transaction back and keeps its reason, and later statements are not run.
// commit() ends it; going out of scope without a commit rolls it back.
//
//     Sql::Transaction t;
//     t.exec("DELETE FROM finals WHERE comp_id = ?", {compId});
//     t.exec("INSERT INTO finals ...", {...});
//     if (!t.commit())
//         report(t.error());
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db = QSqlDatabase::database());
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // True while the transaction is open and no statement has failed.
    bool ok() const { return m_open && m_error.isEmpty(); }
    // Why the transaction failed (empty while it has not).
    QString error() const { return m_error; }

    // Prepares and runs sql with binds. Returns false, and runs nothing, once the
    // transaction has failed.
    bool exec(const QString &sql, const QVariantList &binds = {});
    // Runs an already prepared statement (on this transaction's connection).
    bool run(QSqlQuery &q);
    // Prepares and runs sql; the returned query is active on success (for reads and
    // lastInsertId) and inactive after a failure, which fail() has recorded.
    QSqlQuery query(const QString &sql, const QVariantList &binds = {});
    // Marks the transaction failed for a reason found outside SQL (a missing row, a
    // check that did not hold) and rolls it back.
    void fail(const QString &reason);

    // Commits when every statement succeeded; otherwise (or when the commit itself
    // fails) rolls back. Returns whether the changes are stored.
    bool commit();
    // Drops every change made so far.
    void rollback();

    QSqlDatabase database() const { return m_db; }

private:
    QSqlDatabase m_db;
    bool m_open = false;
    QString m_error;
};

} // namespace Sql
