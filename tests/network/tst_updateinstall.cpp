// Checking and installing an update, in temporary folders only. The running program is a
// small shell script made here; the new version is a small test program (updatestandin.cpp)
// that the tests sign and serve, and that runs the program's own update step. The download
// window is driven through its buttons and message boxes, as a user does.
#include "core/gzip.h"
#include "core/update/updateinstall.h"
#include "core/update/updaterules.h"
#include "mainwindow/update/downloader.h"
#include "mainwindow/update/updatemanager.h"

#include "dialogdriver.h"
#include "fakehttpserver.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sodium.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct KeyPair
{
    QByteArray publicKey;
    QByteArray secretKey;
};

KeyPair newKeyPair()
{
    KeyPair k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(k.publicKey.data()),
                        reinterpret_cast<unsigned char *>(k.secretKey.data()));
    return k;
}

QByteArray sign(const QByteArray &data, const KeyPair &key)
{
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(data.constData()),
                         quint64(data.size()),
                         reinterpret_cast<const unsigned char *>(key.secretKey.constData()));
    return sig;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeProgram(const QString &path, const QByteArray &script)
{
    return writeFile(path, script)
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The program that runs now.
const QByteArray kOldProgram = "#!/bin/sh\nexit 0\n";

// The new version: the stand-in program as built.
QByteArray standIn()
{
    static const QByteArray bytes = readFile(QStringLiteral(UPDATE_STANDIN));
    return bytes;
}

// A run of the stand-in as its log line tells: its process id and its arguments, the first
// being the path it was started by.
struct Run
{
    qint64 pid = 0;
    QStringList arguments;
};

QList<Run> runsIn(const QString &log)
{
    QList<Run> runs;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return runs;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        const qint64 pid = fields.takeFirst().toLongLong();
        runs.append({pid, fields});
    }
    return runs;
}

// Whether the process has ended (a zombie that nobody has reaped yet has ended too).
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && end + 2 < text.size() && text.at(end + 2) == 'Z';
}

// Calls `act` once, as soon as `condition` holds (polled from the event loop, so also while a
// dialog runs), or the log `log` tells of a run of the stand-in. Gives up after about a minute.
void whenSo(std::function<bool()> condition, std::function<void()> act, int attemptsLeft = 3000)
{
    QTimer::singleShot(20, [=] {
        if (condition())
            act();
        else if (attemptsLeft > 0)
            whenSo(condition, act, attemptsLeft - 1);
    });
}

void whenStarted(const QString &log, std::function<void()> act)
{
    whenSo([log] { return !runsIn(log).isEmpty(); }, act);
}

const QString kManifestPath = QStringLiteral("/vantrel/updates.json");

// One install as a user meets it: the running program at "app/vantrel" in a folder of its
// own, a server that offers the signed stand-in, and the temporary folder of the program
// (TMPDIR) in the same folder, so that whatever the install leaves there is seen.
class Scene
{
    QTemporaryDir m_dir; // first: the paths below are in it

public:
    explicit Scene(const KeyPair &key, const QString &name = QStringLiteral("vantrel"))
        : running(m_dir.filePath(QStringLiteral("app/vantrel"))),
          log(m_dir.filePath(QStringLiteral("standin.log"))),
          temp(m_dir.filePath(QStringLiteral("tmp"))), m_key(key),
          m_path(QStringLiteral("/files/") + name)
    {
        QDir().mkpath(temp);
        writeProgram(running, kOldProgram);
        m_hadTemp = qEnvironmentVariableIsSet("TMPDIR");
        m_savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp));
        qputenv("VANTREL_STANDIN_LOG", QFile::encodeName(log));
        setDelay(0);
        setExitCode(-1);
        setStall(0);
        setNoStart(false);
        offer(standIn(), sign(standIn(), key));
        server.on(m_path, [this](const FakeHttpServer::Request &, QTcpSocket *s) {
            if (m_holding) {
                m_pending.append(s);
                return;
            }
            serve(s);
        });
        server.on(m_path + QStringLiteral(".sig"),
                  [this](const FakeHttpServer::Request &, QTcpSocket *s) {
                      if (m_signature.isEmpty())
                          FakeHttpServer::reply(s, 404, "no");
                      else
                          FakeHttpServer::reply(s, 200, m_signature);
                  });
        server.on(kManifestPath, [this](const FakeHttpServer::Request &, QTcpSocket *s) {
            FakeHttpServer::reply(s, 200,
                                  QStringLiteral(R"({"updates": {"%1": {"latest-version": "373",
                                  "download-url": "%2"}}})")
                                      .arg(UpdateRules::runningPlatformKey(), url())
                                      .toUtf8());
        });
    }

    ~Scene()
    {
        // A test that failed half-way may leave a process of its own behind.
        for (const Run &run : runsIn(log))
            if (run.pid > 0 && !processEnded(run.pid))
                ::kill(pid_t(run.pid), SIGKILL);
        if (m_hadTemp)
            qputenv("TMPDIR", m_savedTemp);
        else
            qunsetenv("TMPDIR");
        qunsetenv("VANTREL_STANDIN_LOG");
        setDelay(0);
        setExitCode(-1);
        setStall(0);
        setNoStart(false);
    }

    // What the server offers; no signature when `signature` is empty.
    void offer(const QByteArray &program, const QByteArray &signature)
    {
        m_program = program;
        m_signature = signature;
    }
    // Downloads wait until released.
    void holdDownloads() { m_holding = true; }
    void releaseDownloads()
    {
        m_holding = false;
        for (QTcpSocket *s : std::as_const(m_pending))
            if (s)
                serve(s);
        m_pending.clear();
    }

    QString url() const { return server.url(m_path); }
    QString manifestUrl() const { return server.url(kManifestPath); }
    int downloads() const { return server.count(m_path); }

    void prepare(Downloader &d, int startTimeoutMs) const
    {
        d.publicKey = m_key.publicKey;
        d.runningExecutable = running;
        d.startTimeoutMs = startTimeoutMs;
    }
    // The download as the update question's Yes starts it.
    void download(Downloader &d) const
    {
        d.setUrlId(QStringLiteral("manifest"));
        d.setFileName(url());
        d.startDownload(QUrl(url()));
    }

    static void setDelay(int ms) { qputenv("VANTREL_STANDIN_DELAY_MS", QByteArray::number(ms)); }
    static void setExitCode(int code)
    {
        if (code < 0)
            qunsetenv("VANTREL_STANDIN_EXIT");
        else
            qputenv("VANTREL_STANDIN_EXIT", QByteArray::number(code));
    }
    static void setStall(int ms) { qputenv("VANTREL_STANDIN_STALL_MS", QByteArray::number(ms)); }
    static void setNoStart(bool noStart)
    {
        qputenv("VANTREL_STANDIN_NO_START", noStart ? "1" : "0");
    }

    QList<Run> runs() const { return runsIn(log); }
    // Runs of the installed program: from the program's place, without arguments.
    int installedRuns() const
    {
        int n = 0;
        for (const Run &run : runs())
            n += run.arguments == QStringList{running};
        return n;
    }
    bool allEnded() const
    {
        for (const Run &run : runs())
            if (!processEnded(run.pid))
                return false;
        return true;
    }
    QStringList programFolder() const { return entries(QFileInfo(running).absolutePath()); }
    QStringList tempLeft() const { return entries(temp); }
    bool oldProgramInPlace() const
    {
        return readFile(running) == kOldProgram && QProcess::execute(running, {}) == 0
               && !QFileInfo::exists(running + QStringLiteral(".old"));
    }

    FakeHttpServer server;
    const QString running;
    const QString log;
    const QString temp;

