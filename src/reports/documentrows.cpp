/*
 * Turns a competition's database rows into flat records of strings, one per printed line.
 * Participants and qualification results load the archers once, then filter, group and sort them
 * in memory; judges, regions, teams and schedule take their order from SQL. Nothing is kept
 * between calls: what a caller needs beyond the rows comes back in the result structs or through
 * the optional places hashes. Query failures are not reported to the caller, which sees missing
 * rows or values instead.
 */
#include "reports/documentrows.h"

#include "core/appcontext.h"
#include "core/competitions/competitionstore.h"
#include "core/scoring/resultsorder.h"
#include "core/sql.h"
#include "reports/archerrow.h"
#include "reports/competitioninfo.h"
#include "reports/placing.h"

#include <QDate>
#include <QDebug>
#include <QLocale>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <functional>

namespace DocumentRows {

namespace {

QString number(int n)
{
    return QString::number(n);
}

int divisionId(const DivizionRecord &d)
{
    return d.value(QStringLiteral("id")).toInt();
}

// An empty list selects nobody; it does not stand for all shifts.
bool inShifts(const ReportArcher &a, const QList<int> &shifts)
{
    return shifts.contains(a.shift);
}

// One row per line of the query, run here: a copy of columns numbered from 1 under "NN" and
// filled by fill. None when the query fails.
QList<ReportRecord> numberedRows(QSqlQuery &q, const ReportRecord &columns,
                                 const std::function<void(ReportRecord &, const QSqlQuery &)> &fill)
{
    QList<ReportRecord> rows;
    if (!Sql::run(q))
        return rows;
    while (q.next()) {
        // The column options go in first, so NN and the values set by fill come on top of them.
        // The row is not yet in the list when it is numbered, hence the + 1 below.
        ReportRecord row = columns;
        row.insert(QStringLiteral("NN"), number(int(rows.size()) + 1));
        fill(row, q);
        rows.append(row);
    }
    return rows;
}

// Participants order within a group: shift, butt number, position letter.
bool participantLess(const ReportArcher &a, const ReportArcher &b)
{
    if (a.shift != b.shift)
        return a.shift < b.shift;
    // Butts are compared as numbers, since as text "10A" would come before "2A".
    const int butt1 = ResultsOrder::leadingNumber(a.target);
    const int butt2 = ResultsOrder::leadingNumber(b.target);
    if (butt1 != butt2)
        return butt1 < butt2;
    const QString letter1 = a.target.right(1);
    const QString letter2 = b.target.right(1);
    if (letter1 != letter2)
        return letter1 < letter2;
    // std::sort is not stable, so the id is needed to give archers with equal targets one fixed
    // order on every print.
    return a.id < b.id;
}

// Qualification order: total, tens, inner tens, nines (all descending, archers without any
// result last), then the manual order (archers without one first).
bool rankLess(const ReportArcher &a, const ReportArcher &b)
{
    // Each test returns only when the two values differ, so a later criterion counts only among
    // archers equal in all the earlier ones: a total of 280 with 10 tens goes before 280 with 9
    // tens, however many inner tens the second has.
    if (a.hasResults != b.hasResults)
        return a.hasResults;
    if (a.sum != b.sum)
        return a.sum > b.sum;
    if (a.tens != b.tens)
        return a.tens > b.tens;
    if (a.extras != b.extras)
        return a.extras > b.extras;
    if (a.nines != b.nines)
        return a.nines > b.nines;
    // After this test either both archers have a manual order or neither has, which is why the
    // next condition checks only a before it reads both values.
    if (a.manualOrder.has_value() != b.manualOrder.has_value())
        return !a.manualOrder.has_value();
    if (a.manualOrder && *a.manualOrder != *b.manualOrder)
        return *a.manualOrder < *b.manualOrder;
    return a.id < b.id;
}

} // namespace

QList<ReportRecord> participants(const ReportContext &context, const QList<int> &shifts,
                                 const ReportRecord &columns)
{
    // The full list is scanned again for each division and gender, so an archer whose category is
    // not among the context's divisions, or whose gender is neither 0 nor 1, gets no row.
    const QList<ReportArcher> all = ReportData::archers(context.compId);
    QList<ReportRecord> rows;
    QString lastTitle;
    int nn = 0;
    for (const DivizionRecord &division : context.divisions) {
        const int category = divisionId(division);
        for (int gender : {0, 1}) {
            QList<ReportArcher> group;
            for (const ReportArcher &a : all)
                if (a.category == category && a.gender == gender && inShifts(a, shifts))
                    group.append(a);
            // An empty group must be skipped before its title is compared; otherwise it would
            // restart the numbering between two printed groups that share a heading.
            if (group.isEmpty())
                continue;
            std::sort(group.begin(), group.end(), participantLess);
            const QString title = context.disciplineTitle(category, gender);
            // The engine prints one heading for consecutive groups of one title: their
            // numbers run on under it.
            if (title != lastTitle)
                nn = 0;
            lastTitle = title;
            for (const ReportArcher &a : group) {
                ReportRecord row = columns;
                row.insert(QStringLiteral("headertitle"), title);
                putName(row, a);
                row.insert(QStringLiteral("target"), a.target);
                row.insert(QStringLiteral("level"), sportLevelName(a.level));
                row.insert(QStringLiteral("city"), a.city);
                row.insert(QStringLiteral("bdate"), a.bdate);
                row.insert(QStringLiteral("birthyear"), a.birthyear());
                row.insert(QStringLiteral("shift"), number(a.shift));
                row.insert(QStringLiteral("NN"), number(++nn));
                rows.append(row);
            }
        }
    }
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "rows" << rows.size();
    return rows;
}

// The text built so far shows which separator comes next. The second distance follows a plain
// slash; the third finds a slash but no space and brings the space in; from then on the space is
// there and plain slashes follow. For distances that hold no slash or space themselves, 70, 60,
// 50, 30 give "70/60/ 50/30". An empty list gives an empty text.
QString joinedDistances(const QStringList &distances)
{
    QString text;
    for (const QString &d : distances) {
        if (text.isEmpty())
            text = d;
        else if (text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char(' ')))
            text += QStringLiteral("/ ") + d;
        else
            text += QLatin1Char('/') + d;
    }
    return text;
}

