// The database dialog and the database command, offscreen; and the whole road of a
// server password from the dialog through the real credential store to the next start.

#include "core/credentialstore.h"
#include "core/databaseconfig.h"
#include "dialogdriver.h"
#include "mainwindow/changedatabase.h"
#include "mainwindow/databasecommands.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Values = QHash<QString, QString>;

// Clicks a standard button just as a user would, so the dialog's own accept and reject handling
// runs. A dialog without a button box fails the test here instead of crashing on a null pointer.
void press(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(box);
    box->button(which)->click();
}

// Finds a widget by type and object name, so both are part of what these tests rely on: renaming a
// field in the dialog breaks them. A miss ends the whole test program through qFatal, because
// QVERIFY returns without a value and cannot be used in a function that returns a pointer.
template <typename T>
T *child(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

// A complete form with its six keys, each filled with a different value, so that a field shown or
// stored under the wrong key is noticed. The caller chooses the type, which may be a text that the
// dialog does not know.
Values sample(const QString &dbtype)
{
    return {{QStringLiteral("dbtype"), dbtype},
            {QStringLiteral("sqlitefile"), QStringLiteral("/home/desk/dornel.db")},
            {QStringLiteral("host"), QStringLiteral("192.168.1.10")},
            {QStringLiteral("user"), QStringLiteral("secretary")},
            {QStringLiteral("password"), QStringLiteral("Тайна-7")},
            {QStringLiteral("database"), QStringLiteral("cup2026")}};
}

} // namespace

// Works on a settings file of its own for each test and drives the dialogs from handlers. exec()
// does not return until the dialog is closed, so a handler has to be registered before the call
// that opens the dialog; it then runs inside that call, fills in the form and closes it. Captured
// local variables carry what the handler saw back to the checks.
class TestChangeDatabase : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so init() has to delete the settings file between tests;
    // the directory goes away with the object.
    QTemporaryDir m_dir;
    // A pointer, because tests have to destroy and rebuild the settings object to act as a new
    // program start.
    std::unique_ptr<QSettings> m_settings;
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("vantrel.conf")); }