private:
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                      | QDir::System);
    }
    void serve(QTcpSocket *s)
    {
        QByteArray body = m_program;
        if (UpdateRules::isGzipName(m_path))
            gzipCompress(m_program, &body);
        FakeHttpServer::reply(s, 200, body);
    }

    KeyPair m_key;
    QString m_path;
    QByteArray m_program;
    QByteArray m_signature;
    bool m_holding = false;
    QList<QPointer<QTcpSocket>> m_pending;
    bool m_hadTemp = false;
    QByteArray m_savedTemp;
};

// Answers message boxes as a user does, from the event loop (so also while a dialog or a
// wait runs): each box of a name with the buttons of `answers` in turn (the last one
// again for any further box), any other box by closing it. `onSeen` runs once when a box
// is first seen, before it is answered; `hold` may keep a box open for the time being.
// Boxes are numbered per name in the order they are seen, from 0.
class User : public QObject
{
public:
    User()
    {
        connect(&m_timer, &QTimer::timeout, this, &User::look);
        m_timer.start(10);
    }

    QHash<QString, QList<QMessageBox::StandardButton>> answers{
        {QStringLiteral("installQuestion"), {QMessageBox::Ok}},
        {QStringLiteral("updateQuestion"), {QMessageBox::Yes}},
        {QStringLiteral("updateError"), {QMessageBox::Close}},
        {QStringLiteral("updateRefused"), {QMessageBox::Ok}},
    };
    std::function<void(QMessageBox *, int)> onSeen;
    std::function<bool(QMessageBox *, int)> hold;

    // The texts of the boxes of that name seen so far.
    QStringList seen(const QString &name) const { return m_seen.value(name); }
    // Every box seen, as "name: text".
    QStringList all() const { return m_all; }

private:
    void look()
    {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        for (QWidget *w : widgets) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            const QString name = box->objectName();
            if (!box->property("userNumber").isValid()) {
                const QString text = box->text() + QLatin1Char('\n') + box->informativeText();
                box->setProperty("userNumber", int(m_seen[name].size()));
                m_seen[name].append(text);
                m_all.append(name + QStringLiteral(": ") + text);
                if (onSeen)
                    onSeen(box, box->property("userNumber").toInt());
            }
            const int number = box->property("userNumber").toInt();
            if (hold && hold(box, number)) {
                holdOpen(box);
                continue;
            }
            const QList<QMessageBox::StandardButton> buttons = answers.value(name);
            QAbstractButton *button =
                buttons.isEmpty() ? nullptr : box->button(buttons.value(number, buttons.last()));
            if (button)
                button->click();
            else
                box->reject();
        }
    }

    QTimer m_timer;
    QHash<QString, QStringList> m_seen;
    QStringList m_all;
};

// The process's limit on the size of the files it writes, as a full disk would limit it.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_savedSignal = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed process
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedSignal);
    }

private:
    rlimit m_saved{};
    void (*m_savedSignal)(int) = nullptr;
};

// The process's limit on open files, lowered to the files it holds: no file can be opened,
// whoever the user is, as in a process that has run out of file handles.
class NoFileHandleLeft
{
public:
    NoFileHandleLeft()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        // A new file gets the lowest free handle: with the limit there, none is free.
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (lowestFree >= 0)
            ::close(lowestFree);
        rlimit limit = m_saved;
        limit.rlim_cur = rlim_t(qMax(0, lowestFree));
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~NoFileHandleLeft() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    NoFileHandleLeft(const NoFileHandleLeft &) = delete;
    NoFileHandleLeft &operator=(const NoFileHandleLeft &) = delete;

private:
    rlimit m_saved{};
};

} // namespace

class TestUpdateInstall : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void signature_data();
    void signature();
    void publicKeyText_data();
    void publicKeyText();
    void updateStep_data();
    void updateStep();
    void downloadWindow_data();
    void downloadWindow();
    void cancelledInstallOffersOpen();
    void onlyItsOwnBackupIsPutBack_data();
    void onlyItsOwnBackupIsPutBack();
    void lateProcessOfAnEarlierAttemptInstallsNothing_data();
    void lateProcessOfAnEarlierAttemptInstallsNothing();
    void dialogOpenDuringTheWait_data();
    void dialogOpenDuringTheWait();
    void oneInstallPerRun_data();
    void oneInstallPerRun();
    void newCopyThatCannotBeWrittenIsToldAsFailure();
    void programThatCannotBeReadIsNotReplaced_data();
    void programThatCannotBeReadIsNotReplaced();
    void vanishedDownloadAndStrayFileAreNoSuccess();
    void secondInstallWhileWaitingIsRefused_data();
    void secondInstallWhileWaitingIsRefused();
    void quittingDuringTheWaitKeepsTheOldProgram_data();
    void quittingDuringTheWaitKeepsTheOldProgram();