QList<QualificationGroup> qualificationGroups(const ReportContext &context,
                                              const QList<ReportArcher> &archers)
{
    QList<QualificationGroup> groups;
    for (const DivizionRecord &division : context.divisions) {
        const int category = divisionId(division);
        // titleGender only picks the heading, while genders decides who joins the group.
        for (const auto &[titleGender, genders] : context.genderGroups(category)) {
            QList<ReportArcher> group;
            for (const ReportArcher &a : archers)
                if (a.category == category && genders.contains(a.gender))
                    group.append(a);
            if (group.isEmpty())
                continue;
            // rankLess does not look at dropped, so withdrawn archers are ranked among the others
            // first and withdrawnLast() then sets them apart.
            std::sort(group.begin(), group.end(), rankLess);
            groups.append(
                {category, titleGender,
                 Placing::withdrawnLast(group, [](const ReportArcher &a) { return a.dropped; })});
        }
    }
    return groups;
}

bool tallRows(int summaryHeight, int groupTitles, int rows)
{
    // A summary of 150 with 4 headings and 36 rows gives 150 + 20 * 40 = 950, which still fits; a
    // 37th row makes 970 and the answer becomes true.
    return summaryHeight + 20 * (groupTitles + rows) > 950;
}

// Collects the values shared by all rows first, then ranks the chosen archers and writes one
// record for each. The row height comes last because it depends on the finished number of rows and
// headings.
Results qualificationResults(const ReportContext &context, const QList<int> &shifts,
                             const ReportRecord &columns, int summaryHeight,
                             QHash<int, int> *places)
{
    Results result;
    const CompetitionInfo info = CompetitionInfo::read(context.compId);
    // A competition that was not found prints nines, although usex defaults to true in both
    // structs.
    result.usex = info.found ? info.usex : false;

    // One title per round number: the distances of the rounds sharing it.
    QList<int> numbers;
    // numbers holds each round number once, in ascending order, and a position in it plus one is
    // the column number in "round%1_title" and "result%1". Rounds numbered 1, 1 and 3 make two
    // columns: the two distances of round 1 share the first title and round 3 takes the second.
    QHash<int, QStringList> distances;
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT n, distance FROM rounds WHERE comp_id = ? ORDER BY n, id"),
        {context.compId});
    if (Sql::run(q)) {
        while (q.next()) {
            const int n = q.value(0).toInt();
            if (!numbers.contains(n))
                numbers.append(n);
            distances[n].append(CompetitionStore::distanceText(q.value(1).toInt()));
        }
    }
    result.rounds = int(numbers.size());
    ReportRecord common = columns;
    for (int k = 0; k < numbers.size(); ++k)
        common.insert(QStringLiteral("round%1_title").arg(k + 1),
                      joinedDistances(distances.value(numbers.at(k))) + QStringLiteral("м"));
    // The two flags are opposites, so a row asks for either the inner tens or the nines column,
    // not both.
    common.insert(QStringLiteral("print_extras"),
                  result.usex ? QStringLiteral("1") : QStringLiteral("0"));
    common.insert(QStringLiteral("print_nines"),
                  result.usex ? QStringLiteral("0") : QStringLiteral("1"));
    common.insert(QStringLiteral("fhheight"), QStringLiteral("20"));
    common.insert(QStringLiteral("fhheight2"), QStringLiteral("50"));

    QList<ReportArcher> all = ReportData::archers(context.compId);
    // rankLess compares the totals and counts, so the results have to be added before the groups
    // are formed.
    ReportData::addResults(context.compId, all);
    QList<ReportArcher> chosen;
    for (const ReportArcher &a : std::as_const(all))
        if (inShifts(a, shifts))
            chosen.append(a);

    QSet<QString> titles;
    for (const QualificationGroup &group : qualificationGroups(context, chosen)) {
        const QString title = context.disciplineTitle(group.category, group.gender);
        // A heading that another group repeats counts once, as the page-fit rule works with
        // headings and not with groups.
        titles.insert(title);
        for (const Placing::Placed<ReportArcher> &placed : group.archers) {
            const ReportArcher &a = placed.entrant;
            ReportRecord row = common;
            row.insert(QStringLiteral("headertitle"), title);
            putArcher(row, a);
            row.insert(QStringLiteral("birthyear"), a.birthyear());
            // A withdrawn archer keeps the line but takes no place.
            row.insert(QStringLiteral("NN"),
                       placed.takesPlace() ? number(placed.position) : QString());
            // Withdrawn archers get no entry, so a missing id in the hash means no place was
            // taken.
            if (places && placed.takesPlace())
                places->insert(a.id, placed.position);
            const QString empty;
            // An archer without results shows blank counts instead of zeros.
            row.insert(QStringLiteral("tens"), a.hasResults ? number(a.tens) : empty);
            row.insert(QStringLiteral("nines"), a.hasResults ? number(a.nines) : empty);
            row.insert(QStringLiteral("extras"), a.hasResults ? number(a.extras) : empty);
            if (a.resultLevel > 0)
                row.insert(QStringLiteral("result_level"), sportLevelName(a.resultLevel));
            row.insert(QStringLiteral("dept"), a.dept);
            row.insert(QStringLiteral("school"), a.school);
            // Under the heading of its round: the k-th heading is the k-th round number,
            // whatever gaps the numbers have. A round the competition no longer has
            // counts in the total only.
            for (auto it = a.roundTotals.constBegin(); it != a.roundTotals.constEnd(); ++it) {
                // With round numbers 1 and 3, a total kept under 3 is found at index 1 and goes to
                // "result2". indexOf() gives -1 for an unknown number.
                const qsizetype k = numbers.indexOf(it.key());
                if (k >= 0)
                    row.insert(QStringLiteral("result%1").arg(k + 1), number(it.value()));
            }
            // The total is written as a number even when hasResults is false, unlike the counts
            // above.
            row.insert(QStringLiteral("result"), number(a.sum));
            result.rows.append(row);
        }
    }
    result.groupTitles = int(titles.size());
    // This replaces the 20 that each row copied from common; fhheight2 stays at 50.
    if (tallRows(summaryHeight, result.groupTitles, int(result.rows.size())))
        for (ReportRecord &row : result.rows)
            row.insert(QStringLiteral("fhheight"), QStringLiteral("26"));
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "rounds" << result.rounds
             << "rows" << result.rows.size() << "groups" << result.groupTitles;
    return result;
}

