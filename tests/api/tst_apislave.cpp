// Slave mode: a second data service that reads and writes through a master on loopback.
#include "apifixture.h"

#include "core/api.h"
#include "core/appcontext.h"
#include "core/gzip.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class TestApiSlave : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiDb> db;
    // The owners are declared in the order init() builds them, so members destroyed without
    // cleanup() also go in reverse: slave, server, master, database.
    std::unique_ptr<API> master;
    std::unique_ptr<ApiServer> server;
    std::unique_ptr<API> slave;
    int comp = 0, archer = 0;

    // Text that does not parse gives a null document and so an empty array, not an error; a typo
    // in a literal shows up as a series without shots.
    static QJsonArray shots(const char *json) { return QJsonDocument::fromJson(json).array(); }

private slots:
    void init();
    void cleanup();

    void readsComeFromTheMaster();
    void serieLandsInTheMaster();
    void serieSumIsForwarded();
    void refusedWriteIsReported();
    void seriesOfADeletedArcherIsRefused();
    void deadMaster_data();
    void deadMaster();
    void normalModeSendsNothing();
    void gzipPostToTheWebService();
    void divisionLookupsAskTheMaster();
    void arrayAnswerBecomesNonFieldErrors();
};

// Builds the chain from the database upwards. Both API objects are created alike and setSlave()
// alone turns the second into a client, which is why the server has to exist first: its address is
// known only then.
void TestApiSlave::init()
{
    db.reset(new ApiDb);
    QVERIFY(db->isOpen());
    comp = db->addCompetition(QStringLiteral("C"), QStringLiteral("01.06.2024"));
    // readsComeFromTheMaster() strips this field from the master's own answers before comparing,
    // so an answer over HTTP that carried it would fail there.
    db->exec(QStringLiteral("UPDATE competitions SET hedit='k'"));
    // The write tests depend on this round: series 1 and 2 of round 1 are accepted, series 11 is
    // refused.
    db->addRound(comp, 1, 10, 30);
    archer = db->addArcher(comp, QStringLiteral("Ivanov"));
    master.reset(new API);
    server.reset(new ApiServer(master.get()));
    slave.reset(new API);
    slave->setSlave(server->address());
}

void TestApiSlave::cleanup()
{
    // Reverse order of init(): the server holds a plain pointer to the master, and the slave talks
    // to the server, so each user goes before what it uses.
    slave.reset();
    server.reset();
    master.reset();
    db.reset();
}

void TestApiSlave::readsComeFromTheMaster()
{
    QJsonObject comps = master->competitions();
    // Qt's JSON types are values: toArray() and toObject() hand out copies. The shortened
    // competition therefore has to be put back into the list, and the list into the answer, before
    // the comparison.
    QJsonArray list = comps.value("competitions").toArray();
    QJsonObject first = list.at(0).toObject();
    first.remove("hedit"); // not served over HTTP
    list.replace(0, first);
    comps.insert("competitions", list);
    QCOMPARE(slave->competitions(), comps);
    QCOMPARE(slave->divizions(), master->divizions());
    QCOMPARE(slave->archer(archer), master->archer(archer));
    QJsonObject competition = master->competition(comp);
    competition.remove("hedit");
    QCOMPARE(slave->competition(comp), competition);

    // On a slave, archers() both returns the master's answer and keeps its "archers" array in
    // archersCache. The cache size is 1 because init() enters one archer.
    const QJsonObject archers = slave->archers(comp, 0);
    QCOMPARE(archers, master->archersOf(comp));
    QCOMPARE(slave->archersCache, archers.value("archers").toArray());
    QCOMPARE(slave->archersCache.size(), 1);
}

