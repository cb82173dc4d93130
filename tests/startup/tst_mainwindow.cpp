/*
 * Starts the real main window against a temporary home directory and checks which database it
 * opens, how it copes with odd settings and how it reports a failed connection. initTestCase()
 * redirects the home once, and init() then gives every test an empty settings file and no database
 * file. A test writes its settings before it constructs MainWindow, because the constructor
 * already reads them and connects. Failures are shown in a message box that does not block, so
 * tests wait for it with shownMessageBox() after the constructor has returned. cleanup() removes
 * what would leak into the next test: widgets, the API pointer and the default connection.
 */
#include "core/api.h"
#include "core/appcontext.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Answers the server password question of the start-up (asked when the credential store
// cannot be reached) while it lives, so that the start-up goes on to the connection.
class PasswordAnswerer : public QObject
{
public:
    // A modal dialog holds up the constructor that opened it but runs an event loop of its own, in
    // which this timer still fires. Every 20 ms it looks for an input dialog and accepts it.
    // Without it the start-up would wait for a user for ever.
    PasswordAnswerer()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [] {
            if (auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                d->setTextValue(QStringLiteral("secret"));
                d->accept();
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// The main window offscreen, in a home directory of its own.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createsDatabaseWithSchema();
    void unopenableDatabaseIsReported();
    void settingsFile_data();
    void settingsFile();
    void configuredSqliteFileIsUsed();
    void unreachableServerIsReported();
    void slaveModeOpensNoDatabase();
    void closeStoresGeometry();

private:
    QString dbPath() const { return m_home.filePath(QStringLiteral("dornel.db")); }
    QString confPath() const { return m_home.filePath(QStringLiteral(".vantrel.conf")); }
    static QMessageBox *shownMessageBox();

    QTemporaryDir m_home;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Has to happen before init() first touches AppContext, whose settings object stays on the
    // same file for the whole run.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    QDir::setCurrent(m_home.path());
}

void TestMainWindow::init()
{
    // Every test starts without database file and with an empty settings file. The
    // application context keeps its settings object on the same file for the whole run.
    QFileInfo db(dbPath());
    // unopenableDatabaseIsReported() leaves a directory under this name, which QFile::remove()
    // would not delete.
    if (db.isDir())
        QDir(dbPath()).removeRecursively();
    else
        QFile::remove(dbPath());
    AppContext::instance()->settings->clear();
    // Writes the cleared state to disk at once, so the file is really empty before a test replaces
    // or reads it.
    AppContext::instance()->settings->sync();
}

void TestMainWindow::cleanup()
{
    // A report box that is still open is a top-level widget, and shownMessageBox() would find it
    // in the next test.
    for (QWidget *w : QApplication::topLevelWidgets())
        delete w;
    // The API object was a local of the finished test, so the context must not keep its address.
    AppContext::instance()->api = nullptr;
    // Comes after the windows are gone, since a connection should be removed only when no database
    // object uses it any more.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

QMessageBox *TestMainWindow::shownMessageBox()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

void TestMainWindow::createsDatabaseWithSchema()
{
    // Declared before the window so that it is destroyed after it. The window and the context hold
    // its address.
    API api;
    {
        MainWindow w(&api);
        QCOMPARE(w.windowTitle(), QStringLiteral("Vantrel"));
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QVERIFY(w.db.isOpen());
        QCOMPARE(w.db.databaseName(), dbPath());
        QCOMPARE(w.isMysql, false);
        QCOMPARE(w.currentCompetition, -1);
        QCOMPARE(AppContext::instance()->api, &api);

        QSqlQuery tables(w.db);
        QVERIFY(tables.exec(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'")));
        QVERIFY(tables.next());
        QCOMPARE(tables.value(0).toInt(), 25);
        // The inner query sorts by id first, so that group_concat() joins the names in that order.
        QSqlQuery divizions(QStringLiteral("SELECT group_concat(shortname) FROM (SELECT shortname "
                                           "FROM divizions ORDER BY id)"),
                            w.db);
        QVERIFY(divizions.next());
        QCOMPARE(divizions.value(0).toString(), QStringLiteral("БЛ,КЛ,ТЛ"));

        QCOMPARE(w.settings->value(QStringLiteral("header_color")).toString(),
                 QStringLiteral("#8FFFFF"));
        // A report would appear only after the constructor, once events run, so they get 50 ms
        // before its absence is checked.
        QTest::qWait(50);
        QVERIFY(!shownMessageBox());
    }
    QVERIFY(QFile::exists(dbPath()));
}

void TestMainWindow::unopenableDatabaseIsReported()
{
    // A directory in place of the database file cannot be opened, even by root.
    QVERIFY(QDir(m_home.path()).mkdir(QStringLiteral("dornel.db")));
    API api;
    MainWindow w(&api); // must return: the report must not block start-up
    QVERIFY(!w.db.isOpen());
    QTRY_VERIFY(shownMessageBox());
    QVERIFY2(shownMessageBox()->text().contains(dbPath()), qPrintable(shownMessageBox()->text()));
}

void TestMainWindow::settingsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("sqlite");         // whether the SQLite file is opened
    QTest::addColumn<QString>("headerColor"); // "header_color" after construction

    const QString fallback = QStringLiteral("#8FFFFF");
    // clang-format off
    QTest::newRow("binary junk")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\n[General\n=\n", 30) << true << fallback;
    QTest::newRow("unreadable values")
        << QByteArray("[General]\ndbtype=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5junk)\n"
                      "header_color=@Invalid()\nmainwindow_geometry=not a geometry\n") << true << fallback;
    QTest::newRow("list where a text belongs")
        << QByteArray("[General]\ndbtype=sqlite, mysql\n") << true << fallback;
    QTest::newRow("stored values are kept")
        << QByteArray("[General]\nheader_color=#123456\ndbtype=sqlite\n") << true << "#123456";
    // With the server chosen, the SQLite file must be neither opened nor created, even though no
    // connection comes about.
    QTest::newRow("server chosen")
        << QByteArray("[General]\ndbtype=mysql\n") << false << fallback;
    // clang-format on
}

void TestMainWindow::settingsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, sqlite);
    QFETCH(QString, headerColor);

    QFile conf(confPath());
    QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write(content);
    conf.close();

    // Needed for the "server chosen" row, where a password may be asked for inside the
    // constructor. In the other rows it finds no dialog and does nothing.
    PasswordAnswerer answerer;
    API api;
    MainWindow w(&api);
    QCOMPARE(w.db.isOpen(), sqlite);
    QCOMPARE(QFile::exists(dbPath()), sqlite);
    QCOMPARE(w.settings->value(QStringLiteral("header_color")).toString(), headerColor);
    QVERIFY(w.windowState() & Qt::WindowMaximized); // no geometry restored from junk
}

void TestMainWindow::configuredSqliteFileIsUsed()
{
    const QString chosen = m_home.filePath(QStringLiteral("elsewhere.db"));
    // QSettings objects on the same file share their values within a process, so the window sees
    // this without a sync().
    AppContext::instance()->settings->setValue(QStringLiteral("sqlitefile"), chosen);
    API api;
    MainWindow w(&api);
    QVERIFY(w.db.isOpen());
    QCOMPARE(w.db.databaseName(), chosen);
    QVERIFY(QFile::exists(chosen));
    QVERIFY(!QFile::exists(dbPath()));
    QSqlQuery tables(
        QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'"),
        w.db);
    QVERIFY(tables.next());
    QCOMPARE(tables.value(0).toInt(), 25);
    // init() deletes only the default database file, so this one is removed here.
    QFile::remove(chosen);
}

void TestMainWindow::unreachableServerIsReported()
{
    // Nothing listens on the server port of the loopback address here.
    QSettings *s = AppContext::instance()->settings;
    s->setValue(QStringLiteral("dbtype"), QStringLiteral("mysql"));
    s->setValue(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    s->setValue(QStringLiteral("user"), QStringLiteral("secretary"));
    s->setValue(QStringLiteral("database"), QStringLiteral("cup"));
    PasswordAnswerer answerer;
    API api;
    MainWindow w(&api); // returns: the report does not block the start-up
    QVERIFY(!w.db.isOpen());
    // A failed server connection must not fall back to a new local file.
    QVERIFY(!QFile::exists(dbPath()));
    QTRY_VERIFY(shownMessageBox());
    const QString text = shownMessageBox()->text();
    QVERIFY2(text.contains(QStringLiteral("127.0.0.1"))
                 && text.contains(QStringLiteral("secretary")),
             qPrintable(text));
    // The password "secret" is also the start of the user name "secretary", which the text must
    // contain. A plain search would always match, so only "secret" before a line break or at the
    // very end counts as the password.
    QVERIFY2(!text.contains(QStringLiteral("secret\n")) && !text.endsWith(QStringLiteral("secret")),
             qPrintable(text));
}

void TestMainWindow::slaveModeOpensNoDatabase()
{
    API api;
    api.setSlave(QStringLiteral("127.0.0.1:1"));
    MainWindow w(&api);
    QVERIFY(!w.db.isOpen());
    QVERIFY(!QFile::exists(dbPath()));
    QVERIFY(w.menuBar()->isHidden());
}

void TestMainWindow::closeStoresGeometry()
{
    API api;
    QByteArray saved;
    {
        MainWindow w(&api);
        // The window starts maximised, so it is put into the normal state before a size of its own
        // is set.
        w.showNormal();
        w.setGeometry(40, 50, 640, 480);
        QVERIFY(w.close());
        // Read while the window still exists, which shows that closing stores the geometry and not
        // the destructor.
        saved = AppContext::instance()
                    ->settings->value(QStringLiteral("mainwindow_geometry"))
                    .toByteArray();
        QVERIFY(!saved.isEmpty());
    }
    // The first window is destroyed by now, so its default connection can be dropped before the
    // second window opens one under the same name.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    // The window's own settings object on the same file reads what the context wrote.
    MainWindow again(&api);
    QCOMPARE(again.settings->value(QStringLiteral("mainwindow_geometry")).toByteArray(), saved);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
