#pragma once

#include "core/appcontext.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

class QSettings;

// What the row builders of the printed documents need besides the database: the
// competition, the divisions in display order, the settings holding the column options and
// the titles of the groups.
struct ReportContext
{
    int compId = 0;
    QList<DivizionRecord> divisions; // display order
    QSettings *settings = nullptr;

    // The context of the application: its divisions and settings.
    static ReportContext current(int compId);

    bool oneGender(int category) const;
    // The division's name, and unless the division is one-gender, " - " and "Мужчины"
    // (gender 0), "Микс" (2) or "Женщины" (any other).
    QString groupTitle(int category, int gender) const;
    // The groups of a division in the archer documents, each a heading gender and the
    // genders it holds: both genders together for a one-gender division (headed as men),
    // else men and then women.
    QList<QPair<int, QList<int>>> genderGroups(int category) const;
    // The discipline title of the group for the qualification (final false) or the
    // eliminations (final true).
    QString disciplineTitle(int category, int gender, bool final = false) const;
};

// One archer of a competition with the columns the documents print and, when asked for,
// the sums of the archer's round results and the manual order among tied archers.
struct ReportArcher
{
    int id = 0;
    QString lastname; // family name
    QString firstname;
    QString middlename;
    QString target;
    QString city;
    QString region;
    QString bdate; // "dd.MM.yyyy"
    QString dept;
    QString school;
    QString droppedComment;
    int category = 0;
    int gender = 0;
    int shift = 1;
    int level = 0;
    int resultLevel = 0;
    bool dropped = false;

    bool hasResults = false; // at least one round_results row
    int sum = 0;
    int tens = 0;
    int nines = 0;
    int extras = 0;
    QMap<int, int> roundTotals; // round number -> total
    std::optional<int> manualOrder;

    QString birthyear() const { return bdate.mid(6, 4); }
};

// A member of a team as the team documents print it.
struct ReportTeamMember
{
    int id = 0;           // the archer
    QString name;         // family name and first name
    bool dropped = false; // withdrawn: listed, but not counted in the team's figures
};

namespace ReportData {

// Every archer of the competition, in id order: one statement.
QList<ReportArcher> archers(int compId);
// Adds the round results and the manual order: one statement each for the whole
// competition.
void addResults(int compId, QList<ReportArcher> &archers);
// The members of every team of the competition by team id, in archer id order; an archer
// entered twice in a team is one member. One statement.
QHash<int, QList<ReportTeamMember>> teamMembers(int compId);
// The qualification totals of the archers in the competition's teams by archer id; an
// archer without any result has none. One statement.
QHash<int, int> teamMemberTotals(int compId);

} // namespace ReportData
