#pragma once

#include <QJsonObject>
#include <QTableWidget>

// All competitions of the database, oldest first; the hidden column 0 holds the id.
// Selecting, editing, deleting and publishing are actions of the tab view.
class CompetitionsList : public QTableWidget
{
    Q_OBJECT
public:
    CompetitionsList();
    ~CompetitionsList() override;

    void updateData();

public slots:
    void contextMenu(QPoint point);
    void publishCompetition();
};

// Date order of two competition objects by "cdate" (dd.MM.yyyy); unparsable dates first.
bool competitionDateLess(const QJsonObject &a, const QJsonObject &b);
