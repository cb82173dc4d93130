#pragma once

#include <QItemDelegate>
#include <QObject>
#include <QTableWidgetItem>

class QTableWidget;

// Cell of a group heading row: not selectable, not editable, centred black text on
// light grey. The key (usually the division id of the group) is kept for callers.
class NullRowItem : public QTableWidgetItem
{
public:
    NullRowItem(const QString &text, int key);
    int key() const { return m_key; }

private:
    int m_key;
};

// Puts a group heading at `row` of a table filled row by row: one NullRowItem spanning
// `span` columns from `column`. Returns the row after it.
int addGroupRow(QTableWidget *table, int row, int column, int span, const QString &title, int key);

// Numeric cell that sorts by value, not by text.
class NumberItem : public QTableWidgetItem
{
public:
    explicit NumberItem(int number);
    qint64 number() const { return m_number; }
    void setNumber(int number);
    bool operator<(const QTableWidgetItem &other) const override;

private:
    qint64 m_number;
};

// Target position cell (butt number and letter) that sorts by butt number, then letter.
class TargetItem : public QObject, public QTableWidgetItem
{
    Q_OBJECT
public:
    explicit TargetItem(const QString &target);
    int number() const { return m_number; }
    QString letter() const { return m_letter; }
    bool operator<(const QTableWidgetItem &other) const override;

private:
    int m_number;
    QString m_letter;
};

// Delegate of a read-only column: never opens an editor.
class NullDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit NullDelegate(QObject *parent);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
};
