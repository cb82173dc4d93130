// The data service's reads on a small fixture, held against golden JSON files.
#include "apifixture.h"
#include "testdatabase.h"

#include "core/api.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

// Supplies the expected value for setWiseArchersEqualPerArcherReading(), which compares the other
// archer reads with this one.
class ApiReference
{
public:
    static QJsonObject perArcher(API &api, int compId) { return api.readArchersPerArcher(compId); }
};

// Qt Test calls init() before and cleanup() after each test function and each data row, so every
// case starts from the same freshly built rows and none sees what another wrote.
class TestApiReads : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiDb> db;
    // Row ids assigned by init(). They mean nothing once a test replaces the database, as
    // emptyDatabase() does.
    int may = 0, june = 0, june2 = 0, empty = 0;
    int ivanov = 0, petrova = 0, sidorov = 0;

    // A missing file yields a message instead of JSON, so the comparison fails and shows which
    // file was not found. Trimming drops a final newline, which the compact JSON does not have.
    static QByteArray golden(const QString &name)
    {
        QFile f(QStringLiteral(GOLDEN_DIR "/") + name);
        if (!f.open(QIODevice::ReadOnly))
            return "missing golden file " + name.toUtf8();
        return f.readAll().trimmed();
    }

private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }

    void init();
    void cleanup() { db.reset(); }

    void golden_data();
    void golden();
    void emptyDatabase();
    void unknownIds();
    void setWiseArchersEqualPerArcherReading();
    void archersReplaceTheCache();
};

void TestApiReads::init()
{
    db.reset(new ApiDb);
    QVERIFY(db->isOpen());
    // The May competition is created first, yet the June ones come first in the list;
    // the two June ones keep their database order.
    may = db->addCompetition(QStringLiteral("May"), QStringLiteral("15.05.2024"));
    june = db->addCompetition(QStringLiteral("June"), QStringLiteral("01.06.2024"));
    june2 = db->addCompetition(QStringLiteral("June too"), QStringLiteral("01.06.2024"));
    // Has neither a date nor archers, so it serves as the empty case in the archer comparison.
    empty = db->addCompetition(QStringLiteral("Undated"), QString());
    // Distinctive values: the golden files are compared byte for byte, so either one turning up in
    // an answer or vanishing from it is noticed.
    db->exec(QStringLiteral("UPDATE competitions SET hedit='secret', hpub='pub1' WHERE id=?"),
             {may});
    db->exec(QStringLiteral("INSERT INTO divizions (id, name, shortname, editable, od, one_gender) "
                            "VALUES (4, 'Арбалет', 'АР', 1, 5, 1)"));

    // One round with the default category 0 and gender 0, and one limited to category 1 and gender
    // 2.
    db->addRound(may, 1, 2, 6);
    db->addRound(may, 2, 2, 6, 1, 2);
    db->exec(QStringLiteral(
                 "INSERT INTO judges (comp_id, judge, category, pos, city) VALUES (?,?,?,?,?)"),
             {may, QStringLiteral("Judge J"), QStringLiteral("ВК"), QStringLiteral("Главный"),
              QStringLiteral("Town")});
    db->exec(QStringLiteral("INSERT INTO disciplines (comp_id, category, gender, title, final) "
                            "VALUES (?,2,0,'Recurve men',0)"),
             {may});
    db->exec(QStringLiteral(
                 "INSERT INTO images (comp_id, path, idata) VALUES (?,'/tmp/logo.png', x'00')"),
             {may});
    db->exec(
        QStringLiteral(
            "INSERT INTO comp_final_set (comp_id, category, gender, final_type) VALUES (?,2,0,2)"),
        {may});
    db->exec(QStringLiteral(
                 "INSERT INTO comp_norm_set (comp_id, category, gender, norm_id) VALUES (?,2,0,7)"),
             {may});

    // Three different category and gender pairs. Sidorov has the lowest category but is inserted
    // last, so grouping gives another order than insertion does.
    ivanov = db->addArcher(may, QStringLiteral("Ivanov"), 2, 0);
    petrova = db->addArcher(may, QStringLiteral("Petrova"), 2, 1);
    sidorov = db->addArcher(may, QStringLiteral("Sidorov"), 1, 0);
    // An archer of another competition, who must not show up in the answers for May.
    db->addArcher(june, QStringLiteral("Other"), 2, 0);
    // region stays NULL for Petrova; Ivanov has one
    db->exec(QStringLiteral("UPDATE archers SET region='North', bdate='01.02.2003' WHERE id=?"),
             {ivanov});

    // The results become 116, 108 and 104, so each stage can be recognised by its result.
    for (int stage : {16, 8, 4})
        db->exec(QStringLiteral("INSERT INTO finals (comp_id, archer_id, final, result, pair, "
                                "target) VALUES (?,?,?,?,1,'3')"),
                 {may, ivanov, stage, stage + 100});
    db->exec(QStringLiteral("INSERT INTO final_shots (comp_id, archer_id, final, serie, result) "
                            "VALUES (?,?,16,1,28)"),
             {may, ivanov});
    db->exec(QStringLiteral(
                 "INSERT INTO final_add_order (archer_id, forder, comment) VALUES (?,2,'tie')"),
             {petrova});
    // Together with the finals above, these rows give May its brackets; June gets none and is the
    // plain case in golden_data().
    db->exec(QStringLiteral(
                 "INSERT INTO team_rounds (comp_id, team_id, round, ttype) VALUES (?,1,8,'t')"),
             {may});
    db->exec(QStringLiteral(
                 "INSERT INTO team_rounds (comp_id, team_id, round, ttype) VALUES (?,1,4,'t')"),
             {may});

    // Rows of two archers, interleaved so that the per-table order matters.
    const QString shot = QStringLiteral(
        "INSERT INTO shots (archer_id, round, serie, result, extra_ten) VALUES (?,?,?,?,?)");
    db->exec(shot, {ivanov, 1, 1, 10, 1});
    db->exec(shot, {petrova, 1, 1, 7, 0});
    db->exec(shot, {ivanov, 1, 1, 9, 0});
    // The stored sums agree with the shots: 10 + 9 = 19 for Ivanov and 7 for Petrova.
    db->exec(QStringLiteral("INSERT INTO series (archer_id, round, serie, s) VALUES (?,1,1,19)"),
             {ivanov});
    db->exec(QStringLiteral("INSERT INTO series (archer_id, round, serie, s) VALUES (?,1,1,7)"),
             {petrova});
    // One nine, one ten and one extra ten, matching Ivanov's two shots. Petrova gets no such row,
    // which covers an archer with shots but no round result.
    db->exec(QStringLiteral("INSERT INTO round_results (archer_id, round, result, nines, tens, "
                            "extra_tens) VALUES (?,1,19,1,1,1)"),
             {ivanov});
    // Sidorov must stay without shots here, because the "series-none" case reads him as the archer
    // who has none.
    Q_UNUSED(sidorov);
}

