/*
 * Reads a saved workbook back by running the unzip program and parsing the XML parts it prints, so
 * that tests can ask what the first sheet holds. The constructor does all the reading: shared
 * strings first, then styles, then the sheet, whose text cells are indexes into the strings.
 * Formats are reduced to short texts such as "fill=FFAAAAAA align=center", kept in m_looks by
 * style index; cells, rows and columns store that index and the look queries resolve it. A failure
 * at any checked step leaves its reason in m_error and ends the reading.
 */
#include "xlsxreader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// "AB12" -> (12, 28)
QPair<int, int> parseCellName(const QString &name)
{
    int column = 0;
    qsizetype i = 0;
    while (i < name.size() && name.at(i).isLetter()) {
        // Letters act as base-26 digits from 1 to 26, with no zero: "AB" gives 1, then 1 * 26 + 2
        // = 28. This holds for the capital letters A to Z that cell names use.
        column = column * 26 + (name.at(i).unicode() - 'A' + 1);
        ++i;
    }
    // The row comes first in the pair, so the sorted map m_cells runs row by row, and by column
    // within a row. rowValues() and lastRow() depend on that order.
    return {name.mid(i).toInt(), column};
}

struct Border
{
    QStringList sides; // "style:colour" for left, right, top, bottom
};

} // namespace

XlsxReader::XlsxReader(const QString &path)
{
    // read() sets a more exact message where it can; this one makes sure that a failed read does
    // not end with an empty error.
    if (!read(path) && m_error.isEmpty())
        m_error = QStringLiteral("unreadable workbook");
}

// Returns the bytes of one archive member, which "unzip -p" writes to standard output. A failed
// start, a timeout of 30 seconds or a non-zero exit code, as for a missing member, gives an empty
// array and sets m_error. Callers must look at m_error, since an empty result alone does not tell
// a failure from an empty member.
QByteArray XlsxReader::member(const QString &path, const QString &name)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) {
        m_error = QStringLiteral("unzip %1 %2: %3")
                      .arg(path, name, QString::fromLocal8Bit(unzip.readAllStandardError()));
        return {};
    }
    return unzip.readAllStandardOutput();
}

