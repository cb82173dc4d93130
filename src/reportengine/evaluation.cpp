/*
 * Turns template text into output text by replacing bracketed names and angle-bracket tokens, and
 * remembers the values met on the way. splitParts() cuts a text into pieces and evaluateText()
 * resolves each one through paramValue() or specialVariable(). Visibility and highlighting rules
 * use the same function in expression mode, which quotes non-numeric values and collects nothing.
 * Values collected in text mode go to collectedValues, which grouping and line counts read later,
 * so clearCollectedValues() has to run before a new print or template starts.
 */
#include "reportengine/conversions.h"
#include "reportengine/reportengine.h"

#include <QDate>
#include <QDebug>
#include <QHash>
#include <QSet>
#include <QTime>

namespace reportengine {

// One list for the whole process, in order of arrival. That order decides the order in which
// processReport() prints the groups.
QList<ParamValue> collectedValues;
// Records of the group being printed. Empty means no filter, so processMasterData() then takes
// every record.
QList<int> groupRecordNumbers;

namespace {

// The value itself is not part of the key: page, record and name identify an entry.
struct CollectedKey
{
    int reportPage;
    int recNo;
    QString name;
    bool operator==(const CollectedKey &o) const
    {
        return reportPage == o.reportPage && recNo == o.recNo && name == o.name;
    }
};

size_t qHash(const CollectedKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.reportPage, k.recNo, k.name);
}

// Index of collectedValues for the duplicate test; rebuilt whenever the list was changed
// behind its back.
QSet<CollectedKey> collectedIndex;
qsizetype indexedCount = 0;

void syncIndex()
{
    // The size is the only thing compared, so the index follows entries added or removed
    // elsewhere, not a change that keeps the count.
    if (indexedCount == collectedValues.size())
        return;
    collectedIndex.clear();
    for (const ParamValue &v : std::as_const(collectedValues))
        collectedIndex.insert({v.reportPage, v.recNo, v.paramName});
    indexedCount = collectedValues.size();
}

void collect(const QString &name, const QString &value, int recNo, int reportPage)
{
    syncIndex();
    CollectedKey key{reportPage, recNo, name};
    // The first value collected for a key stays; both passes of a print evaluate the same fields,
    // and repeats must not add entries.
    if (collectedIndex.contains(key))
        return;
    collectedIndex.insert(key);
    collectedValues.append({name, value, recNo, reportPage});
    // Without this the next call would see a size mismatch and rebuild the whole index after every
    // append.
    indexedCount = collectedValues.size();
}

// Decides whether an expression gets the value bare or in quotes. "12.5" counts as a number; an
// empty string does not and ends up as ''.
bool readsAsNumber(const QString &v)
{
    bool ok = false;
    v.toDouble(&ok);
    if (ok)
        return true;
    v.toFloat(&ok);
    if (ok)
        return true;
    v.toLongLong(&ok, 10);
    return ok;
}

// In text mode "Sum [a] on <Date>" gives "Sum ", "[a]", " on " and "<Date>". In expression mode
// "[a]>5" gives "[a]" and ">5".
QStringList splitParts(const QString &text, bool expression)
{
    QStringList parts;
    QString current;
    bool angle = false;
    for (const QChar c : text) {
        const bool square = c == QLatin1Char('[') || c == QLatin1Char(']');
        const bool pointy = c == QLatin1Char('<') || c == QLatin1Char('>');
        if (!square && !pointy && !angle) {
            current += c;
            continue;
        }
        // Inside angle brackets square ones are plain characters, so "<[a]>" stays one piece.
        if (square && angle) {
            current += c;
            continue;
        }
        if (!pointy && angle) {
            current += c;
            continue;
        }
        // In an expression these are comparison signs, so they stay in the running piece and never
        // start a token.
        if (expression && pointy) {
            current += c;
        }
        if (c == QLatin1Char(']') && !angle) {
            current += c;
            parts.append(current);
            current.clear();
        }
        if (c == QLatin1Char('[') && !angle) {
            if (!current.isEmpty())
                parts.append(current);
            current = c;
        }
        if (!expression) {
            if (c == QLatin1Char('<')) {
                angle = true;
                if (!current.isEmpty())
                    parts.append(current);
                current = c;
            } else if (c == QLatin1Char('>')) {
                current += c;
                angle = false;
                parts.append(current);
                current.clear();
            }
        }
    }
    if (!current.isEmpty())
        parts.append(current);
    return parts;
}

} // namespace

void clearCollectedValues()
{
    collectedValues.clear();
    groupRecordNumbers.clear();
    collectedIndex.clear();
    indexedCount = 0;
}

} // namespace reportengine

using namespace reportengine;

