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
    int stageMin = any, stageMax = any; // the largest stage of a bracket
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
    {Document::Judges,               any, any, any, any, ":/reports/judges.xml",   "judges_list",  false},
    {Document::Regions,              any, any, any, any, ":/reports/regions.xml",  "regions_list", false},
    {Document::TeamResults,          any, any, any, any, ":/reports/teams.xml",    "",             false},
    {Document::Schedule,             any, any, any, any, ":/reports/schedule.xml", "",             true},
    {Document::BracketGrid,          any, any, any, any, ":/reports/grids/final1.xml",  "", false, 1,  1},
    {Document::BracketGrid,          any, any, any, any, ":/reports/grids/final2.xml",  "", false, 2,  2},
    {Document::BracketGrid,          any, any, any, any, ":/reports/grids/final4.xml",  "", false, 4,  4},
    {Document::BracketGrid,          any, any, any, any, ":/reports/grids/final8.xml",  "", false, 8,  8},
    {Document::BracketGrid,          any, any, any, any, ":/reports/grids/final16.xml", "", false, 16, 16},
    {Document::BracketGrid,          any, any, any, any, ":/reports/grids/final32.xml", "", false, 32, 32},
    {Document::FinalResults,         any, any, any, any, ":/reports/final_report.xml", "final_results", false},
    {Document::TeamFinalResults,     any, any, any, any, ":/reports/team_report.xml",  "team_results",  false},
    {Document::WinnersList,          any, any, any, any, ":/reports/full_report.xml",  "",              false},
};
// clang-format on

bool within(int value, int min, int max)
{
    return (min == any || value >= min) && (max == any || value <= max);
}

QString noLayoutMessage(Document document, int rounds, int shots, int stage)
{
    switch (document) {
    case Document::QualificationResults:
        if (rounds < 1)
            return QStringLiteral("У соревнования нет кругов: результаты квалификации печатать "
                                  "не по чему.");
        return QStringLiteral("Нет шаблона результатов квалификации для %1 кругов (есть для "
                              "1–4 кругов).")
            .arg(rounds);
    case Document::BracketGrid:
        return QStringLiteral("Нет шаблона сетки, начинающейся с этапа 1/%1.").arg(stage);
    default:
        return QStringLiteral("Нет шаблона документа для %1 кругов по %2 выстрелов.")
            .arg(rounds)
            .arg(shots);
    }
}

} // namespace

Choice choose(Document document, int rounds, int shots, int stage)
{
    for (const Rule &rule : rules) {
        if (rule.document != document || !within(rounds, rule.roundsMin, rule.roundsMax)
            || !within(shots, rule.shotsMin, rule.shotsMax)
            || !within(stage, rule.stageMin, rule.stageMax))
            continue;
        const QString resource = QString::fromUtf8(rule.resource);
        if (!QFile::exists(resource))
            continue;
        return Choice{resource, QString::fromUtf8(rule.columns), rule.complete, QString()};
    }
    Choice none;
    none.error = noLayoutMessage(document, rounds, shots, stage);
    return none;
}

} // namespace ReportTemplates
