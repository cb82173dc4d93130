// Checking and installing an update, in temporary folders only: the "running executable"
// and the downloaded program are small files and shell scripts made here, never the
// program's own binary.
#include "core/gzip.h"
#include "core/update/updatedownload.h"
#include "core/update/updateinstall.h"
#include "mainwindow/update/downloader.h"

#include "dialogdriver.h"
#include "fakehttpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <sodium.h>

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

// A program that writes how it was started ($0, then each argument on a line) to marker.
QByteArray recorder(const QString &marker)
{
    return "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + QFile::encodeName(marker) + "'\n";
}

// A new version as install() expects it: records how it was started, then reports from
// its update step as the program does (UpdateInstall::reportStarted renames its file).
QByteArray newProgram(const QString &marker)
{
    return recorder(marker) + "[ \"$1\" = --update ] && mv \"$0\" \""
           + QFile::encodeName(UpdateInstall::startedPath(QStringLiteral("$0"))) + "\"\n";
}

// The program that runs now, as a file that can be run.
const QByteArray kOldProgram = "#!/bin/sh\nexit 0\n";

bool writeProgram(const QString &path, const QByteArray &script)
{
    return writeFile(path, script)
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Waits for a detached program to have written its marker.
QStringList startedAs(const QString &marker)
{
    for (int i = 0; i < 200 && !QFile::exists(marker); ++i)
        QTest::qWait(25);
    QTest::qWait(50); // the line may still be on its way
    return QString::fromLocal8Bit(readFile(marker)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A new version that takes a while to report, as a program loading on a slow machine
// does, and then does what its update step does: it puts itself in place of the program
// it was started for ($2), drops the ".old" file and its own reported file. Run without
// arguments (installed) it only records how it was started.
QByteArray slowNewProgram(const QString &marker, int reportAfterS)
{
    return recorder(marker) + "[ \"$1\" = --update ] || exit 0\nsleep "
           + QByteArray::number(reportAfterS) + "\nmv \"$0\" \"$0.started\" 2>/dev/null || exit 0\n"
           + "cp \"$0.started\" \"$2.new\" && chmod 700 \"$2.new\" && mv \"$2.new\" \"$2\" "
             "&& rm -f \"$2.old\" \"$0.started\"\n";
}

// Calls `act` once, as soon as `path` exists (polled from the event loop, so also while a
// nested loop runs). Gives up after about a minute.
void whenExists(const QString &path, std::function<void()> act, int attemptsLeft = 3000)
{
    QTimer::singleShot(20, [=] {
        if (QFileInfo::exists(path))
            act();
        else if (attemptsLeft > 0)
            whenExists(path, act, attemptsLeft - 1);
    });
}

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
    void installStartsTheNewProgram();
    void installPutsTheOldProgramBackWhenTheStartFails();
    void installPutsTheOldProgramBackWhenTheNewOneExitsAtOnce();
    void installWaitsForTheReportItself_data();
    void installWaitsForTheReportItself();
    void installKeepsTheBackupWithoutTheRunningProgram();
    void updateStepReplacesTheOldProgram_data();
    void updateStepReplacesTheOldProgram();
    void updateStepRestoresTheBackupOnFailure();
    void downloadWindow_data();
    void downloadWindow();
    void cancelledInstallOffersOpen();
    void secondInstallWhileWaitingIsRefused_data();
    void secondInstallWhileWaitingIsRefused();

private:
    KeyPair m_key;
    KeyPair m_otherKey;
};

void TestUpdateInstall::initTestCase()
{
    QVERIFY(sodium_init() >= 0);
    m_key = newKeyPair();
    m_otherKey = newKeyPair();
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
    const UpdateInstall::Result r = UpdateInstall::verifySignature(file, sig, key);
    QCOMPARE(r.ok, ok);
    QVERIFY2(r.error.contains(error), qPrintable(r.error));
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

void TestUpdateInstall::installStartsTheNewProgram()
{
    QTemporaryDir dir;
    const QString running = dir.filePath(QStringLiteral("app/vantrel"));
    const QString update = dir.filePath(QStringLiteral("download/update"));
    const QString marker = dir.filePath(QStringLiteral("started"));
    QVERIFY(writeFile(running, "old program"));
    QVERIFY(writeFile(update, newProgram(marker)));

    const UpdateInstall::Result r = UpdateInstall::install(update, running);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(startedAs(marker), QStringList({update, QStringLiteral("--update"), running}));
    // It reported, so its file has moved.
    QVERIFY(!QFile::exists(update));
    QVERIFY(QFileInfo(UpdateInstall::startedPath(update)).isExecutable());
    // The old program waits under ".old" until the new one has taken its place.
    QVERIFY(!QFile::exists(running));
    QCOMPARE(readFile(running + QStringLiteral(".old")), QByteArray("old program"));
}

void TestUpdateInstall::installPutsTheOldProgramBackWhenTheStartFails()
{
    QTemporaryDir dir;
    const QString running = dir.filePath(QStringLiteral("app/vantrel"));
    const QString update = dir.filePath(QStringLiteral("download/update"));
    QVERIFY(writeFile(running, "old program"));
    QVERIFY(writeFile(running + QStringLiteral(".old"), "backup of an earlier attempt"));
    // Executable, but no program the system can start.
    QVERIFY(writeFile(update, QByteArray(4096, '\x7f')));

    const UpdateInstall::Result r = UpdateInstall::install(update, running);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QLatin1String("did not start")), qPrintable(r.error));
    QCOMPARE(readFile(running), QByteArray("old program"));
    QVERIFY(!QFile::exists(running + QStringLiteral(".old")));
}

void TestUpdateInstall::installPutsTheOldProgramBackWhenTheNewOneExitsAtOnce()
{
    // A new version that the system starts but that ends before its update step (a
    // missing library: exit code 127) never reports.
    QTemporaryDir dir;
    const QString running = dir.filePath(QStringLiteral("app/vantrel"));
    const QString update = dir.filePath(QStringLiteral("download/update"));
    QVERIFY(writeProgram(running, kOldProgram));
    QVERIFY(writeFile(update, "#!/bin/sh\nexit 127\n"));

    const UpdateInstall::Result r = UpdateInstall::install(update, running, 500);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QLatin1String("did not report back")), qPrintable(r.error));
    QVERIFY2(r.error.contains(QLatin1String("previous version is kept")), qPrintable(r.error));
    QCOMPARE(readFile(running), kOldProgram);
    QCOMPARE(QProcess::execute(running, {}), 0);
    QVERIFY(!QFile::exists(running + QStringLiteral(".old")));
    // The download was withdrawn: a report coming now fails, and the update step then
    // changes nothing.
    QVERIFY(!QFile::exists(update));
    QCOMPARE(UpdateInstall::reportStarted(update), QString());
    QVERIFY(QDir(dir.filePath(QStringLiteral("download"))).isEmpty());
}

