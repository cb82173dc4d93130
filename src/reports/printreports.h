#pragma once

#include "reports/logos.h"
#include "reports/protocolplan.h"
#include "reports/reportcontext.h"
#include "reports/reportdocument.h"
#include "reports/reportvalues.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class AppContext;
class QSettings;
class QSqlDatabase;
class ReportEngine;
class RoundTable;
namespace ReportTemplates {
struct Choice;
}

// The object behind every printed document of the current competition. A print slot
// builds a ReportDocument (the template, or the pages it assembles, and the rows of each
// report page) with the document's preparer and hands it to print(), the one place that
// drives the report engine: value answering, logos, record counts, loading and preview.
//
// Adding a document: a row in ReportTemplates, a row builder in DocumentRows, a preparer
// that appends its page(s) to a ReportDocument (so that a combined document can call it
// too), and a print slot that hands the preparer to printPrepared().
class PrintReports : public QObject
{
    Q_OBJECT
public:
    explicit PrintReports(QSqlDatabase *db, QObject *parent = nullptr);
    ~PrintReports() override;

    // Written by the tab view: the current competition and its round tables.
    const QList<RoundTable *> *roundTables = nullptr;
    int comp_id = 0;
    // The main window's settings object (not owned); "header_color" is read from it.
    QSettings *settings = nullptr;
    AppContext *context = nullptr;
    QSqlDatabase *db = nullptr;

    // Of the last summary band built.
    int judgesCount = 0;
    int summaryHeight = 0;

    // Asks which of count shifts to print; nullopt when the choice was cancelled. Set by the
    // main window to the shift dialog; without it every shift is printed.
    std::function<std::optional<QList<int>>(int count)> shiftChooser;
    // Shows the document's preview; the default opens the engine's modal print preview.
    // Tests export instead.
    std::function<void(ReportEngine &)> previewRunner;
    // Asks which sections the combined protocol prints; nullopt when the choice was
    // cancelled. Set by the main window to the print selection; without it the protocol
    // prints the selection's default sections.
    std::function<std::optional<ProtocolPlan::Sections>()> protocolChooser;

    // The data of the document being printed (the last one prepared); the engine asks for
    // its values while its preview is open.
    const ReportDocument &document() const { return m_document; }

    // The shifts to print: every shift of a competition with fewer than two, otherwise the
    // choice of shiftChooser (nullopt: cancelled, nothing is printed).
    std::optional<QList<int>> chooseShifts();

    // The column option variables of one report.
    ReportRecord templateFieldVariables(const QString &reportName) const;
    // Title of a division and gender group.
    QString groupTitle(int category, int gender) const;
    // The summary band of the current competition on page (its texts become page values).
    QString summaryBandXml(bool withDropped, ReportPage &page);

    // Preparers: each appends its page to document and returns false (with document->error
    // set) when the competition has no layout for it.
    bool prepareArchers(ReportDocument *document, const QList<int> &shifts);
    bool prepareResults(ReportDocument *document, const QList<int> &shifts,
                        QHash<int, int> *places = nullptr);
    bool prepareJudges(ReportDocument *document);
    bool prepareRegions(ReportDocument *document);
    bool prepareTeams(ReportDocument *document, QHash<int, int> *places = nullptr);
    bool prepareSchedule(ReportDocument *document);
    // The blank forms: a complete card template and one record per card (at least one
    // card prints, empty).
    bool prepareArcherCards(ReportDocument *document, const QList<int> &shifts);
    bool prepareScoreCards(ReportDocument *document);
    bool prepareFinalCards(ReportDocument *document);
    bool prepareTeamCards(ReportDocument *document);

    // Drives the engine for a prepared document (see the class comment). Tells the user and
    // returns false when the document has no layout or its template does not load.
    bool print(ReportDocument document);

    // The elimination documents. The bracket sheets and team grids append one page per
    // sheet (none when there are no brackets); the final results read the qualification
    // places and the team final results the team places when they are given.
    bool prepareFinals(ReportDocument *document);
    bool prepareFinalReport(ReportDocument *document, const QHash<int, int> *places = nullptr);
    bool prepareTeamReport(ReportDocument *document, const QHash<int, int> *places = nullptr);
    bool prepareTeamsGrid(ReportDocument *document);
    // The winners and prize-winners, printed only in the combined protocol.
    bool prepareFullReport(ReportDocument *document);

    // The combined protocol: the documents of the chosen sections on one document, in
    // printing order, the qualification and team places passed on within it. A section
    // without a layout is left out; its reason is added to notPrinted.
    void prepareProtocol(ReportDocument *document, const ProtocolPlan::Sections &sections,
                         QStringList *notPrinted = nullptr);

    // The copy of the last combined protocol's template, kept for inspection in the
    // program's own data folder, readable by the user alone.
    static QString protocolCopyPath();

public slots:
    // The elimination documents and the combined protocol (the sections chosen in the print
    // selection, in one preview).
    void printFinal();
    void printFinalReport();
    void printTeamReport();
    void printTeamsGrid();
    void printProtocols();
    void printArchers();
    void printResults();
    void printTeams();
    void printJudges();
    void printRegions();
    void printSchedule();
    void printCards();
    void printArcherCards();
    void printFinalCards();
    // round: the first stage of the team matches; every team gets a card whatever it is.
    void printTeamCards(int round = 1);

    // The engine's value requests. Both text slots answer through ReportValues for the
    // document being printed; its value style (one row list or a list per page) decides how
    // "[comp_date]" reads and how record numbers outside a page's rows are taken. print()
    // connects the one that matches.
    void setValue(int recNo, QString paramName, QVariant &paramValue, int reportPage);
    void setValueFinals(int recNo, QString paramName, QVariant &paramValue, int reportPage);
    // "logo1" and "logo2" (and "logo", the first one), read once when the print started.
    void setValueImage(int recNo, QString paramName, QImage &paramValue, int reportPage);

private:
    ReportContext reportContext() const;
    void tellUser(const QString &text) const;

    // False, with the reason on document, when choice found no layout.
    static bool layoutFits(ReportDocument *document, const ReportTemplates::Choice &choice);
    // The one page of a complete template file (choice), its rows built only when the layout
    // fits; minimumCount: the records printed at least (blank forms print an empty one).
    static bool addTemplatePage(ReportDocument *document, const ReportTemplates::Choice &choice,
                                const std::function<QList<ReportRecord>()> &rows,
                                int minimumCount = 0);
    // What a print slot does once it knows what to print: a fresh document in the given value
    // style, filled by prepare and handed to print(). With skipWhenEmpty a document without
    // pages (no brackets) shows nothing.
    void printPrepared(ReportDocument::ValueStyle style,
                       const std::function<bool(ReportDocument *)> &prepare,
                       bool skipWhenEmpty = false);

    ReportDocument m_document;
    ReportValues m_values;
    Logos::Pair m_logos;
};
