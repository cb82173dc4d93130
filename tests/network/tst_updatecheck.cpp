// The update check against a fake update server on loopback: what the user is told for
// every kind of manifest answer, and the menu command that starts it.
#include "core/api.h"
#include "core/appcontext.h"
#include "core/update/updaterules.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/update/downloader.h"
#include "mainwindow/update/updatemanager.h"

#include "dialogdriver.h"
#include "fakehttpserver.h"

#include <QAction>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

// The path the program adds to the configured server address; menuCommandUsesTheConfiguredServer()
// counts requests to it after setting an address without a path.
const QString kManifestPath = QStringLiteral("/vantrel/updates.json");

// Builds a manifest with one entry, under the key of the platform the test runs on, so the updater
// finds it on any system. The values are inserted without JSON escaping and must hold no quotes or
// backslashes.
QByteArray manifest(const QString &version, const QString &download = QString(),
                    const QString &open = QString())
{
    return QStringLiteral(R"({"updates": {"%1": {"latest-version": "%2", "download-url": "%3",
                             "open-url": "%4", "changelog": "fixes"}}})")
        .arg(UpdateRules::runningPlatformKey(), version, download, open)
        .toUtf8();
}

// What a message box said, and its answer: No where there is one, else Close.
struct Seen
{
    // The object name, not the window title. It stays empty until a message box has been answered,
    // which lets a test wait on it.
    QString name;
    QString text;
};

// Must be called before the step that opens the box, since a modal box blocks its caller. The
// pointer is kept by the handler, so "seen" has to live until the box is answered.
void answerNextBox(Seen *seen)
{
    whenModal([seen](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // Some other modal window is closed so the test doesn't hang; "seen" stays empty and the
        // comparison of the name then fails.
        if (!box) {
            w->close();
            return;
        }
        seen->name = box->objectName();
        // Both texts are joined so that a phrase is found whichever of them holds it.
        seen->text = box->text() + QLatin1Char('\n') + box->informativeText();
        // No comes first so that an update question never starts a download. A box with neither
        // button is rejected, which still ends it.
        if (QAbstractButton *no = box->button(QMessageBox::No))
            no->click();
        else if (QAbstractButton *close = box->button(QMessageBox::Close))
            close->click();
        else
            box->reject();
    });
}

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT
public slots:
    // Stands in for the web browser.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private slots:
    void answers_data();
    void answers();
    void openUrlOpensThePageInstead();
    void menuCommandUsesTheConfiguredServer();
    void menuCommandWithoutServer();

private:
    // Filled by openUrl() when Qt hands it a link; cleared by the test that reads it.
    QList<QUrl> m_opened;
};

// "answer" picks what the server replies or the address the check starts from, "box" is the object
// name of the message box, and "says" a part of its text. The updater is told it is version 372,
// so 373 is newer and 371 older.
void TestUpdateCheck::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("says");
    // clang-format off
    QTest::newRow("newer")             << "newer"          << "updateQuestion"    << "Version 373 of";
    QTest::newRow("same version")      << "same"           << "noUpdateBox"       << "running the latest version";
    QTest::newRow("older")             << "older"          << "noUpdateBox"       << "running the latest version";
    QTest::newRow("no updates member") << "no updates"     << "updateCheckFailed" << "names no version for this platform";
    QTest::newRow("other platform")    << "other platform" << "updateCheckFailed" << "names no version for this platform";
    QTest::newRow("not JSON")          << "html"           << "updateCheckFailed" << "not a valid manifest";
    // The body sent with this status is valid JSON, so it is the status that has to decide the
    // message.
    QTest::newRow("404")               << "404"            << "updateCheckFailed" << "HTTP status 404";
    QTest::newRow("refused")           << "refused"        << "updateCheckFailed" << "refused";
    QTest::newRow("redirect")          << "redirect"       << "updateQuestion"    << "Version 373 of";
    QTest::newRow("redirect loop")     << "loop"           << "updateCheckFailed" << "too many redirects";
    // Plain http is accepted from the loopback server that the other rows use, but not as the
    // target of a redirect to another host.
    QTest::newRow("redirect to http")  << "to network"     << "updateCheckFailed" << "refused a redirect";
    QTest::newRow("silence")           << "silence"        << "updateCheckFailed" << "no answer";
    // The version is newer, yet an http download address on the network turns the whole check into
    // a failure and no update is offered.
    QTest::newRow("insecure download") << "http download"  << "updateCheckFailed" << "not secure";
    // The version comes from the server and is shown in a message box that may render rich text,
    // so its tags must appear escaped.
    QTest::newRow("markup in version") << "markup"         << "updateQuestion"    << "999.&lt;b&gt;x&lt;/b&gt;";
    // clang-format on
}

