#pragma once

#include <QDialog>
#include <QHash>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;

// "Заполнение сетки": the brackets that can be filled, one row per division and gender with
// entrants, each with a check box, its first stage (preselected by the number of entrants)
// and the count. Team mode adds the choice between teams and mixed teams and the one-round
// mode. The caller reads the widgets after exec(); rows() says which bracket each row is.
class Finals : public QDialog
{
    Q_OBJECT
public:
    // counts: division id -> gender -> entrants. Genders 0 and 1, in team mode also 2.
    Finals(QHash<int, QHash<int, int>> counts, bool teams, QWidget *parent);

    struct Row
    {
        int category = 0;
        int gender = 0;
        int count = 0;
    };
    // The bracket of each row, in row order: the k-th check box, stage choice and count
    // label belong to rows().at(k).
    const QList<Row> &rows() const { return m_rows; }
    // Whether row k is checked, and the pairs of its chosen first stage.
    bool isChecked(int k) const;
    int pairsOf(int k) const;

    QComboBox *teamType = nullptr;
    QCheckBox *oneRound = nullptr;
    QCheckBox *clearData = nullptr;
    QList<QCheckBox *> rowChecks;
    QList<QComboBox *> rowStages;
    QList<QLabel *> rowCounts;

private:
    QList<Row> m_rows;
};
