// Downloading an update against a fake server on loopback: when a download counts as
// complete, what is unpacked, and which files exist afterwards.
#include "core/gzip.h"
#include "core/update/updatedownload.h"

#include "fakehttpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

// The same bytes on every call, because the seed is fixed, so a failing row can be repeated.
// Random bytes hardly compress: the gzip of 300000 of them stays far longer than the 1000 bytes
// the "gzip cut" row sends.
QByteArray program(int size)
{
    // Left unset on purpose: the loop below writes every byte before the array is read.
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (char &c : data)
        c = char(rng.bounded(256));
    return data;
}

QByteArray gzipped(const QByteArray &data)
{
    QByteArray out;
    gzipCompress(data, &out);
    return out;
}

// A file that cannot be opened gives "<missing>" instead of an empty array, so a comparison tells
// an absent file from an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestUpdateDownload : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with download() by the "_data" suffix and runs download() once per row.
    void download_data();
    void download();
    void privateFolderAndFixedNames();
    void restartDeletesEarlierFiles();
};

void TestUpdateDownload::download_data()
{
    QTest::addColumn<QString>("name");   // the server's file name
    QTest::addColumn<QString>("answer"); // how the server sends it
    QTest::addColumn<bool>("ok");
    // Only a part of the expected message. The rows that succeed leave it empty, and as every
    // string contains the empty one, their error text is not checked.
    QTest::addColumn<QString>("error");
    // clang-format off
    QTest::newRow("with Content-Length")   << "vantrel"     << "length"     << true  << "";
    QTest::newRow("chunked, no size")      << "vantrel"     << "chunked"    << true  << "";
    QTest::newRow("ends with the close")   << "vantrel"     << "close"      << true  << "";
    QTest::newRow("gzip, unpacked once")   << "vantrel.gz"  << "gzip"       << true  << "";
    QTest::newRow("gzip, chunked")         << "vantrel.gz"  << "gzip chunked" << true << "";
    QTest::newRow("404 page")              << "vantrel"     << "404"        << false << "HTTP status 404";
    QTest::newRow("500 page with a size")  << "vantrel"     << "500"        << false << "HTTP status 500";
    QTest::newRow("stalled half-way")      << "vantrel"     << "stall"      << false << "no answer";
    QTest::newRow("redirected")            << "vantrel"     << "redirect"   << true  << "";
    QTest::newRow("gzip cut short")        << "vantrel.gz"  << "gzip cut"   << false << "no complete gzip";
    // Two MiB of zeros pack into a few KB, far below the cap of 1 MiB. The size of the transfer
    // cannot trip the cap here, only the size of what is unpacked.
    QTest::newRow("gzip above the cap")    << "vantrel.gz"  << "gzip bomb"  << false << "more than";
    // Four copies of the body make 1200000 bytes, above the cap of 1048576; three (900000) would
    // still fit.
    QTest::newRow("larger than the cap")   << "vantrel"     << "too large"  << false << "larger than";
    // clang-format on
}

void TestUpdateDownload::download()
{
    QFETCH(QString, name);
    QFETCH(QString, answer);
    QFETCH(bool, ok);
    QFETCH(QString, error);

    const QByteArray body = program(300000);
    // Not a real signature. The rows with ok set expect success with it all the same: the download
    // fetches and stores a signature, and UpdateInstall::verifySignature checks one later.
    const QByteArray signature(64, 's');
    FakeHttpServer server;
    const QString path = QStringLiteral("/files/") + name;
    // The handlers hold this function's locals by reference. They run from the event loop that
    // finished.wait() spins below, while those locals still exist.
    server.on(path, [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        using F = FakeHttpServer::Framing;
        // In the "redirect" row this path is the target of /moved, so it answers with the plain
        // body.
        if (answer == QLatin1String("length") || answer == QLatin1String("redirect"))
            FakeHttpServer::reply(s, 200, body);
        else if (answer == QLatin1String("chunked"))
            FakeHttpServer::reply(s, 200, body, F::Chunked);
        else if (answer == QLatin1String("close"))
            FakeHttpServer::reply(s, 200, body, F::Close);
        else if (answer == QLatin1String("gzip"))
            FakeHttpServer::reply(s, 200, gzipped(body));
        else if (answer == QLatin1String("gzip chunked"))
            FakeHttpServer::reply(s, 200, gzipped(body), F::Chunked);
        else if (answer == QLatin1String("gzip cut"))
            FakeHttpServer::reply(s, 200, gzipped(body).left(1000));
        else if (answer == QLatin1String("gzip bomb"))
            FakeHttpServer::reply(s, 200, gzipped(QByteArray(2 * 1024 * 1024, '\0')));
        else if (answer == QLatin1String("404"))
            FakeHttpServer::reply(s, 404, "<html>not here</html>", F::Close);
        else if (answer == QLatin1String("500"))
            FakeHttpServer::reply(s, 500, body);
        else if (answer == QLatin1String("stall"))
            FakeHttpServer::stall(s, body, 1000);
        else if (answer == QLatin1String("too large"))
            FakeHttpServer::reply(s, 200, body + body + body + body);
    });
    server.on(QStringLiteral("/moved"), [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::redirect(s, path);
    });
    // The signature lies next to the address the manifest names (before any redirect).
    const QString from = answer == QLatin1String("redirect") ? QStringLiteral("/moved") : path;
    // In the "redirect" row this is /moved.sig, and nothing is registered for /files/vantrel.sig.
    // A download that looked beside the redirect's target would end without the signature file
    // compared below.
    server.on(from + QStringLiteral(".sig"), [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::reply(s, 200, signature);
    });

    UpdateDownload download;
    // Long enough for a loaded machine to answer; only the stalled row waits it out.
    download.timeoutMs = 2000;
    download.maxBytes = 1024 * 1024;
    QSignalSpy finished(&download, &UpdateDownload::finished);
    download.start(QUrl(server.url(from)), name);
    // Well above timeoutMs, so the stalled row ends by the download's own time-out and reports its
    // error, instead of this wait giving up first.
    QVERIFY(finished.wait(15000));
    QCOMPARE(finished.first().first().toBool(), ok);
    QVERIFY2(download.errorString().contains(error), qPrintable(download.errorString()));

    const QStringList left = QDir(download.directory()).entryList(QDir::Files);
    if (ok) {
        // For the ".gz" rows too this is the unpacked body, under the fixed name "update".
        QCOMPARE(readFile(download.filePath()), body);
        QCOMPARE(readFile(download.signaturePath()), signature);
        // entryList sorts by name, so the order is fixed; an extra file, such as a leftover packed
        // copy, would fail here.
        QCOMPARE(left, QStringList({QStringLiteral("update"), QStringLiteral("update.sig")}));
    } else {
        // An error page or a broken download is never kept as the update.
        QCOMPARE(left, QStringList());
        // The signature is asked for only once the program itself has arrived whole.
        QCOMPARE(server.count(from + QStringLiteral(".sig")), 0);
    }
}

