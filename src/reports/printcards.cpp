// The blank forms of PrintReports: archer cards, score cards, match cards and team cards.
#include "reports/cardrows.h"
#include "reports/printreports.h"
#include "reports/reporttemplates.h"

#include <QDebug>
#include <QTime>

namespace {

// A card template prints one blank card when there is no record.
constexpr int AtLeastOneCard = 1;

} // namespace

// The layout depends on the number of distinct rounds, the shots and the arrows per end, and the
// rows are built from the same CardRounds value, so the chosen card and its data describe the same
// rounds. Only the shifts passed in reach the row builder.
bool PrintReports::prepareArcherCards(ReportDocument *document, const QList<int> &shifts)
{
    const DocumentRows::CardRounds rounds = DocumentRows::cardRounds(comp_id);
    qDebug() << Q_FUNC_INFO << "rounds count" << rounds.distinctNumbers
             << "max_shots:" << rounds.shots << "arrows per end" << rounds.arrowsPerEnd;
    const ReportTemplates::Choice choice =
        ReportTemplates::choose(ReportTemplates::Document::ArcherCards, rounds.distinctNumbers,
                                rounds.shots, rounds.arrowsPerEnd);
    // The row builder is a lambda, so the competition context is read only after a layout was
    // found. addTemplatePage() runs it before returning, which keeps the captured references to
    // rounds and shifts valid.
    return addTemplatePage(
        document, choice,
        [&] { return DocumentRows::archerCards(ReportContext::current(comp_id), rounds, shifts); },
        AtLeastOneCard);
}

// Works like prepareArcherCards() but takes no shifts, so the caller has no shift question to ask
// first.
bool PrintReports::prepareScoreCards(ReportDocument *document)
{
    const DocumentRows::CardRounds rounds = DocumentRows::cardRounds(comp_id);
    qDebug() << Q_FUNC_INFO << "distinct rounds" << rounds.distinctNumbers
             << "max_shots:" << rounds.shots << "round rows" << rounds.rounds.size();
    const ReportTemplates::Choice choice =
        ReportTemplates::choose(ReportTemplates::Document::ScoreCards, rounds.distinctNumbers,
                                rounds.shots, rounds.arrowsPerEnd);
    return addTemplatePage(
        document, choice,
        [&] { return DocumentRows::scoreCards(ReportContext::current(comp_id), rounds); },
        AtLeastOneCard);
}

// The layout is chosen by document kind alone; no round figures are read for these cards.
bool PrintReports::prepareFinalCards(ReportDocument *document)
{
    return addTemplatePage(
        document, ReportTemplates::choose(ReportTemplates::Document::FinalCards),
        [&] { return DocumentRows::finalCards(ReportContext::current(comp_id)); }, AtLeastOneCard);
}

bool PrintReports::prepareTeamCards(ReportDocument *document)
{
    return addTemplatePage(
        document, ReportTemplates::choose(ReportTemplates::Document::TeamCards),
        [&] { return DocumentRows::teamCards(ReportContext::current(comp_id)); }, AtLeastOneCard);
}

// Passes only the preparer on. A missing layout comes back as the error text of the document,
// which print() shows to the user.
void PrintReports::printCards()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    printPrepared(ReportDocument::ValueStyle::SingleList,
                  [this](ReportDocument *document) { return prepareScoreCards(document); });
}

void PrintReports::printArcherCards()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    // A cancelled shift choice prints nothing.
    const std::optional<QList<int>> shifts = chooseShifts();
    // An empty optional means cancelled, which differs from an optional holding an empty list: the
    // latter would go on to the preparer.
    if (!shifts)
        return;
    // Capturing by reference is enough because printPrepared() calls the lambda before it returns,
    // while shifts is still alive.
    printPrepared(ReportDocument::ValueStyle::SingleList,
                  [&](ReportDocument *document) { return prepareArcherCards(document, *shifts); });
}

void PrintReports::printFinalCards()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id;
    printPrepared(ReportDocument::ValueStyle::SingleList,
                  [this](ReportDocument *document) { return prepareFinalCards(document); });
}

void PrintReports::printTeamCards(int round)
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << comp_id << "first stage" << round;
    printPrepared(ReportDocument::ValueStyle::SingleList,
                  [this](ReportDocument *document) { return prepareTeamCards(document); });
}
