#pragma once

#include <QSqlDatabase>
#include <QString>

// Opening the competition database and bringing it to the current schema (schema.h).
namespace Database {

// File name of the competition database.
inline constexpr const char *fileName = "dornel.db";

// A division that every database has from its creation on (UTF-8 texts). The organiser may
// rename it but not remove it; its id never changes, so files carry it by its id alone.
struct BuiltInDivision
{
    int id;
    const char *name;
    const char *shortName;
};

// The built-in divisions as a newly created database names them: compound, recurve and
// traditional bow, ids 1 to 3.
inline constexpr BuiltInDivision builtInDivisions[] = {
    {1, "Блочный лук", "БЛ"},
    {2, "Классический лук", "КЛ"},
    {3, "Традиционный лук", "ТЛ"},
};

// Path the program opens at start: $HOME/dornel.db; ./dornel.db instead when a dornel.db
// exists in the current directory and none is found in the applications location.
QString chooseSqlitePath();

// Adds the default connection with the driver QSQLITE on `path` and opens it. A missing file
// is created readable and writable by its owner only, its folder first when that is missing
// too. Returns false and sets *error (names the file and the reason) when the folder cannot
// be made or the file cannot be opened or written; the reason is logged as a warning too.
// The connection stays registered in every case (open and readable when only writing
// failed), so the program runs on with it.
bool openSqlite(const QString &path, QString *error = nullptr);

// Brings the database on `db` to the current schema: the upgrade steps with their data
// carry-overs, then every table and column the steps left missing, then the lookup
// indexes. Returns true when every table and column exists afterwards. isMysql changes
// only the key column of `archers`.
bool upgrade(QSqlDatabase db, bool isMysql = false);

// Opens, in the calling thread, a second connection `name` to the database of the default
// connection, set up as the default one was (an SQLite file keeps full sync). For work in
// another thread. Returns false and sets *error when it cannot be opened; the connection stays
// registered either way.
bool openClone(const QString &name, QString *error = nullptr);

// How often an SQLite file opened by openSqlite takes the changes waiting in its
// write-ahead log, so that the file alone is a complete copy of the competition data.
inline constexpr int checkpointIntervalMs = 2000;

// Moves the committed changes of the write-ahead log into the database file of the named
// connection (SQLite only; other drivers and closed connections are left alone).
void checkpoint(const QString &connectionName = QLatin1String(QSqlDatabase::defaultConnection));

} // namespace Database
