/*
 * Reads and saves the database choice held in the settings, and opens the default connection from
 * it. At start, openConfiguredDatabase either opens an SQLite file directly or gathers a server
 * password: migrateLegacyPassword tries to move an old entry into the store, storedPassword reads
 * the result, and the prompt is the last resort. The database dialog is filled by dialogValues and
 * saved by storeDialogValues. The settings and the store passed in hold all the state, so nothing
 * is cached between calls.
 */
#include "databaseconfig.h"

#include "appcontext.h"
#include "database.h"

#include <QDateTime>
#include <QDebug>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>

namespace DatabaseConfig {

namespace {

// These names are the settings keys and also the keys of the hash exchanged with the dialog.
// Changing one would orphan the choices already saved under it.
const QString kDbType = QStringLiteral("dbtype");
const QString kSqliteFile = QStringLiteral("sqlitefile");
const QString kHost = QStringLiteral("host");
const QString kUser = QStringLiteral("user");
// In the settings this key is only looked up and removed, never written; in the dialog's hash it
// carries the password.
const QString kPassword = QStringLiteral("password");
const QString kDatabase = QStringLiteral("database");

} // namespace

QString defaultSqliteFile()
{
    return Database::chooseSqlitePath();
}

QString sqliteFile(const QSettings &settings)
{
    // An entry that is present but empty counts as no choice, just like a missing one.
    const QString chosen = settings.value(kSqliteFile).toString();
    return chosen.isEmpty() ? defaultSqliteFile() : chosen;
}

// The comparison is case-sensitive, so "SQLite" would select the server. The cast is there because
// settingText takes a non-const pointer.
bool usesSqlite(const QSettings &settings)
{
    // A damaged entry (an unreadable value, a list) reads as if the key were absent.
    return settingText(const_cast<QSettings *>(&settings), kDbType, QStringLiteral("sqlite"))
           == QLatin1String("sqlite");
}

Migration migrateLegacyPassword(QSettings *settings, CredentialStore *store, QString *error)
{
    if (!settings->contains(kPassword))
        return Migration::NothingToMove;
    const QString legacy = settings->value(kPassword).toString();
    QString why;
    // An empty entry has nothing to save, so the store is not touched; the entry is just removed
    // and the result is Moved.
    if (!legacy.isEmpty() && store->writePassword(legacy, &why) != CredentialStore::Status::Ok) {
        qWarning() << Q_FUNC_INFO
                   << "the password stays in the settings file until the store works:" << why;
        if (error)
            *error = why;
        return Migration::StoreUnavailable;
    }
    // The entry goes only after the store has accepted the password. In the other order a failed
    // write would lose the only copy.
    settings->remove(kPassword);
    // Writes the removal to the file now, so the clear text does not stay on disk until QSettings
    // next saves by itself.
    settings->sync();
    qDebug() << Q_FUNC_INFO << "password moved from the settings file to the credential store";
    return Migration::Moved;
}

CredentialStore::Status storedPassword(QSettings *settings, CredentialStore *store,
                                       QString *password, QString *error)
{
    QString secret;
    QString why;
    CredentialStore::Status status = store->readPassword(&secret, &why);
    // Covers a store that holds no password as well as one that cannot be reached. The status
    // becomes Ok, so openConfiguredDatabase does not prompt while the file can still supply a
    // password.
    if (status != CredentialStore::Status::Ok && settings->contains(kPassword)) {
        // Not migrated yet (the store was not reachable when it was tried).
        secret = settings->value(kPassword).toString();
        status = CredentialStore::Status::Ok;
    }
    if (password)
        *password = secret;
    // For every status but Unavailable the text is cleared, so a leftover reason from the store is
    // not shown although a password was found.
    if (error)
        *error = status == CredentialStore::Status::Unavailable ? why : QString();
    return status;
}

QHash<QString, QString> dialogValues(QSettings *settings, CredentialStore *store,
                                     QString *storeError)
{
    QHash<QString, QString> values;
    values.insert(kDbType, settings->value(kDbType, QStringLiteral("sqlite")).toString());
    values.insert(kSqliteFile, sqliteFile(*settings));
    values.insert(kHost, settings->value(kHost).toString());
    values.insert(kUser, settings->value(kUser).toString());
    QString password;
    // The status is dropped here: a failure shows up only as an empty password and a filled
    // *storeError.
    storedPassword(settings, store, &password, storeError);
    values.insert(kPassword, password);
    values.insert(kDatabase, settings->value(kDatabase).toString());
    return values;
}

bool storeDialogValues(QSettings *settings, CredentialStore *store,
                       const QHash<QString, QString> &values, QString *storeError)
{
    settings->setValue(kDbType, values.value(kDbType));
    settings->setValue(kSqliteFile, values.value(kSqliteFile));
    settings->setValue(kHost, values.value(kHost));
    settings->setValue(kUser, values.value(kUser));
    const QString password = values.value(kPassword);
    QString why;
    const bool stored = store->writePassword(password, &why) == CredentialStore::Status::Ok;
    // When the store fails, the old entry is kept only if it equals the password just entered.
    // With "a" in the file, entering "b" removes the entry, as it would otherwise be used later as
    // a wrong password; entering "a" again keeps it, since it is the only copy.
    if (stored || settings->value(kPassword).toString() != password) {
        // A clear-text entry of an earlier version is either in the store now or stale.
        settings->remove(kPassword);
    }
    settings->setValue(kDatabase, values.value(kDatabase));
    settings->sync();
    if (!stored && storeError)
        *storeError = why;
    // False concerns the password alone; the other five values have been saved by now.
    return stored;
}

OpenResult openConfiguredDatabase(QSettings *settings, CredentialStore *store,
                                  const PasswordPrompt &prompt, int port)
{
    qDebug() << QDateTime::currentDateTime() << Q_FUNC_INFO;
    OpenResult result;
    const QString path = sqliteFile(*settings);
    qDebug() << path;

    if (usesSqlite(*settings)) {
        result.opened = Database::openSqlite(path, &result.error);
        // SQLite needs no password, so moving an old entry is a side task after opening, and its
        // outcome does not affect the result.
        if (settings->contains(kPassword))
            migrateLegacyPassword(settings, store);
        return result;
    }

    QString storeError;
    // A failed move does not stop the opening: the entry is still in the file, and storedPassword
    // below falls back on it.
    if (migrateLegacyPassword(settings, store, &storeError) == Migration::StoreUnavailable)
        result.warning =
            QObject::tr("Пароль к серверу базы данных по-прежнему хранится в файле настроек в "
                        "открытом виде: хранилище паролей недоступно (%1). Он будет перенесён в "
                        "хранилище при следующем запуске, когда оно станет доступно.")
                .arg(storeError);
    QString password;
    QString why;
    // Only an unreachable store leads to the prompt. If it answers but holds no password, the
    // server is tried with an empty one.
    if (storedPassword(settings, store, &password, &why) == CredentialStore::Status::Unavailable) {
        const QString reason = QObject::tr("Хранилище паролей недоступно: %1").arg(why);
        // An empty prompt function counts as the user declining. A password entered here goes to
        // openServer only and is not written to the store.
        if (!prompt || !prompt(reason, &password)) {
            // Register the connection anyway, so every later statement fails cleanly.
            QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"));
            result.isMysql = QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL"));
            result.error =
                reason + QLatin1Char('\n') + QObject::tr("пароль к серверу базы данных не введён");
            return result;
        }
    }
    QString error;
    result.opened = ServerDatabase::openServer(settings->value(kHost).toString(),
                                               settings->value(kUser).toString(), password,
                                               settings->value(kDatabase).toString(), &error, port);
    // The argument false looks the connection up without trying to open it again. A connection is
    // valid once its driver is loaded, so isMysql can be true while opened is false.
    result.isMysql =
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isValid();
    // One arg call with all four texts replaces the places in a single pass, so a "%1" inside the
    // server's error text is left as it is.
    if (!result.opened)
        result.error =
            QObject::tr(
                "не удалось подключиться к серверу базы данных %1 (пользователь %2, база %3): %4")
                .arg(settings->value(kHost).toString(), settings->value(kUser).toString(),
                     settings->value(kDatabase).toString(), error);
    return result;
}

} // namespace DatabaseConfig
