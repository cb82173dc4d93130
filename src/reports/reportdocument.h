#pragma once

#include <QHash>
#include <QList>
#include <QString>

// One printed row: variable name (the text between a template variable's brackets) to text.
// A key the row lacks reads as empty text.
using ReportRecord = QHash<QString, QString>;

// The data of one report page (one <Report> element of a template): its rows, whose index
// is the engine's record number, and the values that belong to the page as a whole.
struct ReportPage
{
    QList<ReportRecord> rows;
    // Answered for every record number of the page, also while the template loads (when the
    // engine asks band heights with the page index as record number) and on a page without
    // rows: band heights, page-break flags and the texts of the summary band.
    ReportRecord constants;
    // Record count handed to the engine at least (blank forms print one empty record).
    int minimumCount = 0;

    // Keeps a text of the database (a name, a duty, a reason) as a page value and returns
    // the variable that prints it. Assembled XML refers to such texts only through these
    // variables: the engine prints an answer as it is, so quotes, ampersands and brackets
    // in the data can neither break the XML nor be read as variables.
    QString addText(const QString &text);

    int recordCount() const { return qMax(int(rows.size()), minimumCount); }
};

// A document ready for the report engine: either a complete built-in template file, or the
// XML text assembled page by page, and the data of each report page in page order.
class ReportDocument
{
public:
    enum class ValueStyle {
        // One row list; "[comp_date]" prints the first day of the competition.
        SingleList,
        // A row list per report page; "[comp_date]" prints the date range.
        PerPage,
    };

    // A document is assembled from pages (addPage) unless a complete built-in template is
    // set (setTemplateFile, with one report page).
    void setTemplateFile(const QString &resource) { m_file = resource; }

    bool isFile() const { return !m_file.isEmpty(); }
    QString templateFile() const { return m_file; }

    // Appends one whole <Report> element and the data of that page. Returns the page index.
    int addPage(const QString &reportXml, ReportPage page);
    // The assembled text: head, pages, tail.
    QString templateText() const;

    QList<ReportPage> pages;
    ValueStyle valueStyle = ValueStyle::SingleList;
    // The template shows the competition's logos.
    bool usesLogos = false;
    // Why the document cannot be printed (no layout fits the competition); told to the user.
    QString error;

private:
    QString m_file;
    QString m_pagesXml;
};