private:
    KeyPair m_key;
    KeyPair m_otherKey;
};

void TestUpdateInstall::initTestCase()
{
    QVERIFY(sodium_init() >= 0);
    m_key = newKeyPair();
    m_otherKey = newKeyPair();
    QVERIFY2(standIn().size() > 16384, UPDATE_STANDIN);
}

void TestUpdateInstall::signature_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    // clang-format off
    QTest::newRow("signed")          << "signed"    << true  << "";
    QTest::newRow("tampered")        << "tampered"  << false << "does not match";
    QTest::newRow("no signature")    << "missing"   << false << "without a signature";
    QTest::newRow("other key")       << "other key" << false << "does not match";
    QTest::newRow("short signature") << "short"     << false << "malformed";
    QTest::newRow("no key in build") << "no key"    << false << "no key";
    // clang-format on
}

void TestUpdateInstall::signature()
{
    QFETCH(QString, kind);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("update"));
    const QString sig = dir.filePath(QStringLiteral("update.sig"));
    const QByteArray data = "#!/bin/sh\necho new version\n";
    QVERIFY(writeFile(file, data));
    if (kind == QLatin1String("tampered")) {
        QVERIFY(writeFile(sig, sign(data, m_key)));
        QVERIFY(writeFile(file, "#!/bin/sh\necho NEW version\n"));
    } else if (kind == QLatin1String("other key")) {
        QVERIFY(writeFile(sig, sign(data, m_otherKey)));
    } else if (kind == QLatin1String("short")) {
        QVERIFY(writeFile(sig, sign(data, m_key).left(40)));
    } else if (kind != QLatin1String("missing")) {
        QVERIFY(writeFile(sig, sign(data, m_key)));
    }
    const QByteArray key = kind == QLatin1String("no key") ? QByteArray() : m_key.publicKey;
    QByteArray checked;
    const UpdateInstall::Result r = UpdateInstall::verifySignature(file, sig, key, &checked);
    QCOMPARE(r.ok, ok);
    QVERIFY2(r.error.contains(error), qPrintable(r.error));
    // The bytes the signature was checked over, for installing those and no others.
    QCOMPARE(checked, ok ? data : QByteArray());
}

void TestUpdateInstall::publicKeyText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::newRow("64 hex digits") << QString(64, QLatin1Char('a')) << 32;
    QTest::newRow("blanks around")
        << QStringLiteral(" %1\n").arg(QString(64, QLatin1Char('F'))) << 32;
    QTest::newRow("63 digits") << QString(63, QLatin1Char('a')) << 0;
    QTest::newRow("not hex") << QString(64, QLatin1Char('g')) << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestUpdateInstall::publicKeyText()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QCOMPARE(UpdateInstall::publicKeyFromHex(text).size(), size);
}

void TestUpdateInstall::updateStep_data()
{
    // The update step run by itself, "<new version> --update <place>", as the program that
    // installs it starts it, or as older versions do (they move the program aside to
    // "<place>.old" first, and start the download from a folder of its own).
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ok");
    // clang-format off
    QTest::newRow("beside the program")                  << "beside"     << true;
    QTest::newRow("older version: program moved aside")  << "moved"      << true;
    // Its file was withdrawn (and something else may lie there now): it is not its own.
    QTest::newRow("started by a path no longer its file") << "withdrawn" << false;
    QTest::newRow("place is a folder")                   << "folder"     << false;
    // clang-format on
}

void TestUpdateInstall::updateStep()
{
    QFETCH(QString, kind);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    const QString place = dir.filePath(QStringLiteral("app/vantrel"));
    const QString backup = place + QStringLiteral(".old");
    const QString log = dir.filePath(QStringLiteral("standin.log"));
    const QString self = kind == QLatin1String("moved")
                             ? dir.filePath(QStringLiteral("vantrel-update-abc123/update"))
                             : place + QStringLiteral(".update-abc123");
    QVERIFY(writeProgram(self, standIn()));
    if (kind == QLatin1String("moved"))
        QVERIFY(writeProgram(backup, kOldProgram));
    else if (kind == QLatin1String("folder"))
        QVERIFY(writeFile(place + QStringLiteral("/inside"), "a folder in the way"));
    else
        QVERIFY(writeProgram(place, kOldProgram));

    QProcess step;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_STANDIN_LOG"), log);
    step.setProcessEnvironment(env);
    step.setProcessChannelMode(QProcess::ForwardedChannels);
    if (kind == QLatin1String("withdrawn"))
        step.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"), QStringLiteral("exec -a \"$1\" \"$0\" --update \"$2\""),
                    self, place + QStringLiteral(".update-gone"), place});
    else
        step.start(self, {QStringLiteral("--update"), place});
    QVERIFY(step.waitForFinished(30000));
    QCOMPARE(step.exitStatus(), QProcess::NormalExit);
    QCOMPARE(step.exitCode() == 0, ok);

    const auto installedRuns = [&] {
        int n = 0;
        for (const Run &run : runsIn(log))
            n += run.arguments == QStringList{place};
        return n;
    };
    if (ok) {
        QCOMPARE(readFile(place), standIn());
        QVERIFY(QFileInfo(place).isExecutable());
        QVERIFY(!QFileInfo::exists(self));
        QVERIFY(!QFileInfo::exists(backup));
        QCOMPARE(QDir(QFileInfo(place).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("vantrel")});
        if (kind == QLatin1String("moved")) // the emptied download folder goes too
            QVERIFY(!QFileInfo::exists(QFileInfo(self).absolutePath()));
        // Started from its place, without arguments.
        QTRY_COMPARE_WITH_TIMEOUT(installedRuns(), 1, 10000);
    } else {
        if (kind == QLatin1String("folder"))
            QVERIFY(QFileInfo(place).isDir());
        else
            QCOMPARE(readFile(place), kOldProgram);
        QVERIFY(!QFileInfo::exists(backup));
        QCOMPARE(readFile(self), standIn()); // not taken, not ours to delete
        QCOMPARE(installedRuns(), 0);
    }
    for (const Run &run : runsIn(log))
        QTRY_VERIFY_WITH_TIMEOUT(processEnded(run.pid), 10000);
}

