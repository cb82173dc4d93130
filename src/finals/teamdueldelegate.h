#pragma once

#include "core/finals/matchscores.h"
#include "scoring/serieeditdelegate.h"

class TeamRound;

// The shoot-off column of a team match table: three arrow fields, stored as `team_shots`
// rows of series 5 of the team in the stage (they never count in the sum of the ends). The
// cell shows the arrows joined by commas.
class TeamDuelDelegate : public SerieEditDelegate
{
    Q_OBJECT
public:
    explicit TeamDuelDelegate(QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

    // The series number of shoot-off arrows.
    static constexpr int ShootOffSerie = MatchScores::TeamShootOffSerie;
};
