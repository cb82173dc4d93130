/*
 * Gathers what the printed documents are built from: the application's divisions and settings with
 * the group titles derived from them, and the archers, results and team members of one
 * competition. The loaders in ReportData query a whole competition at once instead of archer by
 * archer. archers() has to run before addResults(), which only fills in the list it is given; the
 * two team loaders depend on neither. A failed statement leaves its part empty, just as a
 * competition without such rows does.
 */
#include "reports/reportcontext.h"

#include "core/sql.h"

#include <QHash>

ReportContext ReportContext::current(int compId)
{
    ReportContext context;
    context.compId = compId;
    AppContext *app = AppContext::instance();
    context.divisions = app->divizions();
    // The pointer is borrowed: the context never deletes the settings and must not be used after
    // they are gone.
    context.settings = app->settings;
    return context;
}

bool ReportContext::oneGender(int category) const
{
    for (const DivizionRecord &d : divisions)
        if (d.value(QStringLiteral("id")).toInt() == category)
            return d.value(QStringLiteral("one_gender")).toInt() == 1;
    // An unknown division counts as having separate genders, so genderGroups() gives it a men's
    // and a women's group.
    return false;
}

QString ReportContext::groupTitle(int category, int gender) const
{
    // Stays empty when no division has this id; the title is then only the separator and the
    // gender word.
    QString name;
    for (const DivizionRecord &d : divisions)
        if (d.value(QStringLiteral("id")).toInt() == category)
            name = d.value(QStringLiteral("name"));
    if (oneGender(category))
        return name;
    const QString word = gender == 0   ? QStringLiteral("Мужчины")
                         : gender == 2 ? QStringLiteral("Микс")
                                       : QStringLiteral("Женщины");
    return name + QStringLiteral(" - ") + word;
}

QList<QPair<int, QList<int>>> ReportContext::genderGroups(int category) const
{
    // The first number is the heading gender, the list holds the genders to include. Mixed (gender
    // 2) is in neither form, because an archer group is made of men, women or both.
    if (oneGender(category))
        return {{0, {0, 1}}};
    return {{0, {0}}, {1, {1}}};
}

QString ReportContext::disciplineTitle(int category, int gender, bool final) const
{
    // Asks the application instance, not the divisions held here, so a context filled by hand
    // still depends on it.
    return AppContext::instance()->disciplineTitle(compId, category, gender, false, final);
}

namespace ReportData {

QList<ReportArcher> archers(int compId)
{
    QList<ReportArcher> list;
    // The values are read by position below, so a column added or moved here has to be matched in
    // the q.value() indexes. A NULL number reads as 0, which also replaces the struct's default
    // shift of 1.
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT id, lastname, firstname, middlename, target, city, region, bdate, "
                       "dept, school, dropped_comment, category, gender, shift, level, "
                       "result_level, dropped FROM archers WHERE comp_id = ? ORDER BY id"),
        {compId});
    if (!Sql::run(q))
        return list;
    while (q.next()) {
        ReportArcher a;
        a.id = q.value(0).toInt();
        a.lastname = q.value(1).toString();
        a.firstname = q.value(2).toString();
        a.middlename = q.value(3).toString();
        a.target = q.value(4).toString();
        a.city = q.value(5).toString();
        a.region = q.value(6).toString();
        a.bdate = q.value(7).toString();
        a.dept = q.value(8).toString();
        a.school = q.value(9).toString();
        a.droppedComment = q.value(10).toString();
        a.category = q.value(11).toInt();
        a.gender = q.value(12).toInt();
        a.shift = q.value(13).toInt();
        a.level = q.value(14).toInt();
        a.resultLevel = q.value(15).toInt();
        a.dropped = q.value(16).toInt() == 1;
        list.append(a);
    }
    return list;
}

