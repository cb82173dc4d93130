#pragma once

#include <QList>
#include <QString>

// Teams and mixed teams of a competition: their rows in `teams` and `team_members`, and the
// rules of who may join a team.
//
// A team is three archers of one division and gender; a mixed team is a man and a woman of
// one division. The kind of a team always follows its gender: gender 2 ("Миксы") is a mixed
// team (`ttype` "m"), genders 0 and 1 a team (`ttype` "t").
namespace TeamStore {

constexpr int MixedGender = 2;

inline bool isMixed(int gender)
{
    return gender == MixedGender;
}
// The `ttype` of a team of this gender: "m" for mixed teams, else "t".
QString typeForGender(int gender);
// How many members a team of this gender takes.
int memberLimit(int gender);
// The word for a gender in team headings: "Мужчины", "Женщины", "Миксы"; "" for others.
QString genderWord(int gender);
// The heading of a group of teams: the division's name, " - " and the gender's word.
QString groupTitle(const QString &division, int gender);

struct Member
{
    int id = 0;
    QString name; // last name, a blank, first name
    int category = 0;
    int gender = 0;
    bool operator==(const Member &o) const
    {
        return id == o.id && name == o.name && category == o.category && gender == o.gender;
    }
};

// Who may join next: archers of `category` (-1: any division) and `gender` (-1: either);
// nobody once the team is full.
struct CandidateRule
{
    bool open = true;
    int category = -1;
    int gender = -1;
    bool mixed = false;
};

// The rule for the next member of a team of `gender` (the editor's gender choice) whose
// members are `members`, with the editor's division filter (-1: any). A team takes archers
// of its own gender; a mixed team takes anyone first and then someone of the other gender.
CandidateRule nextMemberRule(int gender, int divisionFilter, const QList<Member> &members);

// The archers of the competition that the rule admits, leaving out those already chosen and
// those who are members of another team of the same kind (an archer may be in one team and
// in one mixed team). `teamId` is the team being edited (0 for a new one): its stored members
// are free to be chosen again. Ordered by last and first name.
QList<Member> candidates(int compId, int teamId, const CandidateRule &rule,
                         const QList<int> &chosen);

// One archer as a member (id 0 when there is no such archer).
Member member(int archerId);

struct Team
{
    int id = 0;
    int compId = 0;
    QString title;
    QString city;
    int category = 0;
    int gender = 0;
    QList<Member> members;
    QString type() const { return typeForGender(gender); }
};

// The stored team with its members in the order they were stored (id 0 when there is none).
Team load(int teamId);

// Stores a new team with its members and its figures (TeamPoints) in one transaction; returns
// the new id, or 0 with the reason in *error when nothing was stored.
int insert(const Team &team, QString *error = nullptr);
// Rewrites the team's row and members and recomputes its figures in one transaction.
bool update(const Team &team, QString *error = nullptr);
// Deletes the team with its members, its bracket rows and its match scores; bracket rows of
// other teams that named it as their opponent are left without one.
bool remove(int teamId, QString *error = nullptr);

} // namespace TeamStore