void TestUpdateInstall::downloadWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("error");
    // clang-format off
    QTest::newRow("signed")                 << "signed"     << true  << "";
    QTest::newRow("gzip, signed")           << "gzip"       << true  << "";
    QTest::newRow("tampered")               << "tampered"   << false << "failed verification";
    QTest::newRow("no signature")           << "no sig"     << false << "without a signature";
    QTest::newRow("other key")              << "other key"  << false << "failed verification";
    QTest::newRow("no key in build")        << "no key"     << false << "no key";
    QTest::newRow("no program")             << "no program" << false << "did not start";
    QTest::newRow("exits at once")          << "exits"      << false << "code 127";
    QTest::newRow("never finishes")         << "slow"       << false << "within 1 s";
    // Ends well without having taken the place (an older release, say): no install.
    QTest::newRow("ends with 0, place untouched") << "exits 0" << false
        << "does not hold the new version after its update step; the previous version is kept";
    // Its step takes the place, then is slow to go on: let finish for one more period, then
    // ended, and the previous program goes back.
    QTest::newRow("took the place, done late") << "late"     << true  << "";
    QTest::newRow("took the place, stalls")    << "stalls"   << false
        << "did not finish its update step within 4 s; the previous version is back in its place";
    // ... and meanwhile someone replaces its backup: that is not put in the program's place.
    QTest::newRow("took the place, stalls, backup replaced") << "replaced" << false
        << "did not finish its update step within 4 s, and the previous version could not be "
           "put back: there is no backup of it at";
    // ... or by a link to a copy of the previous program: a link is no backup either.
    QTest::newRow("took the place, stalls, backup replaced by a link") << "link" << false
        << "did not finish its update step within 4 s, and the previous version could not be "
           "put back: there is no backup of it at";
    // ... or a folder is put in the program's place: the backup cannot go back, and the user
    // learns where it is.
    QTest::newRow("took the place, stalls, a folder in its place") << "folder" << false
        << "did not finish its update step within 4 s, and the previous version could not be "
           "put back; it is kept as";
    // The start from the place fails after the place was taken: the step puts its backup back.
    QTest::newRow("start from the place fails") << "no start" << false
        << "code 1 (it may lack a library, or could not take the program's place); the previous "
           "version is kept";
    // A backup left by an earlier attempt is not what goes back to the place.
    QTest::newRow("earlier backup, exits")  << "backup"     << false << "code 127";
    // The program's file is not there (an earlier install still waits for its new
    // version): the ".old" file may be the only copy of the program, nothing is touched.
    QTest::newRow("program file missing")   << "missing"    << false << "missing";
    // clang-format on
}

