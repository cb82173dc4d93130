#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class API;

// A team's qualification figures (points, tens, inner tens and nines in the `teams` row)
// are the sums of its members' round results. They are kept current here: after a team is
// saved, after a member's series is stored (at the desk or by a tablet), after a member is
// withdrawn or deleted. Members that are withdrawn (`archers.dropped`) or no longer exist
// do not count.
namespace TeamPoints {

// Recomputes the figures of the given teams in one transaction: the members' sums are read
// set-wise and only the teams whose figures changed are written. An empty list does nothing.
bool recompute(const QList<int> &teamIds, QString *error = nullptr);
// The same for every team of a competition.
bool recomputeCompetition(int compId, QString *error = nullptr);
// The same inside a write that the caller has begun on the default connection (and commits
// or rolls back itself).
bool recomputeInTransaction(const QList<int> &teamIds, QString *error = nullptr);
// The same for the teams of an archer, inside a write open on `db` (the series write runs on
// a connection of its own); *teams (when given) receives them.
bool recomputeTeamsOf(int archerId, QList<int> *teams, QString *error = nullptr,
                      const QSqlDatabase &db = QSqlDatabase::database());
// The teams (of any kind) that have one of the archers as a member.
QList<int> teamsOfArchers(const QList<int> &archerIds);

} // namespace TeamPoints

// Follows the data service: every series stored has recomputed the teams of its archer in the
// series' own transaction (the series write does it, see SeriesStore), so the stored figures
// never lag behind the members' results; this tells the listeners which teams those were.
// Other changes of a member's results (a withdrawal, a corrected round total) come through
// archerResultsChanged(). Listeners that show the figures learn it through teamsChanged().
class TeamPointsFollower : public QObject
{
    Q_OBJECT
public:
    explicit TeamPointsFollower(API *api, QObject *parent = nullptr);

signals:
    // The figures of these teams were recomputed.
    void teamsChanged(const QList<int> &teamIds);

public slots:
    // Recomputes the teams of the archer in a transaction of their own.
    void archerResultsChanged(int archerId);
};
