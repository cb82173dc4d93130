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

    // The typed order of an archer (0 when empty) and his comment.
    int orderOf(int archerId) const;
    QString commentOf(int archerId) const;

    // OK: every order typed must be a whole number of 0 or more. The first one that is not
    // is refused with a message naming the archer, and the dialog stays open.
    void accept() override;

    // Archer id as text -> field.
    QHash<QString, QLineEdit *> orderEdits;
    QHash<QString, QLineEdit *> commentEdits;

private:
    struct Shown
    {
        int id = 0;
        QString name;
    };
    QList<Shown> m_shown; // the archers in the order of the fields
};
