/*
 * Turns the data of the current competition into report documents and shows them through the
 * report engine. The print slot of a single document calls printPrepared(), whose preparer checks
 * the layout, builds rows and page constants and appends pages; print() then keeps the result in
 * m_document and answers the engine's value signals from it. Building a summary band sets
 * judgesCount and summaryHeight, which some row builders read, so there the band has to come
 * first. The combined protocol runs several preparers over one document and hands the places found
 * by earlier sections to later ones.
 */
#include "reports/printreports.h"

#include "core/appcontext.h"
#include "core/sql.h"
#include "reportengine/reportengine.h"
#include "reports/columnoptions.h"
#include "reports/documentrows.h"
#include "reports/eliminationrows.h"
#include "reports/reporttemplates.h"
#include "reports/reportxml.h"
#include "reports/summaryband.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTime>

namespace {

// Counts round numbers, not rows: rows with n = 1, 1 and 2 give 2. A query that fails gives 0, the
// same answer as a competition without rounds, and that 0 goes into the choice of the layout.
int roundCount(int compId)
{
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT COUNT(DISTINCT n) FROM rounds WHERE comp_id = ?"), {compId});
    return Sql::run(q) && q.next() ? q.value(0).toInt() : 0;
}

// Gives one entry per page in page order, so the index of an entry is the index of its page.
// print() hands the list to the engine before the template loads.
QList<int> recordCounts(const ReportDocument &document)
{
    QList<int> counts;
    for (const ReportPage &page : document.pages)
        counts.append(page.recordCount());
    return counts;
}

// One page per bracket sheet (individual or team), on the grid of the sheet's largest
// stage; a stage without a grid gets a page with the footer alone.
void addSheetPages(ReportDocument *document, const QList<DocumentRows::BracketSheetPage> &sheets)
{
    for (const DocumentRows::BracketSheetPage &sheet : sheets) {
        // A missing grid is only logged here and never written to document->error, so the sheet
        // still gets its page and the other sheets are not held up.
        const ReportTemplates::Choice grid = ReportTemplates::chooseGrid(sheet.largestStage);
        if (grid.resource.isEmpty())
            qWarning() << grid.error;
        // Each sheet is a page with exactly one record, which holds everything that the sheet
        // shows.
        ReportPage page;
        page.rows.append(sheet.record);
        document->addPage(
            ReportXml::pageOpener()
                + (grid.resource.isEmpty() ? QString() : ReportXml::readFragment(grid.resource))
                + ReportXml::pageFooter() + ReportXml::pageCloser(),
            std::move(page));
    }
}

// Where the summary band stands on an assembled page: before the page footer or after it.
enum class SummaryPlace { BeforeFooter, AfterFooter };

// A page assembled from a layout fragment and the competition's summary band.
void addAssembledPage(ReportDocument *document, const QString &fragment, const QString &summary,
                      SummaryPlace place, ReportPage page)
{
    // The summary is joined in on exactly one side of the footer; the other side gets an empty
    // string. Both pieces lie between the page opener and closer, so the band belongs to this page
    // in a document of several pages.
    const bool before = place == SummaryPlace::BeforeFooter;
    document->addPage(ReportXml::pageOpener() + ReportXml::readFragment(fragment)
                          + (before ? summary : QString()) + ReportXml::pageFooter()
                          + (before ? QString() : summary) + ReportXml::pageCloser(),
                      std::move(page));
}

// Keeps the assembled text of a combined protocol where only its user can read it, replaced
// whole or not at all. A copy that cannot be written does not stop the printing.
void keepProtocolCopy(const QString &text)
{
    const QString path = PrintReports::protocolCopyPath();
    // An empty path means that no data folder could be determined. mkpath() also succeeds when the
    // folder already exists, so this stops only when there is nowhere to write.
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        qWarning() << "no folder for the protocol copy" << path;
        return;
    }
    // QSaveFile writes to a temporary file and puts it in place of the target at commit(). Leaving
    // the function without a commit discards the temporary file and keeps the previous copy.
    QSaveFile file(path);
    // The order of the chain matters: permissions are narrowed before any text is written, and
    // commit() is reached only when every earlier step succeeded. Moving setPermissions() behind
    // write() would leave the text for a while under the default permissions.
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(text.toUtf8()) < 0 || !file.commit())
        qWarning() << "protocol copy not written:" << path << file.errorString();
}

} // namespace