QList<ReportRecord> judges(const ReportContext &context, const ReportRecord &columns)
{
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT pos, category, judge, city FROM judges "
                                               "WHERE comp_id = ? ORDER BY jorder, id"),
                                {context.compId});
    // The value indexes follow the SELECT list, not the order of the lines below: name takes the
    // judge at index 2 and name2 the pos at index 0. Changing the column list means changing these
    // numbers too.
    const QList<ReportRecord> rows =
        numberedRows(q, columns, [](ReportRecord &row, const QSqlQuery &judge) {
            row.insert(QStringLiteral("name"), judge.value(2).toString());
            row.insert(QStringLiteral("name2"), judge.value(0).toString());
            row.insert(QStringLiteral("category"), judge.value(1).toString());
            row.insert(QStringLiteral("city"), judge.value(3).toString());
        });
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "rows" << rows.size();
    return rows;
}

QList<ReportRecord> regions(const ReportContext &context, const ReportRecord &columns)
{
    // Regions with the fewest archers come first and the region text settles equal counts. Archers
    // whose region is NULL form one group, which prints with an empty name.
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT region, COUNT(*) AS cnt FROM archers "
                                               "WHERE comp_id = ? GROUP BY region "
                                               "ORDER BY cnt, region"),
                                {context.compId});
    const QList<ReportRecord> rows =
        numberedRows(q, columns, [](ReportRecord &row, const QSqlQuery &region) {
            row.insert(QStringLiteral("region"), region.value(0).toString());
            row.insert(QStringLiteral("amount"), number(region.value(1).toInt()));
        });
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "rows" << rows.size();
    return rows;
}

