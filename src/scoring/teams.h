#pragma once

#include <QHash>
#include <QString>
#include <QTableWidget>

// The group headings of a team list read in division and gender order: one before the first
// team and before every team of another division or gender. The division names are read
// when it is made, so a refresh shows a division added or renamed meanwhile.
class TeamGroupHeadings
{
public:
    TeamGroupHeadings();
    // Puts the heading (spanning `span` columns from `column`) at `row` when the team starts
    // a group. Returns the row for the team itself.
    int place(QTableWidget *table, int row, int column, int span, int category, int gender);

private:
    QHash<QString, QString> m_names;
    bool m_first = true;
    int m_category = 0;
    int m_gender = 0;
};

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
