#pragma once

// The main window's database work, kept out of the window class so it can be tested.
//
// Who calls what:
//   MainWindow::initDB()          calls DatabaseCommands::openConfiguredDatabase(this, settings,
//                                 &credentialStore, &isMysql) and then runs the schema
//                                 upgrade on the default connection, whatever the outcome;
//   MainWindow::changeDatabase()  (slot of the action "База данных") calls
//                                 DatabaseCommands::changeDatabase(this, settings, &credentialStore).
// The main window keeps one CredentialStore for the whole run.

#include "core/serverdatabase.h"

#include <QString>

class CredentialStore;
class QSettings;
class QWidget;

namespace DatabaseCommands {

// Opens the database chosen in the settings as the default connection. When the
// credential store cannot be reached, a password an earlier version left in the settings
// file is used, and a message box ("passwordInClear") says that it is still stored in
// clear and why; without one it says so and asks for the server password (used for this
// run only, never written anywhere; the HTTP server may serve during that dialog and finds
// no database yet). When the database cannot be opened, the reason is shown in a message
// box ("databaseNotOpened"). Both boxes open once the event loop runs, so the caller goes
// on with the upgrade at once. Returns whether the connection is open; *isMysql tells
// whether the server's driver was found; *error receives the reason shown.
bool openConfiguredDatabase(QWidget *parent, QSettings *settings, CredentialStore *store,
                            bool *isMysql, QString *error = nullptr,
                            int port = ServerDatabase::defaultPort);

// The database command: shows the database dialog filled with the current choice and,
// when it is accepted, stores the choice (the password into the credential store; when
// the store cannot take it, says so and stores it nowhere). Cancel stores nothing. The
// open connection is not touched: the choice applies at the next start.
// Returns the dialog's result.
int changeDatabase(QWidget *parent, QSettings *settings, CredentialStore *store);

} // namespace DatabaseCommands
