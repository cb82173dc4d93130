// Recording series: sums and counts, idempotence, all-or-nothing writes, signals, cache patch.
#include "apifixture.h"
#include "testdatabase.h"

#include "core/api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// "10x,9,10" -> shots in the desk's form (result, extra_ten).
QJsonArray shotsOf(const QString &text)
{
    QJsonArray shots;
    // Splitting an empty text would give one empty piece and so a shot of 0; the early return
    // keeps "no shots" apart from "one miss".
    if (text.isEmpty())
        return shots;
    for (const QString &s : text.split(QLatin1Char(','))) {
        const bool x = s.endsWith(QLatin1Char('x'));
        shots.append(
            QJsonObject{{QStringLiteral("result"), QString(s).remove(QLatin1Char('x')).toInt()},
                        {QStringLiteral("extra_ten"), x ? 1 : 0}});
    }
    return shots;
}

// Flattens a query on the default connection into one text, cells split by blanks and rows by
// semicolons: two rows (1, 29) and (2, 26) read "1 29;2 26". NULL is written out so that it cannot
// pass for 0. A query that fails gives the empty text, the same as one without rows.
QString rows(const QString &sql)
{
    QStringList out;
    QSqlQuery q(sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << cells.join(QLatin1Char(' '));
    }
    return out.join(QLatin1Char(';'));
}

} // namespace

// Calls API directly, without HTTP, and reads the tables back with plain SQL where stored values
// matter, so the API's own reads cannot hide a wrong total. Each test makes its own API object on
// the database that init() sets up. The tests up to cachePatchOfSumDropsShots() use the writes
// that finish before they return; the "later" tests use those that answer through a callback, run
// from the event loop or by a desk write that has to go after them.
class TestApiSeries : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiDb> db;
    int comp = 0, archer = 0, other = 0;

    // Applies "shots:<serie>:<shots>" / "sum:<serie>:<sum>" operations in round 1.
    bool apply(API &api, const QStringList &ops)
    {
        // "sum:1:27" splits into name, series and value. "shots:1:" ends in an empty part, which
        // shotsOf() turns into no shots, the clearing write. The first refusal stops the list.
        for (const QString &op : ops) {
            const QStringList p = op.split(QLatin1Char(':'));
            const int serie = p.at(1).toInt();
            const bool ok = p.at(0) == QLatin1String("shots")
                                ? api.serie(archer, serie, 1, shotsOf(p.value(2)))
                                : api.serie_sum(archer, serie, 1, p.at(2).toInt());
            if (!ok)
                return false;
        }
        return true;
    }

private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }

    void init();
    void cleanup() { db.reset(); }

    void roundRow_data();
    void roundRow();
    void nonIntegerResultsCountZero();
    void otherRoundsAndArchersUntouched();
    void failedStatementChangesNothing_data();
    void failedStatementChangesNothing();
    void closedDatabaseReportsFailure();
    void writesAfterTheConnectionChanges();
    void signalsCarryRoundBeforeSeries();
    void cachePatchStampsTabletShots();
    void cachePatchOfSumDropsShots();
    void laterWriteAnswersOnceCommitted();
    void laterWritesGoBeforeADeskWrite();
    void laterWritesFollowTheDatabase();
    void refusedLaterWriteFailsAlone();
};

void TestApiSeries::init()
{
    db.reset(new ApiDb);
    QVERIFY(db->isOpen());
    comp = db->addCompetition(QStringLiteral("C"), QStringLiteral("01.06.2024"));
    db->addRound(comp, 1, 10, 30);
    db->addRound(comp, 2, 10, 30);
    archer = db->addArcher(comp, QStringLiteral("Ivanov"));
    other = db->addArcher(comp, QStringLiteral("Petrov"));
}

