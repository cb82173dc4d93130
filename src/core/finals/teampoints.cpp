#include "core/finals/teampoints.h"

#include "core/api.h"
#include "core/sql.h"

#include <QDebug>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <array>
#include <utility>

namespace TeamPoints {

namespace {

using Figures = std::array<qint64, 4>; // points, tens, extras, nines

QString placeholders(int count)
{
    QStringList marks;
    marks.reserve(count);
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

bool failed(QSqlQuery &q, QString *error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

// Reads the stored and the members' figures of the teams that `teamFilter` (a condition on
// the alias t of teams) selects, in one statement, and writes those that differ. Runs on
// `db`, inside whatever transaction is open there. *teams (when given) receives the teams
// looked at.
bool recomputeWhere(const QString &teamFilter, const QVariantList &binds, QString *error,
                    QList<int> *teams = nullptr, const QSqlDatabase &db = QSqlDatabase::database())
{
    // Withdrawn members and members without an archer row do not count. The counts come
    // from the members' round rows, the figures the results table shows, so a correction
    // made there reaches the team as well.
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT t.id, t.points, t.tens, t.extras, t.nines, SUM(rr.result), "
                       "SUM(rr.tens), SUM(rr.extra_tens), SUM(rr.nines) FROM teams t "
                       "LEFT JOIN team_members tm ON tm.team_id = t.id "
                       "LEFT JOIN archers a ON a.id = tm.archer_id AND COALESCE(a.dropped, 0) = 0 "
                       "LEFT JOIN round_results rr ON rr.archer_id = a.id WHERE ")
            + teamFilter + QStringLiteral(" GROUP BY t.id, t.points, t.tens, t.extras, t.nines"),
        binds, db);
    if (!Sql::run(q))
        return failed(q, error);
    QList<QPair<int, Figures>> changed;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (teams)
            teams->append(id);
        Figures now, want;
        bool nulls = false; // a NULL figure (a row written by hand) reads as 0 and is written
        for (int c = 0; c < 4; ++c) {
            now[size_t(c)] = q.value(1 + c).toLongLong();
            nulls = nulls || q.value(1 + c).isNull();
            want[size_t(c)] = q.value(5 + c).toLongLong();
        }
        if (want != now || nulls)
            changed.append({id, want});
    }
    q.finish();

    if (changed.isEmpty())
        return true;
    QSqlQuery update = Sql::prepared(
        QStringLiteral("UPDATE teams SET points = ?, tens = ?, extras = ?, nines = ? WHERE id = ?"),
        {}, db);
    for (const auto &[id, f] : std::as_const(changed)) {
        for (qint64 v : f)
            update.addBindValue(v);
        update.addBindValue(id);
        if (!Sql::run(update))
            return failed(update, error);
    }
    return true;
}

bool inOwnTransaction(const QString &teamFilter, const QVariantList &binds, QString *error)
{
    Sql::Transaction tr;
    if (!tr.ok()) {
        if (error)
            *error = tr.error();
        return false;
    }
    QString reason;
    if (!recomputeWhere(teamFilter, binds, &reason)) {
        tr.fail(reason);
        if (error)
            *error = tr.error();
        return false;
    }
    if (!tr.commit()) {
        if (error)
            *error = tr.error();
        return false;
    }
    return true;
}

QVariantList idBinds(const QList<int> &ids)
{
    QVariantList binds;
    binds.reserve(ids.size());
    for (int id : ids)
        binds << id;
    return binds;
}

QString idFilter(int count)
{
    return QStringLiteral("t.id IN (") + placeholders(count) + QLatin1Char(')');
}

} // namespace

bool recomputeCompetition(int compId, QString *error)
{
    return inOwnTransaction(QStringLiteral("t.comp_id = ?"), {compId}, error);
}

bool recomputeInTransaction(const QList<int> &teamIds, QString *error)
{
    if (teamIds.isEmpty())
        return true;
    return recomputeWhere(idFilter(int(teamIds.size())), idBinds(teamIds), error);
}

bool recomputeTeamsOf(int archerId, QList<int> *teams, QString *error, const QSqlDatabase &db)
{
    return recomputeWhere(QStringLiteral("t.id IN (SELECT team_id FROM team_members WHERE "
                                         "archer_id = ?)"),
                          {archerId}, error, teams, db);
}

void recomputeTeamsOf(Sql::Transaction &t, int archerId)
{
    QString error;
    if (t.ok() && !recomputeTeamsOf(archerId, nullptr, &error, t.database()))
        t.fail(error);
}

QList<int> teamsOfArchers(const QList<int> &archerIds)
{
    QList<int> teams;
    if (archerIds.isEmpty())
        return teams;
    QVariantList binds;
    for (int id : archerIds)
        binds << id;
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT DISTINCT team_id FROM team_members WHERE archer_id IN (")
            + placeholders(int(archerIds.size())) + QStringLiteral(") ORDER BY team_id"),
        binds);
    if (!Sql::run(q))
        return teams;
    while (q.next())
        teams << q.value(0).toInt();
    return teams;
}

} // namespace TeamPoints

TeamPointsFollower::TeamPointsFollower(API *api, QObject *parent) : QObject(parent)
{
    if (api)
        connect(api, &API::updateResults, this,
                [this](int archerId, int) { archerResultsChanged(archerId); });
}

void TeamPointsFollower::archerResultsChanged(int archerId)
{
    const QList<int> teams = TeamPoints::teamsOfArchers({archerId});
    if (!teams.isEmpty())
        emit teamsChanged(teams);
}
