// Choosing, storing and opening the competition database: the settings keys, the
// password's way into the credential store, and the reports of failures.

#include "core/databaseconfig.h"
#include "testsupport.h"

#include <QDir>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Checks how the settings, the credential store and a password prompt together decide which
// database is opened and with which password. The store is a fake that can be switched off, so
// both paths run without a keyring, and failed server logins are provoked on a loopback port that
// refuses connections. Tests with a successful server login need the test server and are skipped
// without it. The default database connection is shared by the whole process, so cleanup() drops
// it after each test.
class TestDatabaseConfig : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("vantrel.conf")); }
    // Closes and removes the default connection so that another one can be opened under its name.
    // The handle lives in an inner block because Qt warns about a connection still in use when a
    // QSqlDatabase copy exists during removal. The argument false keeps the lookup from opening
    // the database just to close it.
    static void dropDefaultConnection()
    {
        {
            QSqlDatabase db =
                QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

private slots:
    void init()
    {
        // A file left by the test before would be read in by the new object.
        QFile::remove(settingsPath());
        m_settings = std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
    }
    void cleanup()
    {
        // The settings are written out and released first; the connection goes after that, whether
        // or not the test opened one.
        m_settings.reset();
        dropDefaultConnection();
    }

    // The order of precedence is the chosen path, then a file in the working directory, then the
    // home directory. The third row sets both of the first two, so it shows which of them wins.
    void sqliteFileFollowsTheChoice_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("fileInWorkingDir");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("nothing chosen, home")            << QString() << false << QDir::homePath() + "/dornel.db";
        QTest::newRow("nothing chosen, file in cwd")     << QString() << true  << QDir::currentPath() + "/dornel.db";
        QTest::newRow("chosen file wins over cwd")       << "/srv/club/desk.db" << true << "/srv/club/desk.db";
        // clang-format on
    }
    void sqliteFileFollowsTheChoice()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, fileInWorkingDir);
        QFETCH(QString, expected);
        const QString local = QDir::currentPath() + QStringLiteral("/dornel.db");
        // A file left behind by an interrupted run would turn the first row's answer from the home
        // path into the local one.
        QFile::remove(local);
        if (fileInWorkingDir) {
            // An empty file is enough, because only its presence counts. It is closed at the end
            // of this block.
            QFile f(local);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // With nothing chosen the key stays absent instead of being stored empty.
        if (!chosen.isEmpty())
            m_settings->setValue(QStringLiteral("sqlitefile"), chosen);
        QCOMPARE(DatabaseConfig::sqliteFile(*m_settings), expected);
        // Removed again, since the working directory outlives the test and the next row may expect
        // no file there.
        QFile::remove(local);
    }

    void chosenSqliteFileIsOpened()
    {
        const QString path = m_dir.filePath(QStringLiteral("chosen.db"));
        m_settings->setValue(QStringLiteral("dbtype"), QStringLiteral("sqlite"));
        m_settings->setValue(QStringLiteral("sqlitefile"), path);
        FakeCredentialStore store;
        // The prompt is an empty function: opening an SQLite file needs no password, so nothing
        // should call it.
        const auto result = DatabaseConfig::openConfiguredDatabase(m_settings.get(), &store, {});
        QVERIFY(result.opened);
        QVERIFY(!result.isMysql);
        QCOMPARE(QSqlDatabase::database().databaseName(), path);
        // SQLite creates its file only when something is written, so a table is made before the
        // file is looked for.
        QVERIFY(QSqlQuery(QStringLiteral("CREATE TABLE t (id integer)")).isActive());
        QVERIFY(QFile::exists(path));
    }

    void unopenableSqliteFileIsReported()
    {
        // A directory where the file belongs cannot be opened.
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("taken/x.db"))));
        // No type is stored here; an absent type means SQLite, so this path is the one that is
        // tried.
        m_settings->setValue(QStringLiteral("sqlitefile"),
                             m_dir.filePath(QStringLiteral("taken/x.db")));
        FakeCredentialStore store;
        const auto result = DatabaseConfig::openConfiguredDatabase(m_settings.get(), &store, {});
        QVERIFY(!result.opened);
        // The reason has to name the path, so that the user can tell which file is meant.
        QVERIFY2(result.error.contains(QStringLiteral("taken/x.db")), qPrintable(result.error));
    }

    // An absent type means SQLite, so a first start needs no setup, while any other text in these
    // rows means the server. The dialog's form differs here: without a type it selects the server.
    void dbtypeOtherThanExactSqliteMeansServer_data()
    {
        QTest::addColumn<QString>("dbtype");
        QTest::addColumn<bool>("sqlite");
        QTest::newRow("sqlite") << "sqlite" << true;
        QTest::newRow("other case") << "SQLite" << false;
        QTest::newRow("mysql") << "mysql" << false;
        QTest::newRow("absent") << QString() << true;
    }
    void dbtypeOtherThanExactSqliteMeansServer()
    {
        QFETCH(QString, dbtype);
        QFETCH(bool, sqlite);
        // The null string of the last row leaves the key unset, which is the case that row is
        // about.
        if (!dbtype.isNull())
            m_settings->setValue(QStringLiteral("dbtype"), dbtype);
        QCOMPARE(DatabaseConfig::usesSqlite(*m_settings), sqlite);
    }

    // An earlier version kept the password in the settings file.
    void legacyPasswordIsMovedIntoTheStore()
    {
        m_settings->setValue(QStringLiteral("password"), QStringLiteral("s3cret"));
        // Puts the password into the file first, so that the check for its absence below has
        // something to prove.
        m_settings->sync();
        FakeCredentialStore store;
        QCOMPARE(DatabaseConfig::migrateLegacyPassword(m_settings.get(), &store),
                 DatabaseConfig::Migration::Moved);
        QVERIFY(store.hasPassword);
        QCOMPARE(store.password, QStringLiteral("s3cret"));
        // The entry is gone from the settings object and from the file, and the value stands in
        // the store.
        QVERIFY(!m_settings->contains(QStringLiteral("password")));
        QVERIFY(!fileBytes(settingsPath()).contains("s3cret"));
        // A second run finds nothing and says so, which makes it fine to call at every start.
        QCOMPARE(DatabaseConfig::migrateLegacyPassword(m_settings.get(), &store),
                 DatabaseConfig::Migration::NothingToMove);
    }

    // A move that fails must not lose the password. The entry stays in the settings, and
    // storedPassword() reports Ok from there although the store itself answers Unavailable.
    void legacyPasswordStaysUsableWhileTheStoreIsDown()
    {
        m_settings->setValue(QStringLiteral("password"), QStringLiteral("s3cret"));
        FakeCredentialStore store;
        store.reachable = false;
        QCOMPARE(DatabaseConfig::migrateLegacyPassword(m_settings.get(), &store),
                 DatabaseConfig::Migration::StoreUnavailable);
        QString password;
        QCOMPARE(DatabaseConfig::storedPassword(m_settings.get(), &store, &password),
                 CredentialStore::Status::Ok);
        QCOMPARE(password, QStringLiteral("s3cret"));
    }

    // The store is down and an earlier version left the password in the file: it is used
    // (no prompt), and the user learns that it is still stored in clear and why.
    void legacyPasswordInClearIsUsedAndReported()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
            QSKIP("QMYSQL driver not installed");
        m_settings->setValue(QStringLiteral("dbtype"), QStringLiteral("mysql"));
        m_settings->setValue(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
        m_settings->setValue(QStringLiteral("password"), QStringLiteral("s3cret"));
        FakeCredentialStore store;
        store.reachable = false;
        int prompts = 0;
        const auto result = DatabaseConfig::openConfiguredDatabase(
            m_settings.get(), &store,
            [&](const QString &, QString *) {
                // Counts the calls and declines; the count must stay at zero, since the password
                // from the file makes a question needless.
                ++prompts;
                return false;
            },
            1);
        QCOMPARE(prompts, 0);
        // The warning has two parts: that the password is still in clear, and the store's reason
        // why it could not be moved.
        QVERIFY2(result.warning.contains(QStringLiteral("открытом виде"))
                     && result.warning.contains(QStringLiteral("no secret service")),
                 qPrintable(result.warning));
        // Still there, because it is the only copy while the store is down.
        QVERIFY(m_settings->contains(QStringLiteral("password")));

        // With the store working the password moves and nothing is reported.
        dropDefaultConnection();
        // The connection of the first attempt is dropped before this second one. The server on
        // port 1 refuses again, so only the warning and the moved entry are checked, not whether
        // the opening worked.
        store.reachable = true;
        QVERIFY(DatabaseConfig::openConfiguredDatabase(m_settings.get(), &store, {}, 1)
                    .warning.isEmpty());
        QVERIFY(!m_settings->contains(QStringLiteral("password")));
    }

    // Crosses a working and a failing store with and without an old password in the file. The new
    // password must stay out of the file in all four rows.
    void storingTheChoiceKeepsThePasswordOutOfTheFile_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("legacyInFile");
        QTest::newRow("store works") << true << false;
        QTest::newRow("store works, stale legacy entry") << true << true;
        QTest::newRow("store down") << false << false;
        QTest::newRow("store down, stale legacy entry") << false << true;
    }
    void storingTheChoiceKeepsThePasswordOutOfTheFile()
    {
        QFETCH(bool, reachable);
        QFETCH(bool, legacyInFile);
        // An old entry has to go even when the new password cannot be stored. storedPassword()
        // falls back on the file, so a leftover would later be used in place of the password the
        // user has just chosen.
        if (legacyInFile)
            m_settings->setValue(QStringLiteral("password"), QStringLiteral("old-one"));
        FakeCredentialStore store;
        store.reachable = reachable;
        const QHash<QString, QString> values{
            {QStringLiteral("dbtype"), QStringLiteral("mysql")},
            {QStringLiteral("sqlitefile"), QStringLiteral("/data/x.db")},
            {QStringLiteral("host"), QStringLiteral("10.0.0.5")},
            {QStringLiteral("user"), QStringLiteral("desk")},
            {QStringLiteral("password"), QStringLiteral("Пароль-42")},
            {QStringLiteral("database"), QStringLiteral("club")}};
        QString error;
        // The result follows the store alone: with the store down it is false and a reason is
        // given, yet the five other values are stored, as the loop below checks.
        QCOMPARE(DatabaseConfig::storeDialogValues(m_settings.get(), &store, values, &error),
                 reachable);
        QCOMPARE(error.isEmpty(), reachable);
        QCOMPARE(store.hasPassword, reachable);

        // Read without a sync() here, so the call itself must have put the values on disk. The
        // check for an empty file keeps the ones after it from passing on a file that was never
        // written.
        const QByteArray file = fileBytes(settingsPath());
        QVERIFY(!file.isEmpty());
        QVERIFY(!file.contains(QStringLiteral("Пароль-42").toUtf8()));
        QVERIFY(!file.contains("old-one"));
        QVERIFY(!m_settings->contains(QStringLiteral("password")));
        for (const QString &key :
             {QStringLiteral("dbtype"), QStringLiteral("sqlitefile"), QStringLiteral("host"),
              QStringLiteral("user"), QStringLiteral("database")})
            QCOMPARE(m_settings->value(key).toString(), values.value(key));

        // What the dialog shows next time.
        const auto shown = DatabaseConfig::dialogValues(m_settings.get(), &store);
        // With the store down the field comes up empty, because the password was kept nowhere.
        QCOMPARE(shown.value(QStringLiteral("password")),
                 reachable ? values.value(QStringLiteral("password")) : QString());
        QCOMPARE(shown.value(QStringLiteral("host")), QStringLiteral("10.0.0.5"));
    }

    // The six keys are present even with no settings at all. The type and the SQLite path get
    // defaults, while the host stays empty.
    void dialogDefaultsWithoutSettings()
    {
        FakeCredentialStore store;
        const auto shown = DatabaseConfig::dialogValues(m_settings.get(), &store);
        QCOMPARE(shown.size(), 6);
        QCOMPARE(shown.value(QStringLiteral("dbtype")), QStringLiteral("sqlite"));
        QCOMPARE(shown.value(QStringLiteral("sqlitefile")), DatabaseConfig::defaultSqliteFile());
        QCOMPARE(shown.value(QStringLiteral("host")), QString());
    }

    // When the store cannot be reached the user is asked; a declined prompt or an
    // unreachable server ends in a reason, never in a silent failure.
    void serverFailuresAreReportedWithTheReason_data()
    {
        QTest::addColumn<bool>("storeReachable");
        QTest::addColumn<bool>("promptAnswers");
        QTest::addColumn<bool>("promptExpected");
        // The part of the message that tells the cases apart: a declined prompt has its own text,
        // while a refused connection names the host.
        QTest::addColumn<QString>("reasonPart");
        // clang-format off
        QTest::newRow("store down, prompt declined")  << false << false << true  << QStringLiteral("не введён");
        QTest::newRow("store down, server down")      << false << true  << true  << QStringLiteral("127.0.0.1");
        // This store answers but holds no password. That is not a reason to ask, so no prompt is
        // expected and the login is tried without one.
        QTest::newRow("store works, server down")     << true  << false << false << QStringLiteral("127.0.0.1");
        // clang-format on
    }
    void serverFailuresAreReportedWithTheReason()
    {
        QFETCH(bool, storeReachable);
        QFETCH(bool, promptAnswers);
        QFETCH(bool, promptExpected);
        QFETCH(QString, reasonPart);
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
            QSKIP("QMYSQL driver not installed");
        m_settings->setValue(QStringLiteral("dbtype"), QStringLiteral("mysql"));
        m_settings->setValue(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
        m_settings->setValue(QStringLiteral("user"), QStringLiteral("desk"));
        FakeCredentialStore store;
        store.reachable = storeReachable;
        QStringList reasons;
        const auto prompt = [&](const QString &reason, QString *password) {
            reasons << reason;
            *password = QStringLiteral("typed");
            // The password is filled in even when the prompt is declined, so that only the
            // returned value can decide. With false the typed text must not be used, and the
            // reason speaks of a missing password instead of the host.
            return promptAnswers;
        };
        // Port 1 on the loopback: nothing listens there, the connection is refused at once.
        const auto result =
            DatabaseConfig::openConfiguredDatabase(m_settings.get(), &store, prompt, 1);
        QVERIFY(!result.opened);
        QVERIFY(result.isMysql);
        // Asked once at most: a refused connection does not bring up the prompt again.
        QCOMPARE(reasons.size(), promptExpected ? 1 : 0);
        // The user is told why the question comes up at all, with the store's own reason.
        if (promptExpected)
            QVERIFY2(reasons.first().contains(QStringLiteral("no secret service")),
                     qPrintable(reasons.first()));
        QVERIFY2(result.error.contains(reasonPart), qPrintable(result.error));
        // Not even an attempt is made to keep the typed password.
        QCOMPARE(store.writes, 0);
        // The default connection stays registered after a failure, so code that looks it up gets a
        // valid handle, though not an open one. The argument false keeps this lookup from trying
        // to connect again.
        QVERIFY(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false)
                    .isValid());
    }

    // The second row proves that the typed password really reaches the server; the first alone
    // would also pass on a server that lets anyone in.
    void serverLoginUsesThePromptedPasswordWhenTheStoreIsDown_data()
    {
        QTest::addColumn<bool>("rightPassword");
        QTest::newRow("right password") << true;
        QTest::newRow("wrong password") << false;
    }
    void serverLoginUsesThePromptedPasswordWhenTheStoreIsDown()
    {
        QFETCH(bool, rightPassword);
        const MysqlEnv env = MysqlEnv::fromEnvironment();
        SKIP_WITHOUT_MYSQL(env);
        m_settings->setValue(QStringLiteral("dbtype"), QStringLiteral("mysql"));
        m_settings->setValue(QStringLiteral("host"), env.host);
        m_settings->setValue(QStringLiteral("user"), env.user);
        m_settings->setValue(QStringLiteral("database"), env.database);
        FakeCredentialStore store;
        store.reachable = false;
        LogCapture log;
        // The wrong password contains the right one, so the searches in the log and the file below
        // find either of them.
        const QString typed =
            rightPassword ? env.password : QStringLiteral("wrong-%1").arg(env.password);
        const auto result = DatabaseConfig::openConfiguredDatabase(
            m_settings.get(), &store,
            [&](const QString &, QString *password) {
                *password = typed;
                return true;
            },
            env.port);
        QCOMPARE(result.opened, rightPassword);
        // This text comes from the server, which shows that the connection was made and the login
        // refused, unlike the refused port in the test above.
        if (!rightPassword)
            QVERIFY2(result.error.contains(QStringLiteral("Access denied")),
                     qPrintable(result.error));
        QVERIFY(!log.text().contains(env.password));
        QVERIFY(!fileBytes(settingsPath()).contains(env.password.toUtf8()));
    }
};

// No widget is used here, so a main without a GUI application is enough and the tests run without
// a display.
QTEST_GUILESS_MAIN(TestDatabaseConfig)
#include "tst_databaseconfig.moc"