void TestApiSeries::roundRow_data()
{
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<QString>("series");      // serie s, by serie
    QTest::addColumn<QString>("shots");       // serie result extra_ten, in id order
    QTest::addColumn<QString>("roundResult"); // result nines tens extra_tens

    // clang-format off
    QTest::newRow("first series creates the round row")
        << QStringList{"shots:1:10x,9,10"} << "1 29" << "1 10 1;1 9 0;1 10 0" << "29 1 2 1";
    // 29 + 26 = 55, with nines 1 + 2 = 3. A ten marked x counts among both the tens and the extra
    // tens: series 1 has two tens, one of them extra.
    QTest::newRow("counts run over every series of the round")
        << QStringList{"shots:1:10x,9,10", "shots:2:9,9,8"} << "1 29;2 26"
        << "1 10 1;1 9 0;1 10 0;2 9 0;2 9 0;2 8 0" << "55 3 2 1";
    // The series is replaced, not added to: 29 stays 29 and there are three shots, not six. A
    // tablet may therefore send the same series twice.
    QTest::newRow("resubmitting the same series is idempotent")
        << QStringList{"shots:1:10x,9,10", "shots:1:10x,9,10"} << "1 29" << "1 10 1;1 9 0;1 10 0" << "29 1 2 1";
    QTest::newRow("a corrected series replaces the old one")
        << QStringList{"shots:1:10x,9,10", "shots:1:8,7,6"} << "1 21" << "1 8 0;1 7 0;1 6 0" << "21 0 0 0";
    // The series and round rows are written even without shots, so a cleared series reads as 0 and
    // not as absent.
    QTest::newRow("empty series writes s=0 and no shot")
        << QStringList{"shots:1:"} << "1 0" << "" << "0 0 0 0";
    QTest::newRow("a round of zero series totals 0, not NULL")
        << QStringList{"shots:1:0,0", "shots:1:0"} << "1 0" << "1 0 0" << "0 0 0 0";
    QTest::newRow("sum alone")
        << QStringList{"sum:1:27"} << "1 27" << "" << "27 0 0 0";
    // The sum 15 takes the place of series 1 and its shots: 29 + 15 = 44, and the counts come from
    // series 2 alone (one nine, two tens, one of them extra). Series 1 is listed last because its
    // row is written anew with a higher id.
    QTest::newRow("sum after shots recounts from the remaining shots")
        << QStringList{"shots:1:10x,9,10", "shots:2:9,10,10x", "sum:1:15"} << "2 29;1 15"
        << "2 9 0;2 10 0;2 10 1" << "44 1 2 1";
    QTest::newRow("shots after a sum")
        << QStringList{"sum:1:15", "shots:1:10,10"} << "1 20" << "1 10 0;1 10 0" << "20 0 2 0";
    // clang-format on
}

void TestApiSeries::roundRow()
{
    QFETCH(QStringList, ops);
    QFETCH(QString, series);
    QFETCH(QString, shots);
    QFETCH(QString, roundResult);
    API api;
    QVERIFY(apply(api, ops));
    const QString id = QString::number(archer);
    QCOMPARE(rows("SELECT serie, s FROM series WHERE round=1 AND archer_id=" + id + " ORDER BY id"),
             series);
    QCOMPARE(rows("SELECT serie, result, extra_ten FROM shots WHERE round=1 AND archer_id=" + id
                  + " ORDER BY id"),
             shots);
    // A second row for the same archer and round would show as a semicolon here, so this also
    // checks that the round row is updated and not doubled.
    QCOMPARE(
        rows(
            "SELECT result, nines, tens, extra_tens FROM round_results WHERE round=1 AND archer_id="
            + id),
        roundResult);
}

void TestApiSeries::nonIntegerResultsCountZero()
{
    API api;
    db->addRound(comp, 3, 1, 4); // one series of four shots
    // Called directly, API::serie() does not refuse such values: text, a fraction and true each
    // become 0, and a missing extra_ten becomes 0. 0 + 0 + 0 + 8 gives the sum 8. The HTTP route
    // answers 400 to a text or a fraction.
    const QJsonArray shots =
        QJsonDocument::fromJson(
            R"([{"result":"9","extra_ten":0},{"result":9.5,"extra_ten":0},{"result":true},{"result":8}])")
            .array();
    QVERIFY(api.serie(archer, 1, 3, shots));
    QCOMPARE(rows("SELECT result, extra_ten FROM shots ORDER BY id"),
             QStringLiteral("0 0;0 0;0 0;8 0"));
    QCOMPARE(rows("SELECT s FROM series"), QStringLiteral("8"));
}

