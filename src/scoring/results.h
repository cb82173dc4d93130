#pragma once

#include "core/scoring/resultsorder.h"
#include "core/scoring/scorerules.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

class AppContext;

// Qualification results of the current competition: one row per archer under division
// and gender headings with the total of each round, the overall total, the counts of
// nines, tens and inner tens and the achieved level. Manual corrections typed into the
// round, count and level cells are written at once; a round total beyond what the round's
// shots can score on the archer's face, a count beyond the shots of the archer's rounds,
// anything but a whole number from 0, or a correction that cannot be stored, changes
// nothing and is announced by writeFailed().
// Columns: 0 name, 1 target, 2 id (hidden), 3..R+2 rounds, R+3 total, R+4 "9",
// R+5 "10", R+6 "X", R+7 level.
class Results : public QTableWidget
{
    Q_OBJECT
public:
    explicit Results(QWidget *parent);

    // Re-reads the table from the database. While a cell is being edited the re-read
    // waits until the editor has closed, so a correction in progress is not lost.
    void updateData();
    // Sets the column count, headers, widths and the level editor for R round columns.
    void setRoundColumns(int roundCount);

    int compId = 0;
    int sortColumn() const { return m_sortColumn; }
    bool descending() const { return m_sortDirection == 0; }
    // Number of full re-reads so far (for the benchmark of bursts of series).
    int refreshCount() const { return m_refreshCount; }

signals:
    // A correction typed into the table was not stored (the re-read shows the stored value);
    // the reason says what the cell takes, or why the database refused it.
    void writeFailed(const QString &reason);
    // A round total or a count of the archer was corrected by hand (and stored with the
    // figures of the archer's teams).
    void roundResultsCorrected(int archerId);
    // A correction typed into the table (a round total, a count or a level) was stored.
    void correctionStored();

public slots:
    void resultLevelChanged(QTableWidgetItem *item);
    void headerclicked(int column);
    // A series was stored. While the row order does not follow the scores (by name, target
    // or level) the archers' rows are rewritten in place from their stored round rows, once
    // per pass of the event loop for all the series of that pass. Otherwise the table is
    // re-read; the re-reads are coalesced and spaced, so that a burst of series from many
    // tablets costs a few re-reads, not one per series.
    void updateResults(int archer_id, int round);

protected slots:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void scheduleRefresh();
    void refreshNow();
    void patchRows();
    bool orderFollowsScores() const;
    int rowOfArcher(int archerId);
    QList<int> roundNumbers() const;
    // Each correction is one transaction, which also brings the archer's teams up to date;
    // on failure nothing is changed and *error says why.
    bool writeRoundTotal(int archerId, int round, int value, QString *error);
    bool writeCount(int archerId, const QString &column,
                    const QMap<int, ScoreRules::RoundLimit> &limits, int value, QString *error);

    int m_sortColumn = 1;
    int m_sortDirection = 0; // 0 descending, 1 ascending
    AppContext *m_app;
    // Shortest time between two re-reads caused by stored series; a re-read that takes
    // longer spaces the next ones more, so that they take at most a fifth of the loop.
    static constexpr qint64 kMinRefreshGapMs = 50;
    static constexpr qint64 kRefreshGapPerCost = 4;
    QTimer m_refreshTimer;
    QElapsedTimer m_lastRefresh;
    qint64 m_lastRefreshCostMs = 0;
    QSet<int> m_dirtyArchers;      // rows to rewrite (a patch is posted while not empty)
    QList<int> m_shownRounds;      // round numbers of the round columns
    QHash<int, int> m_rowOfArcher; // archer id -> row (a hint)
    QAbstractItemDelegate *m_levelDelegate = nullptr;
    bool m_refreshPending = false;
    int m_refreshCount = 0;
};

// Editor of the achieved level column: a combo box of " " and the level names; the
// chosen text goes into the cell.
class ResultLevelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ResultLevelDelegate(QObject *parent);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};
