/*
 * Grows the template text and the page data in step, so that a page's index in the list is also
 * the position of its Report element in the assembled XML.
 */
#include "reports/reportdocument.h"

#include "reports/reportxml.h"

QString ReportPage::addText(const QString &text)
{
    // The number comes from the count of all page values, not just texts: with two constants
    // present the next name is db_text_3. Removing constants in between could make a name repeat.
    const QString name = QStringLiteral("db_text_%1").arg(constants.size() + 1);
    constants.insert(name, text);
    return QLatin1Char('[') + name + QLatin1Char(']');
}

int ReportDocument::addPage(const QString &reportXml, ReportPage page)
{
    m_pagesXml += reportXml;
    pages.append(std::move(page));
    return int(pages.size()) - 1;
}

QString ReportDocument::templateText() const
{
    return ReportXml::documentHead() + m_pagesXml + ReportXml::documentTail();
}