void TestUpdateInstall::downloadWindow()
{
    QFETCH(QString, kind);
    QFETCH(bool, installed);
    QFETCH(QString, error);
    Scene scene(m_key, kind == QLatin1String("gzip") ? QStringLiteral("vantrel.gz")
                                                     : QStringLiteral("vantrel"));
    const QString backup = scene.running + QStringLiteral(".old");
    QByteArray program = standIn();
    if (kind == QLatin1String("no program")) {
        program = QByteArray(4096, '\x7f'); // executable, but nothing the system can start
        scene.offer(program, sign(program, m_key));
    } else if (kind == QLatin1String("tampered")) {
        program[program.size() / 2] = char(program.at(program.size() / 2) ^ 1);
        scene.offer(program, sign(standIn(), m_key));
    } else if (kind == QLatin1String("no sig")) {
        scene.offer(program, QByteArray());
    } else if (kind == QLatin1String("other key")) {
        scene.offer(program, sign(program, m_otherKey));
    } else if (kind == QLatin1String("exits") || kind == QLatin1String("backup")) {
        Scene::setExitCode(127);
    } else if (kind == QLatin1String("exits 0")) {
        Scene::setExitCode(0);
    } else if (kind == QLatin1String("slow")) {
        Scene::setDelay(5000);
    } else if (kind == QLatin1String("late")) {
        Scene::setStall(6000); // past its time-out of 4 s, within one more period
    } else if (kind == QLatin1String("stalls") || kind == QLatin1String("replaced")
               || kind == QLatin1String("link") || kind == QLatin1String("folder")) {
        Scene::setStall(30000);
    } else if (kind == QLatin1String("no start")) {
        Scene::setNoStart(true);
    }
    if (kind == QLatin1String("backup"))
        QVERIFY(writeProgram(backup, "#!/bin/sh\n# backup of an earlier attempt\nexit 0\n"));
    if (kind == QLatin1String("missing")) {
        QVERIFY(QFile::rename(scene.running, backup));
    }
    const QByteArray stray = "#!/bin/sh\n# unsigned\nexit 3\n";
    // A copy of the previous program outside the program's folder.
    const QString copy = QFileInfo(scene.log).absolutePath() + QStringLiteral("/copy/vantrel");
    const auto placeTaken = [&] { return readFile(scene.running) == standIn(); };
    if (kind == QLatin1String("replaced")) {
        whenSo(placeTaken, [&] {
            QFile::remove(backup);
            writeProgram(backup, stray);
        });
    } else if (kind == QLatin1String("link")) {
        whenSo(placeTaken, [&] {
            writeProgram(copy, kOldProgram);
            QFile::remove(backup);
            QFile::link(copy, backup);
        });
    } else if (kind == QLatin1String("folder")) {
        whenSo(placeTaken, [&] {
            QFile::remove(scene.running);
            writeFile(scene.running + QStringLiteral("/inside"), "a folder in the way");
        });
    }

    User user;
    Downloader d;
    const QHash<QString, int> timeouts{
        {QStringLiteral("slow"), 1000},   {QStringLiteral("late"), 4000},
        {QStringLiteral("stalls"), 2000}, {QStringLiteral("replaced"), 2000},
        {QStringLiteral("link"), 2000},   {QStringLiteral("folder"), 2000}};
    scene.prepare(d, timeouts.value(kind, 20000));
    if (kind == QLatin1String("no key"))
        d.publicKey.clear();
    QSignalSpy opened(&d, &Downloader::Opened);
    QSignalSpy finished(&d, &Downloader::downloadFinished);
    scene.download(d);
    QVERIFY(d.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(finished.first().at(0).toString(), QStringLiteral("manifest"));
    QTRY_VERIFY_WITH_TIMEOUT(
        opened.size() == 1 || !user.seen(QStringLiteral("updateError")).isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(scene.allEnded(), 20000);

    if (installed) {
        QCOMPARE(user.all().size(), 1); // the question only
        QCOMPARE(opened.size(), 1);
        QVERIFY(!d.isVisible());
        // The new version has taken the place and runs from there.
        QCOMPARE(readFile(scene.running), standIn());
        QVERIFY(QFileInfo(scene.running).isExecutable());
        QTRY_COMPARE_WITH_TIMEOUT(scene.installedRuns(), 1, 10000);
        QCOMPARE(scene.programFolder(), QStringList{QStringLiteral("vantrel")});
    } else {
        const QStringList errors = user.seen(QStringLiteral("updateError"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));
        QCOMPARE(opened.size(), 0);
        QCOMPARE(scene.installedRuns(), 0);
        if (kind == QLatin1String("missing")) {
            QVERIFY(!QFileInfo::exists(scene.running));
            QCOMPARE(readFile(backup), kOldProgram);
            QCOMPARE(scene.programFolder(), QStringList{QStringLiteral("vantrel.old")});
        } else if (kind == QLatin1String("replaced") || kind == QLatin1String("link")) {
            // Both where they were: the checked new version, and what replaced the backup.
            QCOMPARE(readFile(scene.running), standIn());
            if (kind == QLatin1String("replaced")) {
                QCOMPARE(readFile(backup), stray);
            } else {
                QCOMPARE(QFileInfo(backup).symLinkTarget(), copy);
                QCOMPARE(readFile(copy), kOldProgram);
            }
            QCOMPARE(scene.programFolder(),
                     (QStringList{QStringLiteral("vantrel"), QStringLiteral("vantrel.old")}));
        } else if (kind == QLatin1String("folder")) {
            // The previous program where the message says: at ".old", the folder untouched.
            QVERIFY2(errors.first().contains(backup), qPrintable(errors.first()));
            QCOMPARE(readFile(backup), kOldProgram);
            QVERIFY(QFileInfo(backup).isFile() && !QFileInfo(backup).isSymLink());
            QCOMPARE(readFile(scene.running + QStringLiteral("/inside")),
                     QByteArray("a folder in the way"));
            QCOMPARE(scene.programFolder(),
                     (QStringList{QStringLiteral("vantrel"), QStringLiteral("vantrel.old")}));
        } else {
            QVERIFY(scene.oldProgramInPlace());
            QCOMPARE(scene.programFolder(), QStringList{QStringLiteral("vantrel")});
        }
    }
    // Nothing of the download is left in the temporary folder.
    QCOMPARE(scene.tempLeft(), QStringList());
}

void TestUpdateInstall::cancelledInstallOffersOpen()
{
    FakeHttpServer server;
    server.on(QStringLiteral("/f/v"), [](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::reply(s, 200, "#!/bin/sh\n", FakeHttpServer::Framing::Close);
    });
    Downloader d;
    User user;
    user.answers[QStringLiteral("installQuestion")] = {QMessageBox::Cancel};
    QSignalSpy finished(&d, &Downloader::downloadFinished);
    d.startDownload(QUrl(server.url(QStringLiteral("/f/v"))));
    QTRY_COMPARE_WITH_TIMEOUT(user.seen(QStringLiteral("installQuestion")).size(), 1, 5000);
    auto *open = d.findChild<QPushButton *>(QStringLiteral("openButton"));
    auto *stop = d.findChild<QPushButton *>(QStringLiteral("stopButton"));
    QTRY_VERIFY(open->isVisible() && open->isEnabled());
    QCOMPARE(stop->text(), QStringLiteral("Close"));
    // "Open" asks again.
    open->click();
    QTRY_COMPARE(user.seen(QStringLiteral("installQuestion")).size(), 2);
    // After the download the stop button closes the window without asking.
    stop->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(user.all().size(), 2);
}

void TestUpdateInstall::onlyItsOwnBackupIsPutBack_data()
{
    // While the new version starts, something is put where the update step keeps the
    // previous program ("<program>.old"); then the install fails. The step never moved the
    // program: it stays, and what lies at ".old" is not put in its place.
    QTest::addColumn<QString>("stray"); // a file, a folder, or a link to the program
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("error"); // what the user is told; "" when nobody is
    // clang-format off
    QTest::newRow("file, ends without its step")     << "file"   << "exits"  << "code 127";
    QTest::newRow("file, step after the time-out")   << "file"   << "late"   << "within 1 s";
    QTest::newRow("file, the window goes")           << "file"   << "window" << "";
    QTest::newRow("folder, its step fails on it")    << "folder" << "step"   << "code 1 ";
    QTest::newRow("folder, ends without its step")   << "folder" << "exits"  << "code 127";
    QTest::newRow("folder, step after the time-out") << "folder" << "late"   << "within 1 s";
    QTest::newRow("folder, the window goes")         << "folder" << "window" << "";
    QTest::newRow("link, ends without its step")     << "link"   << "exits"  << "code 127";
    QTest::newRow("link, the window goes")           << "link"   << "window" << "";
    // clang-format on
}

void TestUpdateInstall::onlyItsOwnBackupIsPutBack()
{
    QFETCH(QString, stray);
    QFETCH(QString, failure);
    QFETCH(QString, error);
    Scene scene(m_key);
    const bool late = failure == QLatin1String("late");
    Scene::setDelay(late ? 5000 : 1500);
    if (failure == QLatin1String("exits"))
        Scene::setExitCode(127);
    const QString backup = scene.running + QStringLiteral(".old");
    const QByteArray script = "#!/bin/sh\n# unsigned\nexit 3\n";
    User user;
    QPointer<Downloader> d = new Downloader;
    // Gone with the test, unless the row closes the window itself.
    const auto closeWindow = qScopeGuard([&d] { delete d; });
    scene.prepare(*d, late ? 1500 : 20000);
    QSignalSpy opened(d.data(), &Downloader::Opened);
    whenStarted(scene.log, [&] {
        if (stray == QLatin1String("file"))
            writeProgram(backup, script);
        else if (stray == QLatin1String("link"))
            QFile::link(scene.running, backup);
        else
            writeFile(backup + QStringLiteral("/inside"), "a folder in the way");
        if (failure == QLatin1String("window"))
            delete d;
    });
    scene.download(*d);
    QTRY_VERIFY_WITH_TIMEOUT(d.isNull() || opened.size() == 1
                                 || !user.seen(QStringLiteral("updateError")).isEmpty(),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(scene.allEnded(), 20000);

    // The program that started the install, in its place; the stray left as it was.
    QCOMPARE(readFile(scene.running), kOldProgram);
    QCOMPARE(QProcess::execute(scene.running, {}), 0);
    if (stray == QLatin1String("file"))
        QCOMPARE(readFile(backup), script);
    else if (stray == QLatin1String("link"))
        QCOMPARE(QFileInfo(backup).symLinkTarget(), scene.running);
    else
        QVERIFY(QFileInfo(backup).isDir());
    QCOMPARE(opened.size(), 0);
    QCOMPARE(scene.installedRuns(), 0);
    const QStringList errors = user.seen(QStringLiteral("updateError"));
    if (error.isEmpty()) {
        QCOMPARE(errors, QStringList());
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(error)
                     && errors.first().contains(QLatin1String("; the previous version is kept."))
                     && !errors.first().contains(QLatin1String("put back")),
                 qPrintable(errors.first()));
    }
    QCOMPARE(scene.programFolder(),
             (QStringList{QStringLiteral("vantrel"), QStringLiteral("vantrel.old")}));
    QCOMPARE(scene.tempLeft(), QStringList());
}

void TestUpdateInstall::lateProcessOfAnEarlierAttemptInstallsNothing_data()
{
    // The first attempt's new version takes longer than the wait (a slow disk): the old
    // program stays, the user is told. What comes then must not let that new version, late
    // by now, install anything.
    QTest::addColumn<QString>("then");
    QTest::newRow("a file put where it was started from") << "stray file";
    QTest::newRow("the user starts a second download") << "second download";
}

void TestUpdateInstall::lateProcessOfAnEarlierAttemptInstallsNothing()
{
    QFETCH(QString, then);
    Scene scene(m_key);
    Scene::setDelay(8000);
    User user;
    Downloader d;
    scene.prepare(d, 3000); // long enough for it to start, not for its update step
    QSignalSpy opened(&d, &Downloader::Opened);
    QSignalSpy finished(&d, &Downloader::downloadFinished);
    scene.download(d);
    QTRY_COMPARE_WITH_TIMEOUT(user.seen(QStringLiteral("updateError")).size(), 1, 15000);
    QVERIFY2(user.seen(QStringLiteral("updateError")).first().contains(QLatin1String("3 s")),
             qPrintable(user.seen(QStringLiteral("updateError")).first()));
    const QList<Run> first = scene.runs();
    QCOMPARE(first.size(), 1);

    if (then == QLatin1String("stray file")) {
        // An unsigned program, where the late new version was started from and where the
        // download lay, written by someone else.
        const QByteArray stray =
            "#!/bin/sh\nprintf '%s\\t%s\\n' $$ \"$0\" >> '" + QFile::encodeName(scene.log) + "'\n";
        const QStringList strays{first.first().arguments.first(),
                                 finished.first().at(1).toString()};
        for (const QString &path : strays)
            QVERIFY(writeProgram(path, stray));
        // The late new version has ended, or was ended.
        QTRY_VERIFY_WITH_TIMEOUT(scene.allEnded(), 20000);
        for (const QString &path : strays) {
            QFile::remove(path);
            QDir().rmdir(QFileInfo(path).absolutePath()); // made for it, when empty
        }
    } else {
        scene.download(d);
        QTRY_VERIFY_WITH_TIMEOUT(scene.allEnded(), 20000);
    }

    QVERIFY(scene.oldProgramInPlace());
    QCOMPARE(scene.installedRuns(), 0);
    QCOMPARE(opened.size(), 0);
    QCOMPARE(scene.downloads(), 1);
    QCOMPARE(user.seen(QStringLiteral("updateError")).size(), 1);
    if (then == QLatin1String("second download"))
        QCOMPARE(user.seen(QStringLiteral("updateRefused")).size(), 1);
    QCOMPARE(scene.tempLeft(), QStringList());
}

void TestUpdateInstall::dialogOpenDuringTheWait_data()
{
    // A modal dialog (of the main window, say) opens once the new version has started.
    QTest::addColumn<bool>("installs");
    QTest::newRow("new version done after 0.5 s") << true;
    QTest::newRow("new version ends at once, failing") << false;
}

void TestUpdateInstall::dialogOpenDuringTheWait()
{
    QFETCH(bool, installs);
    Scene scene(m_key);
    Scene::setDelay(installs ? 500 : 300);
    if (!installs)
        Scene::setExitCode(127);
    User user;
    Downloader d;
    scene.prepare(d, 20000);
    QSignalSpy opened(&d, &Downloader::Opened);
    const auto outcome = [&] {
        return installs ? opened.size() == 1 && scene.installedRuns() == 1
                        : user.seen(QStringLiteral("updateError")).size() == 1;
    };

    bool dialogDone = false;
    bool outcomeWhileOpen = false;
    bool placeEmpty = false;
    whenStarted(scene.log, [&] {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("otherDialog"));
        dialog.setModal(true);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &dialog, [&] {
            if (!QFileInfo::exists(scene.running))
                placeEmpty = true;
            if (outcome()) {
                outcomeWhileOpen = true;
                dialog.accept();
            }
        });
        watch.start(10);
        QTimer::singleShot(8000, &dialog, &QDialog::reject);
        dialog.exec();
        dialogDone = true;
    });
    scene.download(d);
    QTRY_VERIFY_WITH_TIMEOUT(dialogDone, 20000);
    QVERIFY2(outcomeWhileOpen, "the install waited for the dialog to close");
    QVERIFY2(!placeEmpty, "the program's place was empty while the dialog was open");

    QTRY_VERIFY_WITH_TIMEOUT(scene.allEnded(), 10000);
    if (installs) {
        QCOMPARE(readFile(scene.running), standIn());
        QCOMPARE(scene.installedRuns(), 1);
    } else {
        QVERIFY(scene.oldProgramInPlace());
        QCOMPARE(opened.size(), 0);
    }
    QCOMPARE(scene.programFolder(), QStringList{QStringLiteral("vantrel")});
    QCOMPARE(scene.tempLeft(), QStringList());
}

