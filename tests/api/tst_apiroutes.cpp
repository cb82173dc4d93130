// The HTTP routes on 127.0.0.1: matching, methods, exact bytes, and the refused writes.
#include "apifixture.h"
#include "testdatabase.h"

#include "core/api.h"
#include "core/competitions/competitionstore.h"
#include "core/routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

// Sends real HTTP requests to an ApiServer on a loopback port and checks status, content type and
// body, then looks behind the reply through the same API object or a dump of the database. init()
// builds a fresh database, API and server for each test and each data row, and cleanup() takes
// them down in reverse order, so nothing written by one row reaches the next. Tests of refused
// requests dump the database before and after, which shows a partial write that the status alone
// would hide.
class TestApiRoutes : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiDb> db;
    // The server is built on this object's raw pointer, so the API has to outlive it. The members
    // are declared in the order database, API, server, and would be destroyed the other way round
    // even without cleanup().
    std::unique_ptr<API> api;
    std::unique_ptr<ApiServer> server;
    int comp = 0, other = 0, archer = 0, stranger = 0;

    HttpAnswer get(const QByteArray &path) { return httpRequest(server->port(), "GET", path); }
    HttpAnswer post(const QByteArray &path, const QByteArray &body)
    {
        return httpRequest(server->port(), "POST", path, body);
    }
    QByteArray id(int v) { return QByteArray::number(v); }

private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }

    void init();
    void cleanup();

    void answers_data();
    void answers();
    void everyMethodIsAnsweredAlike_data();
    void everyMethodIsAnsweredAlike();
    void nonMatchingPaths_data();
    void nonMatchingPaths();
    void tabletArchersLeaveTheDeskCache();
    void serieStoresAndSignals();
    void serieSumStores();
    void refusedWritesChangeNothing_data();
    void refusedWritesChangeNothing();
    void seriesOfADeletedArcherIsRefused_data();
    void seriesOfADeletedArcherIsRefused();
    void roundHoldsItsShotsAndWhatTheyScore_data();
    void roundHoldsItsShotsAndWhatTheyScore();
    void emptySerieClears();
    void storageFailureAnswers500();
    void tabletThatHangsUpHasItsSeriesStored();
};

void TestApiRoutes::init()
{
    db.reset(new ApiDb);
    QVERIFY(db->isOpen());
    comp = db->addCompetition(QStringLiteral("C"), QStringLiteral("01.06.2024"));
    other = db->addCompetition(QStringLiteral("D"), QStringLiteral("02.06.2024"));
    db->exec(QStringLiteral("UPDATE competitions SET hedit='secret-key', hpub='pub'"));
    // Ten series and 30 shots make 3 shots a series, at most 30 points; the limits in
    // refusedWritesChangeNothing_data() follow from these numbers.
    db->addRound(comp, 1, 10, 30);
    db->addRound(comp, 2, 6, 36, 1, 0);
    db->addRound(comp, 2, 12, 72, 2, 0); // the same round with more series for another division
    archer = db->addArcher(comp, QStringLiteral("Ivanov"));
    // Added last, so it has the highest archer id; seriesOfADeletedArcherIsRefused() depends on
    // that.
    stranger = db->addArcher(other, QStringLiteral("Stranger"));
    api.reset(new API);
    server.reset(new ApiServer(api.get()));
    QVERIFY(server->port() != 0);
}

void TestApiRoutes::cleanup()
{
    // The server goes first because it still points to the API, and the API goes while its
    // database still exists.
    server.reset();
    api.reset();
    db.reset();
}

