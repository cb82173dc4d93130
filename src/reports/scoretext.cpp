/*
 * Renders one side of a match as a single line of text. text() puts the set result first, then
 * joins the ends or their sum with whatever shootOffPart() returns; an empty shoot-off part is
 * left out, so no stray comma appears. setResultValue() works apart from this and turns a typed
 * set result into a number that can be sorted. The functions keep no state between calls.
 */
#include "reports/scoretext.h"

#include <QStringList>

#include <numeric>

namespace ScoreText {

namespace {

int sum(const QList<int> &values)
{
    return std::accumulate(values.cbegin(), values.cend(), 0);
}

QStringList texts(const QList<int> &values)
{
    QStringList out;
    out.reserve(values.size());
    for (const int v : values)
        out.append(QString::number(v));
    return out;
}

// "T9,10*" or "T27*"; empty without a shoot-off.
QString shootOffPart(const Match &m, ShootOff style)
{
    if (m.shootOff.isEmpty())
        return QString();
    if (style == ShootOff::Total) {
        const int total = sum(m.shootOff);
        const bool equal =
            m.duel && !m.opponentShootOff.isEmpty() && sum(m.opponentShootOff) == total;
        return QLatin1Char('T') + QString::number(total)
               + (equal ? QStringLiteral("*") : QString());
    }
    // Here the last arrows alone decide: 9,10 against 8,10 prints "T9,10*" for the ticked side,
    // though the sums 19 and 18 differ.
    const bool equal = m.duel && !m.opponentShootOff.isEmpty()
                       && m.opponentShootOff.constLast() == m.shootOff.constLast();
    return QLatin1Char('T') + texts(m.shootOff).join(QLatin1Char(','))
           + (equal ? QStringLiteral("*") : QString());
}

} // namespace

QString text(const Match &match, bool cumulative, Frame frame, ShootOff shootOff)
{
    if (match.ends.isEmpty() && match.shootOff.isEmpty())
        return QString();
    QStringList parts;
    if (cumulative)
        parts.append(QString::number(sum(match.ends)));
    else
        parts.append(texts(match.ends));
    const QString tie = shootOffPart(match, shootOff);
    if (!tie.isEmpty())
        parts.append(tie);
    const QString body = parts.join(QLatin1Char(','));
    if (frame == Frame::Parenthesised)
        return match.setResult + QStringLiteral(" (") + body + QLatin1Char(')');
    return match.setResult + QLatin1Char(' ') + body;
}

int setResultValue(const QString &setResult)
{
    const QString t = setResult.trimmed();
    qsizetype digits = 0;
    // The limit of nine digits keeps toInt() within the range of int. "10 x" gives 10, "x10" gives
    // -1.
    while (digits < t.size() && digits < 9 && t.at(digits).isDigit())
        ++digits;
    return digits == 0 ? -1 : t.left(digits).toInt();
}

} // namespace ScoreText
