#pragma once

#include "core/scoring/scorerules.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QTableWidget>

class AppContext;

// Scoring sheet of one qualification round: one row per archer under division and
// gender headings, a cell per series (edited through SerieDelegate) and the total.
// Columns: 0 archer id (hidden), 1 name, 2 target, 3..N+2 series, N+3 total,
// N+4 filler, N+5 division id (hidden).
class RoundTable : public QTableWidget
{
    Q_OBJECT
public:
    RoundTable(QWidget *parent, int n, int series, int shots, int compId, bool onlySum,
               QJsonValue nValue, QJsonObject *competition);
    ~RoundTable() override;

    void updateData();

    int roundNumber() const { return m_n; }
    int seriesCount() const { return m_series; }
    int shotsCount() const { return m_shots; }
    int shotsPerSeries() const { return m_series > 0 ? m_shots / m_series : 0; }
    int competitionId() const { return m_compId; }
    bool onlySum() const { return m_onlySum; }
    void setOnlySum(bool onlySum) { m_onlySum = onlySum; }
    // Target face of the round for an archer of this division and gender (-1: none).
    int faceFor(int category, int gender) const { return m_faces.faceFor(category, gender); }
    QJsonArray archers() const { return m_archers; }
    void setArchers(const QJsonArray &archers) { m_archers = archers; }

    void nextArcher(int row, int column);
    void prevArcher(int row, int column);
    // Runs the pending cell movement after the current event has been handled (used when
    // the operator leaves an editor without storing anything).
    void schedulePendingMove();

    int lastRow = 0;
    int lastColumn = 0;
    bool moveDown = false;
    bool moveUp = false;
    bool moveRight = false;
    bool moveLeft = false;

signals:
    void dataChanged();
    // A series or sum typed at the desk that the data service did not store: the reason is
    // its own (the check it failed, or why the database or the master refused it).
    void serieNotStored(int archerId, int serie, const QString &reason);
    // A series or sum typed at the desk that the data service stored (or found stored so).
    void serieStored(int archerId, int serie);

public slots:
    void headerclicked(int column);
    void itemChanged0(QTableWidgetItem *item);
    void serieUpdated(int archer_id, int round, int serie, QJsonArray sserie);
    void serieUpdated(int archer_id, int round, int serie, int result);

private:
    void loadFaces(QJsonObject *competition);
    void handleItemChanged(int row, int column, quint64 generation);
    void runPendingMove();
    void moveTo(int row, int column);
    void setCellText(int row, int column, const QString &text);
    int archerIdAt(int row) const;
    // The row of an archer (-1: none), and the table's copy of an archer replaced or added;
    // both find their place through a remembered position that is checked before use.
    int rowOfArcher(int archerId);
    void keepArcher(const QJsonObject &archer);

    int m_n;
    int m_series;
    int m_shots;
    int m_compId;
    bool m_onlySum;
    int m_sortColumn = 1;
    int m_sortOrder = 0;
    ScoreRules::FaceMap m_faces;
    QJsonArray m_archers;
    QHash<int, int> m_archerIndex; // archer id -> position in m_archers (a hint)
    QHash<int, int> m_rowOfArcher; // archer id -> row (a hint)
    AppContext *m_app;
    // Bumped by every rebuild: a queued item change from before it is stale.
    quint64 m_generation = 0;
    bool m_moveScheduled = false;
};
