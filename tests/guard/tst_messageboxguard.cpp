// The guard against unanswered message boxes, as a test program with it meets them: one run
// of guard_probe per case, its verdict read from its exit code and its output.
#include <QProcess>
#include <QTest>

class TestMessageBoxGuard : public QObject
{
    Q_OBJECT
private slots:
    void verdict_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("output"); // what the probe's output holds
        QTest::newRow("an unanswered box fails the running test, naming its text")
            << "unansweredBox" << false
            << QStringLiteral("FAIL!  : GuardProbe::unansweredBox() unexpected message box "
                              "\"Проба\": Никто не ответил");
        QTest::newRow("a box held open past the grace is left to its test")
            << "heldBox" << true << QStringLiteral("PASS   : GuardProbe::heldBox()");
    }

    void verdict()
    {
        QFETCH(QString, function);
        QFETCH(bool, passes);
        QFETCH(QString, output);
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(GUARD_PROBE), {function});
        QVERIFY2(probe.waitForFinished(60000), "the probe did not end");
        const QString text = QString::fromUtf8(probe.readAll());
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QVERIFY2((probe.exitCode() == 0) == passes, qPrintable(text));
        QVERIFY2(text.contains(output), qPrintable(text));
        if (passes)
            QVERIFY2(!text.contains(QLatin1String("unexpected message box")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestMessageBoxGuard)
#include "tst_messageboxguard.moc"
