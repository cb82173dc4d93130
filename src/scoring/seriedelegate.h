#pragma once

#include "scoring/serieeditdelegate.h"

class RoundTable;

// Delegate of the series columns of a round table: opens a series editor filled from
// the archer's stored shots and hands what the operator typed to the data service.
class SerieDelegate : public SerieEditDelegate
{
    Q_OBJECT
public:
    explicit SerieDelegate(QObject *parent);
    ~SerieDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
