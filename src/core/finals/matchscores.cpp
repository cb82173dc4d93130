/*
 * Derives the allowed score ranges of ends, team totals and shoot-off arrows from the arrows in an
 * end and the maximum of one arrow, so a changed constant moves the ranges built on it. The row
 * functions pick a range by series number, and shootOffArrows checks typed text against the
 * single-arrow range.
 */
#include "core/finals/matchscores.h"

namespace MatchScores {

Exchange::ColumnRule individualEnd()
{
    return Exchange::ColumnRule::integer(0, IndividualEndArrows * MaxArrow);
}

Exchange::ColumnRule teamEnd(bool mixed)
{
    return Exchange::ColumnRule::integer(0, (mixed ? MixedEndArrows : TeamEndArrows) * MaxArrow);
}

Exchange::ColumnRule teamMatchTotal(bool mixed)
{
    return Exchange::ColumnRule::integer(0, TeamMatchEnds * teamEnd(mixed).max);
}

Exchange::ColumnRule shootOffArrow()
{
    return Exchange::ColumnRule::integer(0, MaxArrow);
}

Exchange::ColumnRule individualMatchRow(int serie)
{
    return serie <= IndividualMatchEnds ? individualEnd() : shootOffArrow();
}

Exchange::ColumnRule teamMatchRow(int serie, bool mixed)
{
    return serie <= TeamMatchEnds ? teamEnd(mixed) : shootOffArrow();
}

bool shootOffArrows(const QStringList &fields, QList<int> *arrows, QString *why)
{
    QList<int> typed;
    for (int i = 0; i < fields.size(); ++i) {
        const QString text = fields.at(i).trimmed();
        if (text.isEmpty())
            continue;
        if (text == QLatin1String(".")) {
            typed << MaxArrow;
            continue;
        }
        QVariant value;
        QString reason;
        if (!Exchange::typedValue(shootOffArrow(), fields.at(i), &value, &reason)) {
            *why = QStringLiteral("стрела %1: %2").arg(i + 1).arg(reason);
            return false;
        }
        // Blank fields leave no gap: "9", "" and "." become 9, 10, so a position in the list is
        // not a field number.
        typed << value.toInt();
    }
    *arrows = typed;
    return true;
}

} // namespace MatchScores
