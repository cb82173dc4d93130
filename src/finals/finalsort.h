#pragma once

#include "core/finals/seeding.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QLineEdit;

// "Одинаковые результаты спортсменов": one box per group of archers with equal results,
// with each archer's figures and a field for his final order and a comment. The fields start
// with what is stored; the caller reads them after exec().
class FinalSort : public QDialog
{
    Q_OBJECT
public:
    FinalSort(const QList<QList<Seeding::Entrant>> &groups, QWidget *parent);

    // The typed order of an archer (0 when empty or not a number) and his comment.
    int orderOf(int archerId) const;
    QString commentOf(int archerId) const;

    // Archer id as text -> field.
    QHash<QString, QLineEdit *> orderEdits;
    QHash<QString, QLineEdit *> commentEdits;
};