void TestApiSeries::otherRoundsAndArchersUntouched()
{
    API api;
    QVERIFY(api.serie(archer, 1, 2, shotsOf("10,10")));
    QVERIFY(api.serie(other, 1, 1, shotsOf("9")));
    QVERIFY(api.serie(archer, 1, 1, shotsOf("5")));
    QCOMPARE(rows("SELECT archer_id, round, result, nines, tens FROM round_results ORDER BY id"),
             QStringLiteral("%1 2 20 0 2;%2 1 9 1 0;%1 1 5 0 0").arg(archer).arg(other));
}

void TestApiSeries::failedStatementChangesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("sumOnly");
    // clang-format off
    QTest::newRow("delete of shots fails")      << "BEFORE DELETE ON shots"          << false;
    QTest::newRow("insert of shots fails")      << "BEFORE INSERT ON shots"          << false;
    QTest::newRow("insert of series fails")     << "BEFORE INSERT ON series"         << false;
    QTest::newRow("round row update fails")     << "BEFORE UPDATE ON round_results"  << false;
    QTest::newRow("sum: insert of series fails")<< "BEFORE INSERT ON series"         << true;
    QTest::newRow("sum: round row update fails")<< "BEFORE UPDATE ON round_results"  << true;
    // clang-format on
}

void TestApiSeries::failedStatementChangesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(bool, sumOnly);
    API api;
    // Stored before the trigger is set: a delete trigger needs shots to delete and an update
    // trigger needs a round row to change, or the failure would not happen. The values also give a
    // rollback something to restore.
    QVERIFY(api.serie(archer, 1, 1, shotsOf("10x,9,10")));
    api.archers(comp, 0);
    const QJsonArray cacheBefore = api.archersCache;
    db->exec(failTrigger(trigger, QStringLiteral("refused")));
    const QString before = db->dump();

    QSignalSpy updated(&api, &API::updateResults);
    const bool ok =
        sumOnly ? api.serie_sum(archer, 1, 1, 7) : api.serie(archer, 1, 1, shotsOf("1,2"));
    QVERIFY(!ok);
    QCOMPARE(db->dump(), before);
    QCOMPARE(updated.count(), 0);
    // The cache is patched and the signals are sent after a successful write, so on failure the
    // desk still shows what the tables hold.
    QCOMPARE(api.archersCache, cacheBefore);

    // The connection is usable afterwards: no transaction was left open.
    db->exec(QStringLiteral("DROP TRIGGER fail"));
    QVERIFY(api.serie(archer, 1, 1, shotsOf("1,2")));
    QCOMPARE(rows("SELECT result FROM round_results"), QStringLiteral("3"));
}

void TestApiSeries::closedDatabaseReportsFailure()
{
    API api;
    QSqlDatabase::database().close();
    QSignalSpy updated(&api, &API::updateResults);
    // storeSerie() tells the reasons apart where serie() gives just a bool: a closed database must
    // come out as Failed, not as an archer who was not found.
    const ApiResult r = api.storeSerie(archer, 1, 1, shotsOf("10"));
    QCOMPARE(r.kind, ApiResult::Failed);
    QVERIFY(!api.serie_sum(archer, 1, 1, 10));
    QCOMPARE(updated.count(), 0);
}

void TestApiSeries::writesAfterTheConnectionChanges()
{
    API api;
    QVERIFY(api.serie(archer, 1, 1, shotsOf("10")));
    // Closed and opened again: statements prepared before no longer run.
    QSqlDatabase::database().close();
    QVERIFY(QSqlDatabase::database().open());
    QVERIFY(api.serie(archer, 2, 1, shotsOf("9")));
    QCOMPARE(rows("SELECT result, nines, tens FROM round_results"), QStringLiteral("19 1 1"));

    // Another database file altogether (the desk changed databases).
    db.reset();
    // The old one is dropped on the line above, since reset(new ApiDb) alone would build the
    // second database while the first still exists.
    db.reset(new ApiDb);
    const int comp2 = db->addCompetition(QStringLiteral("New"), QStringLiteral("01.07.2024"));
    db->addRound(comp2, 1, 10, 30);
    const int newcomer = db->addArcher(comp2, QStringLiteral("Newcomer"));
    QVERIFY(api.serie(newcomer, 1, 1, shotsOf("8,8")));
    QCOMPARE(rows("SELECT archer_id, result FROM round_results"),
             QStringLiteral("%1 16").arg(newcomer));
}

