/*
 * Runs parseCommandLine() over a table of argument lists. Each row of parse_data() holds the
 * arguments without the program name and every expected field of the result, and parse() adds the
 * name and compares field by field. Since a row states all fields, it also shows that an option
 * leaves the others at their defaults: port 8080, slave index -1, no log and no update.
 */
#include "core/commandline.h"

#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("log"); // "-" for no log option
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("updatePath");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("slave"); // "-" for normal mode
    QTest::addColumn<int>("slaveIndex");

    const QString none = QStringLiteral("-");
    // clang-format off
    QTest::newRow("no arguments")             << QStringList{} << none << false << QString() << 8080 << none << -1;
    QTest::newRow("port number")              << QStringList{"--port", "9000"} << none << false << QString() << 9000 << none << -1;
    QTest::newRow("port not a number")        << QStringList{"--port", "abc"} << none << false << QString() << 0 << none << -1;
    // A given value that is no number or does not fit 16 bits (70000 > 65535) yields 0, whereas an
    // option without a value keeps the default 8080.
    QTest::newRow("port above 16 bits")       << QStringList{"--port", "70000"} << none << false << QString() << 0 << none << -1;
    QTest::newRow("port negative")            << QStringList{"--port", "-1"} << none << false << QString() << 0 << none << -1;
    QTest::newRow("port last without value")  << QStringList{"--port"} << none << false << QString() << 8080 << none << -1;
    QTest::newRow("first occurrence wins")    << QStringList{"--port", "1", "--port", "2"} << none << false << QString() << 1 << none << -1;
    QTest::newRow("options are case-sensitive") << QStringList{"--PORT", "9000", "--Log", "x"} << none << false << QString() << 8080 << none << -1;
    QTest::newRow("toolkit options ignored")  << QStringList{"-platform", "offscreen", "--port", "9001"} << none << false << QString() << 9001 << none << -1;
    QTest::newRow("log file")                 << QStringList{"--log", "run.log"} << "run.log" << false << QString() << 8080 << none << -1;
    QTest::newRow("log last without value")   << QStringList{"--port", "5", "--log"} << none << false << QString() << 5 << none << -1;
    // The index counts in the full list with the program name at 0: "--port" is 1, "9000" is 2 and
    // "--slave" itself is 3, its address following at 4.
    QTest::newRow("slave with port")          << QStringList{"--port", "9000", "--slave", "10.0.0.2:8080"} << none << false << QString() << 9000 << "10.0.0.2:8080" << 3;
    QTest::newRow("slave last without value") << QStringList{"--slave"} << none << false << QString() << 8080 << none << -1;
    QTest::newRow("slave with empty address") << QStringList{"--slave", ""} << none << false << QString() << 8080 << none << -1;
    QTest::newRow("update with path")         << QStringList{"--update", "/opt/v/vantrel"} << none << true << "/opt/v/vantrel" << 8080 << none << -1;
    QTest::newRow("update without path")      << QStringList{"--update"} << none << true << QString() << 8080 << none << -1;
    // Behind another option, "--update" still sets the flag, but the path after it is not taken.
    QTest::newRow("update not first")         << QStringList{"--log", "keep.log", "--update", "/opt/v/vantrel"} << "keep.log" << true << QString() << 8080 << none << -1;
    // clang-format on
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, args);
    QFETCH(QString, log);
    QFETCH(bool, update);
    QFETCH(QString, updatePath);
    QFETCH(int, port);
    QFETCH(QString, slave);
    QFETCH(int, slaveIndex);

    // The parser expects the program name as the first element, as in the list an application
    // object returns.
    args.prepend(QStringLiteral("/usr/bin/vantrel"));
    const CommandLine cl = parseCommandLine(args);

    QCOMPARE(cl.hasLog, log != QLatin1String("-"));
    // "-" only marks an absent option in the table, so the value is compared just when the option
    // was found.
    if (cl.hasLog)
        QCOMPARE(cl.logFile, log);
    QCOMPARE(cl.update, update);
    QCOMPARE(cl.updatePath, updatePath);
    QCOMPARE(cl.port, port);
    QCOMPARE(cl.hasSlave, slave != QLatin1String("-"));
    if (cl.hasSlave) {
        QCOMPARE(cl.slave, slave);
        QCOMPARE(cl.slaveIndex, slaveIndex);
    }
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
