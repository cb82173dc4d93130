/*
 * Connects the team dialogs to the team storage and seeding rules. Adding and editing share one
 * path: the AddTeam editor is run, teamFrom() turns its fields into a record, and TeamStore writes
 * it. Seeding instead counts the teams per category and gender, shows the counts in the bracket
 * dialog and passes the choices on as a single request. In all three a cancelled dialog returns
 * before any call that writes.
 */
#include "finals/teamcommands.h"

#include "core/finals/teamseeding.h"
#include "core/finals/teamstore.h"
#include "finals/addteam.h"
#include "finals/finals.h"
#include "ui_addteam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>

namespace TeamCommands {

namespace {

// The id is not set here: a new team has none yet, and editTeam() has to add it.
TeamStore::Team teamFrom(const AddTeam &editor, int compId)
{
    TeamStore::Team t;
    t.compId = compId;
    t.title = editor.ui->title->text();
    t.city = editor.ui->city->text();
    t.category = editor.categoryId();
    t.gender = editor.genderIndex();
    t.members = editor.members();
    return t;
}

} // namespace

MainTabWidget::TeamEdit addTeam(QWidget *parent, int compId, int mix)
{
    AddTeam editor(compId, mix, parent);
    // Cancel returns a default-constructed result, so no error text is set for it.
    if (editor.exec() != QDialog::Accepted)
        return {};
    MainTabWidget::TeamEdit outcome;
    outcome.stored = TeamStore::insert(teamFrom(editor, compId), &outcome.error) > 0;
    return outcome;
}

MainTabWidget::TeamEdit editTeam(QWidget *parent, int compId, int teamId)
{
    // An id of 0 in the loaded record means there is no team to edit, and the editor is not
    // opened.
    const TeamStore::Team stored = TeamStore::load(teamId);
    if (stored.id == 0)
        return {};
    // The caller does not say whether the team is mixed; this is worked out from the stored
    // gender, which also serves as the index in the gender list.
    AddTeam editor(compId, TeamStore::isMixed(stored.gender) ? 1 : 0, parent);
    editor.setTeamId(teamId);
    editor.ui->title->setText(stored.title);
    editor.ui->city->setText(stored.city);
    editor.selectCategory(stored.category);
    editor.ui->gender->setCurrentIndex(stored.gender);
    for (const TeamStore::Member &m : stored.members)
        editor.appendMember(m);
    if (editor.exec() != QDialog::Accepted)
        return {};
    // The record is rebuilt from the editor, so without the next line the update would not know
    // which team it belongs to.
    TeamStore::Team team = teamFrom(editor, compId);
    team.id = teamId;
    MainTabWidget::TeamEdit outcome;
    outcome.stored = TeamStore::update(team, &outcome.error);
    return outcome;
}

SeedOutcome seedTeams(int compId, const QList<DivizionRecord> &divisions, QString *error)
{
    QList<int> divisionIds;
    // A division with an empty id is skipped; converted to a number it would become category 0.
    for (const DivizionRecord &d : divisions) {
        if (!d.value(QStringLiteral("id")).isEmpty())
            divisionIds << d.value(QStringLiteral("id")).toInt();
    }
    QHash<int, QHash<int, int>> counts;
    for (const TeamSeeding::Group &g : TeamSeeding::groups(compId, divisionIds))
        counts[g.category][g.gender] = g.count;

    Finals dialog(counts, true, nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return SeedOutcome::Cancelled;

    TeamSeeding::Request request;
    // Only the second entry of the list selects "m"; any other index, including -1 for no
    // selection, gives "t".
    request.ttype =
        dialog.teamType->currentIndex() == 1 ? QStringLiteral("m") : QStringLiteral("t");
    request.oneRound = dialog.oneRound->isChecked();
    request.clear = dialog.clearData->isChecked();
    qDebug() << "ttype:" << request.ttype << request.oneRound;
    // The index k must mean the same row in rows(), isChecked() and pairsOf(), so the list is
    // walked by index.
    for (int k = 0; k < dialog.rows().size(); ++k) {
        if (dialog.isChecked(k))
            request.brackets.append(
                {dialog.rows().at(k).category, dialog.rows().at(k).gender, dialog.pairsOf(k)});
    }
    return TeamSeeding::seed(compId, request, error) ? SeedOutcome::Stored : SeedOutcome::Failed;
}

} // namespace TeamCommands
