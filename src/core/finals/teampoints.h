#pragma once

#include <QList>
#include <QObject>
#include <QString>

class API;

// A team's qualification figures (points, tens, inner tens and nines in the `teams` row)
// are the sums of its members' round results. They are kept current here: after a team is
// saved, after a member's series is stored (at the desk or by a tablet), after a member is
// withdrawn or deleted. Members that are withdrawn (`archers.dropped`) or no longer exist
// do not count.
namespace TeamPoints {

// Recomputes the figures of the given teams with one statement. An empty list does nothing.
bool recompute(const QList<int> &teamIds, QString *error = nullptr);
// Recomputes every team of a competition with one statement.
bool recomputeCompetition(int compId, QString *error = nullptr);
// The teams (of any kind) that have one of the archers as a member.
QList<int> teamsOfArchers(const QList<int> &archerIds);

// The statement text of recompute() for `count` team ids (or, with count 0, for a whole
// competition); exposed so that a write of several statements can run it inside its own
// transaction.
QString recomputeStatement(int count);

} // namespace TeamPoints

// Follows the data service: every stored series recomputes the teams of its archer at once,
// so that the stored figures never lag behind the members' results. Listeners that show
// the figures learn it through teamsChanged().
class TeamPointsFollower : public QObject
{
    Q_OBJECT
public:
    explicit TeamPointsFollower(API *api, QObject *parent = nullptr);

signals:
    // The figures of these teams were recomputed.
    void teamsChanged(const QList<int> &teamIds);

public slots:
    void archerResultsChanged(int archerId);
};