void TestApiSeries::signalsCarryRoundBeforeSeries()
{
    API api;
    // One list for three signals records their order relative to each other, which a spy per
    // signal would not.
    QStringList events;
    connect(&api, qOverload<int, int, int, QJsonArray>(&API::serieUpdated), this,
            [&](int a, int r, int s, QJsonArray shots) {
                events << QStringLiteral("shots %1 %2 %3 %4")
                              .arg(a)
                              .arg(r)
                              .arg(s)
                              .arg(QString::fromUtf8(
                                  QJsonDocument(shots).toJson(QJsonDocument::Compact)));
            });
    connect(&api, qOverload<int, int, int, int>(&API::serieUpdated), this,
            [&](int a, int r, int s, int sum) {
                events << QStringLiteral("sum %1 %2 %3 %4").arg(a).arg(r).arg(s).arg(sum);
            });
    connect(&api, &API::updateResults, this,
            [&](int a, int r) { events << QStringLiteral("results %1 %2").arg(a).arg(r); });

    // The archer is not in the (empty) cache: the database is written and both signals come.
    const QJsonArray shots = shotsOf("10x,9");
    // The call takes series 3 and then round 2; the events read "2 3", round first. Mixing them up
    // would still compile, as both are int.
    QVERIFY(api.serie(archer, 3, 2, shots));
    QVERIFY(api.serie_sum(archer, 4, 2, 17));
    const QString a = QString::number(archer);
    QCOMPARE(events, (QStringList{
                         "shots " + a + " 2 3 "
                             + R"([{"extra_ten":1,"result":10},{"extra_ten":0,"result":9}])",
                         "results " + a + " 2",
                         "sum " + a + " 2 4 17",
                         "results " + a + " 2",
                     }));
    QCOMPARE(rows("SELECT result FROM round_results WHERE round=2"), QStringLiteral("36"));
}

void TestApiSeries::cachePatchStampsTabletShots()
{
    API api;
    QVERIFY(api.serie(archer, 1, 1, shotsOf("10,10")));
    QVERIFY(api.serie(archer, 2, 1, shotsOf("5")));
    // Loaded after two writes, so the cache holds series 1 and 2; the next writes patch one that
    // is there and add one that is new.
    api.archers(comp, 0);
    // A tablet sends shots without their round and series.
    QVERIFY(api.serie(archer, 1, 1, shotsOf("9,8")));
    QVERIFY(api.serie(archer, 3, 1, shotsOf("7")));

    QJsonObject cached;
    for (const QJsonValue &v : std::as_const(api.archersCache))
        if (v.toObject().value(QStringLiteral("id")).toInt() == archer)
            cached = v.toObject();
    // compact() is given an object, so the array is wrapped under "s". The old shots of series 1
    // are gone, the new ones stand after series 2, and each carries the round and series the
    // tablet left out.
    QCOMPARE(
        compact(QJsonObject{{"s", cached.value("shots")}}),
        QByteArray(
            R"({"s":[{"extra_ten":0,"result":5,"round":1,"serie":2},)"
            R"({"extra_ten":0,"result":9,"round":1,"serie":1},{"extra_ten":0,"result":8,"round":1,"serie":1},)"
            R"({"extra_ten":0,"result":7,"round":1,"serie":3}]})"));
    QCOMPARE(
        compact(QJsonObject{{"s", cached.value("series")}}),
        QByteArray(
            R"({"s":[{"round":1,"s":17,"serie":1},{"round":1,"s":5,"serie":2},{"round":1,"s":7,"serie":3}]})"));
    QCOMPARE(compact(QJsonObject{{"s", cached.value("round_results")}}),
             QByteArray(R"({"s":[{"result":29,"round":1}]})"));
    // The cache now says what a fresh read says about series and totals.
    const QJsonObject fresh = api.archer(archer).value("archer").toObject();
    QCOMPARE(fresh.value("round_results"), cached.value("round_results"));
}