void TestUpdateInstall::oneInstallPerRun_data()
{
    // Two update checks; the question of the second is left open and answered Yes only
    // after the first one's install has succeeded.
    QTest::addColumn<bool>("sameUpdater"); // the same manifest, or a second one
    QTest::newRow("the same updater") << true;
    QTest::newRow("a second updater") << false;
}

void TestUpdateInstall::oneInstallPerRun()
{
    QFETCH(bool, sameUpdater);
    Scene scene(m_key);
    Updater first;
    Updater other;
    Updater *second = sameUpdater ? &first : &other;
    for (Updater *u : {&first, &other}) {
        u->setUrl(scene.manifestUrl());
        u->setModuleVersion(QStringLiteral("372"));
        scene.prepare(*u->downloader, 20000);
    }
    QSignalSpy opened(&first, &Updater::Opened);
    const auto succeeded = [&] { return opened.size() == 1 && scene.installedRuns() == 1; };

    User user;
    user.onSeen = [&](QMessageBox *box, int number) {
        if (box->objectName() != QLatin1String("updateQuestion"))
            return;
        if (number == 0) {
            // The first Yes downloads; the second check's question comes up first.
            scene.holdDownloads();
            QTimer::singleShot(0, second, &Updater::checkForUpdates);
        } else {
            scene.releaseDownloads();
        }
    };
    user.hold = [&](QMessageBox *box, int number) {
        return box->objectName() == QLatin1String("updateQuestion") && number == 1 && !succeeded();
    };
    first.checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(user.seen(QStringLiteral("updateQuestion")).size(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(succeeded(), 20000);
    // The second Yes: refused, or a second download.
    QTRY_VERIFY_WITH_TIMEOUT(
        !user.seen(QStringLiteral("updateRefused")).isEmpty() || scene.downloads() > 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(scene.allEnded(), 20000);

    QCOMPARE(scene.downloads(), 1);
    QCOMPARE(user.seen(QStringLiteral("updateRefused")).size(), 1);
    QCOMPARE(user.seen(QStringLiteral("installQuestion")).size(), 1);
    QCOMPARE(user.seen(QStringLiteral("updateError")), QStringList());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(readFile(scene.running), standIn());
    QCOMPARE(scene.installedRuns(), 1);
    QCOMPARE(scene.programFolder(), QStringList{QStringLiteral("vantrel")});
    QCOMPARE(scene.tempLeft(), QStringList());
}

void TestUpdateInstall::newCopyThatCannotBeWrittenIsToldAsFailure()
{
    // The new version's copy cannot be written next to the program (a full disk: here a
    // limit on file sizes, set once the download is complete).
    Scene scene(m_key);
    constexpr rlim_t limit = 4096;
    QVERIFY(standIn().size() > qsizetype(4 * limit));
    std::unique_ptr<FileSizeLimit> full;
    User user;
    user.onSeen = [&](QMessageBox *box, int) {
        if (box->objectName() == QLatin1String("installQuestion"))
            full = std::make_unique<FileSizeLimit>(limit);
    };
    Downloader d;
    scene.prepare(d, 20000);
    QSignalSpy opened(&d, &Downloader::Opened);
    scene.download(d);
    QTRY_VERIFY_WITH_TIMEOUT(
        opened.size() == 1 || !user.seen(QStringLiteral("updateError")).isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(scene.allEnded(), 20000);
    full.reset();

    QCOMPARE(opened.size(), 0);
    const QStringList errors = user.seen(QStringLiteral("updateError"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QLatin1String("cannot write the new version")),
             qPrintable(errors.first()));
    QVERIFY(scene.oldProgramInPlace());
    QCOMPARE(scene.installedRuns(), 0);
    QCOMPARE(scene.programFolder(), QStringList{QStringLiteral("vantrel")});
    QCOMPARE(scene.tempLeft(), QStringList());
}

void TestUpdateInstall::programThatCannotBeReadIsNotReplaced_data()
{
    // Without the program's bytes an install could not tell the backup its update step makes
    // from anything else at "<program>.old": it does not begin.
    QTest::addColumn<bool>("noHandleLeft");
    QTest::newRow("no read permission") << false;
    // Whoever runs it, the superuser as well.
    QTest::newRow("no file handle left") << true;
}

void TestUpdateInstall::programThatCannotBeReadIsNotReplaced()
{
    QFETCH(bool, noHandleLeft);
    if (!noHandleLeft && ::geteuid() == 0)
        QSKIP("the superuser reads every file");
    QTemporaryDir dir;
    const QString running = dir.filePath(QStringLiteral("vantrel"));
    QVERIFY(writeFile(running, kOldProgram));
    if (!noHandleLeft)
        QVERIFY(QFile::setPermissions(running, QFile::WriteOwner | QFile::ExeOwner));
    UpdateInstaller installer;
    UpdateInstall::Result r;
    {
        std::optional<NoFileHandleLeft> exhausted;
        if (noHandleLeft) {
            exhausted.emplace();
            QFile probe(running);
            QVERIFY2(!probe.open(QIODevice::ReadOnly), "a file can still be opened");
        }
        r = installer.start(standIn(), running);
    }
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QLatin1String("cannot read the program's file")),
             qPrintable(r.error));
    QVERIFY(!installer.isRunning());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("vantrel")});
}