// Only the application context and the database pointer are set here. comp_id stays 0 until the
// owner writes it, and each preparer and print slot reads it anew, so it has to be set before
// printing.
PrintReports::PrintReports(QSqlDatabase *db, QObject *parent)
    : QObject(parent), context(AppContext::instance()), db(db)
{}

PrintReports::~PrintReports() = default;

ReportContext PrintReports::reportContext() const
{
    // The divisions as the application knows them now: a division added or renamed in the
    // divisions editor prints at once.
    return ReportContext::current(comp_id);
}

// The warning is modal and has no parent window, so the calling code continues only after the user
// closes it.
void PrintReports::tellUser(const QString &text) const
{
    qDebug() << Q_FUNC_INFO << text;
    QMessageBox::warning(nullptr, QStringLiteral("Печать"), text);
}

std::optional<QList<int>> PrintReports::chooseShifts()
{
    const CompetitionInfo info = CompetitionInfo::read(comp_id);
    // A competition that cannot be read counts as having one shift, so printing goes on with shift
    // 1.
    const int count = info.found ? info.shifts : 1;
    if (count < 2)
        return QList<int>{1};
    // The chooser is called only for two or more shifts, and its answer is returned as it is,
    // including the empty optional of a cancelled choice.
    if (shiftChooser)
        return shiftChooser(count);
    // Shift numbers start at 1: a count of 3 without a chooser gives 1, 2, 3.
    QList<int> all;
    for (int i = 1; i <= count; ++i)
        all.append(i);
    return all;
}

// Takes the settings of the application context and not the settings member, which print() prefers
// for the header colour. Without a context the null pointer is passed on.
ReportRecord PrintReports::templateFieldVariables(const QString &reportName) const
{
    return ColumnOptions::variables(context ? context->settings : nullptr, reportName);
}

QString PrintReports::groupTitle(int category, int gender) const
{
    return reportContext().groupTitle(category, gender);
}

// Besides returning the XML, this fills the page with the band's texts and overwrites judgesCount
// and summaryHeight. Call it with the same page that later goes to the document, and before any
// row builder that takes one of the two numbers.
QString PrintReports::summaryBandXml(bool withDropped, ReportPage &page)
{
    const SummaryBand band = SummaryBand::build(comp_id, withDropped, page);
    judgesCount = band.judgesCount;
    summaryHeight = band.height;
    return band.xml;
}

// ---------------------------------------------------------------------------------------------
// Preparers

bool PrintReports::layoutFits(ReportDocument *document, const ReportTemplates::Choice &choice)
{
    if (choice.resource.isEmpty()) {
        document->error = choice.error;
        return false;
    }
    return true;
}

bool PrintReports::addTemplatePage(ReportDocument *document, const ReportTemplates::Choice &choice,
                                   const std::function<QList<ReportRecord>()> &rows,
                                   int minimumCount)
{
    if (!layoutFits(document, choice))
        return false;
    ReportPage page;
    page.rows = rows();
    page.minimumCount = minimumCount;
    // The whole template comes from the file, so the page is added with empty XML and contributes
    // only its rows and minimum count. print() later sees isFile() and loads the file instead of
    // assembled text.
    document->setTemplateFile(choice.resource);
    document->addPage(QString(), std::move(page));
    return true;
}

bool PrintReports::prepareArchers(ReportDocument *document, const QList<int> &shifts)
{
    const ReportTemplates::Choice choice =
        ReportTemplates::choose(ReportTemplates::Document::Participants);
    // The column variables are looked up under the name that the chosen layout gives in
    // choice.columns, so the options match the layout that prints.
    return addTemplatePage(document, choice, [&] {
        return DocumentRows::participants(reportContext(), shifts,
                                          templateFieldVariables(choice.columns));
    });
}

