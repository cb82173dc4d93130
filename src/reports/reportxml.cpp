/*
 * Produces the pieces of a report template as text. A document is the head, its pages and the
 * tail; each page runs from pageOpener() through its bands to pageCloser(), and nothing here
 * checks that the pieces are put together in that order. Tags are built by startTag() and
 * element(), which pass attribute values through escaped(), so callers hand over plain text.
 * Ready-made fragments from resources come from readFragment() as they are, without escaping.
 */
#include "reports/reportxml.h"

#include <QFile>

namespace ReportXml {

namespace {

// These are the characters XML 1.0 permits. The gaps leave out most control characters, the
// surrogates 0xD800 to 0xDFFF, and 0xFFFE and 0xFFFF.
bool allowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Only the values are escaped; attribute names go in unchanged and must already be valid. The
// leading blank of each pair separates it from the tag name or the previous pair.
QString attributeList(const Attributes &attributes)
{
    QString out;
    for (const auto &a : attributes)
        out += QLatin1Char(' ') + a.first + QStringLiteral("=\"") + escaped(a.second)
               + QLatin1Char('"');
    return out;
}

} // namespace

// Goes over the input once, so the ampersands it writes are not escaped again: A&B<C becomes
// A&amp;B&lt;C. Text that is already escaped must not be passed in, or &amp; would turn into
// &amp;amp;.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    // Works on whole code points: a character above 0xFFFF is two surrogates in a QString, and
    // tested separately both halves would be rejected.
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case U'&':
            out += QStringLiteral("&amp;");
            break;
        case U'<':
            out += QStringLiteral("&lt;");
            break;
        case U'>':
            out += QStringLiteral("&gt;");
            break;
        case U'"':
            out += QStringLiteral("&quot;");
            break;
        case U'\'':
            out += QStringLiteral("&apos;");
            break;
        case U'\n':
        case U'\r':
        case U'\t':
            // Kept as references: a parser turns literal ones in attribute values into blanks.
            out += QStringLiteral("&#%1;").arg(uint(c));
            break;
        default:
            // A character XML does not permit is dropped without a trace, since even a numeric
            // reference to it would make the document malformed.
            if (allowedInXml(c))
                out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

// Leaves the element open and adds no line break; the caller has to write the closing tag.
QString startTag(const QString &tag, const Attributes &attributes)
{
    return QLatin1Char('<') + tag + attributeList(attributes) + QLatin1Char('>');
}

QString element(const QString &tag, const Attributes &attributes)
{
    return QLatin1Char('<') + tag + attributeList(attributes) + QStringLiteral("/>\n");
}

QString documentHead()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Reports "
                          "lib=\"ReportEngine\">\n");
}

QString documentTail()
{
    return QStringLiteral("</Reports>");
}

QString pageOpener()
{
    return startTag(QStringLiteral("Report"),
                    {{QStringLiteral("pageWidth"), QStringLiteral("1866")},
                     {QStringLiteral("pageHeight"), QStringLiteral("1280")},
                     {QStringLiteral("marginsLeft"), QStringLiteral("60")},
                     {QStringLiteral("marginsBottom"), QStringLiteral("20")},
                     {QStringLiteral("marginsTop"), QStringLiteral("20")},
                     {QStringLiteral("marginsRight"), QStringLiteral("40")},
                     {QStringLiteral("orientation"), QStringLiteral("1")},
                     {QStringLiteral("pageNo"), QStringLiteral("1")}})
           + QLatin1Char('\n');
}

QString pageFooter()
{
    // All three fields take up the same strip, 1730 wide from the left edge, and differ in
    // alignment: title in the centre, date on the left, page number on the right.
    auto field = [](const QString &value, const QString &alignment, const QString &background) {
        return element(QStringLiteral("TContainerField"),
                       {{QStringLiteral("value"), value},
                        {QStringLiteral("left"), QStringLiteral("0")},
                        {QStringLiteral("height"), QStringLiteral("30")},
                        {QStringLiteral("width"), QStringLiteral("1730")},
                        {QStringLiteral("fontBold"), QStringLiteral("1")},
                        {QStringLiteral("fontSize"), QStringLiteral("-1")},
                        {QStringLiteral("aligmentH"), alignment},
                        {QStringLiteral("backgroundColor"), background}});
    };
    // The alpha of 0 makes the background fully transparent, so the date and page fields do not
    // paint over the title and its header colour.
    const QString clear = QStringLiteral("rgba(128,255,255,0)");
    return startTag(QStringLiteral("ReportBand"),
                    {{QStringLiteral("type"), QStringLiteral("PageFooter")},
                     {QStringLiteral("name"), QStringLiteral("PageFooterBand")},
                     {QStringLiteral("width"), QStringLiteral("1730")},
                     {QStringLiteral("left"), QStringLiteral("20")},
                     {QStringLiteral("height"), QStringLiteral("30")},
                     {QStringLiteral("top"), QStringLiteral("297")}})
           + QLatin1Char('\n')
           + field(QStringLiteral("[comp_title]"), QStringLiteral("hCenter"),
                   QStringLiteral("[header_color]"))
           + field(QStringLiteral("[comp_date]"), QStringLiteral("hLeft"), clear)
           + field(QStringLiteral("<Page> стр. "), QStringLiteral("hRight"), clear)
           + QStringLiteral("</ReportBand>\n");
}

QString pageCloser()
{
    return QStringLiteral("</Report>\n");
}

QString readFragment(const QString &resource)
{
    QFile file(resource);
    // A resource that cannot be opened gives the same empty text as an empty one; a caller that
    // has to tell them apart must check beforehand.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    // The text ends at the first zero byte, and whatever follows is discarded, as a NUL is not
    // permitted in XML. Without one, indexOf() returns -1 and all bytes are kept.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

} // namespace ReportXml