void TestUpdateInstall::vanishedDownloadAndStrayFileAreNoSuccess()
{
    // While the new version starts, the file it was started from vanishes, and when the
    // program's place is empty a file appears there: neither is the new version's doing.
    Scene scene(m_key);
    Scene::setDelay(1500);
    User user;
    Downloader d;
    scene.prepare(d, 20000);
    QSignalSpy opened(&d, &Downloader::Opened);
    whenStarted(scene.log, [&] {
        QFile::remove(scene.runs().first().arguments.first());
        if (!QFileInfo::exists(scene.running))
            writeProgram(scene.running, "#!/bin/sh\n# someone else's\nexit 0\n");
    });
    scene.download(d);
    QTRY_VERIFY_WITH_TIMEOUT(
        opened.size() == 1 || !user.seen(QStringLiteral("updateError")).isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(scene.allEnded(), 20000);

    QCOMPARE(opened.size(), 0);
    QCOMPARE(user.seen(QStringLiteral("updateError")).size(), 1);
    QVERIFY(scene.oldProgramInPlace());
    QCOMPARE(scene.installedRuns(), 0);
    QCOMPARE(scene.programFolder(), QStringList{QStringLiteral("vantrel")});
    QCOMPARE(scene.tempLeft(), QStringList());
}

void TestUpdateInstall::secondInstallWhileWaitingIsRefused_data()
{
    // What comes while the first install waits for the new version.
    QTest::addColumn<QString>("second");
    // clang-format off
    QTest::newRow("Open, then OK")      << "Open";
    QTest::newRow("installUpdate")      << "installUpdate";
    QTest::newRow("openDownload")       << "openDownload";
    QTest::newRow("download restarted") << "startDownload";
    // clang-format on
}

void TestUpdateInstall::secondInstallWhileWaitingIsRefused()
{
    QFETCH(QString, second);
    Scene scene(m_key);
    Scene::setDelay(1500);
    User user;
    // Cancel the first time, so that "Open" is offered; OK after that.
    user.answers[QStringLiteral("installQuestion")] = {QMessageBox::Cancel, QMessageBox::Ok};
    Downloader d;
    scene.prepare(d, 20000);
    auto *open = d.findChild<QPushButton *>(QStringLiteral("openButton"));
    QSignalSpy opened(&d, &Downloader::Opened);

    scene.download(d);
    QTRY_VERIFY_WITH_TIMEOUT(open->isVisible() && open->isEnabled(), 10000);
    QCOMPARE(user.seen(QStringLiteral("installQuestion")).size(), 1);

    // The new version has started and takes 1.5 s: the second install comes now.
    bool duringWait = false;
    bool openEnabled = true;
    whenStarted(scene.log, [&] {
        duringWait = opened.isEmpty() && scene.installedRuns() == 0;
        openEnabled = open->isEnabled();
        if (second == QLatin1String("Open"))
            open->click();
        else if (second == QLatin1String("installUpdate"))
            d.installUpdate();
        else if (second == QLatin1String("openDownload"))
            d.openDownload();
        else
            scene.download(d);
    });
    open->click(); // Open, then OK: the first install
    QTRY_VERIFY_WITH_TIMEOUT(
        opened.size() == 1 || !user.seen(QStringLiteral("updateError")).isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(scene.allEnded() && scene.installedRuns() == 1, 20000);

    QVERIFY2(duringWait, "the second install came too late to test anything");
    QVERIFY(!openEnabled);
    // Refused: no question, no error, no new download; a call that bypasses the disabled
    // button is told why.
    QCOMPARE(user.seen(QStringLiteral("installQuestion")).size(), 2);
    QCOMPARE(user.seen(QStringLiteral("updateError")), QStringList());
    QCOMPARE(user.seen(QStringLiteral("updateRefused")).size(),
             second == QLatin1String("Open") ? 0 : 1);
    QCOMPARE(scene.downloads(), 1);
    // The first install went through: the new version took the old one's place, and runs.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(readFile(scene.running), standIn());
    QCOMPARE(scene.installedRuns(), 1);
    QCOMPARE(scene.programFolder(), QStringList{QStringLiteral("vantrel")});
    QCOMPARE(scene.tempLeft(), QStringList());
}

void TestUpdateInstall::quittingDuringTheWaitKeepsTheOldProgram_data()
{
    // The program ends while the new version starts (its window is closed, or it quits):
    // the download windows go with it.
    QTest::addColumn<bool>("placeTaken");
    QTest::newRow("before its update step") << false;
    // Its update step has taken the program's place, then hangs: it is ended, and the
    // previous program goes back.
    QTest::newRow("its update step took the place, then stalls") << true;
}

void TestUpdateInstall::quittingDuringTheWaitKeepsTheOldProgram()
{
    QFETCH(bool, placeTaken);
    Scene scene(m_key);
    if (placeTaken)
        Scene::setStall(30000);
    else
        Scene::setDelay(3000);
    User user;
    QPointer<Downloader> d = new Downloader;
    // Going, the window waits for a step that has taken the place for one period.
    scene.prepare(*d, placeTaken ? 3000 : 20000);
    if (placeTaken)
        whenSo([&] { return readFile(scene.running) == standIn(); }, [&] { delete d; });
    else
        whenStarted(scene.log, [&] { delete d; });
    scene.download(*d);
    QTRY_VERIFY_WITH_TIMEOUT(d.isNull(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(scene.allEnded(), 10000);

    QVERIFY(scene.oldProgramInPlace());
    QCOMPARE(scene.installedRuns(), 0);
    QCOMPARE(scene.programFolder(), QStringList{QStringLiteral("vantrel")});
    QCOMPARE(scene.tempLeft(), QStringList());
    QCOMPARE(user.seen(QStringLiteral("updateError")), QStringList());
}

QTEST_MAIN(TestUpdateInstall)
#include "tst_updateinstall.moc"
