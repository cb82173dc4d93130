/*
 * Draws the fields of a report band, or measures them, on the current painter and in HTML when
 * outputMode is 2. drawField() turns template units into device units, paints background and
 * borders and hands over to drawFieldContent(), which branches on the type code. With draw false
 * nothing is painted, but a plain text field can raise the actualHeight of its band, so measuring
 * has to come before drawing. The place of the last field is kept in members between calls, so the
 * order of the fields matters.
 */
#include "reportengine/conversions.h"
#include "reportengine/reportengine.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>

using namespace reportengine;

namespace {

// The height a field in a growing band is fitted to: no height binds it.
constexpr int kUnbounded = 1 << 24;

// White with alpha 0 stands for "no colour". Other transparent colours are not equal to it and
// count as painted.
bool paintsColour(const QColor &colour)
{
    static const QColor none(255, 255, 255, 0);
    return colour != none;
}

} // namespace

// Starts from the painter's current pen, so the colour is whatever was used last; callers set
// their own before drawing. The width is five device units per unit of borderWidth.
QPen ReportEngine::fieldPen(FieldObject *field)
{
    QPen pen = painter && painter->isActive() ? painter->pen() : QPen();
    pen.setWidth(field->borderWidth * 5);
    pen.setStyle(penStyleFromString(field->borderStyle));
    return pen;
}

void ReportEngine::drawField(FieldObject *field, int bandTop, bool draw)
{
    field->recNo = recNo;
    field->reportPage = reportPage;
    // Comes before colours, font and geometry are read, so that what the highlighting changes
    // takes effect in this same call.
    if (draw)
        field->applyHighlighting();
    emit setField(*field);

    // The previous field's place is also kept in template units, so that the HTML positions
    // carry no rounding error of the device scale.
    int x;
    int leftUnits;
    // A negative left edge means "directly behind the previous field". If that one began at 10 and
    // was 100 units wide, this one begins at 110; with scaleX 2 that is 20 + 200 = 220 on the
    // device.
    if (field->rect.left() < 0) {
        field->previousLeft = m_runningXUnits;
        field->previousWidth = m_runningWidthUnits;
        x = runningX + runningWidth;
        leftUnits = m_runningXUnits + m_runningWidthUnits;
    } else {
        x = int(field->rect.left() * scaleX);
        leftUnits = field->rect.left();
    }
    runningX = x;
    m_runningXUnits = leftUnits;
    // QRect::right() is left + width - 1, so a rectangle 100 wide counts as 99 units here, while
    // the height is taken in full.
    const int width = int((field->rect.right() - field->rect.left()) * scaleX);
    runningWidth = width;
    m_runningWidthUnits = field->rect.right() - field->rect.left();
    int height = int(field->rect.height() * scaleY);
    const int top = int((field->rect.top() + bandTop) * scaleY);
    field->setAbsoluteTop(field->rect.top() + bandTop + (outputMode == 2 ? m_htmlOffset : 0));
    // Fields that grow share the height of their band, which other fields may have raised during
    // measuring.
    if (field->autoHeight && field->parentBand)
        height = int(field->parentBand->actualHeight * scaleY);

    const bool active = painter && painter->isActive();
    const int type = field->fieldType;
    const bool shape = type >= 5 && type <= 9;
    // Shapes are left out because drawFieldContent() fills and outlines them itself, with
    // borderColor instead of the four side colours.
    if (draw && active && !shape) {
        if (paintsColour(field->backgroundColor))
            painter->fillRect(QRect(x + 1, top + 1, width - 2, height - 2), field->backgroundColor);
        QPen pen = fieldPen(field);
        auto side = [&](const QColor &colour, QPoint a, QPoint b) {
            if (!paintsColour(colour))
                return;
            pen.setColor(colour);
            painter->setPen(pen);
            painter->drawLine(a, b);
        };
        side(field->borderTop, QPoint(x, top), QPoint(x + width, top));
        side(field->borderBottom, QPoint(x, top + height), QPoint(x + width, top + height));
        side(field->borderLeft, QPoint(x, top), QPoint(x, top + height));
        side(field->borderRight, QPoint(x + width, top), QPoint(x + width, top + height));
    }
    drawFieldContent(field, bandTop, x, top, width, height, draw);
}

