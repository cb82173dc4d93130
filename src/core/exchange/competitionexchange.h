#pragma once

// The competition exchange file: one competition with its archers and all their results,
// brackets, teams, the user's divisions, rounds, disciplines, logos, judges and its
// elimination and normative settings, as one JSON object.
//
// The columns carried are fixed here, per table; table and column names never come from
// a file. The import gives every row a new id and sets every reference itself (division,
// archer, team, logo) through the id maps of its run: a row whose archer or team reference
// does not map to a row of the same file is dropped and counted. Before it writes anything
// it checks every value it takes against its column (Exchange::columnRule, through
// Exchange::FileChecker, which the people file shares): one value of the wrong kind or
// outside what the program stores there, an archer's score beyond what the file's own rounds
// let him score (Exchange::ScoreBounds), a division reference to a user division that
// the file does not carry with a name, or a user division named as another of the file or
// as a built-in one, refuses the whole file, so nobody is ever dropped for his division nor
// moved into a division that only shares its name. It runs in one transaction, so a broken
// file leaves the database as it was. The export runs the same check before it hands a
// file out.

#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

namespace CompetitionExchange {

// The file's top-level object for the competition: {"competition": {...}}. Returns an
// empty object and sets *error when compId names no competition, a read fails, or the
// import would refuse the file (the check of importCompetition, against this database's
// divisions): then *error names the competition, the archer, team, division or other row
// and the field to correct, as the windows show them, and what the field takes. A number
// column's empty text, which an older version could store, is written as no value.
QJsonObject exportCompetition(int compId, QString *error = nullptr,
                              const QSqlDatabase &db = QSqlDatabase::database());

struct ImportReport
{
    int competitionId = -1; // the new competition; -1 when nothing was imported
    int archers = 0;
    int teams = 0;
    int rows = 0;             // every row written, the competition's own included
    int dropped = 0;          // rows left out because an archer or team reference did not map
    int divisionsCreated = 0; // user divisions that the database did not have yet
    int logosDropped = 0;     // logos whose path names no readable local image
    QString error;            // why nothing was imported
    bool ok() const { return competitionId > 0; }
};

// Creates a new competition from a file's top-level object. Writes nothing when the
// object holds no competition, a value does not fit its column, a division reference
// names no division of the file, or a division of the file is named as another of the
// file or as a built-in division (here or in a new database; report.error names the table,
// the row and the column), or a statement fails (report.error says why).
ImportReport importCompetition(const QJsonObject &document,
                               const QSqlDatabase &db = QSqlDatabase::database());

// Whether a logo path of an imported file may be kept: an absolute path of a regular local
// file of at most Exchange::MaxImageFileSize bytes that reads as an image.
bool isUsableLogo(const QString &path);

} // namespace CompetitionExchange
