#pragma once

#include <QStyledItemDelegate>

class Final;
class SerieEdit;

// Editor of one end of a match (columns 3 to 7 of a stage table): a one-field series editor
// that puts the typed text into the cell; the table stores it.
class FinalSerieDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit FinalSerieDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};

// Editor of the shoot-off arrows (column 8): three fields, stored by the delegate itself as
// the archer's shoot-off rows of the stage.
class DuelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DuelDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};

// The stage table an editor's parent belongs to.
Final *stageTableOf(QWidget *widget);
