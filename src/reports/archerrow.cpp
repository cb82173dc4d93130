/*
 * Writes an archer's fields into a report row under the printed documents' keys; putArcher goes
 * through putName, so the crossed name keys are set in one place.
 */
#include "reports/archerrow.h"

#include "core/appcontext.h"

namespace DocumentRows {

void putName(ReportRecord &row, const ReportArcher &a)
{
    // Crossed on purpose: uncrossing these two would print the given name first.
    row.insert(QStringLiteral("firstname"), a.lastname);
    row.insert(QStringLiteral("lastname"), a.firstname);
    row.insert(QStringLiteral("middlename"), a.middlename);
}

void putArcher(ReportRecord &row, const ReportArcher &a)
{
    row.insert(QStringLiteral("id"), QString::number(a.id));
    putName(row, a);
    row.insert(QStringLiteral("target"), a.target);
    row.insert(QStringLiteral("level"), sportLevelName(a.level));
    row.insert(QStringLiteral("city"), a.region);
    row.insert(QStringLiteral("bdate"), a.bdate);
}

} // namespace DocumentRows