// The places map, when given, is handed to the row builder to be filled; prepareProtocol() uses it
// to pass the qualification places on to the final results. A missing layout returns before that,
// leaving the map untouched.
bool PrintReports::prepareResults(ReportDocument *document, const QList<int> &shifts,
                                  QHash<int, int> *places)
{
    const int rounds = roundCount(comp_id);
    const ReportTemplates::Choice choice =
        ReportTemplates::choose(ReportTemplates::Document::QualificationResults, rounds);
    if (!layoutFits(document, choice))
        return false;
    ReportPage page;
    // This has to stand before the rows are built: it sets summaryHeight, which both
    // qualificationResults() and tallRows() read below. In the opposite order they would work with
    // the height of an earlier band.
    const QString summary = summaryBandXml(true, page);
    const DocumentRows::Results results = DocumentRows::qualificationResults(
        reportContext(), shifts, templateFieldVariables(choice.columns), summaryHeight, places);
    page.rows = results.rows;
    // Band heights are asked while the template loads, with the page index as record number.
    page.constants.insert(
        QStringLiteral("fhheight"),
        DocumentRows::tallRows(summaryHeight, results.groupTitles, int(results.rows.size()))
            ? QStringLiteral("26")
            : QStringLiteral("20"));
    page.constants.insert(QStringLiteral("fhheight2"), QStringLiteral("50"));
    addAssembledPage(document, choice.resource, summary, SummaryPlace::BeforeFooter,
                     std::move(page));
    // The flag belongs to the whole document and the preparers only ever raise it, so one section
    // with logos is enough for print() to read them for a combined protocol.
    document->usesLogos = true;
    return true;
}

bool PrintReports::prepareJudges(ReportDocument *document)
{
    const ReportTemplates::Choice choice =
        ReportTemplates::choose(ReportTemplates::Document::Judges);
    if (!layoutFits(document, choice))
        return false;
    ReportPage page;
    // These rows need neither the band height nor the number of judges, so here they can be built
    // before the summary band.
    page.rows = DocumentRows::judges(reportContext(), templateFieldVariables(choice.columns));
    const QString summary = summaryBandXml(false, page);
    addAssembledPage(document, choice.resource, summary, SummaryPlace::AfterFooter,
                     std::move(page));
    document->usesLogos = true;
    return true;
}

bool PrintReports::prepareRegions(ReportDocument *document)
{
    const ReportTemplates::Choice choice =
        ReportTemplates::choose(ReportTemplates::Document::Regions);
    if (!layoutFits(document, choice))
        return false;
    ReportPage page;
    // As with the judges, nothing in these rows depends on the summary band; the band follows and
    // is placed after the page footer.
    page.rows = DocumentRows::regions(reportContext(), templateFieldVariables(choice.columns));
    const QString summary = summaryBandXml(false, page);
    addAssembledPage(document, choice.resource, summary, SummaryPlace::AfterFooter,
                     std::move(page));
    document->usesLogos = true;
    return true;
}

bool PrintReports::prepareTeams(ReportDocument *document, QHash<int, int> *places)
{
    const ReportTemplates::Choice choice =
        ReportTemplates::choose(ReportTemplates::Document::TeamResults);
    if (!layoutFits(document, choice))
        return false;
    ReportPage page;
    // Only the rows of the result are used. The places map is filled on the way when the caller
    // gives one, as prepareProtocol() does for the team final results.
    page.rows = DocumentRows::teamResults(reportContext(), places).rows;
    const QString summary = summaryBandXml(false, page);
    addAssembledPage(document, choice.resource, summary, SummaryPlace::BeforeFooter,
                     std::move(page));
    return true;
}

bool PrintReports::prepareSchedule(ReportDocument *document)
{
    return addTemplatePage(document, ReportTemplates::choose(ReportTemplates::Document::Schedule),
                           [&] { return DocumentRows::schedule(reportContext()); });
}

// Cannot fail: without brackets it adds no page and still returns true. Callers notice that case
// by the empty page list, not by the return value.
bool PrintReports::prepareFinals(ReportDocument *document)
{
    addSheetPages(document, DocumentRows::bracketSheets(reportContext()));
    return true;
}

bool PrintReports::prepareTeamsGrid(ReportDocument *document)
{
    addSheetPages(document, DocumentRows::teamGrids(reportContext()));
    return true;
}

bool PrintReports::prepareFinalReport(ReportDocument *document, const QHash<int, int> *places)
{
    const ReportTemplates::Choice choice =
        ReportTemplates::choose(ReportTemplates::Document::FinalResults);
    if (!layoutFits(document, choice))
        return false;
    ReportPage page;
    // The band is built first because it sets judgesCount, which finalResults() takes as an
    // argument two lines below.
    const QString summary = summaryBandXml(false, page);
    const DocumentRows::FinalResults results = DocumentRows::finalResults(
        reportContext(), templateFieldVariables(choice.columns), judgesCount, places);
    // The row builder itself reports whether tall rows are needed, and both band heights follow
    // that one answer: 25 and 26 when tall, 20 and 21 otherwise.
    page.rows = results.rows;
    // Band heights: asked while the template loads, whatever the page's place in the document.
    page.constants.insert(QStringLiteral("fhheight"),
                          results.tallRows ? QStringLiteral("25") : QStringLiteral("20"));
    page.constants.insert(QStringLiteral("fhheight2"),
                          results.tallRows ? QStringLiteral("26") : QStringLiteral("21"));
    addAssembledPage(document, choice.resource, summary, SummaryPlace::BeforeFooter,
                     std::move(page));
    return true;
}