// "read" selects the call made in golden() and "file" names the expected answer. A new row needs a
// matching branch there, or the result stays an empty object.
void TestApiReads::golden_data()
{
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("file");
    // clang-format off
    QTest::newRow("competitions in date order")        << "competitions"   << "competitions.json";
    QTest::newRow("divisions by id")                   << "divizions"      << "divizions.json";
    QTest::newRow("competition with brackets")         << "competition"    << "competition.json";
    QTest::newRow("competition without brackets")      << "competition2"   << "competition_plain.json";
    QTest::newRow("archers grouped by division/gender")<< "archers"        << "archers.json";
    QTest::newRow("archer")                            << "archer"         << "archer.json";
    QTest::newRow("shots of an archer")                << "series"         << "series.json";
    QTest::newRow("shots of an archer without any")    << "series-none"    << "series_none.json";
    // clang-format on
}

void TestApiReads::golden()
{
    QFETCH(QString, read);
    QFETCH(QString, file);
    API api;
    QJsonObject o;
    if (read == QLatin1String("competitions"))
        o = api.competitions();
    else if (read == QLatin1String("divizions"))
        o = api.divizions();
    else if (read == QLatin1String("competition"))
        o = api.competition(may);
    else if (read == QLatin1String("competition2"))
        o = api.competition(june);
    else if (read == QLatin1String("archers"))
        o = api.archers(may, 0);
    else if (read == QLatin1String("archer"))
        o = api.archer(ivanov);
    else if (read == QLatin1String("series"))
        o = api.series(ivanov);
    else if (read == QLatin1String("series-none"))
        o = api.series(sidorov);
    const QByteArray actual = compact(o);
    // Printed before the comparison, so the actual JSON is available for updating a golden file
    // even when the case fails.
    if (qEnvironmentVariableIsSet("VANTREL_PRINT_GOLDEN"))
        qInfo().noquote() << file << QString::fromUtf8(actual);
    QCOMPARE(actual, golden(file));
}

