#pragma once

#include <QTableWidget>

// The teams (mix 0) or the mixed teams (mix 1) of the current competition, under heading
// rows per division and gender, with their stored points and their members. Read-only; a
// double click opens the team editor through the tab view.
// Columns: 0 id (hidden), 1 title, 2 city, 3 points, 4 members.
class Teams : public QTableWidget
{
    Q_OBJECT
public:
    Teams(QWidget *parent, int mix);

    // Re-reads the rows of the competition.
    void updateData();
    int mix() const { return m_mix; }
    // The team id of a row; 0 for a heading row or no row.
    int teamIdAt(int row) const;

    int compId = 0;

private:
    int m_mix;
};