// Follows one series through all the places it must reach: the master's stored shots, one signal
// on each side, and the slave's cached round table.
void TestApiSlave::serieLandsInTheMaster()
{
    // Loads the cache first, since the last check looks for the new sum in its element 0.
    slave->archers(comp, 0);
    // A spy records what is emitted after its construction, so both are set up before the write.
    QSignalSpy slaveSignal(slave.get(), &API::updateResults);
    QSignalSpy masterSignal(master.get(), &API::updateResults);
    QVERIFY(slave->serie(archer, 1, 1,
                         shots(R"([{"result":10,"extra_ten":1},{"result":9,"extra_ten":0}])")));
    // QJsonObject keeps its keys sorted, so the expected text has "extra_ten" before "result"
    // although the shots were sent the other way round.
    QCOMPARE(
        compact(master->series(archer)),
        QByteArray(
            R"({"series":[{"extra_ten":1,"result":10,"round":1,"serie":1},{"extra_ten":0,"result":9,"round":1,"serie":1}]})"));
    // Two shots were sent, but the signal is raised once for the series on either side.
    QCOMPARE(masterSignal.count(), 1);
    QCOMPARE(slaveSignal.count(), 1);
    // The cached entry holds the sum of the shots, 10 + 9 = 19, under "s".
    QCOMPARE(slave->archersCache.at(0)
                 .toObject()
                 .value("series")
                 .toArray()
                 .at(0)
                 .toObject()
                 .value("s")
                 .toInt(),
             19);
}

void TestApiSlave::serieSumIsForwarded()
{
    // serieUpdated is overloaded; qOverload picks the variant with four ints, as a bare member
    // pointer would be ambiguous.
    QSignalSpy slaveSignal(slave.get(), qOverload<int, int, int, int>(&API::serieUpdated));
    // After the archer come series, round and sum: 2, 1, 25 is stored as series 2 of round 1 with
    // the sum 25.
    QVERIFY(slave->serie_sum(archer, 2, 1, 25));
    QCOMPARE(compact(master->archer(archer)
                         .value("archer")
                         .toObject()
                         .value("series")
                         .toArray()
                         .at(0)
                         .toObject()),
             QByteArray(R"({"round":1,"s":25,"serie":2})"));
    QCOMPARE(slaveSignal.count(), 1);
}

void TestApiSlave::refusedWriteIsReported()
{
    slave->archers(comp, 0);
    // This copy is a snapshot: a later change to the slave's cache detaches from it, so the two
    // can be compared after the refused writes.
    const QJsonArray cache = slave->archersCache;
    QSignalSpy slaveSignal(slave.get(), &API::updateResults);
    // Series 11 is outside the round: the master answers 400.
    const ApiResult r = slave->storeSerie(archer, 11, 1, shots(R"([{"result":10,"extra_ten":0}])"));
    QCOMPARE(r.kind, ApiResult::Failed);
    // An archer id that was not entered is refused on the path for sums as well. After both
    // refusals there is no signal, the cache is as before, and the master has no series.
    QVERIFY(!slave->serie_sum(9999, 1, 1, 10));
    QCOMPARE(slaveSignal.count(), 0);
    QCOMPARE(slave->archersCache, cache);
    QCOMPARE(compact(master->series(archer)), QByteArray(R"({"series":[]})"));
}

// The second desk's round table still shows an archer deleted at the master, who had the
// highest id: his series and sums are refused with the master's reason and land on nobody,
// also on the archer entered after him.
void TestApiSlave::seriesOfADeletedArcherIsRefused()
{
    db->exec(QStringLiteral("DELETE FROM archers WHERE id = ?"), {archer});
    const int newcomer = db->addArcher(comp, QStringLiteral("Newcomer"));
    // Checks the premise of the test: if the freed id were given to the newcomer, a late series
    // for the deleted archer would be a valid one for him.
    QVERIFY(newcomer != archer);
    // Taken after the newcomer is entered and before the writes, so the comparison at the end
    // covers a row landing on either archer.
    const QString before = db->dump();
    const ApiResult r = slave->storeSerie(archer, 1, 1, shots(R"([{"result":10,"extra_ten":0}])"));
    QVERIFY(!r.ok());
    QCOMPARE(r.message, QStringLiteral("no such archer"));
    QVERIFY(!slave->storeSerieSum(archer, 2, 1, 30).ok());
    QCOMPARE(db->dump(), before);
}