// Takes x, top, width and height in device units but bandTop in template units, since the cells of
// a cross table go through drawField() again. A type without a branch, such as 4 or 11, draws no
// content.
void ReportEngine::drawFieldContent(FieldObject *field, int bandTop, int x, int top, int width,
                                    int height, bool draw)
{
    const bool active = painter && painter->isActive();
    const int type = field->fieldType;
    QPen pen = fieldPen(field);

    if (draw && type >= 5 && type <= 9) {
        if (!active)
            return;
        pen.setColor(field->borderColor);
        painter->setPen(pen);
        painter->setBrush(QBrush(field->backgroundColor, Qt::SolidPattern));
        if (type == 9 || type == 8) {
            const int bottom = top + height - 1;
            QPainterPath path;
            // The rhombus joins the middles of the four sides of the field, and the triangle
            // stands on the lower edge with its tip at the middle of the upper one.
            if (type == 9) {
                const int cx = x + width / 2;
                const int cy = top + height / 2;
                path.moveTo(cx, bottom);
                path.lineTo(x + width, cy);
                path.lineTo(cx, top + 1);
                path.lineTo(x + 1, cy);
                path.lineTo(cx, bottom);
            } else {
                path.moveTo(x, bottom);
                path.lineTo(x + width, bottom);
                path.lineTo(x + width / 2, top);
                path.lineTo(x, bottom);
            }
            painter->drawPath(path);
        } else if (type == 6) {
            painter->drawRoundedRect(QRect(x, top, width - 2, height - 2), 40, 40,
                                     Qt::AbsoluteSize);
        } else if (type == 5) {
            painter->drawRect(QRect(x, top, width - 2, height - 2));
        } else {
            painter->drawEllipse(QRect(x, top, width, height));
        }
        return;
    }

    if (draw && type == 3) {
        QImage image = QImage::fromData(field->picture, field->imgFormat.toLatin1().constData());
        if (active && !image.isNull()) {
            // With ignoreAspectRatio 1 the image is stretched to the field. Otherwise it keeps its
            // own size times the scale, whatever the size of the field.
            if (field->ignoreAspectRatio == 1)
                painter->drawImage(QRect(x, top, width, height), image);
            else
                painter->drawImage(QRectF(x, top, image.width() * scaleX, image.height() * scaleY),
                                   image);
        }
        if (outputMode == 2)
            html += field->toHtml();
        return;
    }

    if (type == 0) {
        const QString text = evaluateText(field->value, false, false, field->format);
        pen.setColor(field->fontColor);
        if (active)
            painter->setPen(pen);
        // Leaves 10 device units free on the left and 5 on the right. TextDontClip lets text that
        // is too large run over the edge instead of being cut.
        const QRect textRect(x + 10, top, width - 15, height);
        int flags = int(field->alignment) | Qt::TextDontClip;
        if (field->textWrap)
            flags |= Qt::TextWordWrap;
        const bool growing = field->autoHeight && field->parentBand;
        // Only what is painted, and what makes a band grow, is measured.
        if (!draw && !growing)
            return;
        const FittedText fitted = fitField(field, textRect, flags, text, growing);
        if (active)
            painter->setFont(fitted.font);
        if (draw) {
            if (active) {
                // The page shows the fitted text, while the HTML gets the whole one; textDrawn
                // carries both.
                painter->drawText(textRect, fitted.flags, fitted.text);
                emit textDrawn(*field, textRect, text, fitted.text);
            }
            if (outputMode == 2)
                html += QStringLiteral("<div ") + field->toHtml() + QLatin1Char('>')
                        + text.toHtmlEscaped() + QStringLiteral("</div>\n");
        } else {
            const double needed =
                active ? painter->boundingRect(textRect, fitted.flags, fitted.text).height()
                       : QFontMetricsF(fitted.font)
                             .boundingRect(textRect, fitted.flags, fitted.text)
                             .height();
            // The band only ever grows here, as height already is its current height. The need is
            // turned back into template units and rounded: 81 device units at scaleY 2 give 41.
            if (needed > height)
                field->parentBand->actualHeight = int(std::floor(needed / scaleY + 0.5));
        }
        return;
    }

    if (type == 2) {
        drawRichText(field, x, top, width, height, draw);
        return;
    }

    if (!draw)
        return;

    if (type == 1) {
        const QImage image = paramImage(field->value);
        if (image.isNull() || width <= 0 || height <= 0)
            return;
        // Keeping the aspect ratio can leave space on one axis, which centring splits: a square
        // image in a field of 200 by 100 becomes 100 by 100 and moves 50 to the right. With other
        // alignments it stays at the left or upper edge.
        const QImage scaled =
            image.scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation);
        int ix = x;
        int iy = top;
        if (field->alignment & Qt::AlignHCenter)
            ix += (width - scaled.width()) / 2;
        if (field->alignment & Qt::AlignVCenter)
            iy += (height - scaled.height()) / 2;
        if (active)
            painter->drawImage(QPoint(ix, iy), scaled);
        if (outputMode == 2) {
            // The scaled image is written into the field's picture before toHtml() is called.
            QBuffer buffer(&field->picture);
            buffer.open(QIODevice::WriteOnly);
            scaled.save(&buffer, "PNG");
            html += field->toHtml();
        }
        return;
    }

    // The cells are built first and then drawn like any other field, one after the other. Each one
    // moves the running place, so a following field with a negative left edge lines up behind the
    // last cell.
    if (type == 12 && field->crossTab) {
        field->crossTab->makeFeelMatrix();
        const QList<FieldObject *> cells = field->crossTab->cellFields;
        for (FieldObject *cell : cells)
            drawField(cell, bandTop, true);
    }
}

