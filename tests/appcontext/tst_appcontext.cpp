/*
 * Checks the division lookups and the titles, norm sets and level names built around them, both
 * from a local database and through a master on loopback. Each test gets a fresh database, but the
 * context is a single instance whose caches outlive a test, so data changed by a test becomes
 * visible through a forced reload. The context's API pointer decides the source: null reads the
 * local tables, a slave asks its master. Most titles are checked by tables of rows, and the last
 * two tests compare a slave's lookups with the local ones and cut the master off.
 */
#include "core/api.h"
#include "core/appcontext.h"
#include "core/routes.h"
#include "testdatabase.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QTcpServer>
#include <QTest>

#include <climits>
#include <memory>

using Records = QList<DivizionRecord>;

class TestAppContext : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Qt Test runs the slots in the order of declaration, so this one has to stay first: it
    // expects a context without caches.
    void lookupsAreCached();
    void emptyTableIsReadAgain();
    void shortNamesAreIndexedById();
    void groupTitle_data();
    void groupTitle();
    void disciplineTitle_data();
    void disciplineTitle();
    void normatives_data();
    void normatives();
    void sportLevelName_data();
    void sportLevelName();
    void slaveLookupsComeFromMaster();
    void unreachableMasterGivesEmptyLookups();

private:
    // Kept out of the slots section, since Qt Test would otherwise run it as a test of its own.
    static void reloadAll();
    std::unique_ptr<TestDatabase> m_db;
    AppContext *ctx = AppContext::instance();
};

void TestAppContext::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isOpen());
    // With no API set the lookups read the local database just opened.
    ctx->api = nullptr;
}

// The slave tests leave the context pointing at an API object on their own stack. Clearing the
// pointer here, which also happens after a failed check, keeps the next test from using a
// destroyed object.
void TestAppContext::cleanup()
{
    ctx->api = nullptr;
    m_db.reset();
}

// The four lookups have separate caches, so each has to be told to read again; reloading one
// leaves the others as they were.
void TestAppContext::reloadAll()
{
    AppContext *ctx = AppContext::instance();
    ctx->divizions(true);
    ctx->divizionShortNames(true);
    ctx->divizionNames(true);
    ctx->divizionsById(true);
}

// Runs first: the context has not read anything yet in this process.
void TestAppContext::lookupsAreCached()
{
    // The order follows "od" (1, 2, 100), which puts the ids in the order 2, 1, 3. All values are
    // texts, numbers included.
    const Records expected = {
        {{"id", "2"},
         {"short_name", "КЛ"},
         {"name", "Классический лук"},
         {"one_gender", "0"},
         {"od", "1"}},
        {{"id", "1"},
         {"short_name", "БЛ"},
         {"name", "Блочный лук"},
         {"one_gender", "0"},
         {"od", "2"}},
        {{"id", "3"},
         {"short_name", "ТЛ"},
         {"name", "Традиционный лук"},
         {"one_gender", "0"},
         {"od", "100"}},
    };
    QCOMPARE(ctx->divizions(), expected);
    QCOMPARE(ctx->divizionShortNames(), (QStringList{"", "БЛ", "КЛ", "ТЛ"}));
    QCOMPARE(ctx->divizionNames().value("2"), QStringLiteral("Классический лук"));
    // Records from divizionsById() name the sort order "odr", while those from divizions() name it
    // "od".
    const DivizionRecord byId = {{"id", "1"},
                                 {"short_name", "БЛ"},
                                 {"name", "Блочный лук"},
                                 {"one_gender", "0"},
                                 {"odr", "2"}};
    QCOMPARE(ctx->divizionsById().value(1), byId);

    // Changes the table behind the caches: plain calls must go on giving the old values, and calls
    // with true the new ones. With od 0 the renamed division 3 moves to the front of the list.
    m_db->exec("UPDATE divizions SET name='Изменён', shortname='ИЗ', od=0 WHERE id=3");
    m_db->exec("INSERT INTO divizions (id, name, shortname, editable, od) VALUES (7, 'Новый', "
               "'НВ', 1, 5)");
    QCOMPARE(ctx->divizions(), expected);
    QCOMPARE(ctx->divizionShortNames(), (QStringList{"", "БЛ", "КЛ", "ТЛ"}));
    QCOMPARE(ctx->divizionNames().value("3"), QStringLiteral("Традиционный лук"));
    QVERIFY(!ctx->divizionsById().contains(7));

    QCOMPARE(ctx->divizions(true).first().value("name"), QStringLiteral("Изменён"));
    // The new id 7 stretches the list to 8 entries, with empty texts for the unused ids 4 to 6.
    QCOMPARE(ctx->divizionShortNames(true), (QStringList{"", "БЛ", "КЛ", "ИЗ", "", "", "", "НВ"}));
    QCOMPARE(ctx->divizionNames(true).value("7"), QStringLiteral("Новый"));
    QCOMPARE(ctx->divizionsById(true).value(7).value("short_name"), QStringLiteral("НВ"));
}

