// Choosing and opening the database file: the path rules, and files that cannot be opened
// or written are reported to the caller and logged.
#include "testdatabase.h"

#include "core/database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString defaultConnection()
{
    return QLatin1String(QSqlDatabase::defaultConnection);
}

// The false keeps database() from opening the connection again just to close it. The temporary
// handle is gone at the end of the first statement; removeDatabase() warns when a handle is still
// in use.
void closeDefaultConnection()
{
    QSqlDatabase::database(defaultConnection(), false).close();
    QSqlDatabase::removeDatabase(defaultConnection());
}

// The permission bits of a file (0 when it does not exist).
int fileMode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : 0;
}

// Writes an SQLite file with one table and one row through a connection of its own.
bool makeDatabaseFile(const QString &path)
{
    // The inner block ends the life of the query and the handle before removeDatabase(), which
    // needs the connection to be out of use. The name "maker" leaves the default connection to the
    // code under test.
    bool ok = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        QSqlQuery q(db);
        // The chain stops at the first failure, so true means that the file was opened and both
        // statements ran.
        ok = db.open()
             && q.exec(QStringLiteral(
                 "CREATE TABLE competitions (id integer primary key, title varchar(255))"))
             && q.exec(QStringLiteral("INSERT INTO competitions (title) VALUES ('Кубок')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    return ok;
}

// For the length of a scope, file permissions apply to this process even when it runs as
// root (as CI does): the effective user becomes "nobody" and is restored afterwards.
class UnprivilegedScope
{
public:
    UnprivilegedScope()
    {
        // Only root can switch to another user. Just the effective user changes; the real one
        // stays root, which is what lets the destructor switch back. For an ordinary user nothing
        // happens.
        if (geteuid() == 0)
            m_switched = seteuid(65534) == 0;
    }
    ~UnprivilegedScope()
    {
        // Going on as the other user would make later tests fail for reasons that have nothing to
        // do with them, so the program ends here.
        if (m_switched && seteuid(0) != 0)
            qFatal("cannot return to the original user");
    }
    // False only when the process is still root because the switch failed. Root passes permission
    // checks, so a test of a read-only file would mean nothing then.
    bool permissionsApply() const { return m_switched || geteuid() != 0; }

private:
    bool m_switched = false;
};

// Sets an environment variable for the length of a scope.
class EnvScope
{
public:
    // The old state is read in the initialiser list, before the body overwrites it. A separate
    // flag is needed because qgetenv() gives an empty array both for an unset variable and for one
    // set to nothing.
    EnvScope(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvScope()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; the callers pass string
    // literals.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// Database::openSqlite() works on the default connection, which is global to the process. Each
// test therefore uses a temporary folder of its own, and cleanup() removes the connection before
// the next one starts.
class TestOpen : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { closeDefaultConnection(); }

    void opensAndCreatesAMissingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dornel.db"));
        // A marker text: success must leave the caller's error string alone, not even clear it.
        QString error = QStringLiteral("untouched");
        QVERIFY(Database::openSqlite(path, &error));
        QCOMPARE(error, QStringLiteral("untouched"));
        QVERIFY(QFile::exists(path));
        QSqlDatabase db = QSqlDatabase::database();
        QVERIFY(db.isOpen());
        QCOMPARE(db.driverName(), QStringLiteral("QSQLITE"));
        QCOMPARE(db.databaseName(), path);
        QVERIFY(Database::upgrade(db));
        // Personal data: the new file and its write-ahead log are the owner's alone.
        QCOMPARE(fileMode(path), 0600);
        // Checked while the connection is open, since SQLite normally deletes the log when the
        // last connection closes.
        QCOMPARE(fileMode(path + QStringLiteral("-wal")), 0600);
        // The write check leaves nothing behind.
        QCOMPARE(db.tables().contains(QStringLiteral("vantrel_write_probe")), false);
        // Many tablets write at once: one flush per commit, and every commit still flushed.
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
        QCOMPARE(q.value(0).toInt(), 2); // FULL
    }

    // A copy of the database file alone, taken while the program runs, holds what was
    // committed a moment ago, although commits first go to the write-ahead log.
    void fileAloneHoldsRecentChanges()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dornel.db"));
        QVERIFY(Database::openSqlite(path));
        QSqlDatabase db = QSqlDatabase::database();
        QVERIFY(Database::upgrade(db));
        QSqlQuery insert(db);
        QVERIFY(insert.exec(
            QStringLiteral("INSERT INTO competitions (title) VALUES ('Кубок города')")));
        // Shows that the commit did go through the log, without which the copy below would prove
        // nothing.
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));

        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        // Copies the main file afresh on each call and reads it through a separate connection. The
        // old copy goes first because QFile::copy() does not overwrite.
        auto titlesInCopy = [&] {
            QFile::remove(copy);
            if (!QFile::copy(path, copy))
                return QStringList();
            QStringList titles;
            {
                QSqlDatabase c =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
                c.setDatabaseName(copy);
                if (c.open()) {
                    // Until the log has been written back, the copy may lack the row or even the
                    // table. The query then yields nothing and the empty list makes the caller try
                    // again.
                    QSqlQuery q(QStringLiteral("SELECT title FROM competitions"), c);
                    while (q.next())
                        titles << q.value(0).toString();
                }
                c.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("copy"));
            return titles;
        };
        // The macro repeats the call and runs the event loop in between, so work driven by timers
        // can go on. Three intervals leave room for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(titlesInCopy(), QStringList{QStringLiteral("Кубок города")},
                                  Database::checkpointIntervalMs * 3);
    }

    void missingFolderIsMade()
    {
        QTemporaryDir dir;
        // Two folder levels are missing, so making only the last one would not be enough.
        const QString path = dir.filePath(QStringLiteral("new/account/dornel.db"));
        QVERIFY(Database::openSqlite(path));
        QVERIFY(QSqlDatabase::database().isOpen());
        QVERIFY(Database::upgrade(QSqlDatabase::database()));
        QCOMPARE(fileMode(path), 0600);
    }

    // An existing file keeps the mode its owner gave it.
    void existingFileKeepsItsMode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dornel.db"));
        QVERIFY(makeDatabaseFile(path));
        // These flags are 0660, which differs from the 0600 given to new files, so a mode forced
        // on an existing file would show.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                | QFile::WriteGroup));
        QVERIFY(Database::openSqlite(path));
        QCOMPARE(fileMode(path), 0660);
    }

    void folderThatCannotBeMadeIsReported()
    {
        // A plain file where the folder belongs: no folder can be made there, even by root.
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("missing")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = dir.filePath(QStringLiteral("missing/dornel.db"));
        QString error;
        // Has to be set before the call that logs. Qt Test also fails the test if the message
        // never comes, so this checks the logging too. The path is escaped so that its dots match
        // only dots.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(path)));
        QVERIFY(!Database::openSqlite(path, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        // The connection stays registered although it could not be opened. Passing false below
        // keeps database() from trying to open it once more.
        QVERIFY(QSqlDatabase::contains(defaultConnection()));
        QVERIFY(!QSqlDatabase::database(defaultConnection(), false).isOpen());
        // The upgrade of a connection that is not open reports an incomplete schema.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not open")));
        QVERIFY(!Database::upgrade(QSqlDatabase::database(defaultConnection(), false)));
    }

    void readOnlyFileIsReported()
    {
        QTemporaryDir dir;
        // QTemporaryDir gives access to its owner alone. With 0755 the unprivileged user can enter
        // the folder and reach the file, but not write there.
        QVERIFY(QFile::setPermissions(
            dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const QString path = dir.filePath(QStringLiteral("dornel.db"));
        QVERIFY(makeDatabaseFile(path));
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        QString error;
        // Starts as true, so the check below passes only if openSqlite() really returned false.
        bool opened = true;
        {
            // The block ends before the checks, so the rest of the test runs as the original user
            // again. The destructor also runs when QSKIP returns from inside.
            UnprivilegedScope unprivileged;
            if (!unprivileged.permissionsApply())
                QSKIP("cannot leave the root user: file permissions do not apply");
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QRegularExpression::escape(path)));
            opened = Database::openSqlite(path, &error);
        }
        QVERIFY(!opened);
        QVERIFY2(error.contains(path), qPrintable(error));
        // The reason given by SQLite has to reach the caller, not just the path.
        QVERIFY2(error.contains(QStringLiteral("readonly"), Qt::CaseInsensitive),
                 qPrintable(error));
        // It can still be read.
        QSqlDatabase db = QSqlDatabase::database();
        QVERIFY(db.isOpen());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT title FROM competitions")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Кубок"));
        // Ends the read, so that an open statement cannot be what makes the upgrade fail.
        q.finish();
        // Nothing can be added to it.
        QVERIFY(!Database::upgrade(db));
        // SQLite opened the file for reading only, and the connection stays that way after the
        // user is restored. The one table is still that of makeDatabaseFile().
        QCOMPARE(db.tables(), QStringList({QStringLiteral("competitions")}));
    }

    void fileThatIsNoDatabaseIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dornel.db"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content must not be empty, since SQLite takes an empty file for a new database. It
        // also reads the header only with the first statement, so opening the connection is not
        // enough to notice this file.
        file.write(QByteArray(4096, 'x'));
        file.close();
        QString error;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(path)));
        QVERIFY(!Database::openSqlite(path, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
    }

    void directoryIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dornel.db"));
        // The folder gets the very name of the database file.
        QVERIFY(QDir().mkpath(path));
        QString error;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(path)));
        QVERIFY(!Database::openSqlite(path, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
    }

    void errorPointerMayBeNull()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dornel.db"))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("dornel.db")));
        // The error argument is left out. The failure still has to be logged and returned, with
        // nothing written through the missing pointer.
        QVERIFY(!Database::openSqlite(dir.filePath(QStringLiteral("dornel.db"))));
    }

    void pathIsInTheHomeDirectory_data()
    {
        QTest::addColumn<bool>("inCurrentDirectory");
        QTest::addColumn<bool>("inApplications");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no file anywhere") << false << false << "home";
        QTest::newRow("a file in the current directory") << true << false << "current";
        // A file in the current directory counts only while the applications location has none;
        // with both present the home directory wins.
        QTest::newRow("files in the current directory and the applications location")
            << true << true << "home";
        QTest::newRow("a file in the applications location only") << false << true << "home";
    }

    void pathIsInTheHomeDirectory()
    {
        QFETCH(bool, inCurrentDirectory);
        QFETCH(bool, inApplications);
        QFETCH(QString, expected);

        QTemporaryDir home, current, data, dataDirs;
        // The three variables point into empty temporary folders, so files of the user or the
        // system cannot sway the choice. The guards restore them in any case, also when a check
        // returns early.
        const EnvScope homeEnv("HOME", QFile::encodeName(home.path()));
        const EnvScope dataEnv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        const EnvScope dataDirsEnv("XDG_DATA_DIRS", QFile::encodeName(dataDirs.path()));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(current.path()));
        if (inCurrentDirectory)
            QVERIFY(makeDatabaseFile(current.filePath(QStringLiteral("dornel.db"))));
        if (inApplications) {
            QVERIFY(QDir(data.path()).mkpath(QStringLiteral("applications")));
            QVERIFY(makeDatabaseFile(data.filePath(QStringLiteral("applications/dornel.db"))));
        }

        const QString path = Database::chooseSqlitePath();
        // Goes back before the comparison, so a failing one does not leave the process in a folder
        // that is about to be deleted.
        QVERIFY(QDir::setCurrent(previous));
        const QString expectedDir =
            expected == QLatin1String("home") ? home.path() : current.path();
        QCOMPARE(path, expectedDir + QStringLiteral("/dornel.db"));
    }
};

// These tests need no window system, but the core application object is still there for the event
// loop that the repeated check of the copy runs.
QTEST_GUILESS_MAIN(TestOpen)
#include "tst_open.moc"