void TestApiSeries::cachePatchOfSumDropsShots()
{
    API api;
    QVERIFY(api.serie(archer, 1, 1, shotsOf("10,10")));
    QVERIFY(api.serie(archer, 2, 1, shotsOf("5")));
    api.archers(comp, 0);
    // A sum has no shots, so series 1 loses its cached tens while series 2 keeps its 5. The entry
    // of series 1 moves behind series 2, and the round total is 5 + 12 = 17.
    QVERIFY(api.serie_sum(archer, 1, 1, 12));
    const QJsonObject cached = api.archersCache.at(0).toObject();
    QCOMPARE(cached.value("id").toInt(), archer);
    QCOMPARE(compact(QJsonObject{{"s", cached.value("shots")}}),
             QByteArray(R"({"s":[{"extra_ten":0,"result":5,"round":1,"serie":2}]})"));
    QCOMPARE(compact(QJsonObject{{"s", cached.value("series")}}),
             QByteArray(R"({"s":[{"round":1,"s":5,"serie":2},{"round":1,"s":12,"serie":1}]})"));
    QCOMPARE(compact(QJsonObject{{"s", cached.value("round_results")}}),
             QByteArray(R"({"s":[{"result":17,"round":1}]})"));
}

// The tablets' writes, committed in a thread of their own: the answer comes after the
// commit, with the cache patched and the signals sent.
void TestApiSeries::laterWriteAnswersOnceCommitted()
{
    API api;
    api.archers(comp, 0);
    QSignalSpy updated(&api, &API::updateResults);
    bool answered = false;
    QString seen;
    // Reads the table inside the callback, which shows what is stored at the moment of the answer.
    // A failed QVERIFY here leaves just the callback; answered then stays false and the wait below
    // fails.
    api.storeSerieLater(archer, 2, 1, shotsOf("10x,9"), [&](const ApiResult &r) {
        QVERIFY(r.ok());
        answered = true;
        seen = rows(QStringLiteral("SELECT s FROM series"));
    });
    QTRY_VERIFY(answered);
    QCOMPARE(seen, QStringLiteral("19"));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(compact(QJsonObject{{"s", api.archersCache.at(0).toObject().value("series")}}),
             QByteArray(R"({"s":[{"round":1,"s":19,"serie":2}]})"));

    // Refusals come the same way: an unknown archer, a sum above the round's shots, and a
    // database that is not open.
    QList<ApiResult::Kind> kinds;
    const auto kind = [&](const ApiResult &r) { kinds << r.kind; };
    api.storeSerieLater(9999, 1, 1, shotsOf("1"), kind);
    api.storeSerieSumLater(archer, 1, 1, 34, kind);
    // Both refusals must arrive before the connection is closed; otherwise they could come out as
    // Failed.
    QTRY_COMPARE(kinds.size(), 2);
    QSqlDatabase::database().close();
    api.storeSerieLater(archer, 1, 1, shotsOf("1"), kind);
    // No waiting here: with the database closed, the answer comes before the call returns.
    QCOMPARE(kinds, (QList<ApiResult::Kind>{ApiResult::NotFound, ApiResult::BadRequest,
                                            ApiResult::Failed}));
    QCOMPARE(updated.count(), 1);
}

