/*
 * Stores teams with their members and works out which archers may still join one. For editing,
 * nextMemberRule() derives the conditions for the next place from the members chosen so far, and
 * candidates() turns them into a query. insert() and update() write the team row first, then the
 * member rows, and finally have TeamPoints sum the figures, in one transaction. The order of the
 * member list matters throughout, since the first member fixes the division and, in a mixed team,
 * the gender of the second.
 */
#include "core/finals/teamstore.h"

#include "core/finals/teampoints.h"
#include "core/sql.h"

#include <QDebug>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace TeamStore {

QString typeForGender(int gender)
{
    return isMixed(gender) ? QStringLiteral("m") : QStringLiteral("t");
}

int memberLimit(int gender)
{
    return isMixed(gender) ? 2 : 3;
}

// An unknown gender gives an empty text, so groupTitle() then ends in the bare separator.
QString genderWord(int gender)
{
    switch (gender) {
    case 0:
        return QStringLiteral("Мужчины");
    case 1:
        return QStringLiteral("Женщины");
    case MixedGender:
        return QStringLiteral("Миксы");
    default:
        return QString();
    }
}

QString groupTitle(const QString &division, int gender)
{
    return division + QStringLiteral(" - ") + genderWord(gender);
}

// Describes who may take the next free place. A negative category or gender in the rule means no
// restriction when candidates() reads it.
CandidateRule nextMemberRule(int gender, int divisionFilter, const QList<Member> &members)
{
    CandidateRule rule;
    rule.mixed = isMixed(gender);
    rule.category = divisionFilter;
    // The first member's division overrides the filter, so later changes of the filter cannot mix
    // divisions within a team.
    if (!members.isEmpty())
        rule.category = members.first().category;
    // With the places taken (3, or 2 in a mixed team) the rule is closed and candidates() returns
    // nothing without a query.
    if (members.size() >= memberLimit(gender)) {
        rule.open = false;
        return rule;
    }
    // The first place of a mixed team is open to both genders (-1). After that 1 - gender picks
    // the other one: a man (0) asks for 1, a woman (1) for 0.
    if (rule.mixed)
        rule.gender = members.isEmpty() ? -1 : 1 - members.first().gender;
    else
        rule.gender = gender;
    return rule;
}

namespace {

// Reads by position, so the query must select kMemberColumns first and in that order.
Member memberFrom(const QSqlQuery &q)
{
    Member m;
    m.id = q.value(0).toInt();
    m.name = q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
    m.category = q.value(3).toInt();
    m.gender = q.value(4).toInt();
    return m;
}

// The names carry the table prefix because load() joins archers with team_members.
const char kMemberColumns[] = "archers.id, archers.lastname, archers.firstname, "
                              "archers.category, archers.gender";

} // namespace

// Archers who may fill the next place, sorted by name. A failed query gives an empty list, just
// like a lack of candidates.
QList<Member> candidates(int compId, int teamId, const CandidateRule &rule,
                         const QList<int> &chosen)
{
    QList<Member> out;
    if (!rule.open)
        return out;
    // Members of the other teams of this kind are taken; the team being edited decides
    // its own members through the editor's list.
    QString sql = QStringLiteral("SELECT ") + QLatin1String(kMemberColumns)
                  + QStringLiteral(" FROM archers WHERE archers.comp_id = ? AND archers.id NOT IN "
                                   "(SELECT tm.archer_id FROM team_members tm INNER JOIN teams t "
                                   "ON t.id = tm.team_id WHERE t.comp_id = ? AND t.ttype = ? "
                                   "AND t.id <> ?)");
    // The bound values follow the marks in the text; the optional conditions below add a mark and
    // its value together to keep the two in step.
    QVariantList binds{compId, compId, rule.mixed ? QStringLiteral("m") : QStringLiteral("t"),
                       teamId};
    if (rule.category >= 0) {
        sql += QStringLiteral(" AND archers.category = ?");
        binds << rule.category;
    }
    if (rule.gender >= 0) {
        sql += QStringLiteral(" AND archers.gender = ?");
        binds << rule.gender;
    }
    sql += QStringLiteral(" ORDER BY archers.lastname, archers.firstname, archers.id");
    QSqlQuery q = Sql::prepared(sql, binds);
    if (!Sql::run(q))
        return out;
    while (q.next()) {
        const Member m = memberFrom(q);
        // Archers already in the editor's list are dropped here, since that list may not be saved
        // yet. Conversely, a stored member taken off the list is offered again, because the query
        // exempts the team being edited.
        if (!chosen.contains(m.id))
            out << m;
    }
    return out;
}

// An unknown id or a failed query gives a default Member.
Member member(int archerId)
{
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT ") + QLatin1String(kMemberColumns)
                                    + QStringLiteral(" FROM archers WHERE archers.id = ?"),
                                {archerId});
    if (Sql::run(q) && q.next())
        return memberFrom(q);
    return {};
}

