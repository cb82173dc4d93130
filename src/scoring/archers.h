#pragma once

#include <QJsonArray>
#include <QPoint>
#include <QTableWidget>

class API;

// Participants list of the current competition, grouped by division and gender. The
// shift, the target and the two flags "Финал" and "Выбыл" are changed in place and
// written at once (a shift that is no whole number from 1 to 99 is refused with a warning
// and the cell shows the stored one again); the other cells are read-only (a double click
// on them opens the archer form through the tab view).
// Columns: 0 id (hidden), 1-3 names, 4 gender code, 5 level code, 6 division id (the three
// drawn as names by their delegates), 7 shift, 8 target, 9 city, 10 birth date, 11 region,
// 12 dept, 13 school, 14 coach, 15 phone, 16 "Финал", 17 "Выбыл", 18 note.
class Archers : public QTableWidget
{
    Q_OBJECT
public:
    enum Column {
        IdColumn = 0,
        ShiftColumn = 7,
        TargetColumn = 8,
        FinalColumn = 16,
        DroppedColumn = 17
    };

    Archers(QWidget *parent, API *api, int compId);

    // Re-reads the archers from the data service (which also renews its archers cache) and
    // refills the table; writes nothing.
    void updateData();
    void setCompId(int compId) { m_compId = compId; }
    int compId() const { return m_compId; }
    void setArchers(const QJsonArray &archers) { m_archers = archers; }
    // Number of archers of the last fill.
    int archerCount() const { return m_archers.size(); }
    int sortColumn() const { return m_sortColumn; }
    bool descending() const { return m_sortDirection == 1; }
    // The archer id of a row; 0 for a heading row or no row.
    int archerIdAt(int row) const;

    // The toolkit's item sorting is never used: the table orders its rows itself.
    virtual void sortItems(int column, Qt::SortOrder order = Qt::AscendingOrder);

signals:
    // A target or shift was written.
    void dataChanged();
    // The archer's withdrawal was stored, ticked or taken back, with the figures of its teams.
    void withdrawalChanged(int archerId);

public slots:
    void headerclicked(int column);
    void cellChanged(int row, int column);
    void contextMenu(QPoint point);
    void headerContextMenu(QPoint point);

private:
    // Sets a cell without running the write slot (after a write changed what is shown).
    void setQuietly(const std::function<void()> &change);

    API *m_api;
    int m_compId;
    int m_sortColumn = 1;
    int m_sortDirection = 0; // 1: descending
    QJsonArray m_archers;
};
