#pragma once

#include "core/scoring/resultsorder.h"

#include <QElapsedTimer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

class AppContext;

// Qualification results of the current competition: one row per archer under division
// and gender headings with the total of each round, the overall total, the counts of
// nines, tens and inner tens and the achieved level. Manual corrections typed into the
// round, count and level cells are written at once.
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
    // A round total or a count of the archer was corrected by hand.
    void roundResultsCorrected(int archerId);

public slots:
    void resultLevelChanged(QTableWidgetItem *item);
    void headerclicked(int column);
    // A series was stored: the re-read is coalesced, so a burst of series costs one
    // re-read per pass of the event loop.
    void updateResults(int archer_id, int round);

protected slots:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void scheduleRefresh();
    void refreshNow();
    QList<int> roundNumbers() const;
    bool writeRoundTotal(int archerId, int round, int value);
    bool writeCount(int archerId, const QString &column, int firstRound, int value);

    int m_sortColumn = 1;
    int m_sortDirection = 0; // 0 descending, 1 ascending
    AppContext *m_app;
    // Shortest time between two re-reads caused by stored series.
    static constexpr qint64 kMinRefreshGapMs = 50;
    QTimer m_refreshTimer;
    QElapsedTimer m_lastRefresh;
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