// The two rows end a request in different ways: with a silent master the client's own time-out has
// to fire, while a refused connection is reported by the network layer.
void TestApiSlave::deadMaster_data()
{
    QTest::addColumn<bool>("silent"); // accepts and never answers, or refuses the connection
    QTest::newRow("silent master") << true;
    QTest::newRow("unreachable master") << false;
}

void TestApiSlave::deadMaster()
{
    QFETCH(bool, silent);
    QTcpServer silentServer;
    QList<QTcpSocket *> held;
    quint16 port = 0;
    if (silent) {
        QVERIFY(silentServer.listen(QHostAddress::LocalHost, 0));
        // The accepted sockets are kept and left unanswered, so the client sees an open connection
        // without a reply. The loop empties the queue of pending connections until a null pointer
        // comes back.
        connect(&silentServer, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = silentServer.nextPendingConnection())
                held << s;
        });
        port = silentServer.serverPort();
    } else {
        // Listening on port 0 lets the system choose a free port. It is read while the probe still
        // listens, since serverPort() gives 0 after close(); afterwards nobody answers there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
    }
    API client;
    client.setSlave(QStringLiteral("127.0.0.1:") + QString::number(port));
    // Four calls follow. At 300 ms for each they take about 1.2 s with a silent master, which
    // leaves a wide margin below the 8000 ms checked at the end.
    client.requestTimeoutMs = 300;
    // Filled by hand to show the difference between reads and writes: a failed archers() empties
    // the cache, so it is filled again below, and the failed writes must leave that second filling
    // alone.
    client.archersCache = QJsonArray{QJsonObject{{"id", archer}}};
    QSignalSpy signal(&client, &API::updateResults);

    QElapsedTimer t;
    t.start();
    QCOMPARE(client.competitions(), QJsonObject());
    QCOMPARE(client.archers(comp, 0), QJsonObject());
    QVERIFY(client.archersCache.isEmpty());
    client.archersCache = QJsonArray{QJsonObject{{"id", archer}}};
    QVERIFY(!client.serie(archer, 1, 1, shots(R"([{"result":10,"extra_ten":0}])")));
    QVERIFY(!client.serie_sum(archer, 1, 1, 10));
    QCOMPARE(signal.count(), 0);
    QCOMPARE(client.archersCache, (QJsonArray{QJsonObject{{"id", archer}}}));
    QVERIFY2(t.elapsed() < 8000, "every request must end by its time-out");
    qDeleteAll(held);
}

// Without setSlave() both calls return a null pointer instead of a reply, so a caller has to test
// for null before using the result.
void TestApiSlave::normalModeSendsNothing()
{
    API normal;
    QCOMPARE(normal.request(QStringLiteral("/serie/1/1/1"), {}, true), nullptr);
    QCOMPARE(normal.requestGet(QStringLiteral("/competitions"), true), nullptr);
}

