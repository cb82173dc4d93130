// A team's stored figures (points, tens, inner tens, nines) follow its members' results: when
// the team is saved, when a member's series is stored at the desk or arrives from a tablet
// over HTTP, and when a member is withdrawn or deleted.
#include "../api/apifixture.h"
#include "core/finals/teampoints.h"
#include "scoring/archerrows.h"
#include "teamsfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

class TestTeamPoints : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void follows_data();
    void follows();
    void competitionWide();
    void failedFollowUpRollsBack();

private:
    std::unique_ptr<TeamsFixture> fx;
    int comp = 0;
    QHash<QString, int> ids;
};

void TestTeamPoints::initTestCase()
{
    SKIP_UNLESS_BACKEND_AVAILABLE();
}

void TestTeamPoints::init()
{
    fx = std::make_unique<TeamsFixture>();
    comp = fx->db.addCompetition(QStringLiteral("Кубок"));
    fx->db.addRound(comp, 1, 18, 10, 30, 0);
    ids.clear();
    for (const char *name : {"A", "B", "C", "D"})
        ids.insert(QLatin1String(name),
                   fx->db.addArcher(comp, QLatin1String(name), QStringLiteral("И"), 2, 0));
    const int X = TestDatabase::X;
    fx->db.addSeries(ids["A"], 1, 1, {X, 10, 9}); // 29: tens 2, X 1, nines 1
    fx->db.addSeries(ids["B"], 1, 1, {10, 9, 9}); // 28: tens 1, nines 2
    fx->db.addSeries(ids["C"], 1, 1, {8, 8, 8});  // 24
    fx->db.addSeries(ids["D"], 1, 1, {X, X, X});  // 30: tens 3, X 3
}

void TestTeamPoints::cleanup()
{
    fx.reset();
}

void TestTeamPoints::follows_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("figures"); // of the team A + B afterwards

    // clang-format off
    QTest::newRow("as saved")                  << "none"        << "57 3 1 3";
    QTest::newRow("member added")              << "add C"       << "81 3 1 3";
    QTest::newRow("member removed")            << "remove B"    << "29 2 1 1";
    QTest::newRow("member withdrawn")          << "withdraw B"  << "29 2 1 1";
    QTest::newRow("withdrawal taken back")     << "return B"    << "57 3 1 3";
    QTest::newRow("member deleted")            << "delete B"    << "29 2 1 1";
    QTest::newRow("series at the desk")        << "desk A"      << "87 6 1 3";
    QTest::newRow("series over HTTP")          << "http A"      << "87 6 4 3";
    QTest::newRow("sum-only series")           << "sum B"       << "82 3 1 3";
    QTest::newRow("series replaced")           << "replace A"   << "45 1 0 3";
    QTest::newRow("series of a non-member")    << "desk D"      << "57 3 1 3";
    // clang-format on
}

