#pragma once

#include <QString>

// The columns of one competition row that the printed documents use, read once per print.
struct CompetitionInfo
{
    bool found = false;
    int id = 0;
    QString title;
    QString city;
    QString cdate;  // "dd.MM.yyyy"
    QString cdate2; // "dd.MM.yyyy", may be empty
    int logo1 = 0;  // ids of rows of images
    int logo2 = 0;
    int shifts = 1;
    bool usex = true; // inner tens (X) counted and printed instead of nines
    bool teams = false;
    bool mixes = false;
    int scheduleTemplate = 0;
    bool scheduleEdited = false;

    // The row of competitions with this id; found stays false without one.
    static CompetitionInfo read(int compId);
};

namespace ReportDates {

// The first day as "dd.MM.yyyy г."; empty when it is not a date.
QString singleDate(const QString &cdate);

// The competition's days: "12-15.07.2024 г." within a month, "30.06-02.07.2024 г." across
// months, "30.12.2024-02.01.2025 г." across years, and one date when both days are equal,
// the last day is missing or unreadable, or it does not follow the first.
QString dateRange(const QString &cdate, const QString &cdate2);

} // namespace ReportDates