void TestApiRoutes::answers_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body"); // "%A" stands for the archer id

    // clang-format off
    QTest::newRow("root")              << QByteArray("/")            << QByteArray("text/plain") << QByteArray("Hello world");
    QTest::newRow("test")              << QByteArray("/test")        << QByteArray("application/json") << QByteArray(R"({"result":"ok"})");
    QTest::newRow("query is ignored")  << QByteArray("/test?x=1")    << QByteArray("application/json") << QByteArray(R"({"result":"ok"})");
    QTest::newRow("teams")             << QByteArray("/teams/42")    << QByteArray("application/json") << QByteArray("{}");
    // An id that matches no row is not an error for the reads: the list route answers 200 with an
    // empty array, the single-archer route 200 with an empty object.
    QTest::newRow("no archers")        << QByteArray("/archers/999") << QByteArray("application/json") << QByteArray(R"({"archers":[]})");
    QTest::newRow("unknown archer")    << QByteArray("/archer/999")  << QByteArray("application/json") << QByteArray("{}");
    // A minus sign is part of a valid integer, so this path matches and finds nobody. Compare
    // nonMatchingPaths_data(), where a number outside int gets 404.
    QTest::newRow("negative archer")   << QByteArray("/archer/-1")   << QByteArray("application/json") << QByteArray("{}");
    // QJsonObject keeps its keys sorted, so the exact bytes are stable: "firstname" comes before
    // "id" whatever the order of insertion.
    QTest::newRow("archer")            << QByteArray("/archer/%A")   << QByteArray("application/json")
        << QByteArray(R"({"archer":{"firstname":"A","id":%A,"lastname":"Ivanov","middlename":"","round_results":[],"series":[],"shots":[],"target":"1a"}})");
    QTest::newRow("archer with plus")  << QByteArray("/archer/+%A")  << QByteArray("application/json")
        << QByteArray(R"({"archer":{"firstname":"A","id":%A,"lastname":"Ivanov","middlename":"","round_results":[],"series":[],"shots":[],"target":"1a"}})");
    QTest::newRow("series")            << QByteArray("/series/%A")   << QByteArray("application/json") << QByteArray(R"({"series":[]})");
    // clang-format on
}

void TestApiRoutes::answers()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    // The placeholders are filled in here because the data function runs before init(), when the
    // archer has no id yet.
    path.replace("%A", id(archer));
    body.replace("%A", id(archer));
    const HttpAnswer a = get(path);
    QVERIFY(a.ok);
    QCOMPARE(a.status, 200);
    QVERIFY2(a.contentType.startsWith(contentType), a.contentType);
    QCOMPARE(a.body, body);
}

void TestApiRoutes::everyMethodIsAnsweredAlike_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("competitions") << QByteArray("/competitions");
    QTest::newRow("competition") << QByteArray("/competition/1");
    QTest::newRow("divisions") << QByteArray("/divizions");
}

void TestApiRoutes::everyMethodIsAnsweredAlike()
{
    QFETCH(QByteArray, path);
    // The GET answer is the reference: the same path must give the same status and bytes for the
    // other methods, so these routes do not choose by method.
    const HttpAnswer reference = get(path);
    QCOMPARE(reference.status, 200);
    QVERIFY(reference.contentType.startsWith("application/json"));
    // The publication key is never served.
    QVERIFY(!reference.body.contains("hedit"));
    QVERIFY(!reference.body.contains("secret-key"));
    for (const QByteArray method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
        const HttpAnswer a = httpRequest(server->port(), method, path);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, reference.body);
    }
    // The desk's own read keeps it.
    QCOMPARE(api->competition(comp).value(QStringLiteral("hedit")).toString(),
             QStringLiteral("secret-key"));
}

void TestApiRoutes::nonMatchingPaths_data()
{
    QTest::addColumn<QByteArray>("path");
    // clang-format off
    QTest::newRow("no such route")          << QByteArray("/nothing");
    QTest::newRow("letters as id")          << QByteArray("/competition/abc");
    QTest::newRow("missing id")             << QByteArray("/archers/");
    QTest::newRow("trailing slash")         << QByteArray("/archers/1/");
    QTest::newRow("trailing slash on test") << QByteArray("/test/");
    // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, which could be a real id. The
    // path has to fail to match rather than wrap.
    QTest::newRow("id beyond int")          << QByteArray("/archer/4294967297");
    QTest::newRow("negative beyond int")    << QByteArray("/archers/-2147483649");
    QTest::newRow("serie id beyond int")    << QByteArray("/serie/4294967297/1/1");
    QTest::newRow("sum beyond int")         << QByteArray("/serie_sum/1/1/1/99999999999");
    QTest::newRow("fraction")               << QByteArray("/archer/1.5");
    // clang-format on
}

