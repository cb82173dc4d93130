#pragma once

// The archer lists that the Ianseo results system exports as CSV text (Windows-1251): the
// parser from bytes to rows and the import of the rows into a competition.

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace IanseoCsv {

// The split lines of the file, decoded and without carriage returns. The separator is ";"
// unless the first line has fewer than 3 fields with it, then ",". Quotation marks have no
// meaning: a separator inside quotes still splits.
QList<QStringList> splitLines(const QByteArray &bytes);

// One archer of the file, as the `archers` row stores it.
struct Archer
{
    QString lastname;  // field 10
    QString firstname; // field 11
    QString bdate;     // field 15 "yyyy-MM-dd" as "dd.MM.yyyy"; empty when it is no such date
    int gender = 0;    // field 12: 1 for "F"
    int level = 0;     // field 16: a level code 0 to 10 or a level name; 0 otherwise
    int category = 2;  // field 2: 1 (compound) for "C", otherwise 2 (recurve)
    QString city;      // field 14, also the region
    QString school;    // field 20
    int comp = 1;      // fields 5 to 8: the participation flags, 0 or 1; the column's
    int final = 1;     // default when the field holds anything else
    int teams = 0;
    int teamFinals = 0;
};

struct Parsed
{
    QList<Archer> archers;
    int skipped = 0;            // lines that carry no archer (short, or without a name)
    bool headerSkipped = false; // the first line was a header
};

// The archers of the file: every line with at least 21 fields and a last and first name.
// A first line that names the columns (its gender field is a word, or its birth-date
// field holds letters) is a header and is skipped.
Parsed parse(const QByteArray &bytes);

struct ImportReport
{
    bool ok = false;
    int added = 0;
    int duplicates = 0; // already in the competition (same names, birth date and division)
    QString error;      // why nothing was imported
};

// Adds the archers to competition compId, all or none, each person once.
ImportReport importArchers(const QList<Archer> &archers, int compId,
                           const QSqlDatabase &db = QSqlDatabase::database());

} // namespace IanseoCsv