private slots:
    void init()
    {
        // The file goes before the new object is made, which would otherwise read in the values of
        // the test before.
        QFile::remove(settingsPath());
        m_settings = std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
    }
    void cleanup()
    {
        // Destroying the object writes out what is still pending. The default connection is then
        // dropped by name, so that the next test can open its own under the same name.
        m_settings.reset();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    void formShowsTheValues_data()
    {
        QTest::addColumn<QString>("dbtype");
        QTest::addColumn<bool>("sqliteChecked");
        QTest::newRow("sqlite") << "sqlite" << true;
        QTest::newRow("mysql") << "mysql" << false;
        // The comparison is exact: a different letter case counts as the server, just like a text
        // that the dialog does not know.
        QTest::newRow("other letter case") << "SQLite" << false;
        QTest::newRow("unknown text") << "postgres" << false;
        // A null string stands for an absent entry. The dialog then selects the server.
        QTest::newRow("missing") << QString() << false;
    }
    void formShowsTheValues()
    {
        QFETCH(QString, dbtype);
        QFETCH(bool, sqliteChecked);
        Values values = sample(dbtype);
        // The null type from the data row becomes a missing key, which is not the same input as a
        // key with an empty value.
        if (dbtype.isNull())
            values.remove(QStringLiteral("dbtype"));
        ChangeDatabase dialog(nullptr, values);
        QCOMPARE(child<QRadioButton>(&dialog, "sqlite")->isChecked(), sqliteChecked);
        // The two buttons exclude each other, so the second must be the exact opposite of the
        // first.
        QCOMPARE(child<QRadioButton>(&dialog, "mysql")->isChecked(), !sqliteChecked);
        QCOMPARE(child<QLineEdit>(&dialog, "sqliteFile")->text(),
                 values.value(QStringLiteral("sqlitefile")));
        QCOMPARE(child<QLineEdit>(&dialog, "mysqlHost")->text(),
                 values.value(QStringLiteral("host")));
        QCOMPARE(child<QLineEdit>(&dialog, "mysqlUser")->text(),
                 values.value(QStringLiteral("user")));
        QCOMPARE(child<QLineEdit>(&dialog, "mysqlDatabase")->text(),
                 values.value(QStringLiteral("database")));
        auto *password = child<QLineEdit>(&dialog, "mysqlPassword");
        QCOMPARE(password->text(), values.value(QStringLiteral("password")));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The field keeps the real text but may not display it. A part of the password is enough
        // to look for, since masking replaces each character.
        QVERIFY(!password->displayText().contains(QStringLiteral("Тайна")));
    }

    // Only the type is given here. Absent keys must lead to empty fields, not to a failure or to
    // placeholder text.
    void missingEntriesGiveEmptyFields()
    {
        ChangeDatabase dialog(nullptr, {{QStringLiteral("dbtype"), QStringLiteral("sqlite")}});
        for (const char *name :
             {"sqliteFile", "mysqlHost", "mysqlUser", "mysqlPassword", "mysqlDatabase"})
            QVERIFY(child<QLineEdit>(&dialog, name)->text().isEmpty());
    }

    // exec() hands back the form whatever the button; the log never holds the password.
    void execHandsBackTheForm_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void execHandsBackTheForm()
    {
        QFETCH(bool, accept);
        LogCapture log;
        // Starts with a type that selects the server, so that the handler's click on the other
        // button is a real change.
        ChangeDatabase dialog(nullptr, sample(QStringLiteral("SQLite")));
        whenModal([accept](QWidget *w) {
            child<QRadioButton>(w, "sqlite")->setChecked(true);
            child<QLineEdit>(w, "mysqlHost")->setText(QStringLiteral("db.club.local"));
            child<QLineEdit>(w, "mysqlPassword")->setText(QStringLiteral("новый-пароль"));
            press(w, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        QCOMPARE(dialog.exec(), accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // These checks hold for both rows: the caller has to look at the result of exec() to learn
        // whether the values may be used, because a cancelled form fills dbSettings as well.
        QCOMPARE(dialog.dbSettings.value(QStringLiteral("dbtype")), QStringLiteral("sqlite"));
        QCOMPARE(dialog.dbSettings.value(QStringLiteral("host")), QStringLiteral("db.club.local"));
        QCOMPARE(dialog.dbSettings.value(QStringLiteral("password")),
                 QStringLiteral("новый-пароль"));
        // A field that the handler left alone comes back with the value it was opened with.
        QCOMPARE(dialog.dbSettings.value(QStringLiteral("user")), QStringLiteral("secretary"));
        // The new host in the log shows that the form's values were logged at all; without this
        // the two checks for passwords would also pass on an empty log.
        QVERIFY(log.text().contains(QStringLiteral("db.club.local")));
        QVERIFY(!log.text().contains(QStringLiteral("новый-пароль")));
        // Neither the password typed now nor the one the form was opened with may appear.
        QVERIFY(!log.text().contains(QStringLiteral("Тайна-7")));
    }

    // The type is rebuilt from the selected button, so "MySQL-ish", which selects the server,
    // comes back as "mysql". The whole hash is compared, which also catches added or lost keys.
    void acceptingUnchangedNormalisesOnlyTheType()
    {
        Values in = sample(QStringLiteral("MySQL-ish"));
        ChangeDatabase dialog(nullptr, in);
        whenModal([](QWidget *w) { press(w, QDialogButtonBox::Ok); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        in.insert(QStringLiteral("dbtype"), QStringLiteral("mysql"));
        QCOMPARE(dialog.dbSettings, in);
    }

    void cancelledCommandStoresNothing()
    {
        m_settings->setValue(QStringLiteral("dbtype"), QStringLiteral("sqlite"));
        m_settings->setValue(QStringLiteral("host"), QStringLiteral("old-host"));
        m_settings->sync();
        // The bytes are compared instead of the values, so even a rewrite with an extra key would
        // be noticed. Both snapshots are taken after sync(), because QSettings may hold changes
        // back in memory.
        const QByteArray before = fileBytes(settingsPath());
        FakeCredentialStore store;
        whenModal([](QWidget *w) {
            child<QRadioButton>(w, "mysql")->setChecked(true);
            child<QLineEdit>(w, "mysqlHost")->setText(QStringLiteral("new-host"));
            child<QLineEdit>(w, "mysqlPassword")->setText(QStringLiteral("pw"));
            press(w, QDialogButtonBox::Cancel);
        });
        QCOMPARE(DatabaseCommands::changeDatabase(nullptr, m_settings.get(), &store),
                 int(QDialog::Rejected));
        m_settings->sync();
        QCOMPARE(fileBytes(settingsPath()), before);
        // The fake counts attempts before it looks at its reachable flag, so zero means that no
        // write was even tried.
        QCOMPARE(store.writes, 0);
    }

    // Starts without any stored settings. The handler leaves the SQLite file field alone, so the
    // default path that the dialog offered is what gets stored for it.
    void acceptedCommandStoresAllSix()
    {
        FakeCredentialStore store;
        whenModal([](QWidget *w) {
            child<QRadioButton>(w, "mysql")->setChecked(true);
            child<QLineEdit>(w, "mysqlHost")->setText(QStringLiteral("10.1.1.1"));
            child<QLineEdit>(w, "mysqlUser")->setText(QStringLiteral("desk"));
            child<QLineEdit>(w, "mysqlPassword")->setText(QStringLiteral("pw-1"));
            child<QLineEdit>(w, "mysqlDatabase")->setText(QStringLiteral("club"));
            press(w, QDialogButtonBox::Ok);
        });
        QCOMPARE(DatabaseCommands::changeDatabase(nullptr, m_settings.get(), &store),
                 int(QDialog::Accepted));
        QCOMPARE(m_settings->value(QStringLiteral("dbtype")).toString(), QStringLiteral("mysql"));
        QCOMPARE(m_settings->value(QStringLiteral("sqlitefile")).toString(),
                 DatabaseConfig::defaultSqliteFile());
        QCOMPARE(m_settings->value(QStringLiteral("host")).toString(), QStringLiteral("10.1.1.1"));
        QCOMPARE(m_settings->value(QStringLiteral("user")).toString(), QStringLiteral("desk"));
        QCOMPARE(m_settings->value(QStringLiteral("database")).toString(), QStringLiteral("club"));
        // The password is the sixth value: it goes to the store, while the other five go to the
        // settings.
        QCOMPARE(store.password, QStringLiteral("pw-1"));
        QVERIFY(!fileBytes(settingsPath()).contains("pw-1"));
    }

    // The store refuses: the user is told, and the password is written nowhere.
    void unreachableStoreIsReportedNotBypassed()
    {
        // Two dialogs follow each other here, first the form and then the message about the store.
        FakeCredentialStore store;
        store.reachable = false;
        QString message;
        whenModal([&message](QWidget *w) {
            child<QLineEdit>(w, "mysqlPassword")->setText(QStringLiteral("pw-2"));
            press(w, QDialogButtonBox::Ok);
            // Registered after the click on OK, so that this handler meets the message box and not
            // the form that is just closing.
            whenModal([&message](QWidget *box) {
                auto *mb = qobject_cast<QMessageBox *>(box);
                QVERIFY(mb);
                message = mb->text();
                mb->accept();
            });
        });
        // The result tells which button was pressed, not whether storing worked: it is Accepted
        // although the password could not be kept.
        QCOMPARE(DatabaseCommands::changeDatabase(nullptr, m_settings.get(), &store),
                 int(QDialog::Accepted));
        // The store's own reason has to reach the user, not just a general message.
        QVERIFY2(message.contains(QStringLiteral("no secret service")), qPrintable(message));
        QVERIFY(!fileBytes(settingsPath()).contains("pw-2"));
        QVERIFY(!store.hasPassword);
    }

    // Opens with port 1 on the loopback, where the connection is refused. The call returns false
    // with a reason at once, and the message box comes later from the event loop.
    void startupReportsAServerThatCannotBeReached()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
            QSKIP("QMYSQL driver not installed");
        m_settings->setValue(QStringLiteral("dbtype"), QStringLiteral("mysql"));
        m_settings->setValue(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
        FakeCredentialStore store;
        QString shown;
        whenModal([&shown](QWidget *box) {
            // Another kind of dialog leaves the text empty, so the wait below then fails instead
            // of reading from a wrong cast.
            shown = qobject_cast<QMessageBox *>(box) ? static_cast<QMessageBox *>(box)->text()
                                                     : QString();
            static_cast<QDialog *>(box)->accept();
        });
        // Starts as the opposite of the expected value, so that the check proves the call has set
        // it.
        bool isMysql = false;
        QString error;
        QVERIFY(!DatabaseCommands::openConfiguredDatabase(nullptr, m_settings.get(), &store,
                                                          &isMysql, &error, 1));
        QVERIFY(isMysql);
        QVERIFY(!error.isEmpty());
        // Not while opening (the upgrade follows at once), but as soon as the loop runs.
        QVERIFY(shown.isEmpty());
        QTRY_VERIFY(!shown.isEmpty());
        // The user sees the same reason that the caller got through the error argument.
        QVERIFY2(shown.contains(error), qPrintable(shown));
    }

    void startupTellsOfAPasswordStillInClear()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
            QSKIP("QMYSQL driver not installed");
        m_settings->setValue(QStringLiteral("dbtype"), QStringLiteral("mysql"));
        m_settings->setValue(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
        // The password stands in the settings and the store is down, so it cannot be moved and
        // stays where it is.
        m_settings->setValue(QStringLiteral("password"), QStringLiteral("legacy-pw"));
        FakeCredentialStore store;
        store.reachable = false;
        QString told;
        // This start can bring up two boxes, so the handlers are bound to names instead of to
        // whichever dialog is modal at the moment.
        whenShown(QStringLiteral("passwordInClear"), [&told](QWidget *box) {
            told = static_cast<QMessageBox *>(box)->text();
            static_cast<QDialog *>(box)->accept();
        });
        // This box says nothing of interest here, but it has to be closed, or it would stay open
        // into the next test.
        whenShown(QStringLiteral("databaseNotOpened"),
                  [](QWidget *box) { static_cast<QDialog *>(box)->accept(); });
        bool isMysql = false;
        // The error argument may be null; the test reads only the text of the box.
        DatabaseCommands::openConfiguredDatabase(nullptr, m_settings.get(), &store, &isMysql,
                                                 nullptr, 1);
        QTRY_VERIFY(!told.isEmpty());
        QVERIFY2(told.contains(QStringLiteral("открытом виде")), qPrintable(told));
        // The warning tells about the password without quoting it.
        QVERIFY(!told.contains(QStringLiteral("legacy-pw")));
    }

    // With the store down and no password in the settings, the user is the only source left. The
    // login to the real server proves that the typed text is what was used.
    void startupAsksForThePasswordWhenTheStoreIsDown()
    {
        const MysqlEnv env = MysqlEnv::fromEnvironment();
        // The macro leaves the test function as skipped, so nothing after it runs without a
        // server.
        SKIP_WITHOUT_MYSQL(env);
        m_settings->setValue(QStringLiteral("dbtype"), QStringLiteral("mysql"));
        m_settings->setValue(QStringLiteral("host"), env.host);
        m_settings->setValue(QStringLiteral("user"), env.user);
        m_settings->setValue(QStringLiteral("database"), env.database);
        FakeCredentialStore store;
        store.reachable = false;
        bool masked = false;
        whenModal([&](QWidget *w) {
            auto *input = qobject_cast<QInputDialog *>(w);
            QVERIFY(input);
            // Kept for a check after the call, because the input dialog is gone by then.
            masked = input->textEchoMode() == QLineEdit::Password;
            input->setTextValue(env.password);
            input->accept();
        });
        bool isMysql = false;
        QVERIFY(DatabaseCommands::openConfiguredDatabase(nullptr, m_settings.get(), &store,
                                                         &isMysql, nullptr, env.port));
        QVERIFY(masked);
        // A password given at the prompt serves this run only: no write to the store is tried, and
        // the settings file stays free of it.
        QCOMPARE(store.writes, 0);
        QVERIFY(!fileBytes(settingsPath()).contains(env.password.toUtf8()));
    }

    // The whole road with the real Secret Service and the real server: typed in the
    // dialog, kept in the store (not in the file, not in the log), used at the next start.
    void passwordFromTheDialogOpensTheNextConnection()
    {
        const MysqlEnv env = MysqlEnv::fromEnvironment();
        SKIP_WITHOUT_MYSQL(env);
        SKIP_WITHOUT_SESSION_BUS();
        // A fresh name for this run keeps the test away from the entries of a real user and of
        // other runs.
        const QString service =
            QStringLiteral("vantrel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Installed first, so that it covers both the storing and the later opening.
        LogCapture log;
        {
            // The block ends the life of this store object before the second start, which must
            // find the password without help from its memory.
            CredentialStore store(service);
            whenModal([&env](QWidget *w) {
                child<QRadioButton>(w, "mysql")->setChecked(true);
                child<QLineEdit>(w, "mysqlHost")->setText(env.host);
                child<QLineEdit>(w, "mysqlUser")->setText(env.user);
                child<QLineEdit>(w, "mysqlPassword")->setText(env.password);
                child<QLineEdit>(w, "mysqlDatabase")->setText(env.database);
                press(w, QDialogButtonBox::Ok);
            });
            QCOMPARE(DatabaseCommands::changeDatabase(nullptr, m_settings.get(), &store),
                     int(QDialog::Accepted));
        }
        // Destroying the object puts pending values on disk, so the check below sees the file as
        // the next start will.
        m_settings.reset();
        QVERIFY(!fileBytes(settingsPath()).contains(env.password.toUtf8()));

        // Next start: fresh settings object, fresh store object.
        m_settings = std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
        CredentialStore store(service);
        QString inStore;
        // Read directly first, so that a failure here points at the storing and one further down
        // at the opening.
        QCOMPARE(store.readPassword(&inStore), CredentialStore::Status::Ok);
        QCOMPARE(inStore, env.password);
        bool isMysql = false;
        QString error;
        QVERIFY2(DatabaseCommands::openConfiguredDatabase(nullptr, m_settings.get(), &store,
                                                          &isMysql, &error, env.port),
                 qPrintable(error));
        QVERIFY(isMysql);
        // A query without a named connection runs on the default one, so this shows that the
        // opened database became the default and answers.
        QSqlQuery q(QStringLiteral("SELECT 1"));
        QVERIFY(q.next());
        QVERIFY(!log.text().contains(env.password));
        // Takes the entry out again, so that the keyring does not collect one for each run.
        store.removePassword();
    }

    // A settings file of an earlier version: the password moves into the real store.
    void legacyPasswordMovesIntoTheRealStore()
    {
        SKIP_WITHOUT_SESSION_BUS();
        const QString service =
            QStringLiteral("vantrel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The type is sqlite, so the move does not depend on a server being used at all.
        m_settings->setValue(QStringLiteral("dbtype"), QStringLiteral("sqlite"));
        m_settings->setValue(QStringLiteral("sqlitefile"), m_dir.filePath(QStringLiteral("x.db")));
        m_settings->setValue(QStringLiteral("password"), QStringLiteral("legacy-pw"));
        // Puts the password on disk before the start, so that its absence afterwards is the work
        // of the call.
        m_settings->sync();
        CredentialStore store(service);
        // Starts as true, so that the call has to set it to false.
        bool isMysql = true;
        QVERIFY(
            DatabaseCommands::openConfiguredDatabase(nullptr, m_settings.get(), &store, &isMysql));
        QVERIFY(!isMysql);
        QVERIFY(!fileBytes(settingsPath()).contains("legacy-pw"));
        QString inStore;
        QCOMPARE(store.readPassword(&inStore), CredentialStore::Status::Ok);
        QCOMPARE(inStore, QStringLiteral("legacy-pw"));
        store.removePassword();
    }
};

// The dialogs are widgets, so this main creates a full QApplication.
QTEST_MAIN(TestChangeDatabase)
#include "tst_changedatabase.moc"