void TestUpdateInstall::installWaitsForTheReportItself_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    // clang-format off
    // It reports and takes the old program's place before the next look: its reported
    // file is gone already, and it counts as started all the same.
    QTest::newRow("reports and installs at once") << "fast"    << true  << "";
    // The download is deleted under the waiting program: that is no report.
    QTest::newRow("download removed meanwhile")   << "removed" << false << "removed before";
    // A reported file left from an earlier attempt is no report of this one.
    QTest::newRow("stale report")                 << "stale"   << false << "did not report back";
    // clang-format on
}

void TestUpdateInstall::installWaitsForTheReportItself()
{
    QFETCH(QString, kind);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString running = dir.filePath(QStringLiteral("app/vantrel"));
    const QString update = dir.filePath(QStringLiteral("download/update"));
    const QString marker = dir.filePath(QStringLiteral("started"));
    QVERIFY(writeProgram(running, kOldProgram));
    const QByteArray program = kind == QLatin1String("fast")    ? slowNewProgram(marker, 0)
                               : kind == QLatin1String("stale") ? QByteArray("#!/bin/sh\nexit 1\n")
                                                                : slowNewProgram(marker, 2);
    QVERIFY(writeFile(update, program));
    if (kind == QLatin1String("stale"))
        QVERIFY(writeFile(UpdateInstall::startedPath(update), "left from before"));
    if (kind == QLatin1String("removed"))
        whenExists(marker, [update] { QFile::remove(update); });

    // Only the program that never reports waits the time out.
    const UpdateInstall::Result r =
        UpdateInstall::install(update, running, kind == QLatin1String("stale") ? 1000 : 60000);
    QCOMPARE(r.ok, ok);
    QVERIFY2(r.error.contains(error), qPrintable(r.error));
    if (ok) {
        QTRY_COMPARE_WITH_TIMEOUT(readFile(running), program, 10000);
    } else {
        QCOMPARE(readFile(running), kOldProgram);
        QVERIFY(!QFile::exists(UpdateInstall::startedPath(update)));
    }
    QTRY_VERIFY(!QFile::exists(running + QStringLiteral(".old")));
    QCOMPARE(QProcess::execute(running, {}), 0);
}

