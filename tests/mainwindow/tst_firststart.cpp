// The main window's size at start, on the screen the test was registered with
// (VANTREL_TEST_SCREEN: "small" a 1024x600 screen from data/smallscreen.json, "large" a
// 1920x1080 screen from data/largescreen.json).
#include "core/api.h"
#include "core/appcontext.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QTest>

class TestFirstStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartSize();
    void storedGeometryIsRestored_data();
    void storedGeometryIsRestored();

private:
    bool m_large = false;
};

void TestFirstStart::initTestCase()
{
    // tools/run-test.sh gives the run a private HOME.
    QVERIFY(QDir::homePath() != QStringLiteral("/root"));
    const QString screen = qEnvironmentVariable("VANTREL_TEST_SCREEN");
    QVERIFY2(screen == QLatin1String("small") || screen == QLatin1String("large"),
             "VANTREL_TEST_SCREEN must be small or large");
    m_large = screen == QLatin1String("large");
    // The screen really is the one the registration asked for.
    const QSize size = QGuiApplication::primaryScreen()->size();
    QCOMPARE(size, m_large ? QSize(1920, 1080) : QSize(1024, 600));
}

void TestFirstStart::init()
{
    QFile::remove(QDir::home().filePath(QStringLiteral("dornel.db")));
    AppContext::instance()->settings->clear();
    AppContext::instance()->settings->sync();
}

void TestFirstStart::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        delete w;
    AppContext::instance()->api = nullptr;
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void TestFirstStart::firstStartSize()
{
    API api;
    MainWindow w(&api);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect available = w.screen()->availableGeometry();
    if (m_large) {
        // Room for a round table, in the middle of the screen.
        QVERIFY(!(w.windowState() & Qt::WindowMaximized));
        QCOMPARE(w.size(), QSize(1280, 800));
        QVERIFY(available.contains(w.frameGeometry()));
        QVERIFY(qAbs(w.frameGeometry().center().x() - available.center().x()) <= 1);
    } else {
        // A screen smaller than that is given whole.
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.frameGeometry().size(), available.size());
    }
}

void TestFirstStart::storedGeometryIsRestored_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal window") << false;
    QTest::newRow("maximized window") << true;
}

void TestFirstStart::storedGeometryIsRestored()
{
    QFETCH(bool, maximized);
    API api;
    const QRect placed(40, 50, 640, 480);
    {
        MainWindow w(&api);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.showNormal();
        w.setGeometry(placed);
        if (maximized)
            w.showMaximized();
        QVERIFY(w.close());
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));

    MainWindow again(&api);
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(bool(again.windowState() & Qt::WindowMaximized), maximized);
    if (!maximized)
        QCOMPARE(again.geometry(), placed);
}

QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