void TestApiSlave::gzipPostToTheWebService()
{
    // A stand-in for the web service: it inflates what it receives and echoes it.
    QHttpServer web;
    // The handler fills these by reference. Server and client share this thread, so requestGzip()
    // has to process events while it waits, and the values are ready when it returns.
    QByteArray encoding, contentType;
    web.route(QStringLiteral("/api/publish"), [&](const QHttpServerRequest &req) {
        encoding = req.value("Content-Encoding");
        contentType = req.value("Content-Type");
        QByteArray plain;
        if (!gzipDecompress(req.body(), &plain))
            return QHttpServerResponse(QHttpServerResponder::StatusCode::BadRequest);
        QJsonObject answer = QJsonDocument::fromJson(plain).object();
        // The added field shows that the parsed text is the server's answer and not the request
        // handed back.
        answer.insert(QStringLiteral("hpub"), QStringLiteral("p1"));
        return QHttpServerResponse(answer);
    });
    // The body is valid JSON, so the status 500 alone marks this reply as failed.
    web.route(QStringLiteral("/broken"), [] {
        return QHttpServerResponse(QJsonObject{{"error", "down"}},
                                   QHttpServerResponder::StatusCode::InternalServerError);
    });
    // listen() returns the port it got, or 0 on failure, hence the check on the next line.
    const quint16 port = web.listen(QHostAddress::LocalHost, 0);
    QVERIFY(port);
    const QString base = QStringLiteral("http://127.0.0.1:") + QString::number(port);

    API normal; // publishing works without a master
    // Takes a full URL, unlike the calls to the master, which take a path. The returned reply
    // belongs to the caller, who releases it with deleteLater().
    QNetworkReply *reply = normal.requestGzip(base + QStringLiteral("/api/publish"),
                                              {{"title", "Кубок"}, {"hash", "h"}});
    QVERIFY(API::replySucceeded(reply));
    QCOMPARE(compact(normal.parseReply(reply)),
             QByteArray(R"({"hash":"h","hpub":"p1","title":"Кубок"})"));
    QCOMPARE(encoding, QByteArray("gzip"));
    QCOMPARE(contentType, QByteArray("application/json"));
    reply->deleteLater();

    reply = normal.requestGzip(base + QStringLiteral("/broken"), {});
    // The call waits for failures too: the reply is already finished when it is returned.
    QVERIFY(reply->isFinished());
    QVERIFY(!API::replySucceeded(reply));
    reply->deleteLater();
}

void TestApiSlave::divisionLookupsAskTheMaster()
{
    // A master whose divisions are not those of the local database.
    QHttpServer fake;
    // The answer is an object keyed by division id, with "shortname" as the field name; the
    // lookups below offer the same value as "short_name".
    fake.route(QStringLiteral("/divizions"), [] {
        return QHttpServerResponse(
            QJsonDocument::fromJson(
                R"({"2":{"id":2,"name":"Classic","one_gender":0,"od":1,"shortname":"C"},)"
                R"("7":{"id":7,"name":"Crossbow","one_gender":1,"od":0,"shortname":"X"}})")
                .object());
    });
    const quint16 port = fake.listen(QHostAddress::LocalHost, 0);
    QVERIFY(port);
    API client;
    client.setSlave(QStringLiteral("127.0.0.1:") + QString::number(port));
    AppContext *context = AppContext::instance();
    // The context is one instance for the whole process and holds a plain pointer to this local
    // client, so the former pointer is put back once the checks are done.
    API *before = context->api;
    context->api = &client;

    const QList<DivizionRecord> list = context->divizions(true);
    QCOMPARE(list.size(), 2);
    // Ordered by "od", not by id: Crossbow with od 0 precedes Classic with od 1, although key "2"
    // comes first in the answer.
    QCOMPARE(list.at(0).value(QStringLiteral("short_name")), QStringLiteral("X")); // od 0 first
    QCOMPARE(list.at(1).value(QStringLiteral("name")), QStringLiteral("Classic"));
    const QStringList shortNames = context->divizionShortNames(true);
    // The list is indexed by id, so the highest id, 7, makes 8 entries, and the ids without a
    // division take up places too.
    QCOMPARE(shortNames.size(), 8);
    QCOMPARE(shortNames.at(7), QStringLiteral("X"));
    // Division 7 has one_gender set, so its title carries no gender part.
    QCOMPARE(context->groupTitle(7, 1), QStringLiteral("Crossbow"));
    context->api = before;
}

// Callers of parseReply() can rely on getting an object: an array is wrapped under
// "non_field_errors", while unreadable and empty input both give an empty object.
void TestApiSlave::arrayAnswerBecomesNonFieldErrors()
{
    API parser;
    QCOMPARE(compact(parser.parseReply(QByteArray(R"([1,"a"])"))),
             QByteArray(R"({"non_field_errors":[1,"a"]})"));
    QCOMPARE(parser.parseReply(QByteArray("oops")), QJsonObject());
    QCOMPARE(parser.parseReply(QByteArray()), QJsonObject());
}

QTEST_GUILESS_MAIN(TestApiSlave)
#include "tst_apislave.moc"
