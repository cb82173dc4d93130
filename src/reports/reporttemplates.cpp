#include "reports/reporttemplates.h"

#include <QFile>

namespace ReportTemplates {

namespace {

constexpr int any = -1;

struct Rule
{
    Document document;
    int roundsMin, roundsMax; // any: whatever the count
    int shotsMin, shotsMax;
    const char *resource;
    const char *columns;
    bool complete;
    int arrowsMin = any, arrowsMax = any; // arrows of one end
};

// clang-format off
const Rule rules[] = {
    {Document::Participants,         any, any, any, any, ":/reports/archers.xml",  "archers_list", true},
    // One round has no column options of its own: it is laid out like two rounds and
    // takes their options.
    {Document::QualificationResults, 1,   1,   any, any, ":/reports/results1.xml", "results2",     false},
    {Document::QualificationResults, 2,   2,   any, any, ":/reports/results2.xml", "results2",     false},
    {Document::QualificationResults, 3,   3,   any, any, ":/reports/results3.xml", "results3",     false},
    {Document::QualificationResults, 4,   4,   any, any, ":/reports/results4.xml", "results4",     false},
    {Document::FinalResults,         any, any, any, any, ":/reports/final_report.xml", "final_results", false},
    {Document::TeamFinalResults,     any, any, any, any, ":/reports/team_report.xml",  "team_results",  false},
    {Document::WinnersList,          any, any, any, any, ":/reports/full_report.xml",  "",              false},
    {Document::Judges,               any, any, any, any, ":/reports/judges.xml",   "judges_list",  false},
    {Document::Regions,              any, any, any, any, ":/reports/regions.xml",  "regions_list", false},
    {Document::TeamResults,          any, any, any, any, ":/reports/teams.xml",    "",             false},
    // The archer cards by the largest round number and the largest shot count: first the
    // cards made for that many distances and shots, then the grids that still hold the
    // competition's ends (a card of 10 ends of 3 arrows, of 6 ends of 6, ...). Any other
    // number of distances takes the general card.
    {Document::ArcherCards,          2,   2,   30,  30,  ":/reports/cards/archer_card2_30.xml", "", true},
    {Document::ArcherCards,          2,   2,   36,  36,  ":/reports/cards/archer_card2_36.xml", "", true},
    {Document::ArcherCards,          2,   2,   48,  48,  ":/reports/cards/archer_card2_48.xml", "", true},
    {Document::ArcherCards,          3,   3,   36,  36,  ":/reports/cards/archer_card3_36.xml", "", true},
    {Document::ArcherCards,          4,   4,   36,  36,  ":/reports/cards/archer_card4_36.xml", "", true},
    {Document::ArcherCards,          any, 1,   any, any, ":/reports/cards/archer_card1.xml",    "", true},
    {Document::ArcherCards,          5,   any, any, any, ":/reports/cards/archer_card1.xml",    "", true},
    {Document::ArcherCards,          2,   2,   any, 30,  ":/reports/cards/archer_card2_30.xml", "", true, 3, 3},
    {Document::ArcherCards,          2,   2,   any, 36,  ":/reports/cards/archer_card2_36.xml", "", true},
    {Document::ArcherCards,          3,   3,   any, 36,  ":/reports/cards/archer_card3_36.xml", "", true},
    {Document::ArcherCards,          4,   4,   any, 36,  ":/reports/cards/archer_card4_36.xml", "", true},
    // The score cards by the number of distinct round numbers; up to 30 shots print on the
    // 30-shot card. One round (or none) has a card of its own of twelve ends of 3 arrows.
    {Document::ScoreCards,           2,   2,   any, 30,  ":/reports/cards/card2_30.xml",        "", true},
    {Document::ScoreCards,           2,   2,   36,  36,  ":/reports/cards/card2_36.xml",        "", true},
    {Document::ScoreCards,           3,   3,   36,  36,  ":/reports/cards/card3_36.xml",        "", true},
    {Document::ScoreCards,           4,   4,   36,  36,  ":/reports/cards/card4_36.xml",        "", true},
    {Document::ScoreCards,           any, 1,   any, 36,  ":/reports/cards/card2.xml",           "", true},
    {Document::ScoreCards,           2,   2,   any, 36,  ":/reports/cards/card2_36.xml",        "", true},
    {Document::ScoreCards,           3,   3,   any, 36,  ":/reports/cards/card3_36.xml",        "", true},
    {Document::ScoreCards,           4,   4,   any, 36,  ":/reports/cards/card4_36.xml",        "", true},
    {Document::FinalCards,           any, any, any, any, ":/reports/cards/final_card1.xml",     "", true},
    {Document::TeamCards,            any, any, any, any, ":/reports/cards/team_card2.xml",      "", true},
    {Document::Schedule,             any, any, any, any, ":/reports/schedule.xml", "",             true},
};
// clang-format on

bool within(int value, int min, int max)
{
    return (min == any || value >= min) && (max == any || value <= max);
}

QString noLayoutMessage(Document document, int rounds, int shots)
{
    switch (document) {
    case Document::QualificationResults:
        if (rounds < 1)
            return QStringLiteral("У соревнования нет кругов: результаты квалификации печатать "
                                  "не по чему.");
        return QStringLiteral("Нет шаблона результатов квалификации для %1 кругов (есть для "
                              "1–4 кругов).")
            .arg(rounds);
    case Document::ArcherCards:
        return QStringLiteral("Ни одна карточка участника не подходит соревнованию: дистанций "
                              "%1, выстрелов на дистанции %2 (карточки есть для 2–4 дистанций "
                              "до 36 выстрелов и для 2 дистанций по 48).")
            .arg(rounds)
            .arg(shots);
    case Document::ScoreCards:
        return QStringLiteral("Ни одна карточка квалификации не подходит соревнованию: "
                              "дистанций %1, выстрелов на дистанции %2 (карточки есть для 1–4 "
                              "дистанций до 36 выстрелов).")
            .arg(rounds)
            .arg(shots);
    default:
        return QStringLiteral("Нет шаблона документа для %1 кругов по %2 выстрелов.")
            .arg(rounds)
            .arg(shots);
    }
}

} // namespace

Choice choose(Document document, int rounds, int shots, int arrowsPerEnd)
{
    for (const Rule &rule : rules) {
        if (rule.document != document || !within(rounds, rule.roundsMin, rule.roundsMax)
            || !within(shots, rule.shotsMin, rule.shotsMax)
            || !within(arrowsPerEnd, rule.arrowsMin, rule.arrowsMax))
            continue;
        const QString resource = QString::fromUtf8(rule.resource);
        if (!QFile::exists(resource))
            continue;
        return Choice{resource, QString::fromUtf8(rule.columns), rule.complete, QString()};
    }
    Choice none;
    none.error = noLayoutMessage(document, rounds, shots);
    return none;
}

Choice chooseGrid(int largestStage)
{
    // One grid per largest stage; a bracket sheet prints its stages down to the medal
    // matches on it.
    static const int sizes[] = {1, 2, 4, 8, 16, 32};
    for (const int size : sizes) {
        if (size != largestStage)
            continue;
        const QString resource = QStringLiteral(":/reports/grids/final%1.xml").arg(size);
        if (QFile::exists(resource))
            return Choice{resource, QString(), false, QString()};
    }
    Choice none;
    none.error = QStringLiteral("Нет шаблона сетки, начинающейся с этапа 1/%1.").arg(largestStage);
    return none;
}

} // namespace ReportTemplates