void TestApiRoutes::nonMatchingPaths()
{
    QFETCH(QByteArray, path);
    const QString before = db->dump();
    // The body is a valid series, so a path that matched a write route by mistake could store it,
    // and the dumps would differ.
    const HttpAnswer a = post(path, R"({"serie":[{"result":10,"extra_ten":0}]})");
    QVERIFY(a.ok);
    QCOMPARE(a.status, 404);
    // An unmatched path gives an empty body, while a route that finds no archer gives 404 with a
    // JSON error; this line tells the two apart.
    QCOMPARE(a.body, QByteArray());
    QCOMPARE(db->dump(), before);
}

void TestApiRoutes::tabletArchersLeaveTheDeskCache()
{
    api->archers(comp, 0);
    const QJsonArray deskCache = api->archersCache;
    const HttpAnswer a = get("/archers/" + id(other));
    QCOMPARE(a.status, 200);
    QVERIFY(a.body.contains("Stranger"));
    QCOMPARE(api->archersCache, deskCache);
    QCOMPARE(QJsonDocument::fromJson(a.body).object(), api->archersOf(other));
}

void TestApiRoutes::serieStoresAndSignals()
{
    // serieUpdated has two overloads, one with the shots and one with a sum, so the spy must name
    // the one it means.
    QSignalSpy updated(api.get(), qOverload<int, int, int, QJsonArray>(&API::serieUpdated));
    // The path holds archer, series, round: "/3/2" is series 3 of round 2. The signal checked
    // below passes round before series. The last shot leaves out extra_ten, which is stored as 0.
    const HttpAnswer a =
        post("/serie/" + id(archer) + "/3/2",
             R"({"serie":[{"result":10,"extra_ten":1},{"result":9,"extra_ten":0},{"result":10}]})");
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body, QByteArray("{}"));
    QVERIFY(a.contentType.startsWith("application/json"));
    QCOMPARE(
        compact(api->series(archer)),
        QByteArray(
            R"({"series":[{"extra_ten":1,"result":10,"round":2,"serie":3},)"
            R"({"extra_ten":0,"result":9,"round":2,"serie":3},{"extra_ten":0,"result":10,"round":2,"serie":3}]})"));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.at(0).at(1).toInt(), 2); // round
    QCOMPARE(updated.at(0).at(2).toInt(), 3); // series
    // Series 12 exists in round 2 through the division with the longer round.
    QCOMPARE(post("/serie/" + id(archer) + "/12/2", R"({"serie":[]})").status, 200);
}

void TestApiRoutes::serieSumStores()
{
    // This route writes although the method is GET. "/2/1/27" is series 2 of round 1 with 27
    // points, within the 30 that its three shots can score.
    const HttpAnswer a = httpRequest(server->port(), "GET", "/serie_sum/" + id(archer) + "/2/1/27");
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body, QByteArray("{}"));
    QCOMPARE(compact(api->archer(archer)
                         .value("archer")
                         .toObject()
                         .value("round_results")
                         .toArray()
                         .at(0)
                         .toObject()),
             QByteArray(R"({"result":27,"round":1})"));
}

