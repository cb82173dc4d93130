/*
 * Checks the last name and, with withShift, the shift against the column rules of `archers`; the
 * && stops at the first refusal, leaving the shift unchecked after a bad name.
 */
#include "core/people/archerdata.h"

#include "core/exchange/columnrules.h"

bool storableArcher(const ArcherData &d, bool withShift, QString *why, QVariant *shift)
{
    const QString table = QStringLiteral("archers");
    return Exchange::typedField(table, QStringLiteral("lastname"), QStringLiteral("Фамилия"),
                                d.lastname, nullptr, why)
           && (!withShift
               || Exchange::typedField(table, QStringLiteral("shift"), QStringLiteral("Смена"),
                                       d.shift, shift, why));
}
