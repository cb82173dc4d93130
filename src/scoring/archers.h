#pragma once

#include <QJsonArray>
#include <QTableWidget>

class API;

// Participants list of the current competition, grouped by division and gender, with
// each archer's shift and target. Read-only for now; editing comes with the archer
// actions.
class Archers : public QTableWidget
{
    Q_OBJECT
public:
    Archers(QWidget *parent, API *api, int compId);

    // Re-reads the archers from the data service (which also renews its archers cache).
    void updateData();
    void setCompId(int compId) { m_compId = compId; }
    int compId() const { return m_compId; }
    void setArchers(const QJsonArray &archers) { m_archers = archers; }
    // Number of archers of the last fill.
    int archerCount() const { return m_archers.size(); }

signals:
    void dataChanged();

private:
    API *m_api;
    int m_compId;
    QJsonArray m_archers;
};
