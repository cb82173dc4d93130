#pragma once

#include "core/appcontext.h"
#include "scoring/bracketstagetable.h"

#include <QJsonArray>
#include <QMap>

// The table of one stage of the individual brackets: one row per archer of the stage under
// division and gender headings, with the target, the five ends, the shoot-off arrows and
// boxes, the set result, the match sum and the winner box. Every edit is stored at once;
// ticking or unticking a winner moves the archers through the bracket.
// Columns: 0 archer id (hidden), 1 name, 2 target, 3-7 ends, 8 shoot-off arrows,
// 9 shoot-off winner, 10 set result, 11 sum, 12 match winner.
class Final : public BracketStageTable
{
    Q_OBJECT
public:
    enum Column {
        IdColumn = 0,
        NameColumn = 1,
        TargetColumn = 2,
        FirstEndColumn = 3,
        LastEndColumn = 7,
        ShootOffColumn = 8,
        DuelColumn = 9,
        SetResultColumn = 10,
        SumColumn = 11,
        WinnerColumn = 12,
        ColumnCount = 13
    };

    Final(QWidget *parent, int stage, int);
    ~Final() override;

    void updateData() override;
    // Ticks (winner 1) or unticks the match of an archer in a stage; opponent_id is only
    // logged. A tick refreshes the tab view and this table.
    void setWinner(int archer_id, int opponent_id, int winner, int final, bool no_delete);
    // The final type (1 cumulative score, 2 set system) of the archer's division in the
    // competition; -1 when none is set.
    int archerFinalType(int archerId) const;
    // The row of an archer, -1 when he is not shown.
    int rowOfArcher(int archerId) const;
    int archerAt(int row) const;

    int stage;
    int compId = 0;
    int sortColumn = WinnerColumn;
    int sortAscending = 1;
    QJsonArray archers;

public slots:
    // Stores an edited cell. (It has the name of the table's own notification, to which it
    // is connected.)
    void cellChanged(int row, int column);
    void headerclicked(int column);

private:
    void connectCells();
    void disconnectCells();
    // Reloads once the current event has been handled (an edit notification must not see
    // its own item deleted), then makes the cell of `column` in the archer's row current
    // and opens its editor, when an archer is given.
    void scheduleReload(int focusArcher = 0, int focusColumn = -1);
    void reportFailure(const QString &what, const QString &why);
    int competitorOf(int archerId) const;

    AppContext *m_app;
    QMap<int, DivizionRecord> m_divisions;
    bool m_reloadPending = false;
    int m_focusArcher = 0;
    int m_focusColumn = -1;
};
