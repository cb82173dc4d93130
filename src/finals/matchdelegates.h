#pragma once

#include "scoring/serieeditdelegate.h"

class Final;

// Editor of one end of a match (columns 3 to 7 of a stage table): a one-field series editor
// that puts the typed text into the cell; the table stores it.
class FinalSerieDelegate : public SerieEditDelegate
{
    Q_OBJECT
public:
    explicit FinalSerieDelegate(QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};

// Editor of the shoot-off arrows (column 8): three fields, stored by the delegate itself as
// the archer's shoot-off rows of the stage.
class DuelDelegate : public SerieEditDelegate
{
    Q_OBJECT
public:
    explicit DuelDelegate(QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};

// The stage table an editor's parent belongs to.
Final *stageTableOf(QWidget *widget);