void TestUpdateInstall::installKeepsTheBackupWithoutTheRunningProgram()
{
    // The running program's file is not there (an install is still waiting for its new
    // version): the ".old" file is then the only copy of the program and stays.
    QTemporaryDir dir;
    const QString running = dir.filePath(QStringLiteral("app/vantrel"));
    const QString update = dir.filePath(QStringLiteral("download/update"));
    const QString marker = dir.filePath(QStringLiteral("started"));
    QVERIFY(writeProgram(running + QStringLiteral(".old"), kOldProgram));
    QVERIFY(writeFile(update, newProgram(marker)));

    const UpdateInstall::Result r = UpdateInstall::install(update, running, 1000);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QLatin1String("missing")), qPrintable(r.error));
    QCOMPARE(readFile(running + QStringLiteral(".old")), kOldProgram);
    QVERIFY(!QFile::exists(running));
    QCOMPARE(readFile(update), newProgram(marker));
    QTest::qWait(200);
    QVERIFY(!QFile::exists(marker)); // nothing was started
}

void TestUpdateInstall::updateStepReplacesTheOldProgram_data()
{
    QTest::addColumn<bool>("movedAside"); // the downloader moved the old program to ".old"
    QTest::newRow("old program moved aside") << true;
    QTest::newRow("old program still in place") << false;
}

void TestUpdateInstall::updateStepReplacesTheOldProgram()
{
    QFETCH(bool, movedAside);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("app/vantrel"));
    const QString backup = target + QStringLiteral(".old");
    const QString folder = dir.filePath(QStringLiteral("vantrel-update-abc123"));
    const QString self = folder + QStringLiteral("/update");
    const QString marker = dir.filePath(QStringLiteral("started"));
    const QByteArray fresh = recorder(marker);
    QVERIFY(writeFile(self, fresh));
    QVERIFY(QFile::setPermissions(self, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(writeFile(movedAside ? backup : target, "old program"));

    const UpdateInstall::Result r = UpdateInstall::finishUpdate(self, target);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(readFile(target), fresh);
    QVERIFY(QFileInfo(target).isExecutable());
    QVERIFY(!QFile::exists(backup));
    QVERIFY(!QFile::exists(target + QStringLiteral(".new")));
    QVERIFY(!QFile::exists(self));
    QVERIFY(!QFileInfo::exists(folder));              // the emptied download folder goes too
    QCOMPARE(startedAs(marker), QStringList{target}); // from its place, without arguments
}

void TestUpdateInstall::updateStepRestoresTheBackupOnFailure()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("app/vantrel"));
    const QString backup = target + QStringLiteral(".old");
    const QString self = dir.filePath(QStringLiteral("download/update"));
    const QString marker = dir.filePath(QStringLiteral("started"));
    QVERIFY(writeFile(self, "#!/bin/sh\nexit 0\n"));
    QVERIFY(writeFile(backup, recorder(marker)));
    QVERIFY(QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Something in the way of the copy next to the target.
    QVERIFY(QDir().mkpath(target + QStringLiteral(".new/blocked")));

    const UpdateInstall::Result r = UpdateInstall::finishUpdate(self, target);
    QVERIFY(!r.ok);
    QCOMPARE(readFile(target), recorder(marker)); // the previous program is back
    QVERIFY(!QFile::exists(backup));
    QVERIFY(QFile::exists(self));
    QCOMPARE(startedAs(marker), QStringList{target});
}

void TestUpdateInstall::downloadWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("error");
    // clang-format off
    QTest::newRow("signed")             << "signed"     << true  << "";
    QTest::newRow("gzip, signed")       << "gzip"       << true  << "";
    QTest::newRow("tampered")           << "tampered"   << false << "failed verification";
    QTest::newRow("no signature")       << "no sig"     << false << "without a signature";
    QTest::newRow("other key")          << "other key"  << false << "failed verification";
    QTest::newRow("no key in build")    << "no key"     << false << "no key";
    QTest::newRow("does not start")     << "no program" << false << "could not be installed";
    QTest::newRow("exits at once")      << "exits"      << false << "did not report back";
    // clang-format on
}