bool PrintReports::prepareTeamReport(ReportDocument *document, const QHash<int, int> *places)
{
    const ReportTemplates::Choice choice =
        ReportTemplates::choose(ReportTemplates::Document::TeamFinalResults);
    if (!layoutFits(document, choice))
        return false;
    ReportPage page;
    const QString summary = summaryBandXml(false, page);
    // The places are read only. A null pointer is what the single print slot passes, while the
    // combined protocol passes the map of its team list.
    page.rows = DocumentRows::teamFinalResults(reportContext(),
                                               templateFieldVariables(choice.columns), places);
    addAssembledPage(document, choice.resource, summary, SummaryPlace::BeforeFooter,
                     std::move(page));
    return true;
}

bool PrintReports::prepareFullReport(ReportDocument *document)
{
    const ReportTemplates::Choice choice =
        ReportTemplates::choose(ReportTemplates::Document::WinnersList);
    if (!layoutFits(document, choice))
        return false;
    ReportPage page;
    const QString summary = summaryBandXml(false, page);
    // The option is read under the fixed name "results0" and not under choice.columns. Only the
    // text "1" turns it on; any other value leaves it off. The result goes both to the row builder
    // and to the page constant, so the two agree.
    const bool newPage = templateFieldVariables(QStringLiteral("results0"))
                             .value(QStringLiteral("movetonextpage_enabled"))
                         == QLatin1String("1");
    page.rows = DocumentRows::winners(reportContext(), newPage);
    // A band attribute: asked while the template loads.
    page.constants.insert(QStringLiteral("startnewpage"),
                          newPage ? QStringLiteral("1") : QStringLiteral("0"));
    addAssembledPage(document, choice.resource, summary, SummaryPlace::BeforeFooter,
                     std::move(page));
    document->usesLogos = true;
    return true;
}

// Appends the planned documents one after another to the same document and returns nothing,
// because a section that fails does not fail the protocol. The caller learns the outcome from
// document->pages and notPrinted.
void PrintReports::prepareProtocol(ReportDocument *document, const ProtocolPlan::Sections &sections,
                                   QStringList *notPrinted)
{
    const CompetitionInfo info = CompetitionInfo::read(comp_id);
    // Either kind of team event is enough; a competition with mixes alone passes true to the plan.
    const bool hasTeams = info.found && (info.teams || info.mixes);
    // The qualification results of the protocol cover every shift.
    QList<int> shifts;
    for (int i = 1; i <= (info.found ? info.shifts : 1); ++i)
        shifts.append(i);
    // The sections share one document but have separate row lists, so values have to be looked up
    // per page.
    document->valueStyle = ReportDocument::ValueStyle::PerPage;
    // Filled by the qualification results and the team list, read by the final results.
    QHash<int, int> places;
    // Kept apart from the qualification places so that the two kinds of result never mix. When the
    // section that fills a map is not printed, the final results get an empty map, not a null
    // pointer.
    QHash<int, int> teamPlaces;
    // The plan decides both which documents appear and in what order. That order matters beyond
    // the printout, since a map has to be filled before the section that reads it.
    for (const ProtocolPlan::Document part : ProtocolPlan::documents(sections, hasTeams)) {
        bool prepared = true;
        switch (part) {
        case ProtocolPlan::Document::Winners:
            prepared = prepareFullReport(document);
            break;
        case ProtocolPlan::Document::QualificationResults:
            prepared = prepareResults(document, shifts, &places);
            break;
        case ProtocolPlan::Document::TeamList:
            prepared = prepareTeams(document, &teamPlaces);
            break;
        case ProtocolPlan::Document::BracketSheets:
            prepared = prepareFinals(document);
            break;
        case ProtocolPlan::Document::FinalResults:
            prepared = prepareFinalReport(document, &places);
            break;
        case ProtocolPlan::Document::TeamGrids:
            prepared = prepareTeamsGrid(document);
            break;
        case ProtocolPlan::Document::TeamFinalResults:
            prepared = prepareTeamReport(document, &teamPlaces);
            break;
        case ProtocolPlan::Document::Judges:
            prepared = prepareJudges(document);
            break;
        case ProtocolPlan::Document::Regions:
            prepared = prepareRegions(document);
            break;
        }
        // A section without a layout is left out; the others still print.
        if (!prepared) {
            if (notPrinted)
                notPrinted->append(document->error);
            // The error has to be cleared after it was noted. If it stayed, print() would refuse
            // the whole document, and a later section would inherit the reason of this one.
            document->error.clear();
        }
    }
}