// A series the desk stores itself comes after every series a tablet sent before: the
// tablets' answers, patches and signals first, then the desk's, which stays.
void TestApiSeries::laterWritesGoBeforeADeskWrite()
{
    API api;
    api.archers(comp, 0);
    QStringList events;
    connect(&api, qOverload<int, int, int, QJsonArray>(&API::serieUpdated), this,
            [&](int, int, int s, const QJsonArray &shots) {
                events << QStringLiteral("series %1 shots %2").arg(s).arg(shots.size());
            });
    const auto answer = [&](const QString &name) {
        return [&events, name](const ApiResult &r) {
            events << name + (r.ok() ? QStringLiteral(" stored") : QStringLiteral(" refused"));
        };
    };
    api.storeSerieLater(archer, 1, 1, shotsOf("10,10"), answer(QStringLiteral("tablet 1")));
    api.storeSerieLater(archer, 2, 1, shotsOf("9"), answer(QStringLiteral("tablet 2")));
    api.storeSerieLater(archer, 1, 1, shotsOf("5,5,5"), answer(QStringLiteral("tablet 3")));
    // This direct write first carries out the three waiting ones, in the order sent, so all events
    // are there on return and no QTRY is needed.
    QVERIFY(api.serie(archer, 1, 1, shotsOf("7")));
    // Within one write the signal comes before the answer. Series 1 goes from 20 to 15 to 7, and
    // the desk's 7 stays.
    QCOMPARE(events, (QStringList{"series 1 shots 2", "tablet 1 stored", "series 2 shots 1",
                                  "tablet 2 stored", "series 1 shots 3", "tablet 3 stored",
                                  "series 1 shots 1"}));
    QCOMPARE(rows(QStringLiteral("SELECT serie, s FROM series ORDER BY serie")),
             QStringLiteral("1 7;2 9"));
    QCOMPARE(compact(QJsonObject{{"s", api.archersCache.at(0).toObject().value("series")}}),
             QByteArray(R"({"s":[{"round":1,"s":7,"serie":1},{"round":1,"s":9,"serie":2}]})"));
}

// The writer's own connection follows the desk's when the desk changes databases.
void TestApiSeries::laterWritesFollowTheDatabase()
{
    API api;
    int answers = 0;
    // Success adds 1 and failure 100, so a total of 2 means two stored writes and cannot be
    // reached with a failure among them.
    const auto count = [&](const ApiResult &r) { answers += r.ok() ? 1 : 100; };
    api.storeSerieLater(archer, 1, 1, shotsOf("10"), count);
    // The first write has to finish on the first database, so that the writer's connection is
    // already in use when the database is replaced.
    QTRY_COMPARE(answers, 1);

    db.reset();
    db.reset(new ApiDb);
    const int comp2 = db->addCompetition(QStringLiteral("New"), QStringLiteral("01.07.2024"));
    db->addRound(comp2, 1, 10, 30);
    const int newcomer = db->addArcher(comp2, QStringLiteral("Newcomer"));
    api.storeSerieLater(newcomer, 1, 1, shotsOf("8,8"), count);
    QTRY_COMPARE(answers, 2);
    QCOMPARE(rows("SELECT archer_id, result FROM round_results"),
             QStringLiteral("%1 16").arg(newcomer));
}

// Tablets' series that wait for the same commit are written together; one that the database
// refuses fails alone, and the others are stored.
void TestApiSeries::refusedLaterWriteFailsAlone()
{
    API api;
    // The condition limits the refusal to series 5, so one write for each archer fails among
    // others that succeed.
    db->db().refuse(QStringLiteral("BEFORE INSERT ON series"), QStringLiteral("refused"),
                    QStringLiteral("NEW.serie = 5"));
    QStringList answers;
    // Twenty writes are queued without going back to the event loop, which gives them the chance
    // to share a commit.
    for (int serie = 1; serie <= 10; ++serie)
        for (int a : {archer, other})
            api.storeSerieLater(a, serie, 1, shotsOf("7"),
                                [&answers, a, serie, this](const ApiResult &r) {
                                    answers << QStringLiteral("%1/%2 %3")
                                                   .arg(a == archer ? "a" : "o")
                                                   .arg(serie)
                                                   .arg(r.ok());
                                });
    QTRY_COMPARE(answers.size(), 20);
    QStringList expected;
    for (int serie = 1; serie <= 10; ++serie)
        for (const char *a : {"a", "o"})
            expected << QStringLiteral("%1/%2 %3").arg(a).arg(serie).arg(serie != 5);
    // Compared as a list, so the order counts too: the answers come in the order of sending,
    // refused ones included.
    QCOMPARE(answers, expected);
    // 20 writes less 2 refused leave 18 rows, and 18 * 7 = 126; each archer keeps 9 series, and 9
    // * 7 = 63.
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*), SUM(s) FROM series")), QStringLiteral("18 126"));
    QCOMPARE(rows(QStringLiteral("SELECT result FROM round_results ORDER BY archer_id")),
             QStringLiteral("63;63"));
}

QTEST_GUILESS_MAIN(TestApiSeries)
#include "tst_apiseries.moc"
