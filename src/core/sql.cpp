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

} // namespace Sql