bool XlsxReader::read(const QString &path)
{
    const QByteArray sheetXml = member(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray stylesXml = member(path, QStringLiteral("xl/styles.xml"));
    // One check covers both calls above, because member() does not clear an earlier error.
    if (!m_error.isEmpty())
        return false;
    // A workbook without texts has no shared strings part.
    QProcess list;
    // "-Z1" prints one member name per line. Asking member() for an absent part would set m_error
    // and fail the whole read, so the list is consulted first.
    list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
    list.waitForFinished(30000);
    const bool hasStrings = QString::fromUtf8(list.readAllStandardOutput())
                                .split(QLatin1Char('\n'))
                                .contains(QStringLiteral("xl/sharedStrings.xml"));
    const QByteArray stringsXml =
        hasStrings ? member(path, QStringLiteral("xl/sharedStrings.xml")) : QByteArray();
    if (!m_error.isEmpty())
        return false;

    // Shared strings.
    QStringList strings;
    {
        QXmlStreamReader x(stringsXml);
        QString current;
        bool inItem = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inItem) {
                // An item with rich text has several t elements, one per run; their texts are
                // joined into one string.
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                // Empty items are added too, since cells refer to a string by its position in this
                // list.
                strings.append(current);
                inItem = false;
            }
        }
    }

    // Styles: fills, borders and the cell formats that point at them.
    {
        QStringList fills;
        QList<Border> borders;
        QXmlStreamReader x(stylesXml);
        QString section;
        QString side;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                const auto a = x.attributes();
                if (n == QLatin1String("fills") || n == QLatin1String("borders")
                    || n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs")) {
                    // Element names repeat across the styles part: xf occurs in both cellStyleXfs
                    // and cellXfs, and color also in fonts. The section tells which list an
                    // element belongs to, and cellStyleXfs is tracked so that its xf entries stay
                    // out of m_looks.
                    section = n.toString();
                } else if (section == QLatin1String("fills") && n == QLatin1String("fill")) {
                    // An empty text stands for a fill whose colour is not known yet, "-" for a
                    // pattern that is not solid. fgColor fills in the first kind and skips the
                    // second.
                    fills.append(QString());
                } else if (section == QLatin1String("fills") && n == QLatin1String("patternFill")) {
                    if (a.value(QLatin1String("patternType")) != QLatin1String("solid"))
                        fills.last() = QStringLiteral("-");
                } else if (section == QLatin1String("fills") && n == QLatin1String("fgColor")
                           && fills.last().isEmpty()) {
                    fills.last() = a.value(QLatin1String("rgb")).toString();
                } else if (section == QLatin1String("borders") && n == QLatin1String("border")) {
                    borders.append(Border());
                } else if (section == QLatin1String("borders")
                           && (n == QLatin1String("left") || n == QLatin1String("right")
                               || n == QLatin1String("top") || n == QLatin1String("bottom"))) {
                    // Remembers the open side for the color element inside it. A color under
                    // diagonal finds no side and is ignored.
                    side = n.toString();
                    // A side without a style becomes ":", which the xf branch below takes as no
                    // border when it is the first side.
                    borders.last().sides.append(a.value(QLatin1String("style")).toString()
                                                + QLatin1Char(':'));
                } else if (section == QLatin1String("borders") && n == QLatin1String("color")
                           && !side.isEmpty()) {
                    const QString rgb = a.hasAttribute(QLatin1String("rgb"))
                                            ? a.value(QLatin1String("rgb")).toString()
                                            : QStringLiteral("auto");
                    borders.last().sides.last() += rgb;
                } else if (section == QLatin1String("cellXfs") && n == QLatin1String("xf")) {
                    QStringList parts;
                    // value() gives an empty fill for an index outside the list, and a missing
                    // fillId counts as 0. The fills and borders must already be complete here,
                    // which holds because styles.xml places them before cellXfs.
                    const QString fill = fills.value(a.value(QLatin1String("fillId")).toInt());
                    if (!fill.isEmpty() && fill != QLatin1String("-"))
                        parts << QStringLiteral("fill=") + fill;
                    const Border border = borders.value(a.value(QLatin1String("borderId")).toInt());
                    if (border.sides.size() == 4 && border.sides.first() != QLatin1String(":")) {
                        // Four equal sides shrink to one, such as "thin:FF000000"; otherwise all
                        // four are joined with slashes in file order.
                        const bool same = border.sides.count(border.sides.first()) == 4;
                        parts << QStringLiteral("border=")
                                     + (same ? border.sides.first()
                                             : border.sides.join(QLatin1Char('/')));
                    }
                    // A format with nothing to report still adds an empty text, so that positions
                    // here match the style numbers in the sheet.
                    m_looks.append(parts.join(QLatin1Char(' ')));
                } else if (section == QLatin1String("cellXfs") && n == QLatin1String("alignment")) {
                    const QString h = a.value(QLatin1String("horizontal")).toString();
                    if (!h.isEmpty()) {
                        // alignment is a child of xf, so the look of its format was added just
                        // before and is extended here.
                        QString &last = m_looks.last();
                        last += (last.isEmpty() ? QString() : QStringLiteral(" "))
                                + QStringLiteral("align=") + h;
                    }
                }
            } else if (x.isEndElement()) {
                const auto n = x.name();
                if (n == QLatin1String("left") || n == QLatin1String("right")
                    || n == QLatin1String("top") || n == QLatin1String("bottom"))
                    side.clear();
                if (n == QLatin1String("fills") || n == QLatin1String("borders")
                    || n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs"))
                    section.clear();
            }
        }
        if (x.hasError()) {
            m_error = QStringLiteral("styles.xml: ") + x.errorString();
            return false;
        }
    }

    // The sheet.
    QXmlStreamReader x(sheetXml);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto n = x.name();
        const auto a = x.attributes();
        if (n == QLatin1String("col")) {
            Column c;
            c.min = a.value(QLatin1String("min")).toInt();
            c.max = a.value(QLatin1String("max")).toInt();
            if (a.value(QLatin1String("customWidth")) == QLatin1String("1")) {
                // The file holds the width with the cell padding added (5 pixels on a
                // 7-pixel digit): take it off again.
                const double stored = a.value(QLatin1String("width")).toDouble();
                // Rounding to two decimals absorbs the precision lost in the file: a stored 14.71
                // gives 13.9957, which becomes 14.
                c.width = std::round((stored - 5.0 / 7.0) * 100) / 100;
            }
            // Style 0 is a valid index, so a missing attribute must not be read as 0; columnLook()
            // takes a negative style as none.
            if (a.hasAttribute(QLatin1String("style")))
                c.style = a.value(QLatin1String("style")).toInt();
            m_columns.append(c);
        } else if (n == QLatin1String("row")) {
            if (a.hasAttribute(QLatin1String("s")))
                m_rowStyles.insert(a.value(QLatin1String("r")).toInt(),
                                   a.value(QLatin1String("s")).toInt());
        } else if (n == QLatin1String("mergeCell")) {
            m_merges.append(a.value(QLatin1String("ref")).toString());
        } else if (n == QLatin1String("c")) {
            const QPair<int, int> at = parseCellName(a.value(QLatin1String("r")).toString());
            Cell cell;
            cell.style = a.value(QLatin1String("s")).toInt();
            const QString type = a.value(QLatin1String("t")).toString();
            // Consumes everything up to the closing c, so the outer loop does not meet the cell's
            // children. The value is in v, or in t for an inline string.
            while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement()
                    && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
                    const QString v = x.readElementText();
                    if (type == QLatin1String("s")) {
                        // For type "s" the element holds an index, so 0 means the first shared
                        // string. An index outside the list gives an empty text.
                        cell.value = strings.value(v.toInt());
                        cell.text = true;
                    } else {
                        cell.value = v;
                        cell.text =
                            type == QLatin1String("str") || type == QLatin1String("inlineStr");
                    }
                }
            }
            // A cell with a style but no value is stored too, which lets the merge tests see the
            // look of covered cells.
            m_cells.insert(at, cell);
        }
    }
    if (x.hasError()) {
        m_error = QStringLiteral("sheet1.xml: ") + x.errorString();
        return false;
    }
    return true;
}

