// The credential store against a real Secret Service (gnome-keyring inside the D-Bus
// session that tools/test.sh starts).

#include "core/credentialstore.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QUuid>
#include <QtTest>

// Writes, reads, replaces and removes passwords through the store, under a service name made for
// this run. Each check reads the entry back, in one case through a second object, so that a value
// kept only in memory would not pass. init() skips a test when no store can be used, and cleanup()
// removes the entry, so the tests do not depend on their order.
class TestCredentialStore : public QObject
{
    Q_OBJECT

private:
    // A service name of this run only, so a developer's own keyring is never touched.
    const QString m_service =
        QStringLiteral("vantrel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

private slots:
    void init() { SKIP_WITHOUT_SESSION_BUS(); }
    void cleanup()
    {
        // Asked again here, so that no removal is sent where there is no store. Removing an entry
        // that a test has already removed is fine.
        if (credentialStoreForTests())
            CredentialStore(m_service).removePassword();
    }

    void passwordRoundTrips_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("ascii") << QStringLiteral("pa55word");
        // Letters outside ASCII together with quotes, a semicolon and a percent sign would show an
        // encoding or quoting mistake on the way.
        QTest::newRow("cyrillic and symbols") << QStringLiteral("Пароль; 'x' \"y\" =%&");
        QTest::newRow("long") << QString(300, QLatin1Char('z'));
    }
    void passwordRoundTrips()
    {
        QFETCH(QString, password);
        CredentialStore store(m_service);
        QString error;
        QCOMPARE(store.writePassword(password, &error), CredentialStore::Status::Ok);
        // A successful call leaves the error text empty.
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // A second object (as at the next start) finds it.
        CredentialStore again(m_service);
        QString read;
        QCOMPARE(again.readPassword(&read, &error), CredentialStore::Status::Ok);
        QCOMPARE(read, password);
    }

    void removedOrEmptiedPasswordIsGone_data()
    {
        QTest::addColumn<bool>("viaEmptyWrite");
        QTest::newRow("remove") << false;
        QTest::newRow("write empty") << true;
    }
    void removedOrEmptiedPasswordIsGone()
    {
        QFETCH(bool, viaEmptyWrite);
        CredentialStore store(m_service);
        QCOMPARE(store.writePassword(QStringLiteral("first"), nullptr),
                 CredentialStore::Status::Ok);
        // Writing an empty password counts as removing it, so both rows must end in the same
        // state.
        const auto status = viaEmptyWrite ? store.writePassword(QString()) : store.removePassword();
        QCOMPARE(status, CredentialStore::Status::Ok);
        // Filled beforehand, because a read that finds nothing has to clear the caller's string
        // and not just leave it alone.
        QString read = QStringLiteral("untouched");
        QCOMPARE(store.readPassword(&read), CredentialStore::Status::NotFound);
        QVERIFY(read.isEmpty());
        // Removing what is not there is no failure.
        QCOMPARE(store.removePassword(), CredentialStore::Status::Ok);
    }

    // The second write must take the place of the first; a second entry beside it could make the
    // read return the old one.
    void overwriteReplacesThePassword()
    {
        CredentialStore store(m_service);
        QCOMPARE(store.writePassword(QStringLiteral("old")), CredentialStore::Status::Ok);
        QCOMPARE(store.writePassword(QStringLiteral("new")), CredentialStore::Status::Ok);
        QString read;
        QCOMPARE(store.readPassword(&read), CredentialStore::Status::Ok);
        QCOMPARE(read, QStringLiteral("new"));
    }

    void passwordIsNeverLogged()
    {
        LogCapture log;
        CredentialStore store(m_service);
        QString read;
        store.writePassword(QStringLiteral("do-not-log-me"));
        store.readPassword(&read);
        QCOMPARE(read, QStringLiteral("do-not-log-me"));
        // Something must have been logged, or the next check would prove nothing.
        QVERIFY(!log.text().isEmpty());
        QVERIFY(!log.text().contains(QStringLiteral("do-not-log-me")));
    }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"
