#pragma once

#include <QJsonArray>
#include <QTableWidget>

// A table of one elimination stage on the tab view. The tables live in the eliminations
// library, which links this one, so the tab view builds them through
// MainTabWidget::bracketStageFactory and knows them only by this interface.
class BracketStageTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit BracketStageTable(QWidget *parent) : QTableWidget(parent) {}

    // Reads the stage's rows from the database again.
    virtual void updateData() = 0;

signals:
    // Asks the tab view to refresh its tables (delivered queued).
    void updateTablesData(bool update_rounds = true, bool update_finals = false,
                          bool update_teams = false);
    // A change could not be stored; the message says which and why.
    void writeFailed(const QString &message);
};
