#pragma once

#include <QColor>
#include <QString>
#include <Qt>

class QDomElement;

// Conversions between template attribute texts and toolkit values. None of them fails:
// every input yields a value, so a damaged template still renders something.
namespace reportengine {

QColor colorFromString(const QString &text);
QString colorToString(const QColor &colour);
Qt::Alignment alignmentFromElement(const QDomElement &element);
int fieldTypeFromElement(const QDomElement &element);
Qt::PenStyle penStyleFromString(const QString &style);
QString formatNumber(const QString &value, const QString &format);

} // namespace reportengine
