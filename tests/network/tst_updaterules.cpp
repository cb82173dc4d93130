// The updater's rules without the network: versions, addresses, names and the download
// window's texts.
#include "core/update/updaterules.h"

#include <QTest>

using namespace UpdateRules;

// Every test slot here but the first has a twin ending in _data that fills a table, and Qt Test
// runs the slot once per row. QFETCH finds a column by its name and type, so renaming or retyping
// one in addColumn means changing the slot too.
class TestUpdateRules : public QObject
{
    Q_OBJECT
private slots:
    void moduleVersionIsTheRevisionNumber();
    void newerVersion_data();
    void newerVersion();
    void allowedAddresses_data();
    void allowedAddresses();
    void allowedRedirects_data();
    void allowedRedirects();
    void shownNames_data();
    void shownNames();
    void sizes_data();
    void sizes();
    void timeRemaining_data();
    void timeRemaining();
};

void TestUpdateRules::moduleVersionIsTheRevisionNumber()
{
    // Pins the number itself, so raising the module's version means changing this line. The
    // comparison rows below carry their own literal 372 and do not depend on it.
    QCOMPARE(moduleVersion(), QStringLiteral("372"));
    QCOMPARE(manifestUrl(QStringLiteral("https://u.example.org/")),
             QStringLiteral("https://u.example.org/vantrel/updates.json"));
    // A base address of blanks gives an empty manifest address rather than a bare
    // "/vantrel/updates.json". QCOMPARE treats a null and an empty QString as equal, so either
    // would pass.
    QCOMPARE(manifestUrl(QStringLiteral("  ")), QString());
}

void TestUpdateRules::newerVersion_data()
{
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");
    // clang-format off
    QTest::newRow("next revision")          << "373"    << "372"   << true;
    QTest::newRow("same")                   << "372"    << "372"   << false;
    QTest::newRow("older")                  << "371"    << "372"   << false;
    // With equal leading parts the longer version wins, even when the extra part is 0. A missing
    // part is therefore not the same as 0, and the next row checks the reverse direction.
    QTest::newRow("more parts, equal head") << "372.0"  << "372"   << true;
    QTest::newRow("fewer parts")            << "372"    << "372.0" << false;
    // 10 is above 9 as a number, while a text comparison would put "1.10" before "1.9".
    QTest::newRow("parts are numbers")      << "1.10"   << "1.9"   << true;
    QTest::newRow("not by text")            << "1.9"    << "1.10"  << false;
    QTest::newRow("text counts as 0")       << "abc"    << "372"   << false;
    QTest::newRow("empty is not newer")     << ""       << "372"   << false;
    QTest::newRow("decided at first part")  << "2.0.0"  << "1.99.99" << true;
    // The empty middle part reads as 0, giving 1, 0, 2 against 1, 0, 1, so the third part decides.
    QTest::newRow("empty part is 0")        << "1..2"   << "1.0.1" << true;
    // clang-format on
}

void TestUpdateRules::newerVersion()
{
    QFETCH(QString, latest);
    QFETCH(QString, current);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(latest, current), newer);
}

void TestUpdateRules::allowedAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    // clang-format off
    QTest::newRow("https")                << "https://updates.example.org/v/u.json" << true;
    // QUrl lower-cases the scheme while parsing, so an upper-case one counts as https.
    QTest::newRow("HTTPS upper case")     << "HTTPS://updates.example.org/"        << true;
    QTest::newRow("http on loopback")     << "http://127.0.0.1:8080/u.json"        << true;
    QTest::newRow("http on 127.x")        << "http://127.1.2.3/u.json"             << true;
    QTest::newRow("http on localhost")    << "http://localhost/u.json"             << true;
    QTest::newRow("http on ::1")          << "http://[::1]:80/u.json"              << true;
    // A private network address is still another machine: plain http passes for loopback hosts
    // only.
    QTest::newRow("http on the network")  << "http://192.168.1.5/u.json"           << false;
    QTest::newRow("http by name")         << "http://updates.example.org/u.json"   << false;
    QTest::newRow("ftp")                  << "ftp://updates.example.org/u.exe"     << false;
    QTest::newRow("file")                 << "file:///usr/bin/vantrel"             << false;
    // Three slashes leave the host empty, and the https scheme alone is not enough.
    QTest::newRow("no host")              << "https:///u.json"                     << false;
    QTest::newRow("empty")                << ""                                    << false;
    // clang-format on
}

void TestUpdateRules::allowedAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(isAllowedUrl(QUrl(url)), allowed);
}

void TestUpdateRules::allowedRedirects_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowed");
    // clang-format off
    QTest::newRow("https to https")          << "https://a.example.org/" << "https://b.example.org/x" << true;
    QTest::newRow("loopback http to https")  << "http://127.0.0.1/"      << "https://b.example.org/"  << true;
    QTest::newRow("loopback to loopback")    << "http://127.0.0.1:1/"    << "http://localhost:2/"     << true;
    // The target would pass isAllowedUrl by itself. It is refused because of where the redirect
    // comes from: https may not fall back to http, even on loopback.
    QTest::newRow("https to loopback http")  << "https://a.example.org/" << "http://127.0.0.1/"       << false;
    QTest::newRow("loopback to network http")<< "http://127.0.0.1/"      << "http://10.0.0.2/"        << false;
    QTest::newRow("https to file")           << "https://a.example.org/" << "file:///etc/passwd"      << false;
    // clang-format on
}

