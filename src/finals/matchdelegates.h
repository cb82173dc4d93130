#pragma once

#include "scoring/serieeditdelegate.h"

#include <QList>
#include <QString>

class QSqlQuery;
class SerieEdit;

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

// The shoot-off arrows of an archer or a team: three fields, shown joined by commas.
// An editor of them, filled from the first column of `stored` (a prepared query of the
// stored arrows in order; it is run here).
SerieEdit *shootOffEditor(QWidget *parent, QSqlQuery &stored);
// The arrows of the fields the operator filled, in field order (see
// MatchScores::shootOffArrows). False when a field holds no score an arrow can make; *why
// then says which and why, and nothing may be stored.
bool shootOffArrows(const SerieEdit *editor, QList<int> *arrows, QString *why);
