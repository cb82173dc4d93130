#pragma once

#include "scoring/teamstagetable.h"

#include <QHash>
#include <QString>

// One stage of a team or mixed-team bracket: every team entered in the stage, grouped by
// division and gender and ordered by match, with its target, the four ends, the set result,
// the sum of the ends, the shoot-off arrows and the shoot-off and winner ticks. Every edit is
// stored at once; ticking a winner moves the team on through the bracket (TeamProgression).
// Columns: 0 team id (hidden), 1 title, 2 target, 3-6 ends 1-4, 7 set result, 8 sum of the
// ends, 9 shoot-off arrows, 10 shoot-off tick, 11 winner tick.
class TeamRound : public TeamStageTable
{
    Q_OBJECT
public:
    enum Column {
        IdColumn = 0,
        TitleColumn = 1,
        TargetColumn = 2,
        FirstEndColumn = 3,
        LastEndColumn = 6,
        SetResultColumn = 7,
        SumColumn = 8,
        ShootOffColumn = 9,
        ShootOffWinnerColumn = 10,
        WinnerColumn = 11,
        ColumnCount = 12
    };

    TeamRound(QWidget *parent, int stage, int mixed);

    void updateData2() override;
    // The team id of a row; 0 for a heading row or no row.
    int teamIdAt(int row) const;
    // The row of a team; -1 when it is not in the stage.
    int rowOfTeam(int teamId) const;

public slots:
    void cellChangedTeam(int row, int column) override;

private:
    // Asks the tab view to refresh the team tables once the change has been delivered (the
    // refresh rebuilds the items, the changed one among them), then, when teamId is given,
    // opens the editor of that team's cell in `column`.
    void refreshLater(int teamId = 0, int column = -1);
    // Stores an end score; false when the text is no score the end can make (refused with a
    // message, nothing stored).
    bool storeEnd(int teamId, int serie, const QString &text);
    void storeField(int teamId, const char *column, const QVariant &value);
    void reportFailure(const QString &error);
    // A typed value the cell does not take: the message says what and why, and the table
    // shows what is stored again.
    void refuse(const QString &what, const QString &why);
};