void TestUpdateInstall::downloadWindow()
{
    QFETCH(QString, kind);
    QFETCH(bool, installed);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString running = dir.filePath(QStringLiteral("app/vantrel"));
    const QString marker = dir.filePath(QStringLiteral("started"));
    QVERIFY(writeProgram(running, kOldProgram));

    QByteArray program = kind == QLatin1String("no program") ? QByteArray(2048, '\x7f')
                         : kind == QLatin1String("exits")    ? QByteArray("#!/bin/sh\nexit 127\n")
                                                             : newProgram(marker);
    const QByteArray signature =
        sign(program, kind == QLatin1String("other key") ? m_otherKey : m_key);
    if (kind == QLatin1String("tampered"))
        program.replace("printf", "PRINTF");
    const QString name =
        kind == QLatin1String("gzip") ? QStringLiteral("vantrel.gz") : QStringLiteral("vantrel");
    FakeHttpServer server;
    server.on(QStringLiteral("/files/") + name,
              [&](const FakeHttpServer::Request &, QTcpSocket *s) {
                  QByteArray body = program;
                  if (kind == QLatin1String("gzip"))
                      gzipCompress(program, &body);
                  FakeHttpServer::reply(s, 200, body);
              });
    server.on(QStringLiteral("/files/") + name + QStringLiteral(".sig"),
              [&](const FakeHttpServer::Request &, QTcpSocket *s) {
                  if (kind == QLatin1String("no sig"))
                      FakeHttpServer::reply(s, 404, "no");
                  else
                      FakeHttpServer::reply(s, 200, signature);
              });

    Downloader d;
    d.publicKey = kind == QLatin1String("no key") ? QByteArray() : m_key.publicKey;
    d.runningExecutable = running;
    // A program that reports ends the wait at once; only the one that never does waits it out.
    d.startTimeoutMs = installed ? 20000 : 1000;
    QSignalSpy opened(&d, &Downloader::Opened);
    QSignalSpy finished(&d, &Downloader::downloadFinished);
    QString shownError;
    whenShown(QStringLiteral("installQuestion"), [&](QWidget *w) {
        qobject_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click();
        if (!installed)
            whenShown(QStringLiteral("updateError"), [&](QWidget *e) {
                shownError = qobject_cast<QMessageBox *>(e)->text();
                qobject_cast<QMessageBox *>(e)->button(QMessageBox::Close)->click();
            });
    });
    d.setUrlId(QStringLiteral("manifest"));
    d.setFileName(server.url(QStringLiteral("/files/") + name));
    d.startDownload(QUrl(server.url(QStringLiteral("/files/") + name)));
    QVERIFY(d.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(finished.first().at(0).toString(), QStringLiteral("manifest"));

    if (installed) {
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 5000);
        QVERIFY(!d.isVisible());
        QCOMPARE(startedAs(marker),
                 QStringList({d.downloadedFile(), QStringLiteral("--update"), running}));
        QCOMPARE(readFile(running + QStringLiteral(".old")), kOldProgram);
        QDir(d.transfer->directory()).removeRecursively(); // kept for the new program
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!shownError.isEmpty(), 5000);
        QVERIFY2(shownError.contains(error), qPrintable(shownError));
        QCOMPARE(opened.size(), 0);
        // Nothing changed: the old program is in its place and runs; the download is gone.
        QCOMPARE(readFile(running), kOldProgram);
        QCOMPARE(QProcess::execute(running, {}), 0);
        QVERIFY(!QFile::exists(running + QStringLiteral(".old")));
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(QDir(d.transfer->directory()).entryList(QDir::Files), QStringList());
    }
}