void TestApiRoutes::refusedWritesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("path"); // %A archer, %S archer of another competition
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const QByteArray good = R"({"serie":[{"result":10,"extra_ten":1}]})";
    // clang-format off
    QTest::newRow("body not JSON")          << QByteArray("/serie/%A/1/1") << QByteArray("not json")                              << 400;
    QTest::newRow("empty body")             << QByteArray("/serie/%A/1/1") << QByteArray()                                        << 400;
    QTest::newRow("body is an array")       << QByteArray("/serie/%A/1/1") << QByteArray(R"([{"result":10}])")                   << 400;
    QTest::newRow("no serie member")        << QByteArray("/serie/%A/1/1") << QByteArray(R"({"shots":[]})")                      << 400;
    QTest::newRow("serie not an array")     << QByteArray("/serie/%A/1/1") << QByteArray(R"({"serie":{"result":10}})")           << 400;
    QTest::newRow("shot not an object")     << QByteArray("/serie/%A/1/1") << QByteArray(R"({"serie":[10]})")                    << 400;
    QTest::newRow("result missing")         << QByteArray("/serie/%A/1/1") << QByteArray(R"({"serie":[{"extra_ten":0}]})")       << 400;
    // The route refuses what API::serie() itself would count as 0, as nonIntegerResultsCountZero()
    // in the series tests shows; the check stands in front of the store.
    QTest::newRow("result as text")         << QByteArray("/serie/%A/1/1") << QByteArray(R"({"serie":[{"result":"9"}]})")        << 400;
    QTest::newRow("result fraction")        << QByteArray("/serie/%A/1/1") << QByteArray(R"({"serie":[{"result":9.5}]})")        << 400;
    QTest::newRow("result 12")              << QByteArray("/serie/%A/1/1") << QByteArray(R"({"serie":[{"result":12}]})")         << 400;
    QTest::newRow("result negative")        << QByteArray("/serie/%A/1/1") << QByteArray(R"({"serie":[{"result":-1}]})")         << 400;
    QTest::newRow("extra_ten 2")            << QByteArray("/serie/%A/1/1") << QByteArray(R"({"serie":[{"result":10,"extra_ten":2}]})") << 400;
    QTest::newRow("extra_ten true")         << QByteArray("/serie/%A/1/1") << QByteArray(R"({"serie":[{"result":10,"extra_ten":true}]})") << 400;
    // 404 is for an archer who does not exist; a round, series or score that does not fit an
    // existing archer gives 400.
    QTest::newRow("unknown archer")         << QByteArray("/serie/9999/1/1") << good                                              << 404;
    QTest::newRow("round not in competition") << QByteArray("/serie/%A/1/3") << good                                              << 400;
    // Round 1 exists, but in comp. The stranger's competition has no round, so the lookup has to
    // go by the archer's own competition.
    QTest::newRow("round of another competition") << QByteArray("/serie/%S/1/1") << good                                         << 400;
    QTest::newRow("series 0")               << QByteArray("/serie/%A/0/1") << good                                                << 400;
    QTest::newRow("series above the round") << QByteArray("/serie/%A/11/1") << good                                               << 400;
    // The series limit alone refuses this: 30 shots over 10 series give 3 each, while the round
    // itself would hold just 5 of its 30 with the shot stored beforehand.
    QTest::newRow("4 shots in a series of 3") << QByteArray("/serie/%A/2/1")
        << QByteArray(R"({"serie":[{"result":9},{"result":9},{"result":9},{"result":9}]})")                                         << 400;
    QTest::newRow("sum: unknown archer")    << QByteArray("/serie_sum/9999/1/1/10") << QByteArray()                               << 404;
    QTest::newRow("sum: unknown round")     << QByteArray("/serie_sum/%A/1/9/10") << QByteArray()                                 << 400;
    // -1 is a valid int, so the route matches and the refusal comes from the range check, with 400
    // and not the 404 of an unmatched path.
    QTest::newRow("sum: series -1")         << QByteArray("/serie_sum/%A/-1/1/10") << QByteArray()                                << 400;
    QTest::newRow("sum: negative")          << QByteArray("/serie_sum/%A/1/1/-5") << QByteArray()                                 << 400;
    // 3 * 10 = 30 is the most a series can score, so 31 is the first sum refused.
    QTest::newRow("sum: above 3 shots of 10") << QByteArray("/serie_sum/%A/1/1/31") << QByteArray()                              << 400;
    // The padding alone is 1 MiB and the rest takes it over the limit. The JSON is valid and its
    // empty serie would clear the stored series, so the size must be the reason and the write must
    // not happen.
    QTest::newRow("body above 1 MiB")       << QByteArray("/serie/%A/1/1")
        << QByteArray(R"({"serie":[],"pad":")") + QByteArray(1024 * 1024, 'x') + QByteArray(R"("})")                            << 413;
    // clang-format on
}

