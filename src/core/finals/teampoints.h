#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class API;
namespace Sql {
class Transaction;
}

// A team's qualification figures (points, tens, inner tens and nines in the `teams` row)
// are the sums of its members' round results. Every write that changes what counts for a
// team recomputes the figures inside its own transaction: saving the team, storing a
// member's series (at the desk or from a tablet), correcting a member's round total or
// counts, withdrawing or deleting a member. So a write that cannot update its teams is not
// stored at all. Members that are withdrawn (`archers.dropped`) or no longer exist do not
// count.
namespace TeamPoints {

// Recomputes the figures of every team of a competition in one transaction: the members'
// sums are read set-wise and only the teams whose figures changed are written.
bool recomputeCompetition(int compId, QString *error = nullptr);
// The same for the given teams, inside a write that the caller has begun on the default
// connection (and commits or rolls back itself). An empty list does nothing.
bool recomputeInTransaction(const QList<int> &teamIds, QString *error = nullptr);
// The same for the teams of an archer, inside a write open on `db` (the series write runs on
// a connection of its own); *teams (when given) receives them.
bool recomputeTeamsOf(int archerId, QList<int> *teams, QString *error = nullptr,
                      const QSqlDatabase &db = QSqlDatabase::database());
// The same inside the write `t` (which a failure fails, so that it stores nothing); does
// nothing once `t` has failed.
void recomputeTeamsOf(Sql::Transaction &t, int archerId);
// The teams (of any kind) that have one of the archers as a member.
QList<int> teamsOfArchers(const QList<int> &archerIds);

} // namespace TeamPoints

// Tells the listeners that show team figures which teams changed. The figures themselves
// were recomputed by the write that changed the member's results, in its transaction (see
// above); this only names the archer's teams once that write has been stored: after every
// series the data service stores, and through archerResultsChanged() after a withdrawal or
// a corrected round total or count.
class TeamPointsFollower : public QObject
{
    Q_OBJECT
public:
    explicit TeamPointsFollower(API *api, QObject *parent = nullptr);

signals:
    // The figures of these teams may have changed.
    void teamsChanged(const QList<int> &teamIds);

public slots:
    // A change of the archer's results was stored (with its teams' figures): announces the
    // archer's teams.
    void archerResultsChanged(int archerId);
};