void TestApiReads::emptyDatabase()
{
    // The old database goes first: reset(new ApiDb) alone would build the new one while the old
    // still holds the default connection.
    db.reset();
    db.reset(new ApiDb);
    API api;
    // Created before the call, since a spy records only signals emitted after it is connected.
    QSignalSpy spy(&api, &API::gotCompetitions);
    // With no competition to take a maximum from, "max" is -1.
    QCOMPARE(compact(api.competitions()), QByteArray(R"({"competitions":[],"max":-1})"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(compact(api.archers(1, 0)), QByteArray(R"({"archers":[]})"));
    // An absent competition gives an empty object here, whereas archers() above still returns its
    // key with an empty array.
    QCOMPARE(compact(api.teams(5)), QByteArray("{}"));
    QCOMPARE(compact(api.test()), QByteArray(R"({"result":"ok"})"));
}

// An id without a row gives an empty object rather than an error. 999 lies far above the few ids
// init() creates, and -1 covers a negative id.
void TestApiReads::unknownIds()
{
    API api;
    QCOMPARE(api.competition(999), QJsonObject());
    QCOMPARE(api.archer(999), QJsonObject());
    QCOMPARE(api.archer(-1), QJsonObject());
}

void TestApiReads::setWiseArchersEqualPerArcherReading()
{
    // More rows in every table, spread over archers of two competitions.
    for (int a : {ivanov, petrova, sidorov}) {
        // Adds six shots per archer, two rounds of three series. The remainder by 11 keeps results
        // between 0 and 10 while varying them: archer 1, round 1, series 1 gives 3.
        for (int r = 1; r <= 2; ++r)
            for (int s = 1; s <= 3; ++s)
                db->exec(QStringLiteral("INSERT INTO shots (archer_id, round, serie, result, "
                                        "extra_ten) VALUES (?,?,?,?,0)"),
                         {a, r, s, (a + r + s) % 11});
        // Ivanov already has a stage 16 row, so he now has final shots in two stages while the
        // others have them in one.
        db->exec(QStringLiteral("INSERT INTO final_shots (comp_id, archer_id, final, serie, "
                                "result) VALUES (?,?,8,2,27)"),
                 {may, a});
    }
    // Texts that need escaping, non-ASCII text and a real number.
    db->exec(QStringLiteral("UPDATE archers SET misc=?, city='Орёл', dept=2.5 WHERE id=?"),
             {QStringLiteral(
                  "quote \" backslash \\ tab \t nl \n cr \r bs \b ff \f ctl \x01 slash / del \x7f"),
              petrova});
    API api;
    // Covers three archers, one archer and none.
    for (int comp : {may, june, empty}) {
        const QByteArray reference = compact(ApiReference::perArcher(api, comp));
        // Both forms must match the reference byte for byte: the object after serialising, and
        // archersJson() as returned. The latter therefore has to escape the texts above and write
        // 2.5 exactly as QJsonDocument does.
        QCOMPARE(compact(api.archers(comp, 0)), reference);
        QCOMPARE(api.archersJson(comp), reference);
    }
}

void TestApiReads::archersReplaceTheCache()
{
    API api;
    api.archers(may, 0);
    QCOMPARE(api.archersCache.size(), 3);
    api.archers(june, 0);
    // Exactly 1 shows that the June read replaced the cache; adding to it would have given 4.
    QCOMPARE(api.archersCache.size(), 1);
    QCOMPARE(api.archersCache.at(0).toObject().value(QStringLiteral("lastname")).toString(),
             QStringLiteral("Other"));
    // The variant served to tablets leaves the desk's cache alone.
    const QJsonObject mayArchers = api.archersOf(may);
    QCOMPARE(mayArchers.value(QStringLiteral("archers")).toArray().size(), 3);
    // Still the one June archer, although May's three were just read.
    QCOMPARE(api.archersCache.size(), 1);
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestApiReads)
#include "tst_apireads.moc"
