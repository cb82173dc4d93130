/*
 * Builds the member list of a team from picks in a pop-up menu. A press of the add button asks
 * candidateRule() who may come next, offers the matching archers and hands the pick to
 * appendMember(). The list widget, ids and m_members run in parallel, index for index, so every
 * insertion and removal must touch all three. m_divisionFilter and m_genderIndex hold what the
 * rule works with, and updateState() locks or frees the controls after a change of members or
 * gender.
 */
#include "finals/addteam.h"

#include "ui_addteam.h"

#include "core/appcontext.h"

#include <QCursor>
#include <QDebug>
#include <QIcon>
#include <QMenu>

AddTeam::AddTeam(int competitionId, int mixed, QWidget *parent)
    : QDialog(parent), ui(new Ui_AddTeam), m_compId(competitionId), m_mixed(mixed)
{
    ui->setupUi(this);
    ui->addArcher->setIcon(QIcon(QStringLiteral(":/images/images/plus.png")));
    ui->delArcher->setIcon(QIcon(QStringLiteral(":/images/images/minus.png")));
    connect(ui->addArcher, &QPushButton::pressed, this, &AddTeam::addArcher);
    connect(ui->delArcher, &QPushButton::pressed, this, &AddTeam::delArcher);

    // The combo boxes are filled and preset before their signals are connected, so
    // changeCategory() and changeGender() don't run here; the two fields they maintain are set by
    // hand instead.
    ui->category->clear();
    for (const DivizionRecord &d : AppContext::instance()->divizions())
        ui->category->addItem(d.value(QStringLiteral("name")), d.value(QStringLiteral("id")));
    m_divisionFilter = categoryId();
    m_genderIndex = ui->gender->currentIndex();
    if (m_mixed == 1) {
        ui->gender->setCurrentIndex(TeamStore::MixedGender);
        m_genderIndex = TeamStore::MixedGender;
    }
    connect(ui->category, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AddTeam::changeCategory);
    connect(ui->gender, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AddTeam::changeGender);
}

AddTeam::~AddTeam()
{
    delete ui;
}

int AddTeam::categoryId() const
{
    // An empty combo box has no current data and gives -1.
    const QVariant data = ui->category->currentData();
    return data.isValid() ? data.toString().toInt() : -1;
}

int AddTeam::genderIndex() const
{
    return ui->gender->currentIndex();
}

void AddTeam::selectCategory(int divisionId)
{
    for (int i = 0; i < ui->category->count(); ++i) {
        if (ui->category->itemData(i).toString().toInt() == divisionId) {
            // A change of index also runs changeCategory() through the signal. An id that no item
            // carries leaves the selection alone.
            ui->category->setCurrentIndex(i);
            return;
        }
    }
}

void AddTeam::changeCategory()
{
    m_divisionFilter = categoryId();
}

void AddTeam::changeGender()
{
    m_genderIndex = genderIndex();
    // The member limit depends on the gender, so the add button has to be judged again.
    updateState();
}

TeamStore::CandidateRule AddTeam::candidateRule() const
{
    return TeamStore::nextMemberRule(m_genderIndex, m_divisionFilter, m_members);
}

void AddTeam::addArcher()
{
    // Archers already in the list are passed along with the rule, as the database doesn't know
    // about picks not yet stored.
    QList<int> chosenIds;
    for (const TeamStore::Member &m : std::as_const(m_members))
        chosenIds << m.id;
    const QList<TeamStore::Member> offered =
        TeamStore::candidates(m_compId, m_teamId, candidateRule(), chosenIds);
    if (offered.isEmpty())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("teamCandidates"));
    for (const TeamStore::Member &m : offered) {
        QAction *a = menu.addAction(m.name);
        a->setData(QString::number(m.id));
    }
    // Blocks until the menu closes; closing it without a pick gives a null action.
    QAction *chosen = menu.exec(QCursor::pos());
    if (!chosen || chosen->data().toString().isEmpty())
        return;
    const int id = chosen->data().toString().toInt();
    for (const TeamStore::Member &m : offered) {
        if (m.id == id) {
            appendMember(m);
            return;
        }
    }
}

// The limit isn't checked here: it acts only through the add button, which updateState() disables.
// An archer already listed is ignored.
void AddTeam::appendMember(const TeamStore::Member &member)
{
    if (ids.contains(QString::number(member.id)))
        return;
    ui->archers->addItem(member.name);
    ids << QString::number(member.id);
    m_members << member;
    // The team is of its members' division: the combo box follows the first member.
    if (m_members.size() == 1 && member.category != categoryId())
        selectCategory(member.category);
    // Taken from the member and not from the combo box, which keeps its old division when it has
    // no item for this one.
    m_divisionFilter = m_members.first().category;
    updateState();
}

void AddTeam::delArcher()
{
    const int row = ui->archers->currentRow();
    if (row < 0 || row >= m_members.size())
        return;
    // takeItem() hands the item over to the caller, hence the delete.
    delete ui->archers->takeItem(row);
    ids.removeAt(row);
    m_members.removeAt(row);
    if (m_members.isEmpty())
        m_divisionFilter = -1;
    updateState();
}

void AddTeam::updateState()
{
    const bool hasMembers = !m_members.isEmpty();
    // Members and the team's division and gender must agree: they change only while the
    // list is empty.
    ui->category->setEnabled(!hasMembers);
    ui->gender->setEnabled(!hasMembers);
    ui->addArcher->setEnabled(m_members.size() < TeamStore::memberLimit(m_genderIndex));
}
