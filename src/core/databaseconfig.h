#pragma once

#include "core/credentialstore.h"
#include "core/serverdatabase.h"

#include <QHash>
#include <QString>

#include <functional>

class QSettings;

// Where the competition database lives, as chosen in the settings file, and how the
// choice is read, stored and opened. Widget-free: the main window supplies the dialogs
// (see mainwindow/databasecommands.h).
//
// Settings keys: "dbtype" ("sqlite", anything else means a server), "sqlitefile",
// "host", "user", "database". The server password lives in the CredentialStore only; a
// "password" entry that an earlier version left in the settings file is moved into the
// store and then removed from the file.
namespace DatabaseConfig {

// The database file used when none was chosen: "dornel.db" in the home directory, or
// in the current directory when a file of that name is there (and none is installed
// next to the applications).
QString defaultSqliteFile();

// The file to open: the "sqlitefile" chosen in the database dialog, else defaultSqliteFile().
QString sqliteFile(const QSettings &settings);

// True when "dbtype" (default "sqlite") is exactly "sqlite".
bool usesSqlite(const QSettings &settings);

enum class Migration {
    NothingToMove,    // the file holds no "password"
    Moved,            // it is in the store now and gone from the file
    StoreUnavailable, // the store could not take it; the file still holds it
};
// Moves a "password" entry of the settings file into the store.
Migration migrateLegacyPassword(QSettings *settings, CredentialStore *store,
                                QString *error = nullptr);

// The stored password: the store's, or while the store holds none, a not yet migrated
// "password" of the file. Status Unavailable means that neither gave one because the
// store could not be reached (*error says why).
CredentialStore::Status storedPassword(QSettings *settings, CredentialStore *store,
                                       QString *password, QString *error = nullptr);

// The six values for the database dialog: "dbtype", "sqlitefile", "host", "user",
// "password" (from the store) and "database". When the store cannot be read,
// "password" is empty and *storeError says why.
QHash<QString, QString> dialogValues(QSettings *settings, CredentialStore *store,
                                     QString *storeError = nullptr);

// Stores the dialog's values in order: "dbtype", "sqlitefile", "host", "user" into the
// settings file, "password" into the store, "database" into the file. The password is
// never written to the file: when the store cannot take it, it is not stored at all,
// false is returned and *storeError says why (the other values are stored anyway).
bool storeDialogValues(QSettings *settings, CredentialStore *store,
                       const QHash<QString, QString> &values, QString *storeError = nullptr);

// Asks the user for the server password: `reason` tells why it is asked.
// Returns false when the user declines.
using PasswordPrompt = std::function<bool(const QString &reason, QString *password)>;

struct OpenResult
{
    bool opened = false;
    bool isMysql = false; // the server's driver was found
    QString error;        // why opening failed, for the user
    // For the user even when opening succeeded: the server password was taken from the
    // settings file, where an earlier version left it in clear, because the store could not
    // take it; says so and why.
    QString warning;
};

// Opens the chosen database as the default connection (the first half of the start-up's
// database work). A server password comes from the store; when the store cannot be
// reached, a password an earlier version left in the settings file is used (and the
// warning says that it is still stored in clear), or else `prompt` asks the user for it (it
// is used for this run only). The connection is registered even when it cannot be opened.
OpenResult openConfiguredDatabase(QSettings *settings, CredentialStore *store,
                                  const PasswordPrompt &prompt,
                                  int port = ServerDatabase::defaultPort);

} // namespace DatabaseConfig
