#include "format.h"

namespace Xlsx {

bool Format::isEmpty() const
{
    return m_border == BorderNone && !m_borderColor.isValid() && !m_fill.isValid()
           && m_alignment == AlignGeneral;
}

size_t qHash(const Format &format, size_t seed)
{
    // An invalid colour hashes apart from every real one.
    const auto colorKey = [](const QColor &c) { return c.isValid() ? c.rgba() : 0u; };
    return qHashMulti(seed, int(format.borderStyle()), colorKey(format.borderColor()),
                      colorKey(format.patternBackgroundColor()), int(format.horizontalAlignment()));
}

} // namespace Xlsx