void TestAppContext::emptyTableIsReadAgain()
{
    m_db->exec("DELETE FROM divizions");
    reloadAll();
    // Inserted after the reload, so the calls below can find it only by reading the table again.
    m_db->exec("INSERT INTO divizions (id, name, shortname, editable, od) VALUES (4, 'Арбалет', "
               "'АР', 1, 1)");

    // An empty answer is no cache: the next call reads again ...
    QCOMPARE(ctx->divizions().size(), 1);
    QCOMPARE(ctx->divizionNames().value("4"), QStringLiteral("Арбалет"));
    QCOMPARE(ctx->divizionsById().value(4).value("name"), QStringLiteral("Арбалет"));
    // ... except for the short names, which hold one empty text and keep it.
    QCOMPARE(ctx->divizionShortNames(), QStringList{QString()});
}

void TestAppContext::shortNamesAreIndexedById()
{
    m_db->exec("DELETE FROM divizions WHERE id=3");
    m_db->exec("INSERT INTO divizions (id, name, shortname, editable, od) VALUES (5, 'Арбалет', "
               "'АР', 1, 0)");
    // The highest id, 5, gives six entries. The deleted id 3 and the unused 4 keep their empty
    // places, otherwise a lookup by id would hit the wrong division.
    QCOMPARE(ctx->divizionShortNames(true), (QStringList{"", "БЛ", "КЛ", "", "", "АР"}));
}

void TestAppContext::groupTitle_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("gender");
    QTest::addColumn<QString>("title");
    // Division 3 is marked one-gender below; 42 does not exist.
    // clang-format off
    QTest::newRow("men")                    << 2 << 0 << "Классический лук - Мужчины";
    QTest::newRow("women")                  << 2 << 1 << "Классический лук - Женщины";
    QTest::newRow("mixed team")             << 1 << 2 << "Блочный лук - Микс";
    // Only 0 and 2 have texts of their own here; another value such as 7 is treated like 1.
    QTest::newRow("other gender is women")  << 1 << 7 << "Блочный лук - Женщины";
    QTest::newRow("one-gender division")    << 3 << 0 << "Традиционный лук";
    // The one-gender mark wins over the mixed team as well.
    QTest::newRow("one-gender mixed")       << 3 << 2 << "Традиционный лук";
    // An unknown division gives an empty name, but the separator and the gender stay.
    QTest::newRow("unknown division")       << 42 << 0 << " - Мужчины";
    // clang-format on
}

void TestAppContext::groupTitle()
{
    QFETCH(int, category);
    QFETCH(int, gender);
    QFETCH(QString, title);
    // The mark has to be set before the reload, because the title is built from the cached
    // records.
    m_db->exec("UPDATE divizions SET one_gender=1 WHERE id=3");
    reloadAll();
    QCOMPARE(ctx->groupTitle(category, gender), title);
}