// Finds the font and text that fit the field and remembers the result for each text. The cache
// holds for one combination of print, device, box, flags and font; if one of them changes, all its
// texts are dropped. For a growing field the fixed box height keeps the cache valid when the band
// gets taller between measuring and drawing.
reportengine::FittedText ReportEngine::fitField(FieldObject *field, const QRect &textRect,
                                                int flags, const QString &text, bool growing)
{
    if (text.isEmpty())
        return {field->font, text, flags};
    QSizeF box = textRect.size();
    // A growing band makes room for more lines: only the width binds such a field.
    if (growing)
        box.setHeight(kUnbounded);
    const QPaintDevice *device = painter && painter->isActive() ? painter->device() : nullptr;
    FieldObject::FitCache &cache = field->fitCache;
    if (cache.print != m_renderCount || cache.device != device || cache.box != box
        || cache.flags != flags || cache.font != field->font) {
        cache.print = m_renderCount;
        cache.device = device;
        cache.box = box;
        cache.flags = flags;
        cache.font = field->font;
        // Resolved for the device once: every measurement with it then shares one font engine
        // instead of looking it up again.
        cache.deviceFont = device ? QFont(field->font, device) : field->font;
        cache.texts.clear();
    }
    const auto found = cache.texts.constFind(text);
    if (found != cache.texts.cend())
        return *found;
    // Limits the memory used by a field with many different texts: at 1024 entries the cache
    // starts afresh.
    if (cache.texts.size() >= 1024)
        cache.texts.clear();
    // The box is placed at the origin, so a result can be reused wherever the field stands on the
    // page.
    const FittedText fitted =
        fitText(cache.deviceFont, QRectF(QPointF(0, 0), box), flags, text, device);
    cache.texts.insert(text, fitted);
    return fitted;
}

