#include "reportengine/textfit.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>

#include <cmath>

namespace reportengine {

namespace {

// Measured widths and heights are fractional; a text that overshoots its box by less than
// half a device pixel is drawn where it would be drawn anyway.
constexpr qreal kSlack = 0.5;

const QString kEllipsis = QStringLiteral("…");

struct Measure
{
    bool fits = false;
    qreal width = 0; // the text's advance, or its widest line where it was laid out
};

Measure measure(const QFont &font, const QRectF &box, int flags, const QString &text,
                const QPaintDevice *device)
{
    const QFontMetricsF metrics(font, device);
    // Most texts are one short line: one advance tells, without laying out lines. Wrapping
    // breaks a line that is wider than the box by any fraction, and the advance is not
    // measured quite as the line layout measures: a line near the width is laid out.
    const bool wraps = flags & Qt::TextWordWrap;
    if (!text.contains(QLatin1Char('\n'))) {
        const qreal advance = metrics.horizontalAdvance(text);
        if (advance <= box.width() + (wraps ? -1.0 : kSlack))
            return {true, advance};
        if (!wraps)
            return {false, advance};
    }
    const QRectF bounds = metrics.boundingRect(box, flags, text);
    const bool oneLine = bounds.height() < 1.5 * metrics.lineSpacing();
    const bool fits = bounds.width() <= box.width() + kSlack
                      && (oneLine || bounds.height() <= box.height() + kSlack);
    return {fits, bounds.width()};
}

QString chopTrailingSpaces(QString line)
{
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

QString elided(const QFontMetricsF &metrics, const QString &text, qreal width)
{
    const QString out = metrics.elidedText(text, Qt::ElideRight, width);
    // Qt gives nothing when not even the ellipsis fits: the mark still shows text is missing.
    return out.isEmpty() && !text.isEmpty() ? kEllipsis : out;
}

// The text as explicit lines at this font: as many as the box holds (at least one), each no
// wider than the box; a line too wide, and the last line when text is left over, end in "…".
QString elideLines(const QFont &font, const QRectF &box, int flags, const QString &text,
                   const QPaintDevice *device)
{
    const QFontMetricsF metrics(font, device);
    const qreal width = box.width();
    const int maxLines = qMax(1, int((box.height() + kSlack) / metrics.lineSpacing()));

    // Each line as laid out, and where it starts in the text.
    struct Line
    {
        QString text;
        qsizetype paragraph;
        qsizetype start;
    };
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    QList<Line> lines;
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString &paragraph = paragraphs.at(p);
        if (!(flags & Qt::TextWordWrap) || paragraph.isEmpty()) {
            lines.append({paragraph, p, 0});
            continue;
        }
        QTextLayout layout(paragraph, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append({chopTrailingSpaces(paragraph.mid(line.textStart(), line.textLength())), p,
                          line.textStart()});
        }
        layout.endLayout();
    }

    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        if (out.size() == maxLines - 1 && i + 1 < lines.size()) {
            // The last line the box holds takes the rest of the text.
            QStringList rest{paragraphs.at(line.paragraph).mid(line.start)};
            rest += paragraphs.mid(line.paragraph + 1);
            out.append(elided(metrics, rest.join(QLatin1Char(' ')), width));
            break;
        }
        out.append(elided(metrics, line.text, width));
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

FittedText fitText(const QFont &font, const QRectF &box, int flags, const QString &text,
                   const QPaintDevice *device)
{
    FittedText result{font, text, flags};
    if (text.isEmpty() || box.width() <= 0)
        return result;
    const Measure asIs = measure(font, box, flags, text, device);
    if (asIs.fits)
        return result;

    const qreal size = font.pointSizeF();
    if (size > kFitFloorPointSize) {
        // Tenths of a point: lo fits, hi does not.
        int hi = int(std::ceil(size * 10 - 1e-6));
        int lo = int(std::lround(kFitFloorPointSize * 10));
        QFont candidate = font;
        auto fitsAt = [&](int tenths) {
            candidate.setPointSizeF(tenths / 10.0);
            return measure(candidate, box, flags, text, device).fits;
        };
        if (fitsAt(lo)) {
            // A line shrinks with its font: the first guess is the width's share of the box.
            if (asIs.width > 0) {
                const int guess = int(std::floor(size * 10 * box.width() / asIs.width));
                if (guess > lo && guess < hi) {
                    if (fitsAt(guess))
                        lo = guess;
                    else
                        hi = guess;
                    if (lo == guess && guess + 1 < hi) {
                        if (fitsAt(guess + 1))
                            lo = guess + 1;
                        else
                            hi = guess + 1;
                    }
                }
            }
            while (hi - lo > 1) {
                const int mid = (lo + hi) / 2;
                if (fitsAt(mid))
                    lo = mid;
                else
                    hi = mid;
            }
            result.font.setPointSizeF(lo / 10.0);
            result.shrunk = true;
            return result;
        }
        result.font.setPointSizeF(kFitFloorPointSize);
        result.shrunk = true;
    }

    result.text = elideLines(result.font, box, flags, text, device);
    // The lines are laid out already; wrapping them again could break them differently.
    result.flags = flags & ~int(Qt::TextWordWrap);
    result.elided = result.text.count(kEllipsis) > text.count(kEllipsis);
    return result;
}

} // namespace reportengine
