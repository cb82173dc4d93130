#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// Ordering rules of the round, archers and results tables, free of widgets.
namespace ResultsOrder {

// Leading integer of a text as the database's numeric cast reads it ("12B" -> 12,
// "" or "A" -> 0).
int leadingNumber(const QString &text);

// One archer's row of the results table.
struct ResultRow
{
    int id = 0;
    QString lastname;
    QString firstname;
    QString target;
    int category = 0;
    int gender = 0;
    int resultLevel = 0;
    QList<int> rounds; // totals of the round numbers in ascending order
    int sum = 0;
    int nines = 0;
    int tens = 0;
    int extraTens = 0;
};

enum class ResultSort { Name, Target, Round, Total, Level };

struct ResultSortKey
{
    ResultSort kind = ResultSort::Target;
    int roundIndex = 0; // for ResultSort::Round: 0-based index into ResultRow::rounds
    bool descending = true;
};

// What a click on a results column sorts by: 0 name, 1 target, round columns their
// round, "Сумма" and the three count columns the total, the last one the level.
ResultSortKey resultSortForColumn(int column, int roundCount, bool descending);

// Orders the rows by division id, gender, then the key. The total keeps tied archers
// in the qualification order: tens, inner tens, then nines, in the same direction.
// Rows that still tie keep the archer id order.
void sortResults(QList<ResultRow> &rows, const ResultSortKey &key);
bool resultLess(const ResultRow &a, const ResultRow &b, const ResultSortKey &key);

// Order of the round and archers tables: groups by division display order (then
// division id), men before women, then the sort column within the group.
enum class ArcherSort { Name, Target, Total };

struct ArcherOrder
{
    QHash<int, int> divisionOd; // division id -> display order; 0 when not listed
    ArcherSort kind = ArcherSort::Name;
    bool descending = false;
    int round = 1; // the round whose total ArcherSort::Total compares
};

int roundResultOf(const QJsonObject &archer, int round);

// Order of the archers table: groups by division display order (then division id), then
// gender, then the value under `key` (the sort column's JSON key): "bdate" as a date,
// "target" by butt number and letter, "level" and "shift" as numbers, any other key as
// text (a value that is not a JSON string reads as empty text).
bool archersListLess(const QJsonObject &a, const QJsonObject &b, const QString &key,
                     bool descending, const QHash<int, int> &divisionOd);
bool archerLess(const QJsonObject &a, const QJsonObject &b, const ArcherOrder &order);

} // namespace ResultsOrder