Teams teamResults(const ReportContext &context, QHash<int, int> *places)
{
    Teams result;
    QSqlQuery s = Sql::prepared(QStringLiteral("SELECT MAX(shots) FROM rounds WHERE comp_id = ?"),
                                {context.compId});
    // MAX() returns a row even for a competition without rounds; its NULL then reads as 0. The 30
    // remains only when the query fails. Both cases lead to printing nines.
    int shots = 30;
    if (Sql::run(s) && s.next())
        shots = s.value(0).toInt();
    // A longest round of 30 shots prints and ranks by nines after tens; 36 shots switch both the
    // columns and the tie order to inner tens.
    result.printExtras = shots > 30;
    const QString printExtras = result.printExtras ? QStringLiteral("1") : QStringLiteral("0");
    const QString printNines = result.printExtras ? QStringLiteral("0") : QStringLiteral("1");

    const QHash<int, QList<ReportTeamMember>> members = ReportData::teamMembers(context.compId);
    const QHash<int, int> totals = ReportData::teamMemberTotals(context.compId);

    // Column names in ORDER BY cannot be bound as values, so one of two fixed texts is joined into
    // the statement. The order chosen here must match the columns printed, or the places would not
    // follow from the counts on the page.
    const QString ties = result.printExtras ? QStringLiteral("t.extras DESC, t.tens DESC")
                                            : QStringLiteral("t.tens DESC, t.nines DESC");
    // The join supplies the display order of the divisions, and it also drops a team whose
    // category has no division row: such a team takes no place. The team id at the end keeps full
    // ties in a fixed order.
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT t.id, t.title, t.city, t.category, t.points, t.gender, t.extras, "
                       "t.tens, t.nines FROM teams t JOIN divizions d ON d.id = t.category "
                       "WHERE t.comp_id = ? ORDER BY d.od, t.category, t.gender, t.points DESC, ")
            + ties + QStringLiteral(", t.id"),
        {context.compId});
    if (!Sql::run(q))
        return result;
    QString lastTitle;
    int place = 0;
    int teams = 0;
    while (q.next()) {
        ++teams;
        const int teamId = q.value(0).toInt();
        const int category = q.value(3).toInt();
        const QString title = context.groupTitle(category, q.value(5).toInt());
        // The place restarts when the heading changes, not when the category or gender does, so
        // consecutive groups under one heading are numbered through. Teams equal on points and
        // counts still get different places.
        if (title != lastTitle)
            place = 0;
        lastTitle = title;
        ++place;
        // Recorded before the members are looked at, so a team without members has its place in
        // the hash too.
        if (places)
            places->insert(teamId, place);
        const QList<ReportTeamMember> list = members.value(teamId);
        for (int i = 0; i < list.size(); ++i) {
            const ReportTeamMember &member = list.at(i);
            ReportRecord row;
            // The team's own values stand on its first member's line only. A team of three gives
            // three rows with the same NN; the second and third have an empty title, city and sum,
            // and d, extras, tens and nines are not set on them at all.
            const bool first = i == 0;
            row.insert(QStringLiteral("NN"), number(place));
            row.insert(QStringLiteral("title"), first ? q.value(1).toString() : QString());
            row.insert(QStringLiteral("city"), first ? q.value(2).toString() : QString());
            row.insert(QStringLiteral("sum"), first ? q.value(4).toString() : QString());
            if (first) {
                row.insert(QStringLiteral("d"), QStringLiteral("1"));
                row.insert(QStringLiteral("extras"), q.value(6).toString());
                row.insert(QStringLiteral("tens"), q.value(7).toString());
                row.insert(QStringLiteral("nines"), q.value(8).toString());
            }
            row.insert(QStringLiteral("archer0"), member.name);
            // constFind() keeps a member without a total, printed blank, apart from one whose
            // total is 0.
            const auto total = totals.constFind(member.id);
            row.insert(QStringLiteral("points"),
                       total == totals.constEnd() ? QString() : number(total.value()));
            row.insert(QStringLiteral("category"), number(category));
            row.insert(QStringLiteral("category_title"), title);
            row.insert(QStringLiteral("print_extras"), printExtras);
            row.insert(QStringLiteral("print_nines"), printNines);
            result.rows.append(row);
        }
    }
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "teams" << teams << "rows"
             << result.rows.size();
    return result;
}

