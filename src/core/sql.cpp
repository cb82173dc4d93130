/*
 * Runs SQL statements with bound values and turns result rows into JSON. The free helpers handle
 * one statement at a time, while Transaction checks ok() before a statement and sends a failure to
 * fail(), which keeps the reason and rolls back. Two members carry its state: m_open is true
 * between a successful begin and the commit or rollback, and a non-empty m_error blocks later
 * statements.
 */
#include "sql.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlRecord>

namespace Sql {

QSqlQuery prepared(const QString &sql, const QVariantList &binds, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    return q;
}

bool run(QSqlQuery &q)
{
    if (!q.exec()) {
        qWarning() << q.lastQuery() << q.lastError().text();
        return false;
    }
    return true;
}

bool exec(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = prepared(sql, binds);
    return run(q);
}

QJsonValue jsonValue(const QVariant &v)
{
    // Tested before the type, because a NULL from an integer column still carries the integer type
    // and would come out as 0.
    if (v.isNull())
        return QStringLiteral("");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonValue(v.toDouble());
    default:
        return v.toString();
    }
}

QJsonObject rowObject(const QSqlQuery &q, const QSqlRecord &rec, int first)
{
    QJsonObject o;
    // The index i picks both the name and the value, so rec must describe q's own columns and q
    // must stand on a row. With first = 1 the leading column is left out.
    for (int i = first; i < rec.count(); ++i)
        o.insert(rec.fieldName(i), jsonValue(q.value(i)));
    return o;
}

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("database is not open");
        return;
    }
    m_open = m_db.transaction();
    if (!m_open) {
        m_error = m_db.lastError().text();
        if (m_error.isEmpty())
            m_error = QStringLiteral("could not begin a transaction");
        qWarning() << "transaction not begun:" << m_error;
    }
}

Transaction::~Transaction()
{
    // Does nothing after a successful commit, which has cleared m_open.
    rollback();
}

bool Transaction::run(QSqlQuery &q)
{
    if (!ok())
        return false;
    if (!q.exec()) {
        const QString reason = q.lastError().text();
        qWarning() << q.lastQuery() << reason;
        fail(reason.isEmpty() ? QStringLiteral("statement failed") : reason);
        return false;
    }
    return true;
}

bool Transaction::exec(const QString &sql, const QVariantList &binds)
{
    if (!ok())
        return false;
    QSqlQuery q = prepared(sql, binds, m_db);
    return run(q);
}

QSqlQuery Transaction::query(const QString &sql, const QVariantList &binds)
{
    if (!ok())
        return QSqlQuery(m_db);
    QSqlQuery q = prepared(sql, binds, m_db);
    run(q);
    return q;
}

void Transaction::fail(const QString &reason)
{
    // The first reason is kept, and it is stored before rollback(), which would otherwise put its
    // own "rolled back" there.
    if (m_error.isEmpty())
        m_error = reason.isEmpty() ? QStringLiteral("failed") : reason;
    rollback();
}

bool Transaction::commit()
{
    if (!ok()) {
        rollback();
        return false;
    }
    // m_open is still true if this fails, so that fail() really sends the rollback.
    if (!m_db.commit()) {
        const QString reason = m_db.lastError().text();
        fail(reason.isEmpty() ? QStringLiteral("commit failed") : reason);
        return false;
    }
    m_open = false;
    return true;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_error.isEmpty())
        m_error = QStringLiteral("rolled back");
    m_db.rollback();
}

} // namespace Sql