QString PrintReports::protocolCopyPath()
{
    // Qt returns an empty string when it cannot determine the location. The path then stays empty
    // too, which keepProtocolCopy() checks, instead of becoming "/report.xml" in the root folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/report.xml");
}

// ---------------------------------------------------------------------------------------------
// Printing

bool PrintReports::print(ReportDocument document)
{
    if (!document.error.isEmpty()) {
        tellUser(document.error);
        return false;
    }
    // The document moves into the member before m_values is built, because m_values receives a
    // pointer to m_document. The engine's requests are answered from there while the preview is
    // open, so the member must not be replaced during that time.
    m_document = std::move(document);
    const CompetitionInfo competition = CompetitionInfo::read(comp_id);
    // The object's own settings come first, then those of the application context. With neither,
    // the header colour is an empty string.
    QSettings *colours = settings ? settings : (context ? context->settings : nullptr);
    m_values =
        ReportValues(&m_document, competition,
                     colours ? settingText(colours, QStringLiteral("header_color")) : QString());
    // Read once for the whole print, not at every page that shows them.
    m_logos =
        m_document.usesLogos ? Logos::read(competition.logo1, competition.logo2) : Logos::Pair();

    // The engine lives only as long as this call, so a previewRunner must finish with it before
    // returning. Its destruction also removes the signal connections, and the next print starts
    // with none.
    ReportEngine engine;
    // Connected before loading: band heights are asked while the template loads.
    if (m_document.valueStyle == ReportDocument::ValueStyle::PerPage)
        connect(&engine, &ReportEngine::setValue, this, &PrintReports::setValueFinals);
    else
        connect(&engine, &ReportEngine::setValue, this, &PrintReports::setValue);
    // Without the flag the image signal stays unconnected, and m_logos holds an empty pair.
    if (m_document.usesLogos)
        connect(&engine, &ReportEngine::setValueImage, this, &PrintReports::setValueImage);
    engine.pageRecordCounts = recordCounts(m_document);

    const bool loaded = m_document.isFile() ? engine.loadTemplateFile(m_document.templateFile())
                                            : engine.loadTemplateText(m_document.templateText());
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << "competition" << comp_id << "pages"
             << m_document.pages.size() << "records" << engine.pageRecordCounts;
    // The engine's own message is shown, so a template that does not load can be told from a
    // document without a layout, which was rejected above.
    if (!loaded) {
        tellUser(QStringLiteral("Шаблон документа не читается: %1").arg(engine.errorString()));
        return false;
    }
    if (previewRunner)
        previewRunner(engine);
    else
        engine.runPrint(false, false, QString());
    return true;
}

void PrintReports::printPrepared(ReportDocument::ValueStyle style,
                                 const std::function<bool(ReportDocument *)> &prepare,
                                 bool skipWhenEmpty)
{
    ReportDocument document;
    document.valueStyle = style;
    // The returned bool is not needed: a failed preparer leaves its reason in document.error, and
    // print() shows it.
    prepare(&document);
    // This check comes before the error is looked at, so skipWhenEmpty suits only preparers that
    // set no error, as the bracket sheets and team grids do.
    if (skipWhenEmpty && document.pages.isEmpty())
        return;
    print(std::move(document));
}

void PrintReports::printArchers()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    const std::optional<QList<int>> shifts = chooseShifts();
    if (!shifts)
        return;
    printPrepared(ReportDocument::ValueStyle::SingleList,
                  [&](ReportDocument *document) { return prepareArchers(document, *shifts); });
}