QStringList XlsxReader::rowValues(int row) const
{
    QStringList values;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        if (it.key().first != row)
            continue;
        // Fills skipped columns so that the list index is the column minus 1: values in B and D
        // give "", B, "", D.
        while (values.size() < it.key().second - 1)
            values.append(QString());
        values.append(it.value().value);
    }
    // Drops empty cells at the end, such as the styled but unwritten part of a merge. A row
    // without values gives an empty list.
    while (!values.isEmpty() && values.last().isEmpty())
        values.removeLast();
    return values;
}

int XlsxReader::lastRow() const
{
    // Keys sort by row first, so the last one has the highest row; cells without a value count as
    // well.
    return m_cells.isEmpty() ? 0 : m_cells.lastKey().first;
}

QString XlsxReader::cellLook(int row, int column) const
{
    return hasCell(row, column) ? look(cell(row, column).style) : QString();
}

QString XlsxReader::rowLook(int row) const
{
    return m_rowStyles.contains(row) ? look(m_rowStyles.value(row)) : QString();
}

QString XlsxReader::columnLook(int column) const
{
    for (const Column &c : m_columns) {
        // An entry without a style does not end the search, unlike in columnWidth(), where the
        // first entry covering the column decides.
        if (column >= c.min && column <= c.max && c.style >= 0)
            return look(c.style);
    }
    return QString();
}

double XlsxReader::columnWidth(int column) const
{
    for (const Column &c : m_columns) {
        if (column >= c.min && column <= c.max)
            return c.width;
    }
    return -1;
}

int XlsxReader::columnEntries(int column) const
{
    int n = 0;
    // A result above 1 means overlapping ranges in the file.
    for (const Column &c : m_columns)
        n += column >= c.min && column <= c.max ? 1 : 0;
    return n;
}

QString XlsxReader::cellName(int row, int column)
{
    QString letters;
    // The reverse of parseCellName(). Subtracting 1 turns the digits 1 to 26 into 0 to 25: 28
    // gives 27 % 26 = 1, a B, then 27 / 26 = 1, an A, so "AB".
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}
