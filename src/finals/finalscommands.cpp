/*
 * Runs the dialogs for seeding individual brackets and hands their answers to the Seeding and
 * TargetLayout rules. seedIndividual goes in one direction: it reads a snapshot, lets the operator
 * pick brackets, asks for the order inside each tie group, and writes last. Until that write, the
 * answers live in the snapshot and the plan in memory, which is why a Cancel can simply return.
 * The other functions are thin: they pass a call on, word a result or build a table.
 */
#include "finals/finalscommands.h"

#include "core/finals/seeding.h"
#include "finals/final.h"
#include "finals/finals.h"
#include "finals/finalsort.h"

#include <QCheckBox>
#include <QDebug>
#include <QTime>

namespace FinalsCommands {

Outcome seedIndividual(int compId, const QList<DivizionRecord> &divisions, QString *error)
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << compId;
    // One snapshot for the whole run: series that tablets send while the dialogs are open
    // cannot make the tie groups and the seeded ranking disagree.
    QString readError;
    Seeding::Snapshot snapshot = Seeding::Snapshot::read(compId, &readError);
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return Outcome::Failed;
    }
    const QHash<int, QHash<int, int>> counts = snapshot.counts(divisions);
    qDebug() << "counts" << counts;

    // Divisions flagged one_gender "1" are ranked with the genders merged; the flag travels with
    // each bracket into ranking().
    QSet<int> merged;
    for (const DivizionRecord &d : divisions) {
        if (d.value(QStringLiteral("one_gender")) == QLatin1String("1"))
            merged.insert(d.value(QStringLiteral("id")).toInt());
    }

    // The inner block closes the bracket dialog before the first tie dialog opens, so everything
    // needed from it is copied into the plan here.
    Seeding::Plan plan;
    {
        Finals dialog(counts, false, nullptr);
        if (dialog.exec() != QDialog::Accepted)
            return Outcome::Cancelled;
        plan.clearAll = dialog.clearData->isChecked();
        // Each row of the dialog is the bracket it was built for.
        for (int k = 0; k < dialog.rows().size(); ++k) {
            if (!dialog.isChecked(k))
                continue;
            const Finals::Row &row = dialog.rows().at(k);
            plan.brackets.append(
                {{row.category, row.gender}, merged.contains(row.category), dialog.pairsOf(k)});
        }
    }

    // Each tie group gets its own dialog. Cancelling the third one also drops the orders typed in
    // the first two, since they have only reached the snapshot.
    for (const Seeding::Choice &choice : std::as_const(plan.brackets)) {
        const QList<QList<Seeding::Entrant>> groups =
            Seeding::tieGroups(snapshot.ranking(choice.key, choice.mergedGenders));
        for (const QList<Seeding::Entrant> &group : groups) {
            QStringList ids;
            for (const Seeding::Entrant &e : group)
                ids << QString::number(e.id);
            qDebug() << "tie" << ids;
            FinalSort dialog({group}, nullptr);
            if (dialog.exec() != QDialog::Accepted)
                return Outcome::Cancelled;
            // The answers must be read while this group's dialog still exists; it is destroyed at
            // the end of the iteration.
            for (const Seeding::Entrant &e : group) {
                snapshot.setOrder(e.id, dialog.orderOf(e.id), dialog.commentOf(e.id));
                plan.orderedIds.append(e.id);
            }
        }
    }

    if (!Seeding::write(snapshot, plan, error))
        return Outcome::Failed;
    return Outcome::Stored;
}

bool assignTargets(int compId, const QList<DivizionRecord> &divisions,
                   TargetLayout::Outcome *outcome, QString *error)
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << compId;
    return TargetLayout::assign(compId, divisions, outcome, error);
}

QString targetsMessage(const TargetLayout::Outcome &outcome)
{
    // With 12 pairs placed and none left over the short text is used; with 12 placed and 3 left
    // over the message names both figures.
    if (outcome.pairsWithoutTarget == 0)
        return QStringLiteral("Пары распределены по щитам: %1").arg(outcome.pairsPlaced);
    return QStringLiteral("Пары распределены по щитам: %1, без щита осталось пар: %2")
        .arg(outcome.pairsPlaced)
        .arg(outcome.pairsWithoutTarget);
}

BracketStageTable *makeStageTable(QWidget *parent, int stage, int compId, const QJsonArray &archers)
{
    // The constructor does not receive the competition or the archers, so both are set before the
    // table is handed out.
    auto *table = new Final(parent, stage, 0);
    table->compId = compId;
    table->archers = archers;
    return table;
}

} // namespace FinalsCommands