void TestAppContext::disciplineTitle_data()
{
    QTest::addColumn<QString>("competition"); // "18m", "70m", "3d" (set up in the test)
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("gender");
    QTest::addColumn<bool>("composedOnly");
    QTest::addColumn<bool>("final");
    QTest::addColumn<QString>("title");

    // "18m": 18 m of 30 shots for all, 18 m of 30 shots for men only; stored titles for
    // compound men (qualification, empty), traditional men (final only).
    // "70m": two 70 m rounds of 36 shots for recurve. "3d": 3-30, 3-45, 3-30 for all.
    // clang-format off
    QTest::newRow("men shoot both rounds")     << "18m" << 2 << 0 << false << false
        << "Классический лук - Мужчины - Дисциплина \"КЛ - 18м(30+30 выстр.)+Финал.\"";
    QTest::newRow("women skip the men's round") << "18m" << 2 << 1 << false << false
        << "Классический лук - Женщины - Дисциплина \"КЛ - 18м(30 выстр.)+Финал.\"";
    QTest::newRow("rounds of one division")    << "70m" << 2 << 0 << false << false
        << "Классический лук - Мужчины - Дисциплина \"КЛ - 70м(36+36 выстр.)+Финал.\"";
    // Without a matching round the frame of the title remains, with nothing for the distances and
    // shots.
    QTest::newRow("no round for the division") << "70m" << 1 << 0 << false << false
        << "Блочный лук - Мужчины - Дисциплина \"БЛ - ( выстр.)+Финал.\"";
    // Codes 330 and 345 become 3-30 and 3-45. The distance of the third round repeats the first
    // and is named once, but its shots are still listed: 24+24+24.
    QTest::newRow("3D distance codes")         << "3d" << 2 << 1 << false << false
        << "Классический лук - Женщины - Дисциплина \"КЛ - 3-30м, 3-45м(24+24+24 выстр.)+Финал.\"";
    // A stored row counts even if its text is empty, so nothing is composed in its place.
    QTest::newRow("stored empty title wins")   << "18m" << 1 << 0 << false << false << "";
    QTest::newRow("composedOnly ignores stored") << "18m" << 1 << 0 << true << false
        << "Блочный лук - Мужчины - Дисциплина \"БЛ - 18м(30+30 выстр.)+Финал.\"";
    QTest::newRow("final title stored")        << "18m" << 3 << 0 << false << true << "Финал ТЛ";
    // A qualification without a stored title of its own takes the stored final title. The reverse
    // does not hold: in the next row a final ignores the stored qualification title and gets the
    // bare group title.
    QTest::newRow("qualification takes a final title") << "18m" << 3 << 0 << false << false << "Финал ТЛ";
    QTest::newRow("final without stored final title") << "18m" << 1 << 0 << false << true
        << "Блочный лук - Мужчины";
    // Id 42 lies past the end of the short-name list, which must give an empty text and not an
    // access out of range. The rounds still match, as they are open to all divisions.
    QTest::newRow("division above short names") << "18m" << 42 << 0 << false << false
        << " - Мужчины - Дисциплина \" - 18м(30+30 выстр.)+Финал.\"";
    // clang-format on
}

void TestAppContext::disciplineTitle()
{
    QFETCH(QString, competition);
    QFETCH(int, category);
    QFETCH(int, gender);
    QFETCH(bool, composedOnly);
    QFETCH(bool, final);
    QFETCH(QString, title);

    // All three competitions are created for every row, and the row's label picks one through the
    // hash below. Rows therefore also show that rounds of the other competitions stay out of the
    // title.
    const int c18 = m_db->addCompetition("Зал");
    m_db->addRound(c18, 1, 18, 10, 30, 0, 0, 0);
    // The last argument limits the round to a gender, where 0 means everybody and 1 means men. The
    // titles count differently: there 0 is men and 1 is women.
    m_db->addRound(c18, 2, 18, 10, 30, 0, 0, 1);
    m_db->insert("disciplines",
                 {{"comp_id", c18}, {"category", 1}, {"gender", 0}, {"title", ""}, {"final", 0}});
    m_db->insert(
        "disciplines",
        {{"comp_id", c18}, {"category", 3}, {"gender", 0}, {"title", "Финал ТЛ"}, {"final", 1}});
    const int c70 = m_db->addCompetition("Улица");
    // The 2 limits the round to division 2, so division 1 finds no round in this competition.
    m_db->addRound(c70, 1, 70, 6, 36, 0, 2, 0);
    m_db->addRound(c70, 2, 70, 6, 36, 0, 2, 0);
    const int c3d = m_db->addCompetition("3Д");
    m_db->addRound(c3d, 1, 330, 24, 24, 0);
    m_db->addRound(c3d, 2, 345, 24, 24, 0);
    m_db->addRound(c3d, 3, 330, 24, 24, 0);
    const QHash<QString, int> comps = {{"18m", c18}, {"70m", c70}, {"3d", c3d}};
    // The division caches may still hold what the previous test loaded, for example a changed
    // one_gender mark.
    reloadAll();

    QCOMPARE(ctx->disciplineTitle(comps.value(competition), category, gender, composedOnly, final),
             title);
}

void TestAppContext::normatives_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QStringList>("sets"); // "id:title"
    // clang-format off
    QTest::newRow("sets with thresholds only") << "TEST" << QStringList{"1:18+18 КЛ", "3:"};
    // A country without a file gives an empty list, not an error.
    QTest::newRow("no file for the country")   << "XX" << QStringList{};
    QTest::newRow("country is case-sensitive") << "test" << QStringList{};
    // clang-format on
}