// Loads the field's value as HTML, replaces the variables in it and paints the document. With draw
// false the variables are still evaluated, but the band does not grow for this type.
void ReportEngine::drawRichText(FieldObject *field, int x, int top, int width, int height,
                                bool draw)
{
    QTextDocument doc;
    doc.setHtml(field->value);
    doc.setDefaultFont(field->font);
    struct Replacement
    {
        QString found;
        QString value;
    };
    QList<Replacement> replacements;
    // The replacements are collected first, because editing the document would disturb the walk
    // through its fragments. A fragment is a run of text in one format, so a variable is seen only
    // if both of its brackets have the same format.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString text = it.fragment().text();
            const bool variables =
                (text.contains(QLatin1Char('[')) && text.contains(QLatin1Char(']')))
                || (text.contains(QLatin1Char('<')) && text.contains(QLatin1Char('>')));
            if (variables)
                replacements.append({text, evaluateText(text, false, false, QString())});
        }
    }
    for (const Replacement &r : std::as_const(replacements)) {
        // Each search starts at the beginning. A text that occurs twice has two entries, and the
        // second finds the occurrence that the first has not replaced.
        QTextCursor cursor = doc.find(r.found, 0, QTextDocument::FindWholeWords);
        if (cursor.isNull())
            continue;
        const QString value = r.value.isEmpty() ? QStringLiteral(" ") : r.value;
        const QString lower = value.toLower();
        const int bodyStart = lower.indexOf(QLatin1String("<body"));
        const int bodyEnd = lower.indexOf(QLatin1String("</body>"));
        // If the value is a whole HTML document, only its body element is inserted; the 7 is the
        // length of the closing tag, which is included.
        if (bodyStart >= 0 && bodyEnd > bodyStart)
            cursor.insertHtml(value.mid(bodyStart, bodyEnd + 7 - bodyStart));
        else
            cursor.insertText(value);
    }
    doc.setTextWidth(width - 15);
    if (!draw || !painter || !painter->isActive())
        return;
    // The document paints from its own origin, so the painter is moved to the field, and restored
    // so that later fields are not shifted. Content beyond the given rectangle is cut off, unlike
    // plain text.
    painter->save();
    painter->translate(x + 10, top);
    doc.drawContents(painter, QRectF(0, 0, width - 15, height));
    painter->restore();
}

void ReportEngine::drawLineField(FieldObject *field, int bandTop)
{
    if (!painter || !painter->isActive())
        return;
    const double x1 = int(field->lineStartX * scaleX);
    const double x2 = int(field->lineEndX * scaleX);
    const double y1 = int((field->lineStartY + bandTop) * scaleY);
    const double y2 = int((field->lineEndY + bandTop) * scaleY);
    QPen pen = fieldPen(field);
    pen.setColor(field->borderColor);
    painter->setPen(pen);
    painter->drawLine(QPointF(x1, y1), QPointF(x2, y2));

    const double length = std::hypot(x2 - x1, y2 - y1);
    if (length <= 0)
        return; // a line without length has no direction to point an arrow head at
    // acos() yields only 0 to pi, so the sign of the vertical distance picks the half of the
    // circle. Device y runs downwards: a line straight down gives 3/2 pi, one straight up pi/2.
    double a = std::acos((x2 - x1) / length);
    if (y2 - y1 >= 0)
        a = 2 * M_PI - a;
    const int s = int(scaleX * 10);
    painter->setBrush(QBrush(field->borderColor, Qt::SolidPattern));
    // Draws an equilateral triangle with its tip at the given end and sides of s, which is 10
    // template units. The two angles place the other corners back along the line: for a line to
    // the right, those of the end arrow lie 0.87 s left of the tip, half of s above and below it.
    auto head = [&](double px, double py, double a1, double a2) {
        const QPointF corners[3] = {QPointF(px, py),
                                    QPointF(px + std::sin(a1) * s, py + std::cos(a1) * s),
                                    QPointF(px + std::sin(a2) * s, py + std::cos(a2) * s)};
        painter->drawPolygon(corners, 3, Qt::OddEvenFill);
    };
    if (field->arrowStart)
        head(x1, y1, a + M_PI / 3, a + M_PI - M_PI / 3);
    if (field->arrowEnd)
        head(x2, y2, a - M_PI / 3, a - M_PI + M_PI / 3);
}