void TestUpdateInstall::cancelledInstallOffersOpen()
{
    FakeHttpServer server;
    server.on(QStringLiteral("/f/v"), [](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::reply(s, 200, "#!/bin/sh\n", FakeHttpServer::Framing::Close);
    });
    Downloader d;
    int asked = 0;
    whenShown(QStringLiteral("installQuestion"), [&](QWidget *w) {
        ++asked;
        qobject_cast<QMessageBox *>(w)->button(QMessageBox::Cancel)->click();
    });
    QSignalSpy finished(&d, &Downloader::downloadFinished);
    d.startDownload(QUrl(server.url(QStringLiteral("/f/v"))));
    QTRY_COMPARE_WITH_TIMEOUT(asked, 1, 5000);
    auto *open = d.findChild<QPushButton *>(QStringLiteral("openButton"));
    auto *stop = d.findChild<QPushButton *>(QStringLiteral("stopButton"));
    QTRY_VERIFY(open->isVisible() && open->isEnabled());
    QCOMPARE(stop->text(), QStringLiteral("Close"));
    // "Open" asks again.
    whenShown(QStringLiteral("installQuestion"), [&](QWidget *w) {
        ++asked;
        qobject_cast<QMessageBox *>(w)->button(QMessageBox::Cancel)->click();
    });
    open->click();
    QCOMPARE(asked, 2);
    // After the download the stop button closes the window without asking.
    stop->click();
    QVERIFY(!d.isVisible());
}

void TestUpdateInstall::secondInstallWhileWaitingIsRefused_data()
{
    // What comes while the first install waits for the new version's report.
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
    QTemporaryDir dir;
    const QString running = dir.filePath(QStringLiteral("app/vantrel"));
    const QString marker = dir.filePath(QStringLiteral("started"));
    QVERIFY(writeProgram(running, kOldProgram));
    const QByteArray program = slowNewProgram(marker, 3);
    const QByteArray signature = sign(program, m_key);
    const QString path = QStringLiteral("/files/vantrel");
    FakeHttpServer server;
    server.on(path, [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::reply(s, 200, program);
    });
    server.on(path + QStringLiteral(".sig"), [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::reply(s, 200, signature);
    });

    Downloader d;
    d.publicKey = m_key.publicKey;
    d.runningExecutable = running;
    d.startTimeoutMs = 120000; // the report ends the wait; this only bounds a broken run
    auto *open = d.findChild<QPushButton *>(QStringLiteral("openButton"));
    QSignalSpy opened(&d, &Downloader::Opened);

    // The user answers every installation question, Cancel the first time and OK after
    // that; an error box is noted and closed.
    int asked = 0;
    QStringList errors;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, &user, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (box->objectName() == QLatin1String("installQuestion")) {
            ++asked;
            box->button(asked == 1 ? QMessageBox::Cancel : QMessageBox::Ok)->click();
        } else if (box->objectName() == QLatin1String("updateError")) {
            errors << box->text();
            box->button(QMessageBox::Close)->click();
        }
    });
    user.start();

    d.setFileName(server.url(path));
    d.startDownload(QUrl(server.url(path)));
    QTRY_VERIFY_WITH_TIMEOUT(open->isVisible() && open->isEnabled(), 10000);
    QCOMPARE(asked, 1);

    // The new version has started and takes 3 s to report: the second install comes now.
    const QString update = d.downloadedFile();
    bool duringWait = false;
    bool openEnabled = true;
    whenExists(marker, [&] {
        duringWait = QFile::exists(update) && !QFile::exists(UpdateInstall::startedPath(update));
        openEnabled = open->isEnabled();
        if (second == QLatin1String("Open"))
            open->click();
        else if (second == QLatin1String("installUpdate"))
            d.installUpdate();
        else if (second == QLatin1String("openDownload"))
            d.openDownload();
        else
            d.startDownload(QUrl(server.url(path)));
    });
    open->click(); // Open, then OK: the first install, which waits for the report
    user.stop();

    QVERIFY2(duringWait, "the second install came too late to test anything");
    QVERIFY(!openEnabled);
    // Refused: no question, no error, no new download.
    QCOMPARE(asked, 2);
    QCOMPARE(errors, QStringList());
    QCOMPARE(server.count(path), 1);
    // The first install went through: the new version took the old one's place, and it runs.
    QCOMPARE(opened.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(readFile(running), program, 30000);
    QTRY_VERIFY(!QFile::exists(running + QStringLiteral(".old")));
    QCOMPARE(QProcess::execute(running, {}), 0);
    QCOMPARE(startedAs(marker), QStringList{running});
    QDir(d.transfer->directory()).removeRecursively(); // kept for the new program
}

QTEST_MAIN(TestUpdateInstall)
#include "tst_updateinstall.moc"
