#pragma once

#include <QSqlDatabase>
#include <QString>

// Opening the competition database on a database server (MariaDB or MySQL through
// the toolkit's "QMYSQL" driver).
namespace ServerDatabase {

// The server's port. The program always uses this one; tests pass the port of their
// own throw-away server.
constexpr int defaultPort = 3306;

// Connection options of every server connection:
// - CLIENT_FOUND_ROWS=1: an UPDATE reports the rows it matched, not only those it changed,
//   so writing a series identical to the stored one still counts as an update;
// - a connect time-out, so an unreachable host cannot hold up the start for minutes.
QString connectOptions();

// Adds a "QMYSQL" connection under connectionName and opens it with these facts.
// Returns true when the connection is open; otherwise *error says why (a missing driver,
// a server that cannot be reached, a login that is refused), and the connection stays
// registered, unopened, so that later statements fail instead of crashing.
bool openServer(const QString &host, const QString &user, const QString &password,
                const QString &database, QString *error, int port = defaultPort,
                const QString &connectionName = QLatin1String(QSqlDatabase::defaultConnection));

} // namespace ServerDatabase