QList<ReportRecord> schedule(const ReportContext &context)
{
    QList<ReportRecord> rows;
    const CompetitionInfo info = CompetitionInfo::read(context.compId);
    // A NULL template column reads as 0 and so counts as no schedule.
    if (!info.found || info.scheduleTemplate == 0)
        return rows;
    // Edited schedules are stored under the competition's own id, unedited ones are read from the
    // rows with comp_id 0. Both queries below must use the same owner, or items and days would
    // come from different versions.
    const int owner = info.scheduleEdited ? context.compId : 0;
    const QDate first = QDate::fromString(info.cdate, QStringLiteral("dd.MM.yyyy"));
    // The names of months and weekdays are Russian whatever the machine speaks.
    const QLocale russian(QLocale::Russian, QLocale::Russia);

    struct Item
    {
        int length;
        QString text;
        int type;
    };
    // Items are gathered by day number first, and the days query then decides what prints: items
    // of a day without a row there are left out, and a day without items gives no line.
    QHash<int, QList<Item>> items;
    QSqlQuery i =
        Sql::prepared(QStringLiteral("SELECT day, length, etext, itype FROM schedule_template_item "
                                     "WHERE template_id = ? AND comp_id = ? ORDER BY day, n, id"),
                      {info.scheduleTemplate, owner});
    if (Sql::run(i))
        while (i.next())
            items[i.value(0).toInt()].append(
                {i.value(1).toInt(), i.value(2).toString(), i.value(3).toInt()});

    QSqlQuery d =
        Sql::prepared(QStringLiteral("SELECT day, start_time FROM schedule_template_days "
                                     "WHERE template_id = ? AND comp_id = ? ORDER BY day"),
                      {info.scheduleTemplate, owner});
    if (!Sql::run(d))
        return rows;
    while (d.next()) {
        const int day = d.value(0).toInt();
        // Day 1 is the first day itself: with 12.07.2024, day 3 becomes 14.07.2024. An unreadable
        // first day leaves the day text empty, but the items still print.
        const QDate date = first.isValid() ? first.addDays(day - 1) : QDate();
        const QString dayText = date.isValid()
                                    ? russian.toString(date, QStringLiteral("d MMMM yyyy, dddd"))
                                    : QString();
        const QString start = d.value(1).toString();
        // fromString() needs the whole text to match the format, so times with and without seconds
        // each need their own attempt. If both fail, the items print without a start time.
        QTime time = QTime::fromString(start, QStringLiteral("hh:mm"));
        if (!time.isValid())
            time = QTime::fromString(start, QStringLiteral("hh:mm:ss"));
        for (const Item &item : items.value(day)) {
            ReportRecord row;
            row.insert(QStringLiteral("day"), dayText);
            row.insert(QStringLiteral("time"),
                       time.isValid() ? time.toString(QStringLiteral("hh:mm")) : QString());
            // This is the item's length, not its end: 90 minutes counted from midnight print as
            // "01:30". QTime wraps after a day, so 1440 minutes would print as "00:00".
            row.insert(QStringLiteral("time2"),
                       QTime(0, 0).addSecs(item.length * 60).toString(QStringLiteral("hh:mm")));
            // For types 0 and 1 the flags exclude each other: type 1 gives "1" and "0", type 0
            // gives "0" and "1".
            row.insert(QStringLiteral("print_group"), number(item.type));
            row.insert(QStringLiteral("print_row"), number(1 - item.type));
            row.insert(QStringLiteral("text"), item.text);
            rows.append(row);
            // Only a day's start is stored, so each item's time follows from the lengths before
            // it: from 09:00, items of 30 and 45 minutes start at 09:00 and 09:30, and the next at
            // 10:15. This must come after the row is filled.
            if (time.isValid())
                time = time.addSecs(item.length * 60);
        }
    }
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "rows" << rows.size();
    return rows;
}

} // namespace DocumentRows
