// The blank forms of PrintReports: archer cards, score cards, match cards and team cards.
#include "reports/cardrows.h"
#include "reports/printreports.h"
#include "reports/reporttemplates.h"

#include <QDebug>
#include <QTime>

#include <functional>

namespace {

// A complete card template and its cards on one report page; a blank card prints when
// there is no record.
bool addCards(ReportDocument *document, const ReportTemplates::Choice &choice,
              const std::function<QList<ReportRecord>()> &cards)
{
    if (choice.resource.isEmpty()) {
        document->error = choice.error;
        return false;
    }
    ReportPage page;
    page.rows = cards();
    page.minimumCount = 1;
    document->setTemplateFile(choice.resource);
    document->addPage(QString(), std::move(page));
    return true;
}

} // namespace

bool PrintReports::prepareArcherCards(ReportDocument *document, const QList<int> &shifts)
{
    const DocumentRows::CardRounds rounds = DocumentRows::cardRounds(comp_id);
    qDebug() << Q_FUNC_INFO << "rounds count" << rounds.largestNumber
             << "max_shots:" << rounds.shots << "arrows per end" << rounds.arrowsPerEnd;
    const ReportTemplates::Choice choice =
        ReportTemplates::choose(ReportTemplates::Document::ArcherCards, rounds.largestNumber,
                                rounds.shots, rounds.arrowsPerEnd);
    return addCards(document, choice, [&] {
        return DocumentRows::archerCards(ReportContext::current(comp_id), rounds, shifts);
    });
}

bool PrintReports::prepareScoreCards(ReportDocument *document)
{
    const DocumentRows::CardRounds rounds = DocumentRows::cardRounds(comp_id);
    qDebug() << Q_FUNC_INFO << "distinct rounds" << rounds.distinctNumbers
             << "max_shots:" << rounds.shots << "round rows" << rounds.rounds.size();
    const ReportTemplates::Choice choice =
        ReportTemplates::choose(ReportTemplates::Document::ScoreCards, rounds.distinctNumbers,
                                rounds.shots, rounds.arrowsPerEnd);
    return addCards(document, choice, [&] {
        return DocumentRows::scoreCards(ReportContext::current(comp_id), rounds);
    });
}

bool PrintReports::prepareFinalCards(ReportDocument *document)
{
    return addCards(document, ReportTemplates::choose(ReportTemplates::Document::FinalCards),
                    [&] { return DocumentRows::finalCards(ReportContext::current(comp_id)); });
}

bool PrintReports::prepareTeamCards(ReportDocument *document)
{
    return addCards(document, ReportTemplates::choose(ReportTemplates::Document::TeamCards),
                    [&] { return DocumentRows::teamCards(ReportContext::current(comp_id)); });
}

void PrintReports::printCards()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    ReportDocument document;
    prepareScoreCards(&document);
    print(std::move(document));
}

void PrintReports::printArcherCards()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    // A cancelled shift choice prints nothing.
    const std::optional<QList<int>> shifts = chooseShifts();
    if (!shifts)
        return;
    ReportDocument document;
    prepareArcherCards(&document, *shifts);
    print(std::move(document));
}

void PrintReports::printFinalCards()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    ReportDocument document;
    prepareFinalCards(&document);
    print(std::move(document));
}

void PrintReports::printTeamCards(int round)
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id << "first stage" << round;
    ReportDocument document;
    prepareTeamCards(&document);
    print(std::move(document));
}