void TestUpdateCheck::answers()
{
    QFETCH(QString, answer);
    QFETCH(QString, box);
    QFETCH(QString, says);

    // A new server for each row, so the request counts below start from zero.
    FakeHttpServer server;
    // The download lies on the same server, which makes an unwanted download visible as a request
    // count.
    const QString download = server.url(QStringLiteral("/files/vantrel"));
    server.on(kManifestPath, [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        if (answer == QLatin1String("newer") || answer == QLatin1String("redirect"))
            FakeHttpServer::reply(s, 200, manifest(QStringLiteral("373"), download));
        else if (answer == QLatin1String("same"))
            FakeHttpServer::reply(s, 200, manifest(QStringLiteral("372"), download));
        else if (answer == QLatin1String("older"))
            FakeHttpServer::reply(s, 200, manifest(QStringLiteral("371"), download));
        else if (answer == QLatin1String("no updates"))
            FakeHttpServer::reply(s, 200, R"({"version": "373"})");
        else if (answer == QLatin1String("other platform"))
            FakeHttpServer::reply(s, 200,
                                  R"({"updates": {"nosuchos": {"latest-version": "373"}}})");
        else if (answer == QLatin1String("html"))
            FakeHttpServer::reply(s, 200, "<html>maintenance</html>");
        else if (answer == QLatin1String("404"))
            FakeHttpServer::reply(s, 404, R"({"updates": {}})");
        else if (answer == QLatin1String("http download"))
            FakeHttpServer::reply(
                s, 200, manifest(QStringLiteral("373"), QStringLiteral("http://10.0.0.2/vantrel")));
        else if (answer == QLatin1String("markup"))
            FakeHttpServer::reply(s, 200, manifest(QStringLiteral("999.<b>x</b>"), download));
        // "silence": no answer at all
    });
    server.on(QStringLiteral("/old"), [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::redirect(s, kManifestPath); // relative, resolved against /old
    });
    // /a and /b send the check back and forth without end, so only the updater's own limit stops
    // it.
    server.on(QStringLiteral("/a"), [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::redirect(s, server.url(QStringLiteral("/b")));
    });
    server.on(QStringLiteral("/b"), [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::redirect(s, server.url(QStringLiteral("/a")));
    });
    // The redirect must be refused before any connection is tried; otherwise the row would end in
    // a network error with a different text.
    server.on(QStringLiteral("/away"), [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::redirect(s, QStringLiteral("http://10.255.255.1/updates.json"));
    });

    QString url = server.url(kManifestPath);
    if (answer == QLatin1String("redirect"))
        url = server.url(QStringLiteral("/old"));
    else if (answer == QLatin1String("loop"))
        url = server.url(QStringLiteral("/a"));
    else if (answer == QLatin1String("to network"))
        url = server.url(QStringLiteral("/away"));
    else if (answer == QLatin1String("refused")) {
        QTcpServer probe; // a port that was free a moment ago: nobody listens there now
        // Without a port given, the system picks a free one. It has to be read before close(),
        // after which serverPort() returns 0.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        url = QStringLiteral("http://127.0.0.1:%1/vantrel/updates.json").arg(port);
    }

    Updater updater;
    updater.setUrl(url);
    updater.setModuleVersion(QStringLiteral("372"));
    updater.setNotifyOnFinish(true);
    updater.setNotifyOnUpdate(true);
    // Keeps the "silence" row short, and well below the 5 seconds the test waits for the end of
    // the check.
    updater.timeoutMs = 400;
    // The spy and the box handler are both in place before the check starts, so neither the signal
    // nor the box can be missed.
    QSignalSpy finished(&updater, &Updater::checkingFinished);
    Seen seen;
    answerNextBox(&seen);
    updater.checkForUpdates();
    // Runs the event loop until the check reports its end. The signal is required on failure too,
    // for every row.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);

    QCOMPARE(seen.name, box);
    QVERIFY2(seen.text.contains(says), qPrintable(seen.text));
    // A failed check never claims that the program is up to date.
    QCOMPARE(seen.text.contains(QLatin1String("latest version")),
             box == QLatin1String("noUpdateBox"));
    // True for the newer, redirected and markup rows, the three that end in the question.
    QCOMPARE(updater.updateAvailable, box == QLatin1String("updateQuestion"));
    QCOMPARE(updater.lastError.isEmpty(), box != QLatin1String("updateCheckFailed"));

    // After a redirect the updater keeps the address that finally answered, not the one it was
    // given.
    if (answer == QLatin1String("redirect"))
        QCOMPARE(updater.url, server.url(kManifestPath));
    if (answer == QLatin1String("loop")) // the first request and five redirects
        QCOMPARE(server.count(QStringLiteral("/a")) + server.count(QStringLiteral("/b")), 6);
    // Saying No downloads nothing.
    QCOMPARE(server.count(QStringLiteral("/files/vantrel")), 0);
    // The downloader exists even when unused, so the test looks at whether its window was shown.
    QVERIFY(updater.downloader->isHidden());
}

