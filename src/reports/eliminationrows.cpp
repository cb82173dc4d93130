/*
 * Turns a competition's stored brackets into the records the elimination documents print: bracket
 * sheets, team grids, result tables and the winners list. Data is read for the whole competition,
 * not per group; the builders then walk the context's divisions and gender groups and pick each
 * group's entrants out of the shared lists. Sheets are filled by addEntries() and closed by
 * appendSheet(). Tables are ranked first, archers through rankedGroups() and teams through
 * rankedTeams(), and the rows are written in that order. No state is kept between calls, so the
 * builders can run in any order.
 */
#include "reports/eliminationrows.h"

#include "core/appcontext.h"
#include "reports/archerrow.h"
#include "reports/bracketsheet.h"
#include "reports/competitioninfo.h"
#include "reports/eliminationdata.h"
#include "reports/finalranking.h"
#include "reports/placing.h"
#include "reports/scoretext.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>

namespace DocumentRows {

namespace {

using EliminationData::Brackets;

QString number(int n)
{
    return QString::number(n);
}

// Switches in the records are the strings "1" and "0", not booleans.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

int divisionId(const DivizionRecord &d)
{
    return d.value(QStringLiteral("id")).toInt();
}

// Index for looking up the archer behind a bracket entry's entrant id. If an id occurred twice,
// the later archer would replace the earlier one.
QHash<int, ReportArcher> archersById(const QList<ReportArcher> &archers)
{
    QHash<int, ReportArcher> byId;
    for (const ReportArcher &a : archers)
        byId.insert(a.id, a);
    return byId;
}

// The archers of one group in final order.
QList<ReportArcher> rankedGroup(const QList<ReportArcher> &all, int category,
                                const QList<int> &genders, const Brackets &brackets,
                                bool cumulative)
{
    // Only the light standings are sorted. The full archer records wait in byId and are put in the
    // sorted order afterwards, so each standing must have its record there under the same id.
    QList<FinalRanking::Standing> standings;
    QHash<int, ReportArcher> byId;
    for (const ReportArcher &a : all) {
        // genders holds one value for a separate group and can hold more for a merged one, so this
        // membership test serves both.
        if (a.category != category || !genders.contains(a.gender))
            continue;
        byId.insert(a.id, a);
        standings.append(FinalRanking::standing(brackets, a.id, a.sum));
    }
    FinalRanking::sortArchers(standings, cumulative);
    QList<ReportArcher> ranked;
    // as_const keeps the range loop from detaching, and so copying, the shared Qt list.
    for (const FinalRanking::Standing &s : std::as_const(standings))
        ranked.append(byId.value(s.id));
    return ranked;
}

// One group of the individual eliminations as the result documents print it.
struct RankedGroup
{
    QString title;           // its discipline title in the eliminations
    bool cumulative = false; // matches scored by total instead of set points
    // In final order with their qualification results; withdrawn archers last, without a
    // place.
    QList<Placing::Placed<ReportArcher>> archers;
};

// The groups of every division in display order that have archers, each ranked by the
// eliminations.
QList<RankedGroup> rankedGroups(const ReportContext &context, const Brackets &brackets,
                                const QHash<int, EliminationData::FinalSettings> &settings)
{
    // The archers and their qualification results are loaded once, before the loops. addResults()
    // completes the list in place and has to run before rankedGroup(), which passes each archer's
    // sum to the ranking.
    QList<ReportArcher> archers = ReportData::archers(context.compId);
    ReportData::addResults(context.compId, archers);
    QList<RankedGroup> groups;
    for (const DivizionRecord &division : context.divisions) {
        const int category = divisionId(division);
        const bool cumulative = EliminationData::individualCumulative(settings, category);
        // The two halves of a gender group have different uses: titleGender only chooses the
        // discipline title, while genders decides which archers belong to the group.
        for (const auto &[titleGender, genders] : context.genderGroups(category)) {
            QList<ReportArcher> ranked =
                rankedGroup(archers, category, genders, brackets, cumulative);
            // A group without archers is dropped here, so callers never get an empty archer list
            // and need not test for one.
            if (ranked.isEmpty())
                continue;
            // Withdrawn archers are moved behind the others only after the ranking, which itself
            // takes no account of the withdrawal.
            groups.append(
                {context.disciplineTitle(category, titleGender, true), cumulative,
                 Placing::withdrawnLast(ranked, [](const ReportArcher &a) { return a.dropped; })});
        }
    }
    return groups;
}

ReportRecord sheetTitles(const QString &competitionTitle, const QString &headerTitle)
{
    return {{QStringLiteral("header"), QStringLiteral("1")},
            {QStringLiteral("final"), QStringLiteral("Финал")},
            {QStringLiteral("footertitle"), competitionTitle},
            {QStringLiteral("headertitle"), headerTitle}};
}

// Puts on sheet the bracket's entries of the entrants that nameOf names (an entrant of
// another group has no name), with their match scores; stage 0 holds the placings.
// withTargets: the butts of the matches print beside the names.
void addEntries(BracketSheet::Sheet &sheet, const Brackets &brackets, bool cumulative,
                bool withTargets, const std::function<std::optional<QString>(int)> &nameOf)
{
    // The bracket holds the entries of all groups together, so each call goes through the whole
    // list and nameOf does the selecting. An empty optional means "not in this group"; an empty
    // string would still count as a name and be put on the sheet.
    for (const EliminationData::Entry &e : brackets.entries()) {
        const std::optional<QString> name = nameOf(e.entrant);
        if (!name)
            continue;
        BracketSheet::Entry entry;
        entry.stage = e.stage;
        entry.fn = e.fn;
        entry.name = QLatin1Char(' ') + *name;
        // Final places get neither a score nor a target, and they do not raise sheet.largest. A
        // group that has places but no matches therefore stays below stage 1, and the callers skip
        // its sheet.
        if (e.stage == 0) {
            sheet.placings.append(entry);
            continue;
        }
        entry.score = ScoreText::text(brackets.match(e.entrant, e.stage), cumulative,
                                      ScoreText::Frame::Parenthesised, ScoreText::ShootOff::Arrows);
        if (withTargets)
            entry.target = e.target;
        sheet.entries.append(entry);
        // The largest stage is gathered from this group's matches alone, so two groups of one
        // competition can get grids of different size: one that starts at stage 16 keeps 16 while
        // another keeps 8.
        sheet.largest = std::max(sheet.largest, e.stage);
    }
}

// The page of a finished sheet under header; what the grid has no place for is logged.
void appendSheet(QList<BracketSheetPage> &sheets, BracketSheet::Sheet &sheet,
                 const QString &competitionTitle, const QString &header, const char *what)
{
    // The titles go in before record() is called, because the record is made from the sheet as it
    // stands at that moment.
    sheet.titles = sheetTitles(competitionTitle, header);
    QStringList skipped;
    sheets.append({BracketSheet::record(sheet, &skipped), sheet.largest});
    for (const QString &s : std::as_const(skipped))
        qWarning() << what << header << "left out of the grid:" << s;
}

// Adds the qualification place to the total when one is known: total "560" with place 3 gives "560
// / 3". With null places, or an id that is not in the hash, the total is returned unchanged.
QString qualificationText(const QString &total, int id, const QHash<int, int> *places)
{
    if (places) {
        const auto it = places->constFind(id);
        if (it != places->constEnd())
            return total + QStringLiteral(" / ") + number(it.value());
    }
    return total;
}

} // namespace

// The stage that decides ties after the set result is the medal round when the team stage
// was one cumulative round, else the quarter-finals.
QList<EliminationData::Team> rankedTeams(const QList<EliminationData::Team> &all, int category,
                                         int gender, const Brackets &brackets,
                                         const EliminationData::FinalSettings &settings)
{
    // Stage 1 decides for the one-round form, stage 4 for any other value, including the 0 of a
    // division without a settings row.
    const int deciding = settings.teamFinalType == 1 ? 1 : 4;
    QList<FinalRanking::Standing> standings;
    QHash<int, EliminationData::Team> byId;
    for (const EliminationData::Team &t : all) {
        if (t.category != category || t.gender != gender)
            continue;
        byId.insert(t.id, t);
        FinalRanking::Standing s = FinalRanking::standing(brackets, t.id, t.points);
        // The set result comes from stage 4 whichever stage is deciding. A team without an entry
        // there keeps the value that standing() gave it.
        if (const EliminationData::Entry *quarter = brackets.find(t.id, 4))
            s.setResult = ScoreText::setResultValue(quarter->setResult);
        // Every shot returned for the deciding stage is added, without a test on its series:
        // results of 52, 50, 54 and 53 add 209. A team with no shots there adds nothing. This must
        // be done before sortTeams(), which works on the finished standings.
        for (const EliminationData::Shot &shot : brackets.shots(t.id, deciding))
            s.stageTotal += shot.result;
        standings.append(s);
    }
    FinalRanking::sortTeams(standings);
    QList<EliminationData::Team> ranked;
    for (const FinalRanking::Standing &s : std::as_const(standings))
        ranked.append(byId.value(s.id));
    return ranked;
}

// One sheet is built for each gender group with at least one match. Archers, brackets, settings
// and targets are read up front and filtered again for each group, so the number of reads does not
// grow with the number of groups.
QList<BracketSheetPage> bracketSheets(const ReportContext &context)
{
    QList<BracketSheetPage> sheets;
    const QList<ReportArcher> archers = ReportData::archers(context.compId);
    const QHash<int, ReportArcher> byId = archersById(archers);
    const Brackets brackets = EliminationData::individual(context.compId);
    const QHash<int, EliminationData::FinalSettings> settings =
        EliminationData::finalSettings(context.compId);
    const QList<EliminationData::TargetRow> targets = EliminationData::targetRows(context.compId);
    const QString title = CompetitionInfo::read(context.compId).title;

    for (const DivizionRecord &division : context.divisions) {
        const int category = divisionId(division);
        const bool merged = context.oneGender(category);
        const bool cumulative = EliminationData::individualCumulative(settings, category);
        for (const auto &[titleGender, genders] : context.genderGroups(category)) {
            BracketSheet::Sheet sheet;
            // The init-capture of genders is needed because C++17 does not let a lambda capture a
            // structured binding directly. Capturing by reference is enough, as addEntries() calls
            // the lambda only while it runs and does not store it.
            addEntries(sheet, brackets, cumulative, true,
                       [&, &genders = genders](int entrant) -> std::optional<QString> {
                           // An entrant may belong to another group or have no archer in the list.
                           // Both cases return no name, which makes addEntries() pass over the
                           // entry.
                           const auto a = byId.constFind(entrant);
                           if (a == byId.constEnd() || a->category != category
                               || !genders.contains(a->gender))
                               return std::nullopt;
                           return a->lastname + QLatin1Char(' ') + a->firstname;
                       });
            // The largest stage is final only after addEntries(), so this test and the target
            // filter below, which compares against it, have to follow that call.
            if (sheet.largest < 1)
                continue;
            // The two rows of a pair in the target list: the higher seed's first.
            QHash<QPair<int, int>, int> rowsOfPair;
            // In a merged division the gender of a target row is ignored, since both genders share
            // the sheet. Rows of stages above the sheet's largest have no place in its grid and
            // are left out, as are rows below stage 1.
            for (const EliminationData::TargetRow &t : targets) {
                if (t.category != category || (!merged && t.gender != titleGender)
                    || t.stage > sheet.largest || t.stage < 1)
                    continue;
                // operator[] starts a new pair at 0, and n++ hands out the value before raising
                // it. For stage 8, pair 3, the first row read gets 0 and the next gets 1. The
                // numbering thus depends on the stored order that targetRows() keeps, and
                // re-sorting the list would swap the two sides.
                int &n = rowsOfPair[{t.stage, t.pair}];
                sheet.targets.append({t.stage, t.pair, n++, t.target});
            }
            appendSheet(sheets, sheet, title,
                        context.disciplineTitle(category, titleGender, true)
                            + QStringLiteral(" - Финальный раунд"),
                        "bracket sheet");
        }
    }
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "sheets" << sheets.size();
    return sheets;
}

// Works as bracketSheets() does, but with team titles for names, no targets, and the three team
// genders in place of the context's gender groups.
QList<BracketSheetPage> teamGrids(const ReportContext &context)
{
    QList<BracketSheetPage> sheets;
    const Brackets brackets = EliminationData::teams(context.compId);
    // A match number of 0 marks the one-round form. A single such entry anywhere ends the whole
    // document with an empty list, not just the sheet of its division, and does so before the
    // teams are read.
    for (const EliminationData::Entry &e : brackets.entries()) {
        if (e.fn == 0) {
            qDebug() << Q_FUNC_INFO << "the team stage is one cumulative round: no grid";
            return sheets;
        }
    }
    const QList<EliminationData::Team> teams = EliminationData::teamList(context.compId);
    QHash<int, EliminationData::Team> byId;
    for (const EliminationData::Team &t : teams)
        byId.insert(t.id, t);
    const QHash<int, EliminationData::FinalSettings> settings =
        EliminationData::finalSettings(context.compId);
    const QString title = CompetitionInfo::read(context.compId).title;

    for (const DivizionRecord &division : context.divisions) {
        const int category = divisionId(division);
        // The one-round form has already been turned away above, so the division's own final type
        // applies here and not teamResultsCumulative().
        const bool cumulative = EliminationData::individualCumulative(settings, category);
        for (int gender : {0, 1, 2}) {
            BracketSheet::Sheet sheet;
            // Targets are switched off for the team grids, so the entries' target stays unset even
            // where the bracket stores one.
            addEntries(
                sheet, brackets, cumulative, false, [&](int entrant) -> std::optional<QString> {
                    const auto t = byId.constFind(entrant);
                    if (t == byId.constEnd() || t->category != category || t->gender != gender)
                        return std::nullopt;
                    return t->title;
                });
            if (sheet.largest < 1)
                continue;
            appendSheet(sheets, sheet, title,
                        context.groupTitle(category, gender) + QStringLiteral(" - Командный раунд"),
                        "team grid");
        }
    }
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "sheets" << sheets.size();
    return sheets;
}

// Builds the rows in two passes: the first writes each archer's data, the second adds the row
// heights, which depend on how many rows and titles came out in total.
FinalResults finalResults(const ReportContext &context, const ReportRecord &columns,
                          int judgesCount, const QHash<int, int> *places)
{
    FinalResults result;
    const Brackets brackets = EliminationData::individual(context.compId);
    const QHash<int, EliminationData::FinalSettings> settings =
        EliminationData::finalSettings(context.compId);

    // Taken over the whole competition and not per group, because the column switches and widths
    // derived from it have to be the same in every row of the table.
    int largest = 0;
    for (const EliminationData::Entry &e : brackets.entries())
        largest = std::max(largest, e.stage);
    ReportRecord common = columns;
    common.insert(QStringLiteral("print_f32"), flag(largest >= 32));
    common.insert(QStringLiteral("print_f16"), flag(largest >= 16));
    // Dropping the column of stage 16 leaves room for wider ones. With a largest stage of 8 the
    // widths are 205, 300 and 400 and the full width is 1755; with 16 they are 180, 250 and 370,
    // still at 1755; with 32 the full width becomes 1765. A largest stage strictly between 8 and
    // 16 or between 16 and 32 gets 2595.
    const bool wide = largest < 16;
    common.insert(QStringLiteral("fwidth"), wide ? QStringLiteral("205") : QStringLiteral("180"));
    common.insert(QStringLiteral("fwidth2"), wide ? QStringLiteral("300") : QStringLiteral("250"));
    common.insert(QStringLiteral("fwidth3"), wide ? QStringLiteral("400") : QStringLiteral("370"));
    common.insert(QStringLiteral("full_width"), largest >= 32 ? QStringLiteral("1765")
                                                : largest == 16 || largest <= 8
                                                    ? QStringLiteral("1755")
                                                    : QStringLiteral("2595"));

    QSet<QString> titles;
    for (const RankedGroup &group : rankedGroups(context, brackets, settings)) {
        titles.insert(group.title);
        for (const Placing::Placed<ReportArcher> &placed : group.archers) {
            const ReportArcher &a = placed.entrant;
            ReportRecord row = common;
            row.insert(QStringLiteral("headertitle"), group.title);
            putArcher(row, a);
            // An archer without results gets an empty total, so that a missing result is not
            // printed as a score of 0.
            row.insert(QStringLiteral("qualification"),
                       qualificationText(a.hasResults ? number(a.sum) : QString(), a.id, places));
            // takesPlace() is asked first because a withdrawn archer has no place to print; the
            // cell stays empty.
            row.insert(QStringLiteral("NN"),
                       placed.takesPlace() ? FinalRanking::placeText(placed.position) : QString());
            // The order from large to small matters: set_result is overwritten at each stage found
            // and ends up with that of the last one reached. With "6" at stage 8 and "2" at stage
            // 4, f8sr is "6", f4sr is "2" and set_result is "2".
            for (const int stage : {32, 16, 8, 4, 2, 1}) {
                const QString f = QStringLiteral("f") + number(stage);
                if (const EliminationData::Entry *e = brackets.find(a.id, stage)) {
                    row.insert(QStringLiteral("set_result"), e->setResult);
                    row.insert(f + QStringLiteral("sr"), e->setResult);
                }
                // The score is asked for even when the stage has no entry. Only an empty text
                // leaves the field out of the row.
                const QString text =
                    ScoreText::text(brackets.match(a.id, stage), group.cumulative,
                                    ScoreText::Frame::Spaced, ScoreText::ShootOff::Arrows);
                if (!text.isEmpty())
                    row.insert(f, text);
            }
            result.rows.append(row);
        }
    }
    // Distinct titles are counted, so two groups that share a title count as one heading.
    result.groupTitles = int(titles.size());
    // Headings count as lines, and a judges' band lowers the limit from 54 to 49. With 45 rows and
    // 5 titles the sum is 50: tall rows with judges, normal rows without.
    result.tallRows = int(result.rows.size()) + result.groupTitles > (judgesCount > 0 ? 49 : 54);
    const QString height = result.tallRows ? QStringLiteral("25") : QStringLiteral("20");
    const QString height2 = result.tallRows ? QStringLiteral("26") : QStringLiteral("21");
    for (ReportRecord &row : result.rows) {
        row.insert(QStringLiteral("fhheight"), height);
        row.insert(QStringLiteral("fhheight2"), height2);
    }
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "rows" << result.rows.size()
             << "groups" << result.groupTitles << "largest stage" << largest;
    return result;
}

// Each group is ranked by rankedTeams(), so places here agree with those in winners(). A group
// without teams adds no rows.
QList<ReportRecord> teamFinalResults(const ReportContext &context, const ReportRecord &columns,
                                     const QHash<int, int> *places)
{
    QList<ReportRecord> rows;
    const QList<EliminationData::Team> teams = EliminationData::teamList(context.compId);
    const Brackets brackets = EliminationData::teams(context.compId);
    const QHash<int, EliminationData::FinalSettings> settings =
        EliminationData::finalSettings(context.compId);

    for (const DivizionRecord &division : context.divisions) {
        const int category = divisionId(division);
        const bool cumulative = EliminationData::teamResultsCumulative(settings, category);
        for (int gender : {0, 1, 2}) {
            const QList<EliminationData::Team> ranked =
                rankedTeams(teams, category, gender, brackets, settings.value(category));
            const QString title = context.groupTitle(category, gender);
            // Places restart at 1 in each group and follow the sorted order without gaps; no two
            // teams share one.
            int position = 0;
            for (const EliminationData::Team &t : ranked) {
                ReportRecord row = columns;
                row.insert(QStringLiteral("headertitle"), title);
                row.insert(QStringLiteral("id"), number(t.id));
                row.insert(QStringLiteral("title"), t.title);
                row.insert(QStringLiteral("city"), t.city);
                row.insert(QStringLiteral("qualification"),
                           qualificationText(number(t.points), t.id, places));
                row.insert(QStringLiteral("NN"), FinalRanking::placeText(++position));
                // Team results start at stage 8, and their shoot-off is shown as a total, where
                // the archers' results list the arrows.
                for (const int stage : {8, 4, 2, 1}) {
                    const QString text =
                        ScoreText::text(brackets.match(t.id, stage), cumulative,
                                        ScoreText::Frame::Spaced, ScoreText::ShootOff::Total);
                    if (!text.isEmpty())
                        row.insert(QStringLiteral("f") + number(stage), text);
                }
                rows.append(row);
            }
        }
    }
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "rows" << rows.size();
    return rows;
}

// Individual groups come first, then the team groups. The first row of each group carries the
// switches print_t and print_t1 or print_t2, so the rows of a group must stay together and in
// order.
QList<ReportRecord> winners(const ReportContext &context, bool startNewPage)
{
    QList<ReportRecord> rows;
    const Brackets brackets = EliminationData::individual(context.compId);
    const QHash<int, EliminationData::FinalSettings> settings =
        EliminationData::finalSettings(context.compId);
    const QString newPage = flag(startNewPage);

    for (const RankedGroup &group : rankedGroups(context, brackets, settings)) {
        ReportRecord common{{QStringLiteral("hheight"), QStringLiteral("89")},
                            {QStringLiteral("hheight2"), QStringLiteral("30")},
                            {QStringLiteral("startnewpage"), newPage},
                            {QStringLiteral("headertitle"), QStringLiteral("Личные соревнования")},
                            {QStringLiteral("htitle"), group.title},
                            {QStringLiteral("print_l"), QStringLiteral("1")}};
        // The podium is taken from the list that already has the withdrawn archers last and
        // without a place.
        const QList<Placing::Placed<ReportArcher>> medallists = Placing::podium(group.archers);
        // A group of withdrawn archers alone has no winners and prints nothing.
        if (medallists.isEmpty())
            continue;
        // Counts printed lines, not places: it marks the first line and tells how many fillers are
        // needed. The place shown comes from placed.position.
        int place = 0;
        for (const Placing::Placed<ReportArcher> &placed : medallists) {
            const ReportArcher &a = placed.entrant;
            ReportRecord row = common;
            const QString first = flag(place == 0);
            row.insert(QStringLiteral("print_t"), first);
            row.insert(QStringLiteral("print_t1"), first);
            putArcher(row, a);
            row.insert(QStringLiteral("school"), a.school);
            row.insert(QStringLiteral("qualification"), a.hasResults ? number(a.sum) : QString());
            row.insert(QStringLiteral("NN"), number(placed.position));
            ++place;
            rows.append(row);
        }
        // Every printed group has three lines, so its frame closes.
        for (; place < 3; ++place) {
            // A podium of two gets one filler, a podium of one gets two. The filler repeats the
            // titles and print_l but has no archer data and no place, and both top switches are
            // off because it is never the first line.
            ReportRecord filler{
                {QStringLiteral("headertitle"), QStringLiteral("Личные соревнования")},
                {QStringLiteral("htitle"), group.title},
                {QStringLiteral("print_l"), QStringLiteral("1")},
                {QStringLiteral("print_t"), QStringLiteral("0")},
                {QStringLiteral("print_t1"), QStringLiteral("0")}};
            rows.append(filler);
        }
    }

    // Without teams or mixed teams the list ends after the individual part, and the team tables
    // are not read at all.
    const CompetitionInfo info = CompetitionInfo::read(context.compId);
    if (!info.teams && !info.mixes)
        return rows;
    const QList<EliminationData::Team> teams = EliminationData::teamList(context.compId);
    const Brackets teamBrackets = EliminationData::teams(context.compId);
    for (const DivizionRecord &division : context.divisions) {
        const int category = divisionId(division);
        for (int gender : {0, 1, 2}) {
            // The whole group is ranked before the cut to three; mid() simply returns fewer when
            // the group is smaller.
            const QList<EliminationData::Team> ranked =
                rankedTeams(teams, category, gender, teamBrackets, settings.value(category))
                    .mid(0, 3);
            if (ranked.isEmpty())
                continue;
            // The group's frame is as high as its lines.
            const QString frame =
                ranked.size() < 3 ? number(30 * int(ranked.size()) - 1) : QStringLiteral("89");
            int place = 0;
            for (const EliminationData::Team &t : ranked) {
                // Has to be worked out before the row below, whose last field raises place.
                const QString first = flag(place == 0);
                // Team groups get no filler lines, so hheight follows the count at 30 a line less
                // 1: one team gives 29, two give 59, and three give 89, the fixed height of the
                // individual groups.
                ReportRecord row{
                    {QStringLiteral("hheight"), frame},
                    {QStringLiteral("hheight2"), QStringLiteral("30")},
                    {QStringLiteral("startnewpage"), newPage},
                    {QStringLiteral("headertitle"), QStringLiteral("Командные соревнования")},
                    {QStringLiteral("htitle"), context.groupTitle(category, gender)},
                    {QStringLiteral("print_t"), first},
                    {QStringLiteral("print_t2"), first},
                    {QStringLiteral("print_b"), QStringLiteral("1")},
                    {QStringLiteral("title"), t.title},
                    {QStringLiteral("team_members"), t.members.join(QStringLiteral(", "))},
                    {QStringLiteral("id"), number(t.id)},
                    {QStringLiteral("city"), t.city},
                    {QStringLiteral("qualification"), number(t.points)},
                    {QStringLiteral("NN"), number(++place)}};
                rows.append(row);
            }
        }
    }
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "rows" << rows.size();
    return rows;
}

} // namespace DocumentRows
