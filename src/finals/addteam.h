#pragma once

#include "core/finals/teamstore.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class Ui_AddTeam;

// The team editor: title, city, division, gender and the members of a team or a mixed
// team, chosen one by one from a pop-up menu of the competition's archers. It reads the
// database to offer candidates and writes nothing; the caller stores what it holds.
//
// The gender decides the kind: "Миксы" is a mixed team of a man and a woman, the other two a
// team of three archers of that gender. Every member is of the team's division; while the
// list holds members the division and gender stay as the members have them.
class AddTeam : public QDialog
{
    Q_OBJECT
public:
    AddTeam(int competitionId, int mixed, QWidget *parent = nullptr);
    ~AddTeam() override;

    // The team being edited (0 for a new team): its stored members may be chosen again.
    void setTeamId(int teamId) { m_teamId = teamId; }
    // Appends a member (a stored one when a team is edited); it counts toward the limit.
    void appendMember(const TeamStore::Member &member);
    const QList<TeamStore::Member> &members() const { return m_members; }
    // The division (the category combo box's item data) and the gender index chosen.
    int categoryId() const;
    int genderIndex() const;
    void selectCategory(int divisionId);
    // The rule the next pop-up menu follows.
    TeamStore::CandidateRule candidateRule() const;

    // The archer ids of the members, as text, in the order of the member list.
    QStringList ids;
    Ui_AddTeam *ui;

public slots:
    void addArcher();
    void delArcher();
    void changeCategory();
    void changeGender();

private:
    void updateState();

    int m_compId;
    int m_mixed;
    int m_teamId = 0;
    int m_divisionFilter = -1;
    int m_genderIndex = 0;
    QList<TeamStore::Member> m_members;
};