void TestApiRoutes::refusedWritesChangeNothing()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    path.replace("%A", id(archer)).replace("%S", id(stranger));
    // Series 1 starts with an 8, so a refused write that deleted the old shots before failing
    // would show in the dump. It is stored before the spy exists, and its own signal is not
    // counted.
    QVERIFY(api->serie(archer, 1, 1,
                       QJsonDocument::fromJson(R"([{"result":8,"extra_ten":0}])").array()));
    const QString before = db->dump();
    QSignalSpy updated(api.get(), &API::updateResults);

    const HttpAnswer a = post(path, body);
    QVERIFY(a.ok);
    QCOMPARE(a.status, status);
    QVERIFY(a.contentType.startsWith("application/json"));
    const QJsonObject answer = QJsonDocument::fromJson(a.body).object();
    QVERIFY2(!answer.value(QStringLiteral("error")).toString().isEmpty(), a.body);
    QCOMPARE(answer.size(), 1);
    QCOMPARE(db->dump(), before);
    QCOMPARE(updated.count(), 0);
}

void TestApiRoutes::seriesOfADeletedArcherIsRefused_data()
{
    QTest::addColumn<bool>("wholeCompetition");
    QTest::newRow("the archer deleted") << false;
    QTest::newRow("his competition deleted") << true;
}

// A tablet still holds the deleted archer, who had the highest id: his series and sums are
// refused and land on nobody, also on an archer entered after him.
void TestApiRoutes::seriesOfADeletedArcherIsRefused()
{
    QFETCH(bool, wholeCompetition);
    // The tablet keeps using this number. Numbering that went on from the highest id left in the
    // table would hand it to the next archer entered.
    const int deleted = stranger;
    if (wholeCompetition) {
        QString error;
        QVERIFY2(CompetitionStore::remove(other, &error).ok, qPrintable(error));
        const int again = db->addCompetition(QStringLiteral("E"), QStringLiteral("03.06.2024"));
        QVERIFY(again != other);
        // The new competition gets round 1 as well, so if the id were given out again the late
        // writes would be valid and land on the newcomer.
        db->addRound(again, 1, 10, 30);
        QVERIFY(db->addArcher(again, QStringLiteral("Newcomer")) != deleted);
    } else {
        db->exec(QStringLiteral("DELETE FROM archers WHERE id = ?"), {deleted});
        QVERIFY(db->addArcher(other, QStringLiteral("Newcomer")) != deleted);
    }
    QVERIFY(db->addArcher(comp, QStringLiteral("Latecomer")) != deleted);
    const QString before = db->dump();

    for (const HttpAnswer &a :
         {post("/serie/" + id(deleted) + "/1/1", R"({"serie":[{"result":10,"extra_ten":0}]})"),
          get("/serie_sum/" + id(deleted) + "/2/1/30")}) {
        QCOMPARE(a.status, 404);
        QCOMPARE(a.body, QByteArray(R"({"error":"no such archer"})"));
    }
    QCOMPARE(db->dump(), before);
}

void TestApiRoutes::roundHoldsItsShotsAndWhatTheyScore_data()
{
    QTest::addColumn<bool>("sums");
    QTest::addColumn<QString>("held"); // what the round holds in the end
    QTest::addColumn<int>("most");
    // Misses: only the number of shots is bounded.
    QTest::newRow("shots") << false
                           << "SELECT COUNT(*) FROM shots WHERE archer_id = ? AND round = 3" << 15;
    QTest::newRow("sums of 10 a shot")
        << true << "SELECT result FROM round_results WHERE archer_id = ? AND round = 3" << 150;
}