// The figures are added to those already in the list, so call this once on a freshly loaded list;
// a second call would double sum, tens, nines and extras.
void addResults(int compId, QList<ReportArcher> &archers)
{
    // Maps archer id to list position, so that each result row finds its archer without a search.
    // The list must not be reordered or resized while the index is in use.
    QHash<int, qsizetype> index;
    for (qsizetype i = 0; i < archers.size(); ++i)
        index.insert(archers.at(i).id, i);

    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT rr.archer_id, rr.round, rr.result, rr.tens, rr.nines, "
                       "rr.extra_tens FROM round_results rr JOIN archers a ON a.id = rr.archer_id "
                       "WHERE a.comp_id = ? ORDER BY rr.id"),
        {compId});
    if (Sql::run(q)) {
        while (q.next()) {
            const auto it = index.constFind(q.value(0).toInt());
            // An archer of the competition may be absent from a list the caller has shortened;
            // such rows are skipped.
            if (it == index.constEnd())
                continue;
            ReportArcher &a = archers[it.value()];
            a.hasResults = true;
            a.roundTotals.insert(q.value(1).toInt(), q.value(2).toInt());
            a.sum += q.value(2).toInt();
            a.tens += q.value(3).toInt();
            a.nines += q.value(4).toInt();
            a.extras += q.value(5).toInt();
        }
    }

    // An archer's first row counts when there are several.
    QSqlQuery o = Sql::prepared(
        QStringLiteral("SELECT f.archer_id, f.forder FROM final_add_order f JOIN archers a ON "
                       "a.id = f.archer_id WHERE a.comp_id = ? ORDER BY f.id"),
        {compId});
    // Runs even if the results could not be read: the two statements fill separate fields.
    if (Sql::run(o)) {
        while (o.next()) {
            const auto it = index.constFind(o.value(0).toInt());
            // A NULL order is passed over before it can claim the archer's place, so the first row
            // that holds a number wins.
            if (it == index.constEnd() || o.value(1).isNull())
                continue;
            ReportArcher &a = archers[it.value()];
            // Tests whether an order has been stored, not whether it is nonzero: with rows 0 and
            // then 3 the archer keeps 0.
            if (!a.manualOrder)
                a.manualOrder = o.value(1).toInt();
        }
    }
}

QHash<int, QList<ReportTeamMember>> teamMembers(int compId)
{
    QHash<int, QList<ReportTeamMember>> members;
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT tm.team_id, a.id, a.lastname, a.firstname, a.dropped "
                       "FROM team_members tm "
                       "JOIN teams t ON t.id = tm.team_id JOIN archers a ON a.id = tm.archer_id "
                       "WHERE t.comp_id = ? ORDER BY tm.team_id, a.id"),
        {compId});
    if (!Sql::run(q))
        return members;
    while (q.next()) {
        QList<ReportTeamMember> &list = members[q.value(0).toInt()];
        const int id = q.value(1).toInt();
        // Comparing with the last member is enough because the rows are sorted by team and then
        // archer id, which puts duplicates next to each other. Changing the ORDER BY would break
        // this.
        if (!list.isEmpty() && list.constLast().id == id)
            continue; // entered twice: one member
        list.append({id, q.value(2).toString() + QLatin1Char(' ') + q.value(3).toString(),
                     q.value(4).toInt() != 0});
    }
    return members;
}

QHash<int, int> teamMemberTotals(int compId)
{
    QHash<int, int> totals;
    // The teams are matched in a subquery rather than a join, so an archer who is in two teams, or
    // entered twice in one, is still summed once: rounds of 280 and 290 give 570, not 1140.
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT archer_id, SUM(result) FROM round_results WHERE archer_id IN "
                       "(SELECT tm.archer_id FROM team_members tm JOIN teams t ON "
                       "t.id = tm.team_id WHERE t.comp_id = ?) GROUP BY archer_id"),
        {compId});
    if (Sql::run(q))
        while (q.next())
            totals.insert(q.value(0).toInt(), q.value(1).toInt());
    return totals;
}

} // namespace ReportData
