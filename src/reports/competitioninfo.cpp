/*
 * Loads one competition row into a plain value and formats its stored day texts for print. read()
 * keeps the dates as the text found in the database; they are parsed only in ReportDates, where an
 * unreadable text becomes an invalid QDate that the callers test for.
 */
#include "reports/competitioninfo.h"

#include "core/sql.h"

#include <QDate>
#include <QDebug>

CompetitionInfo CompetitionInfo::read(int compId)
{
    CompetitionInfo info;
    info.id = compId;
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT title, city, cdate, cdate2, logo1, logo2, shifts, usex, teams, "
                       "mixes, schedule_template, schedule_edited FROM competitions WHERE id = ?"),
        {compId});
    // A failed query and a missing row look the same to the caller: id is set and the other fields
    // keep their defaults.
    if (!Sql::run(q) || !q.next())
        return info;
    info.found = true;
    info.title = q.value(0).toString();
    info.city = q.value(1).toString();
    info.cdate = q.value(2).toString();
    info.cdate2 = q.value(3).toString();
    info.logo1 = q.value(4).toInt();
    info.logo2 = q.value(5).toInt();
    // toInt() alone would turn a NULL shift count into 0.
    info.shifts = q.value(6).isNull() ? 1 : q.value(6).toInt();
    info.usex = q.value(7).isNull() || q.value(7).toInt() == 1;
    info.teams = q.value(8).toInt() == 1;
    info.mixes = q.value(9).toInt() == 1;
    info.scheduleTemplate = q.value(10).toInt();
    info.scheduleEdited = q.value(11).toInt() != 0;
    return info;
}

namespace ReportDates {

namespace {

QDate parse(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

QString whole(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" г.");
}

} // namespace

QString singleDate(const QString &cdate)
{
    const QDate date = parse(cdate);
    return date.isValid() ? whole(date) : QString();
}

QString dateRange(const QString &cdate, const QString &cdate2)
{
    const QDate start = parse(cdate);
    const QDate end = parse(cdate2);
    if (!end.isValid())
        return start.isValid() ? whole(start) : QString();
    // A range that runs backwards prints its last day only.
    if (!start.isValid() || end <= start)
        return whole(end);
    QString first;
    // The year is compared before the month, so 05.12.2024 and 06.12.2025 keep both years.
    if (start.year() != end.year())
        first = start.toString(QStringLiteral("dd.MM.yyyy"));
    else if (start.month() != end.month())
        first = start.toString(QStringLiteral("dd.MM"));
    else
        first = start.toString(QStringLiteral("dd"));
    return first + QLatin1Char('-') + whole(end);
}

} // namespace ReportDates