QString ReportEngine::evaluateText(const QString &text, bool expression, bool collectValues,
                                   const QString &format)
{
    QString result;
    const QStringList parts = splitParts(text, expression);
    for (const QString &part : parts) {
        const bool variable = part.contains(QLatin1Char('[')) && part.contains(QLatin1Char(']'))
                              && !part.contains(QLatin1Char('<'));
        if (variable) {
            const QString v = paramValue(part);
            if (expression) {
                // Names are only replaced here, nothing is calculated: "[a]>5" with 7 becomes
                // "7>5", and with the text x it becomes "'x'>5".
                result += readsAsNumber(v) ? v : QLatin1Char('\'') + v + QLatin1Char('\'');
            } else {
                // The name is stored with its brackets, as it stands in the template;
                // processReport() compares it with groupingField in that form.
                if (collectValues)
                    collect(part, v, recNo, reportPage);
                result += formatNumber(v, format);
            }
            continue;
        }
        if (!part.contains(QLatin1Char('<'))) {
            result += part;
            continue;
        }
        QString literal = part;
        static const char *const names[] = {"Date",       "Time",   "Page",
                                            "TotalPages", "LineNo", "LineCount"};
        for (const char *name : names) {
            // The brackets belong to the token, so "<Page>" does not match within "<TotalPages>".
            // An unknown token is printed unchanged.
            const QString token = QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>');
            if (literal.contains(token))
                literal.replace(token, specialVariable(QLatin1String(name)).toString());
        }
        result += literal;
    }
    return result;
}

QVariant ReportEngine::specialVariable(const QString &name)
{
    if (name.contains(QLatin1String("Date")))
        return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (name.contains(QLatin1String("Time")))
        return QTime::currentTime().toString(Qt::TextDate);
    // Has to come before the test for "Page", which "TotalPages" also contains.
    if (name.contains(QLatin1String("TotalPages")))
        return QString::number(totalPages);
    if (name.contains(QLatin1String("Page")))
        return QString::number(curPage);
    // recNo counts from 0. With groups it jumps between records, so the running lineNo is used
    // instead.
    if (name.contains(QLatin1String("LineNo")))
        return QString::number(groupValues.isEmpty() ? recNo + 1 : lineNo);
    // Relies on the counting pass having collected the records already: with 0 to 4 collected, the
    // result is 5.
    if (name.contains(QLatin1String("LineCount"))) {
        int largest = 0;
        for (const ParamValue &v : std::as_const(collectedValues))
            if (v.reportPage == reportPage)
                largest = qMax(largest, v.recNo);
        return QString::number(largest + 1); // 1 when nothing was collected
    }
    return QVariant();
}

// A single character is read as it stands; longer text has its names replaced first. The result
// must read as a non-zero integer, so "[a]" shows the field for 1 and hides it for 0 or for quoted
// text.
bool ReportEngine::isFieldVisible(FieldObject *field)
{
    QString s = field->printing;
    if (s.size() > 1)
        s = evaluateText(s, true, false, QString());
    return s.toInt() != 0;
}

void ReportEngine::collectBandValues(BandObject *band)
{
    // The returned text is dropped; the call is made for its side effect on collectedValues.
    // Hidden fields add nothing.
    for (FieldObject *field : std::as_const(band->fieldList))
        if (field->fieldType == 0 && isFieldVisible(field))
            evaluateText(field->value, false, true, QString());
}

// The rule text is a condition followed by pieces split at semicolons, and kind, which must be 0
// to 5, picks the word to look for. An empty rule falls back to the field's own font and default
// colours; a rule without the word gives an invalid QVariant, except for the background.
QVariant ReportEngine::highlightingValue(FieldObject *field, int kind)
{
    const QString &text = field->highlighting;
    if (text.isEmpty()) {
        switch (kind) {
        case 0:
            return field->font.weight() > QFont::Medium;
        case 1:
            return field->font.style() != QFont::StyleNormal;
        case 2:
            return field->font.underline();
        case 3:
            return field->font.strikeOut();
        case 4:
            return colorToString(field->defaultFontColor);
        default:
            return colorToString(field->defaultBackgroundColor);
        }
    }
    if (kind == 5 && !text.contains(QLatin1String("backgroundColor")))
        return colorToString(field->defaultBackgroundColor);

    static const char *const words[] = {"bold",      "italic",    "underline",
                                        "strikeout", "fontColor", "backgroundColor"};
    const QStringList pieces = text.split(QLatin1Char(';'));
    const QString condition = pieces.value(0);
    const QString word = QLatin1String(words[kind]);
    for (int i = 1; i < pieces.size(); ++i) {
        QString piece = pieces.at(i);
        if (piece.isEmpty() || !piece.contains(word))
            continue;
        piece.remove(word + QLatin1Char('='));
        if (kind <= 3)
            return evaluateText(condition + piece, true, false, QString()).toInt();
        // Builds a conditional text: "[a]>5;fontColor=?red" with 7 becomes 7>5?'red':'default',
        // where default stands for the fallback colour. The quote goes after the first character,
        // and qMin keeps the position valid for an empty piece.
        piece.insert(qMin(qsizetype(1), piece.size()), QLatin1Char('\''));
        const QColor fallback = kind == 4 ? field->defaultFontColor : field->defaultBackgroundColor;
        const QString value = evaluateText(condition + piece, true, false, QString())
                              + QStringLiteral("':'") + colorToString(fallback) + QLatin1Char('\'');
        if (kind == 4)
            qDebug() << "fontColor:" << value;
        return value;
    }
    return QVariant();
}