void TestAppContext::normatives()
{
    QFETCH(QString, country);
    QFETCH(QStringList, sets);
    QStringList got;
    for (const auto &set : ctx->normatives(country))
        got << set.value("id") + ":" + set.value("title");
    QCOMPARE(got, sets);
}

void TestAppContext::sportLevelName_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    // clang-format off
    QTest::newRow("lowest")   << 0 << "бр";
    QTest::newRow("КМС")      << 7 << "КМС";
    QTest::newRow("highest")  << 10 << "ЗМС";
    QTest::newRow("negative") << -1 << "";
    QTest::newRow("above")    << 11 << "";
    // The largest int catches a range check that adds to the code before comparing and so
    // overflows.
    QTest::newRow("huge")     << INT_MAX << "";
    // clang-format on
}

void TestAppContext::sportLevelName()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    // The leading :: is needed because the test slot of the same name hides the free function.
    QCOMPARE(::sportLevelName(code), name);
    // A code doubles as the index into the table, so an entry inserted or moved without
    // renumbering fails here.
    for (int i = 0; i < int(sportLevels.size()); ++i)
        QCOMPARE(sportLevels[i].code, i);
}

void TestAppContext::slaveLookupsComeFromMaster()
{
    m_db->exec("UPDATE divizions SET one_gender=1 WHERE id=3");
    // Id 5 leaves 4 unused, and od 0 puts the newest division first, so both the gaps in the short
    // names and the sort order have to survive the way through the master.
    m_db->exec("INSERT INTO divizions (id, name, shortname, editable, od, one_gender) VALUES (5, "
               "'Арбалет', 'АР', 1, 0, 0)");
    reloadAll();
    // Copies of the local results are taken while no API is set; after the switch the same calls
    // ask the master.
    const Records divizions = ctx->divizions();
    const QStringList shortNames = ctx->divizionShortNames();
    const QHash<QString, QString> names = ctx->divizionNames();
    const QMap<int, DivizionRecord> byId = ctx->divizionsById();

    API master;
    QHttpServer server;
    registerRoutes(server, &master);
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    QVERIFY(port);
    API slave;
    slave.setSlave(QStringLiteral("127.0.0.1:%1").arg(port));
    // The pointer is set before the reload; the other way round the caches would be filled from
    // the local table again and the comparison would prove nothing.
    ctx->api = &slave;
    reloadAll();

    // The same lookups as the master's own, built from its answer.
    QCOMPARE(ctx->divizions(), divizions);
    QCOMPARE(ctx->divizionShortNames(), shortNames);
    QCOMPARE(ctx->divizionNames(), names);
    const QMap<int, DivizionRecord> slaveById = ctx->divizionsById();
    // Comparing the keys first matters because value() on a missing key returns an empty record,
    // and an extra id on the slave would go unnoticed in the loop.
    QCOMPARE(slaveById.keys(), byId.keys());
    for (auto it = byId.begin(); it != byId.end(); ++it) {
        for (const char *key : {"id", "short_name", "name", "one_gender"})
            QCOMPARE(slaveById.value(it.key()).value(key), it.value().value(key));
        // The same number under two names: "od" in the slave's records by id, "odr" in the local
        // ones.
        QCOMPARE(slaveById.value(it.key()).value("od"), it.value().value("odr"));
    }
    QCOMPARE(ctx->groupTitle(3, 0), QStringLiteral("Традиционный лук"));
    QCOMPARE(ctx->groupTitle(5, 1), QStringLiteral("Арбалет - Женщины"));
}

void TestAppContext::unreachableMasterGivesEmptyLookups()
{
    // The return value is read before the probe is destroyed, and its destructor stops the
    // listening, so the port is a real one that nobody serves.
    const quint16 port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    API slave;
    slave.requestTimeoutMs = 3000;
    slave.setSlave(QStringLiteral("127.0.0.1:%1").arg(port));
    ctx->api = &slave;
    // The local database has divisions; a slave must not read them.
    QVERIFY(ctx->divizions(true).isEmpty());
    QVERIFY(ctx->divizionNames(true).isEmpty());
    QVERIFY(ctx->divizionsById(true).isEmpty());
    // Here the list is really empty, unlike the one for an empty local table, which holds a single
    // empty text.
    QVERIFY(ctx->divizionShortNames(true).isEmpty());
}

QTEST_GUILESS_MAIN(TestAppContext)
#include "tst_appcontext.moc"