void TestTeamPoints::follows()
{
    QFETCH(QString, action);
    QFETCH(QString, figures);

    const int team = fx->addTeam(comp, QStringLiteral("AB"), 2, 0, {ids["A"], ids["B"]});
    const int other = fx->addTeam(comp, QStringLiteral("CD"), 2, 0, {ids["C"], ids["D"]});
    QVERIFY(team > 0 && other > 0);
    const QString otherBefore = fx->figures(other);
    QCOMPARE(otherBefore, QStringLiteral("54 3 3 0"));

    const QString verb = action.section(QLatin1Char(' '), 0, 0);
    const int archer = ids.value(action.section(QLatin1Char(' '), 1, 1));
    auto shots = [](const QList<QPair<int, int>> &list) {
        QJsonArray a;
        for (const auto &s : list)
            a.append(QJsonObject{{"result", s.first}, {"extra_ten", s.second}});
        return a;
    };
    QString error;
    if (verb == QLatin1String("add") || verb == QLatin1String("remove")) {
        TeamStore::Team t = TeamStore::load(team);
        if (verb == QLatin1String("add"))
            t.members << TeamStore::member(archer);
        else
            t.members.removeIf([&](const TeamStore::Member &m) { return m.id == archer; });
        QVERIFY2(TeamStore::update(t, &error), qPrintable(error));
    } else if (verb == QLatin1String("withdraw") || verb == QLatin1String("return")) {
        QVERIFY(ArcherCommands::setDropped(archer, true, QStringLiteral("травма"), &error));
        if (verb == QLatin1String("return"))
            QVERIFY(ArcherCommands::setDropped(archer, false, QString(), &error));
    } else if (verb == QLatin1String("delete")) {
        QVERIFY(ArcherCommands::deleteArcher(archer));
    } else if (verb == QLatin1String("desk")) {
        QVERIFY(fx->api->serie(archer, 2, 1, shots({{10, 0}, {10, 0}, {10, 0}})));
    } else if (verb == QLatin1String("replace")) {
        QVERIFY(fx->api->serie(archer, 1, 1, shots({{9, 0}, {8, 0}, {0, 0}})));
    } else if (verb == QLatin1String("sum")) {
        QVERIFY(fx->api->serie_sum(archer, 2, 1, 25));
    } else if (verb == QLatin1String("http")) {
        ApiServer server(fx->api.get());
        QVERIFY(server.port() > 0);
        const QByteArray body =
            QJsonDocument(QJsonObject{{"serie", shots({{10, 1}, {10, 1}, {10, 1}})}})
                .toJson(QJsonDocument::Compact);
        const HttpAnswer answer = httpRequest(
            server.port(), "POST", QStringLiteral("/serie/%1/2/1").arg(archer).toUtf8(), body);
        QVERIFY(answer.ok);
        QCOMPARE(answer.status, 200);
    }
    QCOMPARE(fx->figures(team), figures);
    // A team that shares no member with the change keeps its figures.
    if (action != QLatin1String("add C") && action != QLatin1String("desk D"))
        QCOMPARE(fx->figures(other), otherBefore);
}

// Recomputing a whole competition touches only its own teams and agrees with the figures
// kept team by team.
void TestTeamPoints::competitionWide()
{
    const int team = fx->addTeam(comp, QStringLiteral("AB"), 2, 0, {ids["A"], ids["B"]});
    const int elsewhere = fx->db.addCompetition(QStringLiteral("Другой"));
    const int stranger = fx->addTeam(elsewhere, QStringLiteral("X"), 2, 0, {});
    fx->db.exec(QStringLiteral("UPDATE teams SET points = 999, tens = 9, extras = 9, nines = 9"));
    QVERIFY(TeamPoints::recomputeCompetition(comp));
    QCOMPARE(fx->figures(team), QStringLiteral("57 3 1 3"));
    QCOMPARE(fx->figures(stranger), QStringLiteral("999 9 9 9"));
}

// The figures are written in the series' own transaction: when they cannot be, the series
// is not stored either, and the tablet or the desk is told.
void TestTeamPoints::failedFollowUpRollsBack()
{
    TeamPointsFollower follower(fx->api.get());
    const int team = fx->addTeam(comp, QStringLiteral("AB"), 2, 0, {ids["A"], ids["B"]});
    fx->db.exec(failTrigger(QStringLiteral("BEFORE UPDATE ON teams"), QStringLiteral("refused")));
    const QString before = fx->db.dump();
    QJsonArray shots;
    for (int i = 0; i < 3; ++i)
        shots.append(QJsonObject{{"result", 10}, {"extra_ten", 0}});
    const ApiResult r = fx->api->storeSerie(ids["A"], 2, 1, shots);
    QVERIFY(!r.ok());
    QVERIFY2(r.message.contains(QStringLiteral("refused")), qPrintable(r.message));
    QCOMPARE(fx->db.dump(), before);
    QCOMPARE(fx->figures(team), QStringLiteral("57 3 1 3"));
    // A series of an archer without a team is stored as before.
    QVERIFY(fx->api->serie(ids["C"], 2, 1, shots));
}

QTEST_MAIN(TestTeamPoints)
#include "tst_teampoints.moc"
