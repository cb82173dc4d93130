/*
 * Turns the attribute texts of a report template into Qt colours, alignments, pen styles and field
 * type codes, and formats numbers for display. The functions share no state and can be called in
 * any order; formatNumber() leaves rounding and digit grouping to groupedFixed(). Text that is not
 * recognised leads to a default value instead of an error.
 */
#include "reportengine/conversions.h"

#include <QDomElement>
#include <QLocale>
#include <QStringList>

namespace reportengine {

// Empty text gives an invalid colour, and so does a malformed text with a # in it. Anything else
// is read as a list of four numbers, with or without a name and brackets around it. Each is
// clamped to 0..255, and a missing or unreadable one counts as 0: "rgba(300, 20, x)" gives red
// 255, green 20, blue 0 and alpha 0, which is fully transparent.
QColor colorFromString(const QString &text)
{
    if (text.isEmpty())
        return QColor();
    if (text.contains(QLatin1Char('#'))) {
        QColor named;
        named.setNamedColor(text);
        return named;
    }
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.indexOf(QLatin1Char(')'), open + 1);
    const int start = open + 1;
    const QString inner = close < 0 ? text.mid(start) : text.mid(start, close - start);
    const QStringList parts = inner.split(QLatin1Char(','));
    auto component = [&parts](int i) {
        const int v = i < parts.size() ? parts.at(i).trimmed().toInt() : 0;
        return qBound(0, v, 255);
    };
    QColor colour;
    colour.setRed(component(0));
    colour.setGreen(component(1));
    colour.setBlue(component(2));
    colour.setAlpha(component(3));
    return colour;
}

QString colorToString(const QColor &colour)
{
    // An invalid colour is written as opaque black, so empty text does not survive a trip through
    // colorFromString() and back.
    if (!colour.isValid())
        return QStringLiteral("rgba(0,0,0,255)");
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

// A missing attribute means centred, while one that is present with an unknown value sets no flag
// for that axis. The attribute names are matched exactly as spelled here.
Qt::Alignment alignmentFromElement(const QDomElement &element)
{
    Qt::Alignment result;
    const QString h = element.hasAttribute(QStringLiteral("aligmentH"))
                          ? element.attribute(QStringLiteral("aligmentH"))
                          : QStringLiteral("hCenter");
    if (h == QLatin1String("hLeft"))
        result |= Qt::AlignLeft;
    else if (h == QLatin1String("hRight"))
        result |= Qt::AlignRight;
    else if (h == QLatin1String("hCenter"))
        result |= Qt::AlignHCenter;
    else if (h == QLatin1String("hJustify"))
        result |= Qt::AlignJustify;

    const QString v = element.hasAttribute(QStringLiteral("aligmentV"))
                          ? element.attribute(QStringLiteral("aligmentV"))
                          : QStringLiteral("vCenter");
    if (v == QLatin1String("vTop"))
        result |= Qt::AlignTop;
    else if (v == QLatin1String("vBottom"))
        result |= Qt::AlignBottom;
    else if (v == QLatin1String("vCenter"))
        result |= Qt::AlignVCenter;
    return result;
}

// Returns the code by which the drawing code picks its branch. The order of the tests matters: a
// name in the table wins over a picture attribute, and the picture attribute wins over the names
// below it, so a "diagram" with a picture becomes 3, not 4.
int fieldTypeFromElement(const QDomElement &element)
{
    const QString t = element.attribute(QStringLiteral("type"), QStringLiteral("label"));
    static const struct
    {
        const char *name;
        int code;
    } firstNames[] = {
        {"reactangle", 5}, {"roundedReactangle", 6}, {"circle", 7}, {"triangle", 8},
        {"rhombus", 9},    {"textRich", 2},          {"label", 0},  {"labelImage", 1},
    };
    for (const auto &n : firstNames)
        if (t == QLatin1String(n.name))
            return n.code;
    const bool hasPicture =
        element.hasAttribute(QStringLiteral("picture"))
        && element.attribute(QStringLiteral("picture")) != QLatin1String("text");
    if (t == QLatin1String("image") || hasPicture)
        return 3;
    if (t == QLatin1String("diagram"))
        return 4;
    if (t == QLatin1String("line"))
        return 10;
    if (t == QLatin1String("DatabaseImage"))
        return 11;
    if (t == QLatin1String("crossTab"))
        return 12;
    return 0;
}

Qt::PenStyle penStyleFromString(const QString &style)
{
    if (style == QLatin1String("dashed"))
        return Qt::DashLine;
    if (style == QLatin1String("dotted"))
        return Qt::DotLine;
    if (style == QLatin1String("dot-dash"))
        return Qt::DashDotLine;
    if (style == QLatin1String("dot-dot-dash"))
        return Qt::DashDotDotLine;
    return Qt::SolidLine;
}

namespace {

// Fixed-point text of x with the given separators; the integer digits are grouped by three.
QString groupedFixed(double x, int decimals, const QString &group, const QString &point)
{
    QString digits = QString::number(x, 'f', decimals);
    QString sign;
    // The sign is set aside because it would count as a digit: "-123456" would otherwise be
    // grouped as "-,123,456".
    if (digits.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        digits.remove(0, 1);
    }
    const int dot = digits.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? digits : digits.left(dot);
    const QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    QString grouped;
    // A separator goes in wherever the number of digits left is a multiple of three, except in
    // front: 1234567 gets one before the 2 and one before the 5.
    for (int i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % 3 == 0)
            grouped += group;
        grouped += intPart.at(i);
    }
    return fraction.isEmpty() ? sign + grouped : sign + grouped + point + fraction;
}

} // namespace

// A format is the letter N, a pattern and one digit for the decimals. "N#,###.##2" has the pattern
// "#,###.##" and two decimals, so "1234.5" becomes "1,234.50". An unknown pattern returns the
// value unchanged, but with a known one a value that is not a number is shown as zero.
QString formatNumber(const QString &value, const QString &format)
{
    if (format.isEmpty() || format.at(0) != QLatin1Char('N'))
        return value;
    const int decimals = QString(format.back()).toInt();
    const QString pattern = format.mid(1, format.size() - 2);
    const double x = value.toDouble();
    if (pattern == QLatin1String("# ###.##"))
        return groupedFixed(x, decimals, QStringLiteral(" "), QStringLiteral("."));
    if (pattern == QLatin1String("#,###.##"))
        return groupedFixed(x, decimals, QStringLiteral(","), QStringLiteral("."));
    // The separator comes from the locale data, so it need not be the plain space that the pattern
    // shows.
    if (pattern == QLatin1String("# ###,##"))
        return groupedFixed(x, decimals, QLocale(QLocale::French, QLocale::France).groupSeparator(),
                            QStringLiteral(","));
    if (pattern == QLatin1String("#.###,##"))
        return groupedFixed(x, decimals,
                            QLocale(QLocale::German, QLocale::Germany).groupSeparator(),
                            QStringLiteral(","));
    return value;
}

} // namespace reportengine
