#include "core/finals/teampoints.h"

#include "core/api.h"
#include "core/sql.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace TeamPoints {

namespace {

// One figure of a team: the sum of a round_results column over the members that count.
QString memberSum(const char *column)
{
    return QStringLiteral("(SELECT COALESCE(SUM(rr.%1),0) FROM team_members tm "
                          "INNER JOIN archers a ON a.id = tm.archer_id "
                          "INNER JOIN round_results rr ON rr.archer_id = tm.archer_id "
                          "WHERE tm.team_id = teams.id AND COALESCE(a.dropped,0) = 0)")
        .arg(QLatin1String(column));
}

QString placeholders(int count)
{
    QStringList marks;
    marks.reserve(count);
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

bool run(const QString &sql, const QVariantList &binds, QString *error)
{
    QSqlQuery q = Sql::prepared(sql, binds);
    if (Sql::run(q))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

QString recomputeStatement(int count)
{
    // The counts come from the members' round rows, the figures the results table shows,
    // so a correction made there reaches the team as well.
    const QString set = QStringLiteral("UPDATE teams SET points = ") + memberSum("result")
                        + QStringLiteral(", tens = ") + memberSum("tens")
                        + QStringLiteral(", extras = ") + memberSum("extra_tens")
                        + QStringLiteral(", nines = ") + memberSum("nines");
    if (count <= 0)
        return set + QStringLiteral(" WHERE comp_id = ?");
    return set + QStringLiteral(" WHERE id IN (") + placeholders(count) + QLatin1Char(')');
}

bool recompute(const QList<int> &teamIds, QString *error)
{
    if (teamIds.isEmpty())
        return true;
    QVariantList binds;
    binds.reserve(teamIds.size());
    for (int id : teamIds)
        binds << id;
    return run(recomputeStatement(int(teamIds.size())), binds, error);
}

bool recomputeCompetition(int compId, QString *error)
{
    return run(recomputeStatement(0), {compId}, error);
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
    if (teams.isEmpty())
        return;
    QString error;
    if (!TeamPoints::recompute(teams, &error))
        qWarning() << "team points not recomputed for archer" << archerId << error;
    emit teamsChanged(teams);
}