// The manifest names both a download and a page to open. After Yes the page must win: one link
// goes to the browser, and the download address gets no request.
void TestUpdateCheck::openUrlOpensThePageInstead()
{
    // Qt calls the handler by name through the meta-object system, so openUrl has to remain a slot
    // with a single QUrl parameter.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    m_opened.clear();
    FakeHttpServer server;
    server.on(kManifestPath, [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::reply(s, 200,
                              manifest(QStringLiteral("373"), server.url(QStringLiteral("/f")),
                                       QStringLiteral("https://example.org/vantrel/new")));
    });
    Updater updater;
    updater.setUrl(server.url(kManifestPath));
    updater.setModuleVersion(QStringLiteral("372"));
    updater.setNotifyOnFinish(true);
    QSignalSpy finished(&updater, &Updater::checkingFinished);
    // answerNextBox() would say No, so this test presses Yes with a handler of its own.
    whenShown(QStringLiteral("updateQuestion"), [](QWidget *w) {
        qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click();
    });
    updater.checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/vantrel/new"))});
    QCOMPARE(server.count(QStringLiteral("/f")), 0);
    QVERIFY(updater.downloader->isHidden());
    // URL handlers hold for the whole process, so this one is taken back before later tests run.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestUpdateCheck::menuCommandUsesTheConfiguredServer()
{
    FakeHttpServer server;
    server.on(kManifestPath, [](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::reply(s, 200, manifest(QStringLiteral("372")));
    });
    // Stored before the window is created, so it is in place whenever the window reads it. Only
    // the base address is given.
    AppContext::instance()->settings->setValue(QStringLiteral("update_server"),
                                               server.url(QString()));
    API api;
    MainWindow window(&api);
    QVERIFY(window.updater);
    Seen seen;
    answerNextBox(&seen);
    // Triggering the action by its object name also tests that the menu entry is connected to the
    // check.
    window.findChild<QAction *>(QStringLiteral("actionCheckUpdate"))->trigger();
    // The window's updater starts the check out of the test's sight, so the test waits for the box
    // itself instead of a signal.
    QTRY_COMPARE_WITH_TIMEOUT(seen.name, QStringLiteral("noUpdateBox"), 5000);
    QCOMPARE(server.count(kManifestPath), 1);
    // The checked version is the program's own revision.
    Updater *updater = window.updater->updaterForUrl(server.url(kManifestPath));
    // Here 372 comes from the program, not from the test, so this number has to change together
    // with the program's revision.
    QCOMPARE(updater->moduleVersion, QStringLiteral("372"));
    // The window must switch on all three: a message when nothing is new, a message when something
    // is, and the built-in downloader.
    QVERIFY(updater->notifyOnFinish && updater->notifyOnUpdate && updater->downloaderEnabled);
    // Starting the new version closes the window.
    window.show();
    // Emitted by hand, as if the downloaded file had been opened, so that nothing needs to be
    // downloaded or started.
    emit updater->downloader->Opened();
    QVERIFY(!window.isVisible());
    // The settings are shared through AppContext, and the next test needs them without a server.
    AppContext::instance()->settings->remove(QStringLiteral("update_server"));
}

void TestUpdateCheck::menuCommandWithoutServer()
{
    // With a built-in address the check would have a server to ask, and the message expected here
    // would not appear.
    if (!UpdateRules::builtInUpdateServer().isEmpty())
        QSKIP("this build names an update server");
    API api;
    MainWindow window(&api);
    Seen seen;
    answerNextBox(&seen);
    // The text is checked right after this call without waiting, so the box must be shown and
    // answered before checkUpdate() returns.
    window.checkUpdate();
    QVERIFY2(seen.text.contains(QLatin1String("No update server")), qPrintable(seen.text));
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
