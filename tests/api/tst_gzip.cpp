// gzip round trips against the system gzip program, both ways.
#include "core/gzip.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include <zlib.h>

namespace {

// Feeds the whole input to gzip and returns its standard output. The exit code is -1 if the
// program could not be started, otherwise the program's own.
QByteArray runGzip(const QStringList &args, const QByteArray &input, int *exitCode)
{
    QProcess p;
    p.start(QStringLiteral("gzip"), args);
    if (!p.waitForStarted()) {
        *exitCode = -1;
        return {};
    }
    p.write(input);
    // gzip reads until end of file, so it would go on waiting if its input stayed open.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

QByteArray sample(int size)
{
    QByteArray data;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator rng(42);
    while (data.size() < size)
        data += "{\"archer\":" + QByteArray::number(rng.bounded(1000)) + ",\"name\":\"Иванов\"},";
    // Cuts to the exact size, possibly inside a record or a UTF-8 character; the tests treat the
    // data as plain bytes.
    data.resize(size);
    return data;
}

} // namespace

class TestGzip : public QObject
{
    Q_OBJECT

private slots:
    // A skip in initTestCase() skips all tests of the class, including those that do not start
    // gzip.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gzip")).isEmpty())
            QSKIP("no gzip program");
    }
    void roundTrip_data();
    void roundTrip();
    void emptyInput();
    void refusesOtherStreams_data();
    void refusesOtherStreams();
};

void TestGzip::roundTrip_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("level");
    QTest::newRow("one byte") << QByteArray("x") << 3;
    QTest::newRow("small document, level 3") << sample(1000) << 3;
    QTest::newRow("several 32 KiB chunks") << sample(200000) << 3;
    // 32768 bytes are exactly 32 KiB, the edge at which a loop over chunks has no remainder. Level
    // -1 is zlib's own default.
    QTest::newRow("exactly one chunk, default level") << sample(32768) << -1;
    QTest::newRow("level beyond 9 is clamped") << sample(5000) << 42;
    QByteArray random(100000, Qt::Uninitialized);
    // 100000 / 4 = 25000 words fill the uninitialised buffer to its last byte.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    QTest::newRow("incompressible") << random << 9;
}

void TestGzip::roundTrip()
{
    QFETCH(QByteArray, data);
    QFETCH(int, level);

    QByteArray ours;
    QVERIFY(gzipCompress(data, &ours, level));
    int code = 0;
    // Each direction is checked against the foreign program, so an error shared by our two
    // functions cannot cancel itself out.
    QCOMPARE(runGzip({QStringLiteral("-dc")}, ours, &code), data);
    QCOMPARE(code, 0);

    const QByteArray theirs = runGzip({QStringLiteral("-c")}, data, &code);
    QCOMPARE(code, 0);
    // The old content must be replaced, not appended to.
    QByteArray back("stale");
    QVERIFY(gzipDecompress(theirs, &back));
    QCOMPARE(back, data);
}

// Empty input succeeds both ways and gives empty output, not a gzip stream with an empty body.
void TestGzip::emptyInput()
{
    QByteArray out("stale");
    QVERIFY(gzipCompress({}, &out, 3));
    QVERIFY(out.isEmpty());
    out = "stale";
    QVERIFY(gzipDecompress({}, &out));
    QVERIFY(out.isEmpty());
}

void TestGzip::refusesOtherStreams_data()
{
    QTest::addColumn<QByteArray>("input");
    const QByteArray text = sample(5000);
    QTest::newRow("raw zlib stream") << qCompress(text).mid(4); // qCompress prefixes a length
    QByteArray gz;
    gzipCompress(text, &gz, 3);
    // The header is intact here; what gives the stream away is its missing end.
    QTest::newRow("truncated gzip") << gz.left(gz.size() / 2);
    QTest::newRow("plain text") << text;
}

void TestGzip::refusesOtherStreams()
{
    QFETCH(QByteArray, input);
    QByteArray out;
    QVERIFY(!gzipDecompress(input, &out));
}

QTEST_GUILESS_MAIN(TestGzip)
#include "tst_gzip.moc"
