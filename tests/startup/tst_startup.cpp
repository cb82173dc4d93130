/*
 * Starts the built program as a child process and judges it from outside: by its standard error,
 * exit code, open port, files and entries in /proc. Around each test, init() builds a temporary
 * directory tree and cleanup() takes it down; environment() points the child at that tree.
 * Processes are recorded in m_processes so that cleanup() can end them before the directory goes.
 * waitForLine() drains standard error into m_stderr, where later checks look for messages that
 * have already been read. A program the child starts detached is no child of the test, so it is
 * found through the executable links in /proc.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

// Drives the real executable offscreen, each run with a home directory of its own.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listensOnPort_data();
    void listensOnPort();
    void slaveStartsNoServer();
    void missingHomeFolderIsMade();
    void updateReplacesOldExecutable();
    void updateAfterTheWaitEndedChangesNothing();
    void updateWithoutUsablePath_data();
    void updateWithoutUsablePath();

private:
    QString binary() const;
    // The returned process belongs to m_processes and is deleted in cleanup(), so a test must not
    // delete it. The call does not wait for the program to be running.
    QProcess *start(const QString &program, const QStringList &args);
    QProcessEnvironment environment() const;
    // Waits until the standard error output of p holds a line matching re; returns the match.
    QRegularExpressionMatch waitForLine(QProcess *p, const QRegularExpression &re);
    static quint16 freePort();
    static bool listening(quint16 port);
    static QList<qint64> processesRunning(const QString &executable);
    void killProcessesUnder(const QString &dir);

    QTemporaryDir *m_dir = nullptr;
    // Read by environment() at each start, so a test that wants another home must change it before
    // starting the program.
    QString m_home; // HOME of the programs started
    QList<QProcess *> m_processes;
    // All standard error text waitForLine() has taken from a process so far. Once that has run,
    // reading the process directly yields only what came later.
    QHash<QProcess *, QByteArray> m_stderr;
};

QString TestStartup::binary() const
{
    // The compiled-in directory applies only when the variable is unset; a variable set to an
    // empty string gives "/vantrel".
    return qEnvironmentVariable("VANTREL_BINARY_DIR", QStringLiteral(VANTREL_DEFAULT_BINARY_DIR))
           + QStringLiteral("/vantrel");
}

void TestStartup::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    for (const char *sub : {"home", "runtime", "work"})
        QVERIFY(QDir(m_dir->path()).mkdir(QLatin1String(sub)));
    // The XDG rules want the runtime directory open to its owner alone, and Qt checks the mode.
    QFile::setPermissions(m_dir->filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set anew for each test, because missingHomeFolderIsMade() changes it.
    m_home = m_dir->filePath(QStringLiteral("home"));
}

void TestStartup::cleanup()
{
    for (QProcess *p : std::as_const(m_processes)) {
        // For a process that has already ended, both calls return at once; for a running one, the
        // wait reaps it before its QProcess is deleted.
        p->kill();
        p->waitForFinished(5000);
        delete p;
    }
    m_processes.clear();
    m_stderr.clear();
    // Has to come before the directory is deleted: the canonical path of a missing directory is
    // empty, which would leave "/" as the prefix to match executables against.
    killProcessesUnder(m_dir->path());
    delete m_dir;
    m_dir = nullptr;
}

QProcess *TestStartup::start(const QString &program, const QStringList &args)
{
    auto *p = new QProcess;
    p->setProcessEnvironment(environment());
    p->setWorkingDirectory(m_dir->filePath(QStringLiteral("work")));
    p->start(program, args);
    m_processes.append(p);
    return p;
}

QProcessEnvironment TestStartup::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->filePath(QStringLiteral("runtime")));
    // Set as well as HOME, since a value inherited from the tester's session would take precedence
    // over HOME/.config.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Matches against everything read so far, so a line that arrived during an earlier call is found
// at once. Gives up after 600 rounds of at most 50 ms, about 30 seconds, or as soon as the process
// has ended; the match returned is then empty.
QRegularExpressionMatch TestStartup::waitForLine(QProcess *p, const QRegularExpression &re)
{
    QByteArray &err = m_stderr[p];
    for (int i = 0; i < 600; ++i) {
        err += p->readAllStandardError();
        const QRegularExpressionMatch m = re.match(QString::fromLocal8Bit(err));
        // No event loop runs here, so the state changes inside waitForReadyRead(). When NotRunning
        // is seen, the read above has already fetched the last output, and a final message is
        // still matched.
        if (m.hasMatch() || p->state() == QProcess::NotRunning)
            return m;
        // Waits on standard output, the default read channel, but QProcess collects standard error
        // meanwhile; without this call nothing new would arrive.
        p->waitForReadyRead(50);
    }
    return {};
}

// Binding to port 0 lets the system choose. The probe closes on return, so the number was free a
// moment ago but is not reserved. 0 means that no port could be bound.
quint16 TestStartup::freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, 0))
        return 0;
    return probe.serverPort();
}

bool TestStartup::listening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(3000);
}

QList<qint64> TestStartup::processesRunning(const QString &executable)
{
    QList<qint64> pids;
    const QString target = QFileInfo(executable).canonicalFilePath();
    // A link that cannot be read gives an empty target, so an empty path would match such
    // processes; a missing executable therefore ends the search here.
    if (target.isEmpty())
        return pids;
    const QStringList entries =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        // Only the numeric names in /proc are processes; entries such as "self" fail the
        // conversion and are skipped.
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        // The kernel reports the resolved path, which is why the target was made canonical first.
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (exe == target)
            pids.append(pid);
    }
    return pids;
}

void TestStartup::killProcessesUnder(const QString &dir)
{
    // Processes started detached by the update step are found by their executable.
    const QString prefix = QFileInfo(dir).canonicalFilePath() + QLatin1Char('/');
    const QStringList entries =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Comparing by prefix also catches a process whose executable has been deleted, as Linux
        // then appends " (deleted)" to the link target.
        if (ok && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).startsWith(prefix))
            ::kill(pid_t(pid), SIGKILL);
    }
}

void TestStartup::listensOnPort_data()
{
    QTest::addColumn<bool>("number");
    QTest::newRow("given port") << true;
    QTest::newRow("not a number picks a free port") << false;
}

void TestStartup::listensOnPort()
{
    QFETCH(bool, number);
    const quint16 wanted = freePort();
    QVERIFY(wanted);
    QProcess *p = start(binary(), {QStringLiteral("--port"),
                                   number ? QString::number(wanted) : QStringLiteral("eighty")});
    const auto m = waitForLine(p, QRegularExpression(QStringLiteral("^port (\\d+)$"),
                                                     QRegularExpression::MultilineOption));
    QVERIFY2(m.hasMatch(), m_stderr.value(p).constData());
    const quint16 port = quint16(m.captured(1).toUInt());
    if (number)
        QCOMPARE(port, wanted);
    else
        QVERIFY(port != 0 && port != 8080);
    QVERIFY(listening(port));
    // Nothing is read after the match, so this message has to arrive no later than the port line's
    // own batch of output.
    QVERIFY(m_stderr.value(p).contains("starting API Server"));
}

void TestStartup::slaveStartsNoServer()
{
    const quint16 port = freePort();
    QVERIFY(port);
    QProcess *p = start(binary(), {QStringLiteral("--port"), QString::number(port),
                                   QStringLiteral("--slave"), QStringLiteral("127.0.0.1:1")});
    // "handle:" is logged once the main window stands, long after the server would listen.
    QVERIFY2(waitForLine(p, QRegularExpression(QStringLiteral("handle:"))).hasMatch(),
             m_stderr.value(p).constData());
    // Still running, so the missing server message is not merely the result of an early exit.
    QCOMPARE(p->state(), QProcess::Running);
    const QByteArray err = m_stderr.value(p);
    QVERIFY(err.contains("test slave"));
    QVERIFY(!err.contains("starting API Server"));
    QVERIFY(!listening(port));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("home/dornel.db"))));
}

void TestStartup::missingHomeFolderIsMade()
{
    // A new account whose home folder, where the database file belongs, is not made yet.
    m_home = m_dir->filePath(QStringLiteral("new/home"));
    const quint16 port = freePort();
    QVERIFY(port);
    QProcess *p = start(binary(), {QStringLiteral("--port"), QString::number(port)});
    // "handle:" is logged once the main window stands, after the database was opened.
    QVERIFY2(waitForLine(p, QRegularExpression(QStringLiteral("handle:"))).hasMatch(),
             m_stderr.value(p).constData());

    const QString file = m_home + QStringLiteral("/dornel.db");
    struct stat st;
    // Checked before the file is opened below, because SQLite would create a missing one and hide
    // the failure.
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask drops the file type: a regular file with mode 0100600 leaves 0600.
    QCOMPARE(st.st_mode & 0777, mode_t(0600)); // personal data: the owner's alone
    int tables = 0;
    {
        // The handle lives in a block of its own, since removeDatabase() expects no QSqlDatabase
        // object to be using the connection any more.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        tables = db.tables().size();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    QVERIFY2(tables > 20, qPrintable(QString::number(tables))); // opened and upgraded
}

void TestStartup::updateReplacesOldExecutable()
{
    // The downloader has moved the old executable to "<old>.old" and started the new one
    // with "--update <old>"; leftovers at both names must go.
    const QString fresh = m_dir->filePath(QStringLiteral("download/vantrel-new"));
    const QString old = m_dir->filePath(QStringLiteral("app/vantrel"));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("download")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("app")));
    QVERIFY(QFile::copy(binary(), fresh));
    // Taken now, while the file exists: the update removes it, and a missing file has no canonical
    // path.
    const QString freshPath = QFileInfo(fresh).canonicalFilePath();
    for (const QString &leftover : {old, old + QStringLiteral(".old")}) {
        QFile f(leftover);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("previous version");
    }
    const QString log = m_dir->filePath(QStringLiteral("update.log"));

    // The program started by the update inherits the output channels; pipes that close
    // when the updater ends would kill it with SIGPIPE at its first message.
    auto *p = new QProcess;
    // Not made by start(), which would leave the output on pipes, so it is registered by hand for
    // cleanup().
    m_processes.append(p);
    p->setStandardOutputFile(m_dir->filePath(QStringLiteral("update.out")));
    p->setStandardErrorFile(m_dir->filePath(QStringLiteral("update.err")));
    p->setProcessEnvironment(environment());
    p->setWorkingDirectory(m_dir->filePath(QStringLiteral("work")));
    p->start(fresh, {QStringLiteral("--update"), old, QStringLiteral("--log"), log});
    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);

    QVERIFY(!QFile::exists(fresh));
    QVERIFY(!QFile::exists(old + QStringLiteral(".old")));
    QFile installed(old);
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QFile original(binary());
    QVERIFY(original.open(QIODevice::ReadOnly));
    QVERIFY(installed.readAll() == original.readAll());

    // The installed program was started from its new place.
    QList<qint64> started;
    // Polls for up to 200 times 50 ms, 10 seconds: a process just forked shows its parent's
    // executable until it has loaded its own.
    for (int i = 0; i < 200 && started.isEmpty(); ++i) {
        started = processesRunning(old);
        if (started.isEmpty())
            QTest::qWait(50);
    }
    QCOMPARE(started.size(), 1);
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(started.first()));
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    // The kernel ends each argument with a NUL byte, so the path and a single NUL mean that only
    // the program name was passed.
    QCOMPARE(cmdline.readAll(), QFile::encodeName(old) + '\0'); // no arguments
    killProcessesUnder(m_dir->path());

    // Each line of the log: "[<date and time>][I] <text>".
    QFile logFile(log);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(logFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 2);
    const QRegularExpression re(
        QStringLiteral(R"re(^\[\w{3} \w{3} +\d{1,2} \d\d:\d\d:\d\d \d{4}\]\[I\] "(.*)"$)re"));
    // The first line holds the old path as it was passed, the second the canonical path of the new
    // file. A line of another form captures an empty string and fails here too.
    QCOMPARE(re.match(lines.at(0)).captured(1), old);
    QCOMPARE(re.match(lines.at(1)).captured(1), freshPath);
}

void TestStartup::updateAfterTheWaitEndedChangesNothing()
{
    // The installing program waited in vain and withdrew the file it had started; the new
    // program, run by the withdrawn name, comes too late and must leave everything as it is,
    // and say so by its exit code.
    const QString fresh = m_dir->filePath(QStringLiteral("download/vantrel-new"));
    const QString withdrawn = m_dir->filePath(QStringLiteral("download/update"));
    const QString old = m_dir->filePath(QStringLiteral("app/vantrel"));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("download")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("app")));
    QVERIFY(QFile::copy(binary(), fresh));
    {
        QFile f(old);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("previous version");
    }

    // After the script, bash takes the next arguments as $0, $1 and $2: the real file, the
    // withdrawn name and the old path. "exec -a" runs the first under the second's name and
    // replaces the shell, so the exit code checked is the program's own.
    QProcess *p =
        start(QStringLiteral("bash"),
              {QStringLiteral("-c"), QStringLiteral("exec -a \"$1\" \"$0\" --update \"$2\""), fresh,
               withdrawn, old});
    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 1);

    QFile kept(old);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("previous version"));
    QVERIFY(QFile::exists(fresh));
    QVERIFY(!QFile::exists(withdrawn));
    // Hidden files are listed too, so a backup or a temporary file left beside the old executable
    // would show up.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("app"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("vantrel")});
    QVERIFY(processesRunning(old).isEmpty());
    // waitForLine() was not used in this test, so the whole output is still in the process.
    const QByteArray err = p->readAllStandardError();
    QVERIFY2(err.contains("nothing done"), err.constData());
}

void TestStartup::updateWithoutUsablePath_data()
{
    QTest::addColumn<QStringList>("args"); // "LOG", "TARGET" are replaced by temporary paths
    // clang-format off
    QTest::newRow("no path")           << QStringList{"--update"};
    // Index 2 holds the log file's name: taking it as the path would delete the log.
    QTest::newRow("index 2 is the log file") << QStringList{"--log", "LOG", "--update", "TARGET"};
    // With the program itself as index 0, TARGET stands at index 2 and nothing follows "--update";
    // taking index 2 as the path would hit the target file.
    QTest::newRow("update last")       << QStringList{"--port", "TARGET", "--update"};
    // clang-format on
}

void TestStartup::updateWithoutUsablePath()
{
    QFETCH(QStringList, args);
    const QString exe = m_dir->filePath(QStringLiteral("app/vantrel"));
    const QString log = m_dir->filePath(QStringLiteral("keep.log"));
    const QString target = m_dir->filePath(QStringLiteral("target"));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("app")));
    // A copy is run, so an update that went wrong would damage this file and not the built
    // program.
    QVERIFY(QFile::copy(binary(), exe));
    for (const QString &path : {log, target}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept\n");
    }
    // The replacement is case-sensitive, so the option "--log" stays as it is.
    args.replaceInStrings(QStringLiteral("LOG"), log);
    args.replaceInStrings(QStringLiteral("TARGET"), target);

    QProcess *p = start(exe, args);
    QVERIFY(p->waitForFinished(30000)); // one-shot: no window, no event loop
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
    QVERIFY(QFile::exists(exe));
    QVERIFY(processesRunning(exe).isEmpty());
    QFile t(target);
    QVERIFY(t.open(QIODevice::ReadOnly));
    QCOMPARE(t.readAll(), QByteArray("kept\n"));
    QFile l(log);
    QVERIFY(l.open(QIODevice::ReadOnly));
    QVERIFY(l.readAll().startsWith("kept\n")); // a log is continued, never replaced
}

// The test needs no display for itself; only the programs it starts load a platform plugin.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