Team load(int teamId)
{
    Team t;
    QSqlQuery q = Sql::prepared(
        QStringLiteral(
            "SELECT id, comp_id, title, city, category, gender, ttype FROM teams WHERE id = ?"),
        {teamId});
    // A missing team comes back as a default Team.
    if (!Sql::run(q) || !q.next())
        return t;
    t.id = q.value(0).toInt();
    t.compId = q.value(1).toInt();
    t.title = q.value(2).toString();
    t.city = q.value(3).toString();
    t.category = q.value(4).toInt();
    t.gender = q.value(5).toInt();
    // A mixed team stored with another gender by an earlier version is read as what it is.
    if (q.value(6).toString() == QLatin1String("m"))
        t.gender = MixedGender;
    // Sorting by the row id restores the order in which writeMembers() inserted the members, so
    // the first one stays first. Members whose archer row is gone are left out, and saving the
    // loaded team through update() removes their rows.
    QSqlQuery m = Sql::prepared(QStringLiteral("SELECT ") + QLatin1String(kMemberColumns)
                                    + QStringLiteral(" FROM team_members INNER JOIN archers ON "
                                                     "archers.id = team_members.archer_id "
                                                     "WHERE team_members.team_id = ? "
                                                     "ORDER BY team_members.id"),
                                {teamId});
    if (Sql::run(m)) {
        while (m.next())
            t.members << memberFrom(m);
    }
    return t;
}

namespace {

// Adds the member rows in list order. The caller must have removed any old rows first.
bool writeMembers(Sql::Transaction &tr, const Team &team, int teamId)
{
    for (const Member &m : team.members) {
        if (!tr.exec(QStringLiteral(
                         "INSERT INTO team_members (comp_id, team_id, archer_id) VALUES(?,?,?)"),
                     {team.compId, teamId, m.id}))
            return false;
    }
    QString reason;
    // Has to follow the inserts, because the figures are summed over the team_members rows. A
    // failure is passed to the transaction, so the callers learn of it from commit() and can
    // ignore the return value.
    if (!TeamPoints::recomputeInTransaction({teamId}, &reason)) {
        tr.fail(reason);
        return false;
    }
    return true;
}

void keepError(const Sql::Transaction &tr, QString *error)
{
    if (error)
        *error = tr.error();
}

} // namespace

// Returns the new team's id, or 0 when nothing was stored.
int insert(const Team &team, QString *error)
{
    Sql::Transaction tr;
    QSqlQuery q =
        tr.query(QStringLiteral("INSERT INTO teams (comp_id, title, city, category, gender, ttype) "
                                "VALUES(?,?,?,?,?,?)"),
                 {team.compId, team.title, team.city, team.category, team.gender, team.type()});
    // Read before the member inserts, which would replace the last inserted id.
    const int id = tr.ok() ? q.lastInsertId().toInt() : 0;
    // Without a valid id the members would be attached to team 0, so the write is failed instead.
    if (tr.ok() && id <= 0)
        tr.fail(QStringLiteral("the new team has no id"));
    if (tr.ok())
        writeMembers(tr, team, id);
    if (!tr.commit()) {
        keepError(tr, error);
        return 0;
    }
    return id;
}

// Replaces the member list as a whole: the old rows are deleted and the current list is inserted,
// which also takes care of reordered members. The figures are not set by the UPDATE but recomputed
// in writeMembers().
bool update(const Team &team, QString *error)
{
    Sql::Transaction tr;
    tr.exec(QStringLiteral("UPDATE teams SET comp_id = ?, title = ?, city = ?, category = ?, "
                           "gender = ?, ttype = ? WHERE id = ?"),
            {team.compId, team.title, team.city, team.category, team.gender, team.type(), team.id});
    tr.exec(QStringLiteral("DELETE FROM team_members WHERE team_id = ?"), {team.id});
    if (tr.ok())
        writeMembers(tr, team, team.id);
    if (!tr.commit()) {
        keepError(tr, error);
        return false;
    }
    return true;
}

// Deletes the team with its bracket entries, match scores and memberships in one transaction. An
// id that matches no row is no error and returns true.
bool remove(int teamId, QString *error)
{
    Sql::Transaction tr;
    tr.exec(QStringLiteral("DELETE FROM teams WHERE id = ?"), {teamId});
    tr.exec(QStringLiteral("DELETE FROM team_rounds WHERE team_id = ?"), {teamId});
    tr.exec(QStringLiteral("DELETE FROM team_shots WHERE team_id = ?"), {teamId});
    tr.exec(QStringLiteral("DELETE FROM team_members WHERE team_id = ?"), {teamId});
    // Opponents keep their own rows; 0 marks them as having no opponent, as clearing a bracket
    // does in the seeding.
    tr.exec(QStringLiteral("UPDATE team_rounds SET competitor = 0 WHERE competitor = ?"), {teamId});
    if (!tr.commit()) {
        keepError(tr, error);
        return false;
    }
    return true;
}

} // namespace TeamStore
