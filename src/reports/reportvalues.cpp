/*
 * Resolves a variable name to text by trying sources in a fixed order: competition values first,
 * then the page's constants, then names composed from a row, and last the row's own key. An
 * earlier source hides the same name in a later one. The document is only pointed to, so it must
 * outlive this object and keep its pages while values are requested.
 */
#include "reports/reportvalues.h"

ReportValues::ReportValues(const ReportDocument *document, const CompetitionInfo &competition,
                           const QString &headerColor)
    : m_document(document), m_competition(competition), m_headerColor(headerColor)
{}

const ReportPage *ReportValues::page(int reportPage) const
{
    if (!m_document || reportPage < 0 || reportPage >= m_document->pages.size())
        return nullptr;
    return &m_document->pages.at(reportPage);
}

QString composedRowValue(const ReportRecord &row, const QString &name, bool *composed)
{
    *composed = true;
    // Checked before the row's own keys, so a row's "archer" entry would never be printed. The
    // text starts with a blank, and a missing part leaves its separating blank in place.
    if (name == QLatin1String("archer"))
        return QLatin1Char(' ') + row.value(QStringLiteral("firstname")) + QLatin1Char(' ')
               + row.value(QStringLiteral("lastname")) + QLatin1Char(' ')
               + row.value(QStringLiteral("middlename"));
    if (name == QLatin1String("birthdate"))
        return row.value(QStringLiteral("bdate"));
    if (name == QLatin1String("header"))
        return row.value(QStringLiteral("header")) == QLatin1String("1")
                   ? row.value(QStringLiteral("headertitle"))
                   : QStringLiteral("header");
    *composed = false;
    return QString();
}

QString ReportValues::value(int recNo, const QString &name, int reportPage) const
{
    const bool perPage =
        m_document && m_document->valueStyle == ReportDocument::ValueStyle::PerPage;
    if (name == QLatin1String("comp_title"))
        return m_competition.title;
    if (name == QLatin1String("comp_city"))
        return m_competition.city;
    if (name == QLatin1String("comp_date"))
        return perPage ? ReportDates::dateRange(m_competition.cdate, m_competition.cdate2)
                       : ReportDates::singleDate(m_competition.cdate);
    if (name == QLatin1String("header_color"))
        return m_headerColor;

    const ReportPage *p = page(reportPage);
    if (!p)
        return QString();
    const auto constant = p->constants.constFind(name);
    // Being present is what counts: a constant with empty text is an answer and stops the search
    // in the row.
    if (constant != p->constants.constEnd())
        return constant.value();

    const qsizetype count = p->rows.size();
    // Per-page documents read some requests outside the rows from the first row. With 5 rows,
    // record -1 reads row 0 for any name, while record 5 reads row 0 only for "fwidth" and is
    // empty otherwise.
    if (perPage && count > 0 && (recNo < 0 || (recNo >= count && name == QLatin1String("fwidth"))))
        recNo = 0;
    if (recNo < 0 || recNo >= count)
        return QString();
    const ReportRecord &row = p->rows.at(recNo);
    bool composed = false;
    // The flag tells a composed name with empty text from a name that is not composed; only the
    // latter is looked up in the row.
    const QString text = composedRowValue(row, name, &composed);
    return composed ? text : row.value(name);
}
