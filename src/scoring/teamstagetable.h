#pragma once

#include <QString>
#include <QTableWidget>

// The table of one stage of a team or mixed-team bracket, as the tab view sees it. The
// eliminations library provides the table itself (TeamRound); the tab view builds it through
// MainTabWidget::teamRoundFactory, puts it on a tab and refreshes it.
class TeamStageTable : public QTableWidget
{
    Q_OBJECT
public:
    TeamStageTable(QWidget *parent, int stage, int mixed)
        : QTableWidget(parent), m_stage(stage), m_mixed(mixed)
    {}

    int stage() const { return m_stage; }
    int mixed() const { return m_mixed; }
    // Reads the stage's rows from the database into the table.
    virtual void updateData2() = 0;

    int compId = 0;
    // "t" for teams, "m" for mixed teams.
    QString ttype;

signals:
    // Asks the tab view to refresh its tables (direct connection: the refresh has run when
    // the emit returns).
    void updateData(bool update_rounds, bool update_finals, bool update_teams);
    // A change could not be stored; the message says which and why.
    void writeFailed(const QString &message);

public slots:
    // Stores an edited cell; connected to the table's own cellChanged(int,int).
    virtual void cellChangedTeam(int row, int column) = 0;

private:
    int m_stage;
    int m_mixed;
};
