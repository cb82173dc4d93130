#include "finals/teamdueldelegate.h"

#include "core/sql.h"
#include "finals/teamround.h"
#include "scoring/serieedit.h"

#include <QDebug>
#include <QSqlQuery>
#include <QStringList>

TeamDuelDelegate::TeamDuelDelegate(QObject *parent) : SerieEditDelegate(parent) {}

TeamRound *TeamDuelDelegate::tableOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *t = qobject_cast<TeamRound *>(p))
            return t;
    }
    return nullptr;
}

QWidget *TeamDuelDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    TeamRound *table = tableOf(parent);
    const int teamId = table && index.isValid() ? table->teamIdAt(index.row()) : 0;
    if (teamId <= 0)
        return nullptr;
    auto *editor = new SerieEdit(parent, 2, 3, 0, 0);
    editor->archerId = teamId;
    editor->serie = ShootOffSerie;
    editor->round = table->stage();
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT result FROM team_shots WHERE comp_id = ? "
                                               "AND team_id = ? AND final = ? AND serie >= ? "
                                               "ORDER BY id"),
                                {table->compId, teamId, table->stage(), ShootOffSerie});
    if (Sql::run(q)) {
        for (int i = 0; i < 3 && q.next(); ++i)
            editor->setEdit(i, q.value(0).toInt());
    }
    editor->setAutoFillBackground(true);
    editor->field(0)->setSelection(0, 3);
    commitWhenFinished(editor);
    return editor;
}

void TeamDuelDelegate::setModelData(QWidget *w, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    auto *editor = qobject_cast<SerieEdit *>(w);
    TeamRound *table = tableOf(w);
    if (!editor || !table)
        return;
    QStringList stored;
    Sql::Transaction tr;
    tr.exec(QStringLiteral("DELETE FROM team_shots WHERE comp_id = ? AND team_id = ? AND "
                           "final = ? AND serie >= ?"),
            {table->compId, editor->archerId, table->stage(), ShootOffSerie});
    for (int i = 0; i < 3; ++i) {
        const int value = editor->getEdit(i);
        if (value < 0)
            continue; // an empty field stores nothing
        tr.exec(QStringLiteral("INSERT INTO team_shots (comp_id, team_id, final, serie, result) "
                               "VALUES (?,?,?,?,?)"),
                {table->compId, editor->archerId, table->stage(), ShootOffSerie, value});
        stored << QString::number(value);
    }
    if (!tr.commit()) {
        qWarning() << "shoot-off arrows not stored:" << tr.error();
        return; // the cell keeps showing what is stored
    }
    model->setData(index, stored.join(QLatin1Char(',')), Qt::EditRole);
}
