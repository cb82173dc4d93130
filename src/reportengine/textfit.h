#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPaintDevice;

namespace reportengine {

// The smallest point size a field's text is reduced to before it is elided; a template font
// that is already smaller is never enlarged.
inline constexpr qreal kFitFloorPointSize = 6.0;

// What to draw in a field's text box.
struct FittedText
{
    QFont font;
    QString text;
    int flags = 0;       // the text flags to draw with
    bool shrunk = false; // drawn at a smaller font than the template's
    bool elided = false; // shortened, marked with "…"
};

// How a text is drawn so that it stays inside its box. A text that fits at its font is
// returned as it is (same font, text and flags). One that does not is drawn at the largest
// font, in steps of a tenth of a point, that fits, down to kFitFloorPointSize; below that it
// is elided with "…" at the floor font, line by line where it wraps, so that nothing is ever
// cut off unmarked.
//
// Fitting: no line wider than the box, and, when the text takes more than one line, no taller
// than the box. A single line lower than its box is not reduced: how high a line stands is
// the template's choice. Flags are QPainter::drawText's (alignment, Qt::TextWordWrap, ...).
// The text is measured at the resolution of `device` (the screen when null), where it will be
// drawn.
FittedText fitText(const QFont &font, const QRectF &box, int flags, const QString &text,
                   const QPaintDevice *device = nullptr);

} // namespace reportengine
