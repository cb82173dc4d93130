#pragma once

#include "reports/competitioninfo.h"
#include "reports/reportdocument.h"

#include <QImage>
#include <QString>

// Answers the report engine's value requests for one printed document: the competition's
// names, the header colour, the page values and the row values of each report page.
class ReportValues
{
public:
    ReportValues() = default;
    ReportValues(const ReportDocument *document, const CompetitionInfo &competition,
                 const QString &headerColor);

    // The text of variable name (without brackets) for record recNo of report page
    // reportPage. Competition names and the header colour are answered on every page, also
    // one without rows; page values for every record number of their page; everything else
    // from the page's record, empty outside its rows.
    QString value(int recNo, const QString &name, int reportPage) const;

    const ReportDocument *document() const { return m_document; }
    const CompetitionInfo &competition() const { return m_competition; }

private:
    const ReportPage *page(int reportPage) const;

    const ReportDocument *m_document = nullptr;
    CompetitionInfo m_competition;
    QString m_headerColor;
};

// The names a row answers from other keys: " F L M" for "archer" from "firstname" (the
// family name), "lastname" and "middlename"; "bdate" for "birthdate"; "header" is the word
// "header" unless the row's "header" is "1", then its "headertitle".
QString composedRowValue(const ReportRecord &row, const QString &name, bool *composed);
