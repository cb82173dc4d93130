#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The pieces of template XML that every assembled document shares, and the one way text
// is written into it.
namespace ReportXml {

// Text made safe for an XML attribute value or element content: the reserved characters
// become entities and characters XML 1.0 does not allow are dropped. Brackets stay: text
// that must not be read as a variable goes through ReportPage::addText instead.
QString escaped(const QString &text);

using Attributes = QList<QPair<QString, QString>>;
// An empty element with the attributes in the given order, values escaped, followed by a
// line break: element("TContainerField", {{"value", "[NN]"}, {"width", "50"}}).
QString element(const QString &tag, const Attributes &attributes);
// The start tag of an element with the attributes in the given order (values escaped).
QString startTag(const QString &tag, const Attributes &attributes);

// "<?xml ...?>\n<Reports lib="ReportEngine">\n"
QString documentHead();
// "</Reports>"
QString documentTail();
// The start tag of a generated landscape page (1866 x 1280 units), with a line break.
QString pageOpener();
// The page footer band of a generated page: title on the header colour, dates on the left,
// the page number on the right.
QString pageFooter();
// "</Report>\n"
QString pageCloser();

// A built-in template fragment as UTF-8 text up to its first zero byte; empty when the
// resource cannot be read.
QString readFragment(const QString &resource);

} // namespace ReportXml
