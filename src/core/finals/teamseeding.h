#pragma once

#include <QList>
#include <QString>

// Seeding of the team and mixed-team brackets of a competition from the teams' stored
// figures: points, tens, inner tens and nines, all descending, then the team id, so that
// equal teams always come out in the same order.
namespace TeamSeeding {

// The teams of one division and gender (both kinds counted together).
struct Group
{
    int category = 0;
    int gender = 0; // 0 men, 1 women, 2 mixed
    int count = 0;
    bool operator==(const Group &o) const
    {
        return category == o.category && gender == o.gender && count == o.count;
    }
};

// The groups that have teams, walking `divisionIds` in order and the genders 0, 1 and 2.
QList<Group> groups(int compId, const QList<int> &divisionIds);

// Team ids of one group and kind in seeding order.
QList<int> ranking(int compId, const QString &ttype, int category, int gender);

struct Request
{
    QString ttype = QStringLiteral("t"); // "t" teams, "m" mixed teams
    // One round for every team of the kind (all divisions and genders together) instead of
    // brackets.
    bool oneRound = false;
    // Clear every bracket of the kind first, not only those being seeded.
    bool clear = false;
    struct Bracket
    {
        int category = 0;
        int gender = 0;
        int pairs = 0; // the first stage: 32 .. 1
    };
    // The brackets to seed (the rows ticked in the dialog).
    QList<Bracket> brackets;
};

// Writes the first stage of the requested brackets in one transaction: the kind's mode in
// comp_final_set, the old entries of the brackets seeded (or of every bracket of the kind,
// with clear or in the one-round mode) with their match scores, and the new entries. The
// other kind's brackets, and brackets of the kind that are not seeded, keep their rows.
// False, with nothing changed and the reason in *error, when a statement failed.
bool seed(int compId, const Request &request, QString *error = nullptr);

} // namespace TeamSeeding
