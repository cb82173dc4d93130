#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Small helpers for statements with values bound to their "?" placeholders.
namespace Sql {

// The statement prepared on db with binds bound in order.
QSqlQuery prepared(const QString &sql, const QVariantList &binds = {},
                   const QSqlDatabase &db = QSqlDatabase::database());

// Runs a prepared statement; a failure is logged with the statement and the reason.
bool run(QSqlQuery &q);

// Prepares and runs sql with binds on the default connection.
bool exec(const QString &sql, const QVariantList &binds = {});

} // namespace Sql
