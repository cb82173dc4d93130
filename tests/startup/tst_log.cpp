/*
 * Runs the log_helper program as a separate process and checks what its message handler leaves
 * behind. A process of its own is needed because a fatal message aborts it and because the file
 * mode depends on its umask. Each test picks a log path in a temporary directory, passes it with
 * the message types to runHelper(), and then reads the file through lines() or looks at the
 * captured output. Together the tests cover the letter per message type, appending, file
 * permissions and the fallback to standard output.
 */
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Drives log_helper, which installs the program's message handler and raises messages.
class TestLog : public QObject
{
    Q_OBJECT
private slots:
    void letters_data();
    void letters();
    void newFileIsPrivateAndRunsAppend();
    void existingFileIsMadePrivate();
    void unopenableFileGoesToStdout();

private:
    struct Run
    {
        // Meaningful only when status is NormalExit, so the crashing case is judged by status
        // instead.
        int exitCode;
        QProcess::ExitStatus status;
        QByteArray out;
        QByteArray err;
    };
    Run runHelper(const QStringList &args);
    static QStringList lines(const QString &path);
};

// Group 1 is the letter of the message type and group 2 the text. The " +" before the day accepts
// the extra blank that pads a one-digit day.
static const char *lineFormat = R"(^\[\w{3} \w{3} +\d{1,2} \d\d:\d\d:\d\d \d{4}\]\[(.)\] (.*)$)";

TestLog::Run TestLog::runHelper(const QStringList &args)
{
    QProcess p;
    // A usual umask, so that a file created with the default mode would be world-readable.
    p.setChildProcessModifier([] { ::umask(022); });
    p.start(QStringLiteral(LOG_HELPER), args);
    if (!p.waitForFinished(30000))
        p.kill();
    return {p.exitCode(), p.exitStatus(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Empty parts are dropped, so the newline that ends the last message does not count as a line. A
// file that cannot be opened gives an empty list, which then fails the size checks.
QStringList TestLog::lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestLog::letters_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QString>("letters"); // expected letter per line, in order
    QTest::addColumn<bool>("crashes");

    // clang-format off
    QTest::newRow("debug")    << QStringList{"debug"} << "I" << false;
    QTest::newRow("warning")  << QStringList{"warning"} << "E" << false;
    QTest::newRow("critical") << QStringList{"critical"} << "!" << false;
    QTest::newRow("info has its own letter") << QStringList{"info"} << "i" << false;
    QTest::newRow("all kinds in order") << QStringList{"debug", "info", "warning", "critical"} << "IiE!" << false;
    // Without a flush before the abort the buffered lines would be lost with the process.
    QTest::newRow("fatal flushes earlier lines") << QStringList{"debug", "warning", "fatal", "debug"} << "IEX" << true;
    // clang-format on
}

void TestLog::letters()
{
    QFETCH(QStringList, types);
    QFETCH(QString, letters);
    QFETCH(bool, crashes);

    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("run.log"));
    const Run run = runHelper(QStringList{QStringLiteral("--log"), log} + types);
    // qFatal() aborts the process, which QProcess reports as CrashExit.
    QCOMPARE(run.status == QProcess::CrashExit, crashes);

    const QStringList got = lines(log);
    // In the fatal row four types are passed but three letters expected, because the helper is
    // gone before it reaches the last "debug".
    QCOMPARE(got.size(), letters.size());
    const QRegularExpression re(QString::fromLatin1(lineFormat));
    for (int i = 0; i < got.size(); ++i) {
        const auto m = re.match(got.at(i));
        QVERIFY2(m.hasMatch(), qPrintable(got.at(i)));
        QCOMPARE(m.captured(1), QString(letters.at(i)));
        // The helper numbers its messages from 1, so line i carries i + 1.
        QCOMPARE(m.captured(2), QStringLiteral("message %1 %2").arg(i + 1).arg(types.at(i)));
    }
    QVERIFY(run.out.isEmpty()); // with an open log file nothing goes to the standard output
}

void TestLog::newFileIsPrivateAndRunsAppend()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("run.log"));
    QCOMPARE(runHelper({QStringLiteral("--log"), log, QStringLiteral("debug")}).exitCode, 0);
    // On Unix, Qt reports the current user's rights in addition to the owner's, so those bits are
    // masked out. What remains must be exactly owner read and write (0600), although umask 022
    // alone would allow 0644.
    QCOMPARE(QFileInfo(log).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    // The number restarts with each process, so both lines say "message 1", and only an appended
    // file holds both.
    QCOMPARE(runHelper({QStringLiteral("--log"), log, QStringLiteral("warning")}).exitCode, 0);

    const QStringList got = lines(log);
    QCOMPARE(got.size(), 2);
    QVERIFY(got.at(0).endsWith(QLatin1String("[I] message 1 debug")));
    QVERIFY(got.at(1).endsWith(QLatin1String("[E] message 1 warning")));
}

void TestLog::existingFileIsMadePrivate()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("run.log"));
    {
        // The inner scope closes the file, so the line is on disk before the helper starts.
        QFile f(log);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier line\n");
    }
    QVERIFY(QFile::setPermissions(log, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                           | QFile::ReadOther));
    QCOMPARE(runHelper({QStringLiteral("--log"), log, QStringLiteral("debug")}).exitCode, 0);
    // The mode set above was 0644, so opening the log has to tighten an existing file too, while
    // its old line stays in place.
    QCOMPARE(QFileInfo(log).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    const QStringList got = lines(log);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got.at(0), QStringLiteral("earlier line"));
}

void TestLog::unopenableFileGoesToStdout()
{
    QTemporaryDir dir;
    // The parent directories do not exist, so opening fails whatever rights the user has.
    const QString log = dir.filePath(QStringLiteral("missing/dir/run.log"));
    const Run run = runHelper(
        {QStringLiteral("--log"), log, QStringLiteral("debug"), QStringLiteral("warning")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!QFile::exists(log));

    const QStringList out =
        QString::fromLocal8Bit(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(out.size(), 2);
    QVERIFY(out.at(0).endsWith(QLatin1String("[I] message 1 debug")));
    QVERIFY(out.at(1).endsWith(QLatin1String("[E] message 2 warning")));
    // The same line once more on the standard error output.
    QVERIFY(run.err.contains("[E] message 2 warning"));
}

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