// Unlike the other lists that ask for shifts, the results are answered per page. The places
// argument is left out, since no later document needs it here.
void PrintReports::printResults()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    const std::optional<QList<int>> shifts = chooseShifts();
    if (!shifts)
        return;
    printPrepared(ReportDocument::ValueStyle::PerPage,
                  [&](ReportDocument *document) { return prepareResults(document, *shifts); });
}

void PrintReports::printTeams()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    printPrepared(ReportDocument::ValueStyle::SingleList,
                  [this](ReportDocument *document) { return prepareTeams(document); });
}

void PrintReports::printJudges()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    printPrepared(ReportDocument::ValueStyle::SingleList,
                  [this](ReportDocument *document) { return prepareJudges(document); });
}

void PrintReports::printRegions()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    printPrepared(ReportDocument::ValueStyle::SingleList,
                  [this](ReportDocument *document) { return prepareRegions(document); });
}

void PrintReports::printSchedule()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    printPrepared(ReportDocument::ValueStyle::SingleList,
                  [this](ReportDocument *document) { return prepareSchedule(document); });
}

void PrintReports::printFinal()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    // No brackets: nothing to show.
    printPrepared(
        ReportDocument::ValueStyle::PerPage,
        [this](ReportDocument *document) { return prepareFinals(document); }, true);
}

// Printed alone, the final results get no map of qualification places; only the combined protocol
// supplies one.
void PrintReports::printFinalReport()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    printPrepared(ReportDocument::ValueStyle::PerPage,
                  [this](ReportDocument *document) { return prepareFinalReport(document); });
}

void PrintReports::printTeamReport()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    printPrepared(ReportDocument::ValueStyle::PerPage,
                  [this](ReportDocument *document) { return prepareTeamReport(document); });
}

void PrintReports::printTeamsGrid()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    printPrepared(
        ReportDocument::ValueStyle::PerPage,
        [this](ReportDocument *document) { return prepareTeamsGrid(document); }, true);
}

void PrintReports::printProtocols()
{
    // The steps run in a fixed order: choose, check that something is chosen, prepare, keep the
    // copy, report what is left out, then preview.
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    const std::optional<ProtocolPlan::Sections> sections =
        protocolChooser ? protocolChooser() : ProtocolPlan::Sections();
    if (!sections)
        return;
    if (!sections->anyChosen()) {
        tellUser(QStringLiteral("Ничего не выбрано для печати."));
        return;
    }
    ReportDocument document;
    QStringList notPrinted;
    prepareProtocol(&document, *sections, &notPrinted);
    // The chosen sections may have nothing to show (team sections of a competition without
    // teams, bracket sheets without brackets): a preview of no page would only puzzle.
    if (document.pages.isEmpty()) {
        // The general reason goes in front of the reasons of single sections, so the user reads
        // one message. Returning here also leaves an earlier protocol copy as it was.
        notPrinted.prepend(QStringLiteral("В выбранных разделах протокола нечего печатать."));
        tellUser(notPrinted.join(QLatin1Char('\n')));
        return;
    }
    // The copy is taken before print(), because the document is moved away there. It holds the
    // assembled template text, not the row values.
    keepProtocolCopy(document.templateText());
    if (!notPrinted.isEmpty())
        tellUser(QStringLiteral("Не все разделы протокола напечатаны:\n")
                 + notPrinted.join(QLatin1Char('\n')));
    // The message about sections left out was closed before this point, so the user knows about
    // them when the preview opens.
    print(std::move(document));
}

// ---------------------------------------------------------------------------------------------
// Value answering

void PrintReports::setValue(int recNo, QString paramName, QVariant &paramValue, int reportPage)
{
    paramValue = m_values.value(recNo, paramName, reportPage);
}

void PrintReports::setValueFinals(int recNo, QString paramName, QVariant &paramValue,
                                  int reportPage)
{
    paramValue = m_values.value(recNo, paramName, reportPage);
}

void PrintReports::setValueImage(int recNo, QString paramName, QImage &paramValue, int reportPage)
{
    qDebug() << Q_FUNC_INFO << recNo << paramName << reportPage;
    // "logo" (no template of the program asks for it) is the first logo.
    const QImage *image = nullptr;
    if (paramName == QLatin1String("logo1") || paramName == QLatin1String("logo"))
        image = &m_logos.left;
    else if (paramName == QLatin1String("logo2"))
        image = &m_logos.right;
    // For an unknown name or a logo that is null, paramValue keeps what the engine put in it; no
    // empty image is written over it.
    if (image && !image->isNull())
        paramValue = *image;
}
