/*
 * Supplies the cells and the editor-less delegate used by score tables: grey heading rows, and
 * items that compare by a stored key instead of by their text. The key is kept beside the text, so
 * it has to change together with it for sorting to stay right.
 */
#include "scoring/tableitems.h"

#include "core/scoring/scorerules.h"

#include <QBrush>
#include <QColor>
#include <QTableWidget>

NullRowItem::NullRowItem(const QString &text, int key) : QTableWidgetItem(text), m_key(key)
{
    setFlags(Qt::NoItemFlags);
    setBackground(QBrush(QColor(QStringLiteral("lightgray"))));
    setForeground(QBrush(QColor(QStringLiteral("black"))));
    setTextAlignment(Qt::AlignHCenter);
}

int addGroupRow(QTableWidget *table, int row, int column, int span, const QString &title, int key)
{
    // This also drops rows below the heading, so a table must be filled from top to bottom.
    table->setRowCount(row + 1);
    table->setSpan(row, column, 1, span);
    table->setItem(row, column, new NullRowItem(title, key));
    return row + 1;
}

NumberItem::NumberItem(int number) : QTableWidgetItem(QString::number(number)), m_number(number) {}

void NumberItem::setNumber(int number)
{
    // Set before the text, because setText() notifies the table and a handler may read number().
    m_number = number;
    setText(QString::number(number));
}

bool NumberItem::operator<(const QTableWidgetItem &other) const
{
    // A sorted column holds one item kind; anything else falls back to text order.
    if (auto *n = dynamic_cast<const NumberItem *>(&other))
        return m_number < n->m_number;
    return QTableWidgetItem::operator<(other);
}

TargetItem::TargetItem(const QString &target) : QTableWidgetItem(target)
{
    // The key is parsed only here; a later setText() would not update it.
    const ScoreRules::TargetKey k = ScoreRules::targetItemKey(target);
    m_number = k.number;
    m_letter = k.letter;
}

bool TargetItem::operator<(const QTableWidgetItem &other) const
{
    if (auto *t = dynamic_cast<const TargetItem *>(&other))
        return ScoreRules::targetItemLess({m_number, m_letter}, {t->m_number, t->m_letter});
    return QTableWidgetItem::operator<(other);
}

NullDelegate::NullDelegate(QObject *parent) : QItemDelegate(parent) {}

QWidget *NullDelegate::createEditor(QWidget *, const QStyleOptionViewItem &,
                                    const QModelIndex &) const
{
    return nullptr;
}
