#pragma once

// The people exchange file: people of the register or archers of a competition (their
// personal columns and the note, no competition data) with the user's divisions their
// divisions refer to.

#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

namespace PeopleExchange {

enum class Place {
    Register,    // the people register (`peoples`)
    Competition, // the archers of one competition
};

// The file's top-level object: {"peoples": [...], "divizions": [...]}. From the register,
// or from the archers of compId. Returns an empty object and sets *error when a read fails,
// the competition does not exist, or the import would refuse the file (its check, with the
// built-in divisions' names of this database and of a new one): then *error names the
// person or the division and the field to correct, and what the field takes.
QJsonObject exportPeople(Place from, int compId, QString *error = nullptr,
                         const QSqlDatabase &db = QSqlDatabase::database());

struct ImportReport
{
    bool ok = false;
    int added = 0;
    int skipped = 0; // already there: same last, first and middle name and birth date
    int divisionsCreated = 0;
    QString error; // why nothing was imported
};

// Adds the file's people to the register or to competition compId, all or none. A file
// without a list of people ("peoples") is no people file and is refused (a competition file
// is named as one). Before anything is written the file is checked as the competition file
// is (Exchange::FileChecker), with the rules of the archers' columns for the register too:
// a value that does not fit its column (a gender or level code outside the program's, a
// blank last name), a division that the file does not list with a name, or one named as
// another of the file or as a built-in division, refuses the whole file, and report.error
// names the table by the file's key ("peoples", "divizions"), the row and the column. A
// person is skipped when the place already holds one of the same last, first and middle name
// and birth date (also one added earlier from the same file).
ImportReport importPeople(const QJsonObject &document, Place to, int compId,
                          const QSqlDatabase &db = QSqlDatabase::database());

} // namespace PeopleExchange