void TestUpdateDownload::privateFolderAndFixedNames()
{
    FakeHttpServer server;
    server.on(QStringLiteral("/f/x"), [](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::reply(s, 200, "#!/bin/sh\n");
    });
    // The name the server suggests must not reach outside the folder.
    const QString hostile = QStringLiteral("../../../home/user/.profile");
    const QString outside = QDir::temp().filePath(QStringLiteral("home/user/.profile"));
    UpdateDownload download;
    QSignalSpy finished(&download, &UpdateDownload::finished);
    download.start(QUrl(server.url(QStringLiteral("/f/x"))), hostile);
    QVERIFY(finished.wait(5000));
    // A missing signature does not fail the download; the refusal comes at the install, with
    // "without a signature".
    QVERIFY(finished.first().first().toBool());
    QVERIFY(!QFile::exists(outside));
    QCOMPARE(QFileInfo(download.filePath()).fileName(), QStringLiteral("update"));
    // Directly in the folder: none of the "../" parts of the name had an effect.
    QCOMPARE(QFileInfo(download.filePath()).absolutePath(), download.directory());
    // No signature on the server: the download is done, without a signature file.
    QVERIFY(!QFile::exists(download.signaturePath()));
    const QFileInfo folder(download.directory());
    QVERIFY(folder.fileName().startsWith(QLatin1String("vantrel-update-")));
    // Only the group and other bits are compared: 0700 leaves nothing and passes, 0755 would leave
    // read and execute for both and fail.
    QCOMPARE(folder.permissions()
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                    | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
}

void TestUpdateDownload::restartDeletesEarlierFiles()
{
    FakeHttpServer server;
    int calls = 0;
    // The same address works once and then fails, so the second start has nothing new to store.
    server.on(QStringLiteral("/f/x"), [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        if (++calls == 1)
            FakeHttpServer::reply(s, 200, "first");
        else
            FakeHttpServer::reply(s, 404, "gone");
    });
    // Answers in both runs, so a signature missing after the restart is not due to the server.
    server.on(QStringLiteral("/f/x.sig"), [](const FakeHttpServer::Request &, QTcpSocket *s) {
        FakeHttpServer::reply(s, 200, QByteArray(64, 'x'));
    });
    UpdateDownload download;
    QSignalSpy finished(&download, &UpdateDownload::finished);
    download.start(QUrl(server.url(QStringLiteral("/f/x"))), QStringLiteral("x"));
    QVERIFY(finished.wait(5000));
    // Shows that there was a file to delete before the restart.
    QCOMPARE(readFile(download.filePath()), QByteArray("first"));
    download.start(QUrl(server.url(QStringLiteral("/f/x"))), QStringLiteral("x"));
    QVERIFY(finished.wait(5000));
    // The spy keeps both signals; last() is the restart's.
    QVERIFY(!finished.last().first().toBool());
    QVERIFY(!QFile::exists(download.filePath()));
    QVERIFY(!QFile::exists(download.signaturePath()));
}

// Runs without a GUI application, so no display is needed; the event loop is enough for the
// sockets.
QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "tst_updatedownload.moc"