void TestUpdateRules::allowedRedirects()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, allowed);
    QCOMPARE(isAllowedRedirect(QUrl(from), QUrl(to)), allowed);
}

void TestUpdateRules::shownNames_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("gzip");
    // clang-format off
    QTest::newRow("gzip")            << "https://u.example.org/v/vantrel.exe.gz" << "vantrel.exe.gz"     << true;
    QTest::newRow("plain")           << "https://u.example.org/v/vantrel"        << "vantrel"            << false;
    // Nothing follows the last slash, so there is no name to take and the fixed fallback name is
    // expected. The three rows after this one expect it too, for last parts that could act as a
    // path rather than a plain name.
    QTest::newRow("ends with slash") << "https://u.example.org/v/"               << "Vantrel_Update.bin" << false;
    QTest::newRow("dot dot")         << "https://u.example.org/v/.."             << "Vantrel_Update.bin" << false;
    // The C++ escapes stand for ..\..\x, which has no forward slash in it but would climb
    // directories on Windows.
    QTest::newRow("backslash")       << "https://u.example.org/v/..\\..\\x"      << "Vantrel_Update.bin" << false;
    QTest::newRow("drive letter")    << "https://u.example.org/c:x.exe"          << "Vantrel_Update.bin" << false;
    QTest::newRow("GZ is no gzip")   << "https://u.example.org/v/vantrel.GZ"     << "vantrel.GZ"         << false;
    // clang-format on
}

void TestUpdateRules::shownNames()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(bool, gzip);
    QCOMPARE(shownFileName(url), name);
    // The gzip check gets the shown name, not the address, so an address that falls back to the
    // fixed name counts as not compressed.
    QCOMPARE(isGzipName(shownFileName(url)), gzip);
}

void TestUpdateRules::sizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 bytes";
    QTest::newRow("1023") << qint64(1023) << "1023 bytes";
    QTest::newRow("1024") << qint64(1024) << "1 KB";
    // 900 * 1024 + 1000 is 922600 bytes, about 900.98 KB: the fraction is cut off, not rounded.
    QTest::newRow("900 KB") << qint64(900 * 1024 + 1000) << "900 KB";
    // The unit changes at exactly 1048576 bytes. One byte less is still counted in KB and cut down
    // to 1023.
    QTest::newRow("just below 1 MB") << qint64(1048575) << "1023 KB";
    QTest::newRow("3 MB") << qint64(3145728) << "3 MB";
    QTest::newRow("5.9 MB") << qint64(6 * 1048576 - 1) << "5 MB";
}

void TestUpdateRules::sizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(sizeText(bytes), text);
}

// The expected texts follow from the bytes left divided by the average rate so far. In the first
// row 3145728 bytes in 3 s make 1048576 per second, and the 7340032 bytes left take 7 s.
void TestUpdateRules::timeRemaining_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("3 of 10 MB in 3 s")   << qint64(3145728) << qint64(10485760) << qint64(3) << "7 seconds";
    QTest::newRow("no second yet")       << qint64(1000)    << qint64(5000)     << qint64(0) << "";
    QTest::newRow("nothing arrived")     << qint64(0)       << qint64(5000)     << qint64(4) << "unknown";
    // 3 bytes in 4 s come to 0 bytes per second in whole numbers, which gives no rate to divide
    // by.
    QTest::newRow("below a byte per s")  << qint64(3)       << qint64(5000)     << qint64(4) << "unknown";
    QTest::newRow("one second")          << qint64(100)     << qint64(200)      << qint64(1) << "1 second";
    // No bytes are left, yet the text does not go below one second.
    QTest::newRow("all arrived")         << qint64(200)     << qint64(200)      << qint64(1) << "1 second";
    QTest::newRow("61 s is 1 minute")    << qint64(10)      << qint64(71)       << qint64(10) << "1 minute";
    // Minutes go to the nearest whole one: 150 bytes at 1 per second are 2.5 minutes and become 3,
    // while the 61 s of the row above become 1.
    QTest::newRow("150 s rounds up")     << qint64(10)      << qint64(160)      << qint64(10) << "3 minutes";
    // 7200 s is still given in minutes. The next row's 9000 s, or 2.5 hours, is past the switch to
    // hours and rounds to 3.
    QTest::newRow("2 hours in minutes")  << qint64(1)       << qint64(7201)     << qint64(1) << "120 minutes";
    QTest::newRow("hours")               << qint64(1)       << qint64(9001)     << qint64(1) << "about 3 hours";
    // clang-format on
}

void TestUpdateRules::timeRemaining()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsed);
    QFETCH(QString, text);
    QCOMPARE(timeRemainingText(received, total, elapsed), text);
}

// Creates a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestUpdateRules)
#include "tst_updaterules.moc"