// A round of 10 series and 15 shots on the "1-10" face: a series holds 2 shots (20 points),
// the round 15 shots (150 points). Seven full series leave room for one shot, whatever the
// series.
void TestApiRoutes::roundHoldsItsShotsAndWhatTheyScore()
{
    QFETCH(bool, sums);
    QFETCH(QString, held);
    QFETCH(int, most);
    // 15 shots over 10 series is 1.5, rounded up to 2 a series; ten full series would be 20 shots,
    // so the round limit is reached first.
    db->addRound(comp, 3, 10, 15);
    // Sends the same load in either form and returns the status: for two shots, a sum of 20 or two
    // misses. Misses show that the shot limit counts shots and not points.
    const auto send = [&](int serie, int shots) {
        if (sums)
            return get("/serie_sum/" + id(archer) + '/' + id(serie) + "/3/" + id(10 * shots))
                .status;
        QByteArray body = R"({"serie":[)";
        for (int i = 0; i < shots; ++i)
            body += i ? R"(,{"result":0})" : R"({"result":0})";
        return post("/serie/" + id(archer) + '/' + id(serie) + "/3", body + "]}").status;
    };
    for (int serie = 1; serie <= 7; ++serie)
        QCOMPARE(send(serie, 2), 200);
    QCOMPARE(send(8, 3), 400); // more than a series holds
    const QString full = db->dump();
    QCOMPARE(send(8, 2), 400); // more than the round holds
    QCOMPARE(db->dump(), full);
    // Exactly on the limit: 14 + 1 = 15 shots, or 140 + 10 = 150 points.
    QCOMPARE(send(8, 1), 200);
    QCOMPARE(send(1, 2), 200); // the same again: nothing added
    QCOMPARE(send(9, 1), 400);
    QCOMPARE(db->db().value(held, {archer}).toInt(), most);
}

void TestApiRoutes::emptySerieClears()
{
    QVERIFY(api->serie(archer, 1, 1,
                       QJsonDocument::fromJson(R"([{"result":8,"extra_ten":0}])").array()));
    const HttpAnswer a =
        httpRequest(server->port(), "PUT", "/serie/" + id(archer) + "/1/1", R"({"serie":[]})");
    QCOMPARE(a.status, 200);
    // series() lists shots, so none are left; the series row itself stays with a sum of 0, as
    // roundRow() in the series tests shows.
    QCOMPARE(compact(api->series(archer)), QByteArray(R"({"series":[]})"));
}

void TestApiRoutes::storageFailureAnswers500()
{
    // The request itself is valid, so it passes the checks and fails in the database: 500, not
    // 400.
    db->exec(
        failTrigger(QStringLiteral("BEFORE INSERT ON series"), QStringLiteral("disk says no")));
    const QString before = db->dump();
    const HttpAnswer a =
        post("/serie/" + id(archer) + "/1/1", R"({"serie":[{"result":10,"extra_ten":0}]})");
    QCOMPARE(a.status, 500);
    QVERIFY(a.body.startsWith(R"({"error":)"));
    QCOMPARE(db->dump(), before);
}

// A tablet that gives up before its answer: the series is stored all the same, the answer
// goes nowhere, and the next tablet is served.
void TestApiRoutes::tabletThatHangsUpHasItsSeriesStored()
{
    const QByteArray body = R"({"serie":[{"result":9,"extra_ten":0}]})";
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("POST /serie/" + id(archer)
                     + "/1/1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                       "Content-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Waits until data has been handed to the system before the hang-up, so that the request
        // is not lost with the socket.
        QVERIFY(socket.waitForBytesWritten(5000));
        socket.disconnectFromHost();
    }
    // QTRY_COMPARE polls with the event loop running, since nothing tells the client when the
    // write is done.
    QTRY_COMPARE(db->db()
                     .value(QStringLiteral("SELECT s FROM series WHERE archer_id = ?"), {archer})
                     .toInt(),
                 9);
    QTest::qWait(50); // the late answer finds no connection
    QCOMPARE(post("/serie/" + id(archer) + "/2/1", body).status, 200);
}

QTEST_GUILESS_MAIN(TestApiRoutes)
#include "tst_apiroutes.moc"
