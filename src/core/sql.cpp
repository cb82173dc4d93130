#include "sql.h"

#include <QDebug>
#include <QSqlError>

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
