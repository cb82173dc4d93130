#pragma once

#include <QColor>
#include <QHashFunctions>

namespace Xlsx {

// The look of a cell: border, fill and horizontal alignment. A value type; a default
// constructed format is empty and means "no format of its own" wherever one is taken.
class Format
{
public:
    enum BorderStyle { BorderNone, BorderThin };
    enum HorizontalAlignment { AlignGeneral, AlignLeft, AlignHCenter, AlignRight };

    // The same style on all four sides of the cell.
    void setBorderStyle(BorderStyle style) { m_border = style; }
    // The colour of all four sides; black is a colour like any other.
    void setBorderColor(const QColor &color) { m_borderColor = color; }
    // Fills the cell with this colour (a solid fill).
    void setPatternBackgroundColor(const QColor &color) { m_fill = color; }
    void setHorizontalAlignment(HorizontalAlignment alignment) { m_alignment = alignment; }

    BorderStyle borderStyle() const { return m_border; }
    QColor borderColor() const { return m_borderColor; }
    QColor patternBackgroundColor() const { return m_fill; }
    HorizontalAlignment horizontalAlignment() const { return m_alignment; }

    bool isEmpty() const;

    friend bool operator==(const Format &a, const Format &b)
    {
        return a.m_border == b.m_border && a.m_borderColor == b.m_borderColor
               && a.m_fill == b.m_fill && a.m_alignment == b.m_alignment;
    }
    friend bool operator!=(const Format &a, const Format &b) { return !(a == b); }

private:
    BorderStyle m_border = BorderNone;
    QColor m_borderColor;
    QColor m_fill;
    HorizontalAlignment m_alignment = AlignGeneral;
};

size_t qHash(const Format &format, size_t seed = 0);

} // namespace Xlsx
