/*
 * Edits a team's shoot-off arrows in the team stage table, using the same three-field editor as
 * the individual matches. createEditor() loads the stored arrows and notes the team in the editor;
 * setModelData() checks the fields, replaces the rows in one transaction and updates the cell
 * last. The table supplies the competition and the stage for both steps.
 */
#include "finals/teamdueldelegate.h"

#include "core/sql.h"
#include "finals/matchdelegates.h"
#include "finals/teamround.h"
#include "scoring/serieedit.h"

#include <QDebug>
#include <QSqlQuery>
#include <QStringList>

TeamDuelDelegate::TeamDuelDelegate(QObject *parent) : SerieEditDelegate(parent) {}

QWidget *TeamDuelDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    TeamRound *table = enclosing<TeamRound>(parent);
    // The table is tested before it is asked for the team, and a row without a team gives 0, so no
    // editor opens on it.
    const int teamId = table && index.isValid() ? table->teamIdAt(index.row()) : 0;
    if (teamId <= 0)
        return nullptr;
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT result FROM team_shots WHERE comp_id = ? "
                                               "AND team_id = ? AND final = ? AND serie >= ? "
                                               "ORDER BY id"),
                                {table->compId, teamId, table->stage(), ShootOffSerie});
    SerieEdit *editor = shootOffEditor(parent, q);
    // The archerId member carries the team id here; setModelData() relies on it to address the
    // right rows.
    editor->archerId = teamId;
    editor->serie = ShootOffSerie;
    editor->round = table->stage();
    return ready(editor);
}

void TeamDuelDelegate::setModelData(QWidget *w, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    auto *editor = qobject_cast<SerieEdit *>(w);
    TeamRound *table = enclosing<TeamRound>(w);
    if (!editor || !table)
        return;
    QList<int> arrows;
    QString why;
    // Checked before the transaction starts, so the arrows already stored survive a refused entry.
    if (!shootOffArrows(editor, &arrows, &why)) {
        // Nothing is stored, and the cell keeps showing the stored arrows.
        emit table->writeFailed(QStringLiteral("Перестрелка не сохранена, ") + why);
        return;
    }
    QStringList stored;
    Sql::Transaction tr;
    // The delete takes the same range as the query that filled the editor, so each row that could
    // have been shown is replaced. With an empty arrow list the delete alone remains and the
    // shoot-off is cleared.
    tr.exec(QStringLiteral("DELETE FROM team_shots WHERE comp_id = ? AND team_id = ? AND "
                           "final = ? AND serie >= ?"),
            {table->compId, editor->archerId, table->stage(), ShootOffSerie});
    for (const int value : std::as_const(arrows)) {
        tr.exec(QStringLiteral("INSERT INTO team_shots (comp_id, team_id, final, serie, result) "
                               "VALUES (?,?,?,?,?)"),
                {table->compId, editor->archerId, table->stage(), ShootOffSerie, value});
        stored << QString::number(value);
    }
    if (!tr.commit()) {
        qWarning() << "shoot-off arrows not stored:" << tr.error();
        return; // the cell keeps showing what is stored
    }
    // Reached only after the commit, so the cell does not show arrows that were not stored.
    model->setData(index, stored.join(QLatin1Char(',')), Qt::EditRole);
}
