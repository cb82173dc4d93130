/*
 * Edits the cells of an individual stage table, with one delegate for the ends and one for the
 * shoot-off arrows. createEditor() notes archer, series and stage in the SerieEdit, and the
 * shoot-off delegate takes archer and series back from there when it stores. An end only travels
 * into the cell and is stored by the table, whereas shoot-off arrows are written to final_shots
 * first and reach the cell after the commit. The two free functions fill and read the shoot-off
 * fields without knowing whether an archer or a team is being edited.
 */
#include "finals/matchdelegates.h"

#include "core/finals/matchscores.h"
#include "core/sql.h"
#include "finals/final.h"
#include "scoring/serieedit.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlQuery>

namespace {

// Takes the id from the id column of the same row. A missing or non-numeric id gives 0, and so
// does an invalid index, so callers may ask before they check the index.
int archerOf(const QModelIndex &index)
{
    return index.sibling(index.row(), Final::IdColumn).data().toString().toInt();
}

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

} // namespace

SerieEdit *shootOffEditor(QWidget *parent, QSqlQuery &stored)
{
    auto *editor = new SerieEdit(parent, 2, 3, 0, 0);
    // Filling stops when either the fields or the stored rows run out. If the query fails the
    // editor is still returned, with no stored arrows in it.
    if (Sql::run(stored)) {
        for (int i = 0; i < editor->count() && stored.next(); ++i)
            editor->setEdit(i, stored.value(0).toInt());
    }
    return editor;
}

bool shootOffArrows(const SerieEdit *editor, QList<int> *arrows, QString *why)
{
    // Every field is passed on, blank ones too, so that a position in the list is the position of
    // the field.
    QStringList fields;
    for (int i = 0; i < editor->count(); ++i)
        fields << editor->field(i)->text();
    return MatchScores::shootOffArrows(fields, arrows, why);
}

FinalSerieDelegate::FinalSerieDelegate(QObject *parent) : SerieEditDelegate(parent) {}

QWidget *FinalSerieDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &index) const
{
    qDebug() << Q_FUNC_INFO << index;
    Final *table = enclosing<Final>(parent);
    if (!index.isValid() || !table)
        return nullptr;
    const int archer = archerOf(index);
    if (archer == 0)
        return nullptr; // a heading row
    qDebug() << "archer" << archer << "serie" << index.column() - 2;
    auto *editor = new SerieEdit(parent, 2, 1, 1, 0);
    editor->field(0)->setText(index.data().toString());
    editor->archerId = archer;
    // Column 3 is end 1 and column 7 is end 5, hence the offset of 2.
    editor->serie = index.column() - 2;
    editor->round = table->stage;
    qDebug() << Q_FUNC_INFO << " return" << editor << editor->count();
    return ready(editor);
}

void FinalSerieDelegate::setModelData(QWidget *w, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    qDebug() << now() << Q_FUNC_INFO << index;
    auto *editor = qobject_cast<SerieEdit *>(w);
    if (!editor || !index.isValid())
        return;
    // The table's change handler stores the end and moves on to the next one.
    model->setData(index, editor->field(0)->text(), Qt::EditRole);
}

DuelDelegate::DuelDelegate(QObject *parent) : SerieEditDelegate(parent) {}

QWidget *DuelDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const
{
    qDebug() << now() << Q_FUNC_INFO << "serie " << index.column() - 2;
    Final *table = enclosing<Final>(parent);
    const int archer = archerOf(index);
    if (!index.isValid() || !table || archer == 0)
        return nullptr;
    // Ends are series 1 to 5, so everything above 5 is a shoot-off arrow. Ordering by id returns
    // the arrows in the order they were inserted, which is the order of the fields.
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT result FROM final_shots WHERE comp_id = ? AND archer_id = ? AND"
                       " final = ? AND serie > 5 ORDER BY id"),
        {table->compId, archer, table->stage});
    SerieEdit *editor = shootOffEditor(parent, q);
    editor->archerId = archer;
    // The shoot-off column 8 gives series 6, which satisfies the "serie > 5" used to read and
    // delete these rows. A number of 5 or less would mix the arrows with the ends.
    editor->serie = index.column() - 2;
    editor->round = table->stage;
    return ready(editor);
}

void DuelDelegate::setModelData(QWidget *w, QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    qDebug() << now() << Q_FUNC_INFO;
    auto *editor = qobject_cast<SerieEdit *>(w);
    Final *table = enclosing<Final>(w);
    if (!editor || !table)
        return;
    QList<int> arrows;
    QString why;
    // The check comes before the transaction, so a refused arrow leaves the old rows in place.
    if (!shootOffArrows(editor, &arrows, &why)) {
        // Nothing is stored, and the cell keeps showing the stored arrows.
        emit table->writeFailed(QStringLiteral("Перестрелка не сохранена, ") + why);
        return;
    }
    // Every stored arrow of the archer in the stage is replaced by the fields' values.
    Sql::Transaction t;
    // Deleting first keeps old arrows from surviving: when 10, 9, 8 is corrected to 10, 9, two
    // rows remain and not three. Both steps share a transaction, so a failed insert cannot cost
    // the archer his old arrows.
    t.exec(QStringLiteral("DELETE FROM final_shots WHERE comp_id = ? AND archer_id = ? AND"
                          " final = ? AND serie > 5"),
           {table->compId, editor->archerId, table->stage});
    QStringList stored;
    for (const int v : std::as_const(arrows)) {
        qDebug() << "serie0" << editor->serie << v;
        t.exec(QStringLiteral("INSERT INTO final_shots (comp_id, archer_id, final, serie, result)"
                              " VALUES (?,?,?,?,?)"),
               {table->compId, editor->archerId, table->stage, editor->serie, v});
        stored << QString::number(v);
    }
    // The single statements are not checked one by one; success is judged here, before the cell is
    // touched.
    if (!t.commit()) {
        emit table->writeFailed(QStringLiteral("Перестрелка не сохранена: ") + t.error());
        return;
    }
    qDebug() << "sum:" << stored << stored.join(QLatin1Char(','));
    // The cell gets the arrows joined, for example "10,9,8", and only once they are stored.
    model->setData(index, stored.join(QLatin1Char(',')), Qt::EditRole);
}
