// Team and mixed-team brackets in the database: seeding (pairs, byes, the one-round mode,
// the order of equal teams, what re-seeding keeps) and the way of the winners from 1/8 to the
// placings, with a shoot-off, an untick cascade and a re-tick, as `team_rounds` tables.
#include "../api/apifixture.h"
#include "core/finals/teamprogression.h"
#include "core/finals/teamseeding.h"
#include "teamsfixture.h"

class TestTeamBrackets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void seeding_data();
    void seeding();
    void equalTeams();
    void reseedingKeepsOtherBrackets_data();
    void reseedingKeepsOtherBrackets();
    void oneRoundTicksNothing();
    void failureWritesNothing_data();
    void failureWritesNothing();
    void fromEighthsToPlacings();

private:
    int team(const QString &title, int category, int gender, int points, int tens = 0,
             int extras = 0, int nines = 0);
    // "round/pair/fn title vs opponent winer" for every row of the kind, by round (first stage
    // first), pair and fn; rounds below `upTo` only when given.
    QStringList bracket(const QString &ttype = QStringLiteral("t"), int upTo = 64);
    QString titleOf(int id) const { return id ? m_titles.value(id) : QStringLiteral("-"); }
    void tick(const QString &title, int stage);

    std::unique_ptr<TeamsFixture> fx;
    int comp = 0;
    QHash<int, QString> m_titles;
    QHash<QString, int> m_ids;
};

void TestTeamBrackets::initTestCase()
{
    SKIP_UNLESS_BACKEND_AVAILABLE();
}

void TestTeamBrackets::init()
{
    fx = std::make_unique<TeamsFixture>();
    comp = fx->db.addCompetition(QStringLiteral("Командный турнир"));
    fx->db.insert(QStringLiteral("comp_final_set"),
                  {{"comp_id", comp}, {"category", 2}, {"final_type", 2}, {"team_final_type", 0}});
    m_titles.clear();
    m_ids.clear();
}

void TestTeamBrackets::cleanup()
{
    fx.reset();
}

int TestTeamBrackets::team(const QString &title, int category, int gender, int points, int tens,
                           int extras, int nines)
{
    const int id = fx->db.insert(QStringLiteral("teams"), {{"comp_id", comp},
                                                           {"title", title},
                                                           {"city", ""},
                                                           {"category", category},
                                                           {"gender", gender},
                                                           {"ttype", gender == 2 ? "m" : "t"},
                                                           {"points", points},
                                                           {"tens", tens},
                                                           {"extras", extras},
                                                           {"nines", nines}});
    m_titles.insert(id, title);
    m_ids.insert(title, id);
    return id;
}

QStringList TestTeamBrackets::bracket(const QString &ttype, int upTo)
{
    QSqlQuery q = fx->db.exec(
        QStringLiteral("SELECT round, pair, fn, team_id, competitor, winer FROM team_rounds "
                       "WHERE comp_id = ? AND ttype = ? AND round <= ? "
                       "ORDER BY round DESC, pair, fn"),
        {comp, ttype, upTo});
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1/%2/%3 %4 vs %5 %6")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toInt())
                   .arg(q.value(2).toInt())
                   .arg(titleOf(q.value(3).toInt()), titleOf(q.value(4).toInt()))
                   .arg(q.value(5).toInt());
    return out;
}

void TestTeamBrackets::tick(const QString &title, int stage)
{
    QString error;
    QCOMPARE(
        TeamProgression::setWinner(comp, QStringLiteral("t"), m_ids.value(title), stage, &error),
        TeamProgression::Outcome::Changed);
}

// Fixture of the seeding rows: recurve men M1..M6 (600..100 points), recurve women W1..W3,
// recurve mixed X1..X3 (X3 equal to X1 but stored later), compound men C1.
void TestTeamBrackets::seeding_data()
{
    QTest::addColumn<QString>("ttype");
    QTest::addColumn<bool>("oneRound");
    QTest::addColumn<QList<QList<int>>>("brackets"); // category, gender, pairs
    QTest::addColumn<QStringList>("rows");
    using B = QList<QList<int>>;
    // clang-format off
    QTest::newRow("6 teams in 1/4") << "t" << false << B{{2, 0, 4}} << QStringList{
        "4/1/1 M1 vs - 0", "4/2/2 M2 vs - 0", "4/3/3 M3 vs M6 0", "4/3/6 M6 vs M3 0",
        "4/4/4 M4 vs M5 0", "4/4/5 M5 vs M4 0"};
    QTest::newRow("3 teams in 1/4") << "t" << false << B{{2, 1, 4}} << QStringList{
        "4/1/1 W1 vs - 0", "4/2/2 W2 vs - 0", "4/3/3 W3 vs - 0"};
    QTest::newRow("6 teams in the final") << "t" << false << B{{2, 0, 1}} << QStringList{
        "1/1/1 M1 vs M2 0", "1/1/2 M2 vs M1 0"};
    QTest::newRow("two brackets") << "t" << false << B{{2, 1, 2}, {1, 0, 1}} << QStringList{
        "2/1/1 W1 vs - 0", "2/2/2 W2 vs W3 0", "2/2/3 W3 vs W2 0",
        "1/1/1 C1 vs - 0"};
    QTest::newRow("mixed teams") << "m" << false << B{{2, 2, 2}} << QStringList{
        "2/1/1 X1 vs - 0", "2/2/2 X3 vs X2 0", "2/2/3 X2 vs X3 0"};
    QTest::newRow("mixed row under teams") << "t" << false << B{{2, 2, 2}} << QStringList{};
    QTest::newRow("one round") << "t" << true << B{} << QStringList{
        "1/0/0 M1 vs - 0", "1/0/0 M2 vs - 0", "1/0/0 M3 vs - 0", "1/0/0 W1 vs - 0",
        "1/0/0 M4 vs - 0", "1/0/0 W2 vs - 0", "1/0/0 M5 vs - 0", "1/0/0 M6 vs - 0",
        "1/0/0 W3 vs - 0", "1/0/0 C1 vs - 0"};
    // clang-format on
}

void TestTeamBrackets::seeding()
{
    QFETCH(QString, ttype);
    QFETCH(bool, oneRound);
    QFETCH(QList<QList<int>>, brackets);
    QFETCH(QStringList, rows);
    for (int i = 1; i <= 6; ++i)
        team(QStringLiteral("M%1").arg(i), 2, 0, 700 - 100 * i);
    for (int i = 1; i <= 3; ++i)
        team(QStringLiteral("W%1").arg(i), 2, 1, 350 - 100 * i);
    team(QStringLiteral("X1"), 2, 2, 500, 5);
    team(QStringLiteral("X2"), 2, 2, 400);
    team(QStringLiteral("X3"), 2, 2, 500, 5);
    team(QStringLiteral("C1"), 1, 0, 10);

    TeamSeeding::Request request;
    request.ttype = ttype;
    request.oneRound = oneRound;
    for (const QList<int> &b : brackets)
        request.brackets.append({b.at(0), b.at(1), b.at(2)});
    QString error;
    QVERIFY2(TeamSeeding::seed(comp, request, &error), qPrintable(error));
    QStringList got = bracket(ttype);
    if (oneRound) {
        // Every team of the kind is in round 1, in seeding order (points descending).
        QCOMPARE(fx->db.rows(QStringLiteral("SELECT t.title FROM team_rounds tr INNER JOIN teams t "
                                            "ON t.id = tr.team_id ORDER BY tr.id")),
                 (QStringList{"M1", "M2", "M3", "M4", "W1", "M5", "W2", "M6", "W3", "C1"}));
        got.sort();
        rows.sort();
    }
    QCOMPARE(got, rows);
    QCOMPARE(fx->db
                 .value(QStringLiteral("SELECT team_final_type FROM comp_final_set "
                                       "WHERE comp_id = ?"),
                        {comp})
                 .toInt(),
             oneRound ? 1 : 0);
    // The other kind is never touched.
    QCOMPARE(bracket(ttype == QLatin1String("t") ? QStringLiteral("m") : QStringLiteral("t")),
             QStringList());
}

// Equal points are decided by tens, inner tens and nines; teams equal in all four keep the
// order of their ids, so two seedings of the same data give the same bracket. E and C are
// equal in all four and E, stored first, has the smaller id. A table scan would hand them
// to the sort in id order anyway; an index by title hands them over as C, E (as another
// engine or query plan may), so only the id itself keeps E first.
void TestTeamBrackets::equalTeams()
{
    // MariaDB keeps the texts as TEXT columns, which an index takes by a prefix.
    fx->db.exec(TestDatabase::isMysql()
                    ? QStringLiteral("CREATE INDEX teams_by_title ON teams "
                                     "(comp_id, ttype(2), category, gender, title(16))")
                    : QStringLiteral("CREATE INDEX teams_by_title ON teams "
                                     "(comp_id, ttype, category, gender, title)"));
    team(QStringLiteral("A"), 2, 0, 100, 5, 0, 0);
    team(QStringLiteral("E"), 2, 0, 100, 5, 1, 2);
    team(QStringLiteral("B"), 2, 0, 100, 5, 1, 0);
    team(QStringLiteral("C"), 2, 0, 100, 5, 1, 2);
    team(QStringLiteral("D"), 2, 0, 100, 6, 0, 0);
    team(QStringLiteral("F"), 2, 0, 101, 0, 0, 0);
    QVERIFY(m_ids["E"] < m_ids["C"]);
    QStringList order;
    for (int id : TeamSeeding::ranking(comp, QStringLiteral("t"), 2, 0))
        order << titleOf(id);
    QCOMPARE(order, (QStringList{"F", "D", "E", "C", "B", "A"}));

    TeamSeeding::Request request;
    request.brackets = {{2, 0, 4}};
    QVERIFY(TeamSeeding::seed(comp, request));
    const QStringList first = bracket();
    QCOMPARE(first, (QStringList{"4/1/1 F vs - 0", "4/2/2 D vs - 0", "4/3/3 E vs A 0",
                                 "4/3/6 A vs E 0", "4/4/4 C vs B 0", "4/4/5 B vs C 0"}));
    QVERIFY(TeamSeeding::seed(comp, request));
    QCOMPARE(bracket(), first);
}

// Re-seeding the men's bracket replaces its entries and their end scores; the women's bracket
// of the same kind keeps its matches unless "Очистить данные" is chosen, and the mixed
// bracket keeps its matches in any case.
void TestTeamBrackets::reseedingKeepsOtherBrackets_data()
{
    QTest::addColumn<bool>("clear");
    QTest::addColumn<bool>("womenKept");
    QTest::newRow("only the bracket seeded") << false << true;
    QTest::newRow("clear the kind") << true << false;
}

void TestTeamBrackets::reseedingKeepsOtherBrackets()
{
    QFETCH(bool, clear);
    QFETCH(bool, womenKept);
    for (const char *t : {"M1", "M2", "M3", "M4"})
        team(QLatin1String(t), 2, 0, 100 - m_ids.size());
    for (const char *t : {"W1", "W2"})
        team(QLatin1String(t), 2, 1, 100 - m_ids.size());
    for (const char *t : {"X1", "X2"})
        team(QLatin1String(t), 2, 2, 100 - m_ids.size());
    TeamSeeding::Request teams;
    teams.brackets = {{2, 0, 2}, {2, 1, 1}};
    QVERIFY(TeamSeeding::seed(comp, teams));
    TeamSeeding::Request mixed;
    mixed.ttype = QStringLiteral("m");
    mixed.brackets = {{2, 2, 1}};
    QVERIFY(TeamSeeding::seed(comp, mixed));
    // Matches shot in every bracket: an end each, and the winners ticked.
    for (const QString &t : m_ids.keys())
        fx->db.insert(QStringLiteral("team_shots"), {{"comp_id", comp},
                                                     {"team_id", m_ids[t]},
                                                     {"final", t.startsWith('M') ? 2 : 1},
                                                     {"serie", 1},
                                                     {"result", 50}});
    tick(QStringLiteral("M1"), 2);
    tick(QStringLiteral("W1"), 1);
    QCOMPARE(TeamProgression::setWinner(comp, QStringLiteral("m"), m_ids["X1"], 1),
             TeamProgression::Outcome::Changed);
    const QStringList women = fx->db.rows(
        QStringLiteral("SELECT tr.round, tr.team_id, tr.winer FROM team_rounds tr INNER JOIN teams "
                       "t ON t.id = tr.team_id WHERE t.gender = 1 ORDER BY tr.id"));
    const QStringList mixedRows = bracket(QStringLiteral("m"));
    QCOMPARE(mixedRows.size(), 4); // the final and the placings

    // M4 now leads the men.
    fx->db.exec(QStringLiteral("UPDATE teams SET points = 200 WHERE id = ?"), {m_ids["M4"]});
    TeamSeeding::Request again;
    again.clear = clear;
    again.brackets = {{2, 0, 2}};
    QVERIFY(TeamSeeding::seed(comp, again));

    QCOMPARE(bracket(), (QStringList{"2/1/1 M4 vs M3 0", "2/1/4 M3 vs M4 0", "2/2/2 M1 vs M2 0",
                                     "2/2/3 M2 vs M1 0"})
                            + (womenKept ? QStringList{"1/1/1 W1 vs W2 1", "1/1/2 W2 vs W1 -1",
                                                       "0/1/1 W1 vs W2 0", "0/1/2 W2 vs W1 0"}
                                         : QStringList{}));
    // The men's old end scores are gone with their entries.
    QCOMPARE(fx->db
                 .value(QStringLiteral("SELECT COUNT(*) FROM team_shots ts INNER JOIN teams t "
                                       "ON t.id = ts.team_id WHERE t.gender = 0"))
                 .toInt(),
             0);
    QCOMPARE(fx->db
                 .value(QStringLiteral("SELECT COUNT(*) FROM team_shots ts INNER JOIN teams t "
                                       "ON t.id = ts.team_id WHERE t.gender = 1"))
                 .toInt(),
             womenKept ? 2 : 0);
    if (womenKept)
        QCOMPARE(fx->db.rows(QStringLiteral(
                     "SELECT tr.round, tr.team_id, tr.winer FROM team_rounds tr INNER JOIN teams "
                     "t ON t.id = tr.team_id WHERE t.gender = 1 ORDER BY tr.id")),
                 women);
    QCOMPARE(bracket(QStringLiteral("m")), mixedRows);
    QCOMPARE(fx->db
                 .value(QStringLiteral("SELECT COUNT(*) FROM team_shots ts INNER JOIN teams t "
                                       "ON t.id = ts.team_id WHERE t.gender = 2"))
                 .toInt(),
             2);
}

// In the one-round mode the rows have no pair: a tick finds no way on and writes nothing,
// and neither does a stage outside the bracket path.
void TestTeamBrackets::oneRoundTicksNothing()
{
    team(QStringLiteral("M1"), 2, 0, 300);
    team(QStringLiteral("M2"), 2, 0, 200);
    TeamSeeding::Request request;
    request.oneRound = true;
    QVERIFY(TeamSeeding::seed(comp, request));
    const QString before = fx->db.dump();
    QCOMPARE(TeamProgression::setWinner(comp, QStringLiteral("t"), m_ids["M1"], 1),
             TeamProgression::Outcome::Nothing);
    fx->db.exec(QStringLiteral("UPDATE team_rounds SET round = 12, pair = 1"));
    const QString moved = fx->db.dump();
    QCOMPARE(TeamProgression::setWinner(comp, QStringLiteral("t"), m_ids["M1"], 12),
             TeamProgression::Outcome::Nothing);
    QCOMPARE(fx->db.dump(), moved);
    QVERIFY(before != moved);
}

// A statement that fails rolls back the whole seeding or progression step.
void TestTeamBrackets::failureWritesNothing_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("seeding");
    QTest::newRow("seeding, insert refused") << "BEFORE INSERT ON team_rounds" << true;
    QTest::newRow("seeding, delete refused") << "BEFORE DELETE ON team_shots" << true;
    QTest::newRow("tick, insert refused") << "BEFORE INSERT ON team_rounds" << false;
    QTest::newRow("tick, update refused") << "BEFORE UPDATE ON team_rounds" << false;
}

void TestTeamBrackets::failureWritesNothing()
{
    QFETCH(QString, event);
    QFETCH(bool, seeding);
    for (int i = 1; i <= 4; ++i)
        team(QStringLiteral("M%1").arg(i), 2, 0, 100 - i);
    TeamSeeding::Request request;
    request.brackets = {{2, 0, 2}};
    QVERIFY(TeamSeeding::seed(comp, request));
    fx->db.insert(
        QStringLiteral("team_shots"),
        {{"comp_id", comp}, {"team_id", m_ids["M1"]}, {"final", 2}, {"serie", 1}, {"result", 55}});
    fx->db.exec(failTrigger(event, QStringLiteral("refused")));
    const QString before = fx->db.dump();
    QString error;
    if (seeding)
        QVERIFY(!TeamSeeding::seed(comp, request, &error));
    else
        QCOMPARE(TeamProgression::setWinner(comp, QStringLiteral("t"), m_ids["M1"], 2, &error),
                 TeamProgression::Outcome::Failed);
    QVERIFY2(error.contains(QStringLiteral("refused")), qPrintable(error));
    QCOMPARE(fx->db.dump(), before);
}

// Sixteen teams from 1/8 to the placings: a 1/8 match and the gold match decided by the
// shoot-off tick, a semifinal loser on each bronze slot; then the 1/4 winner T07 is unticked
// (everything that came of its win goes, and no row names a removed one), and T02 is ticked
// in its place and wins its semifinal.
void TestTeamBrackets::fromEighthsToPlacings()
{
    for (int i = 1; i <= 16; ++i)
        team(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), 2, 0, 1000 - i);
    TeamSeeding::Request request;
    request.brackets = {{2, 0, 8}};
    QVERIFY(TeamSeeding::seed(comp, request));
    // The butts laid out for the individual brackets are no team's targets.
    for (int pair = 1; pair <= 4; ++pair)
        fx->db.insert(QStringLiteral("final_targets"),
                      {{"comp_id", comp},
                       {"final", 4},
                       {"category", 2},
                       {"gender", 0},
                       {"pair", pair},
                       {"archer_id", 0},
                       {"target", QStringLiteral("%1a").arg(pair)}});
    auto shootOff = [&](const QString &title, int stage) {
        QCOMPARE(TeamProgression::setShootOff(comp, QStringLiteral("t"), m_ids[title], stage, true),
                 TeamProgression::Outcome::Changed);
    };
    for (const char *t : {"T01", "T02", "T03", "T04", "T05", "T06", "T07"})
        tick(QLatin1String(t), 8);
    shootOff(QStringLiteral("T09"), 8);
    for (const char *t : {"T01", "T07", "T03", "T05"})
        tick(QLatin1String(t), 4);
    tick(QStringLiteral("T05"), 2);
    tick(QStringLiteral("T03"), 2);
    shootOff(QStringLiteral("T03"), 1);
    tick(QStringLiteral("T07"), 1);
    // The shoot-off tick after the match tick adds nothing.
    shootOff(QStringLiteral("T07"), 1);

    QCOMPARE(fx->db.rows(QStringLiteral("SELECT t.title, tr.winer, tr.duel FROM team_rounds tr "
                                        "INNER JOIN teams t ON t.id = tr.team_id WHERE "
                                        "tr.round = 8 AND tr.pair = 8 ORDER BY tr.fn")),
             (QStringList{"T08|-1|-1", "T09|1|1"}));
    const QStringList stage8 = bracket(QStringLiteral("t"), 8).mid(0, 16);
    QCOMPARE(stage8.size(), 16);
    const QStringList decided{
        "4/1/1 T01 vs T09 1",  "4/1/8 T09 vs T01 -1", "4/2/2 T02 vs T07 -1", "4/2/7 T07 vs T02 1",
        "4/3/3 T03 vs T06 1",  "4/3/6 T06 vs T03 -1", "4/4/4 T04 vs T05 -1", "4/4/5 T05 vs T04 1",
        "2/1/1 T01 vs T05 -1", "2/1/4 T05 vs T01 1",  "2/2/2 T07 vs T03 -1", "2/2/3 T03 vs T07 1",
        "1/1/1 T05 vs T03 -1", "1/1/2 T03 vs T05 1",  "1/2/3 T01 vs T07 -1", "1/2/4 T07 vs T01 1",
        "0/1/1 T03 vs T05 0",  "0/1/2 T05 vs T03 0",  "0/3/3 T07 vs T01 0",  "0/3/4 T01 vs T07 0"};
    QCOMPARE(bracket(QStringLiteral("t"), 4), decided);
    QCOMPARE(fx->db
                 .value(QStringLiteral("SELECT COUNT(*) FROM team_rounds WHERE round < 8 AND "
                                       "COALESCE(target, '') <> ''"))
                 .toInt(),
             0);

    QString error;
    QCOMPARE(TeamProgression::unsetWinner(comp, QStringLiteral("t"), m_ids["T07"], 4, &error),
             TeamProgression::Outcome::Changed);
    QCOMPARE(bracket(QStringLiteral("t"), 4),
             (QStringList{"4/1/1 T01 vs T09 1", "4/1/8 T09 vs T01 -1", "4/2/2 T02 vs T07 0",
                          "4/2/7 T07 vs T02 0", "4/3/3 T03 vs T06 1", "4/3/6 T06 vs T03 -1",
                          "4/4/4 T04 vs T05 -1", "4/4/5 T05 vs T04 1", "2/1/1 T01 vs T05 -1",
                          "2/1/4 T05 vs T01 1", "2/2/3 T03 vs - 0", "1/1/1 T05 vs - 0",
                          "1/2/3 T01 vs - 0"}));
    // The first stage is as it was.
    QCOMPARE(bracket(QStringLiteral("t"), 8).mid(0, 16), stage8);

    tick(QStringLiteral("T02"), 4);
    tick(QStringLiteral("T02"), 2);
    QCOMPARE(bracket(QStringLiteral("t"), 2),
             (QStringList{"2/1/1 T01 vs T05 -1", "2/1/4 T05 vs T01 1", "2/2/2 T02 vs T03 1",
                          "2/2/3 T03 vs T02 -1", "1/1/1 T05 vs T02 0", "1/1/2 T02 vs T05 0",
                          "1/2/3 T01 vs T03 0", "1/2/4 T03 vs T01 0"}));
    QCOMPARE(bracket(QStringLiteral("t"), 4).mid(2, 2),
             (QStringList{"4/2/2 T02 vs T07 1", "4/2/7 T07 vs T02 -1"}));
}

QTEST_MAIN(TestTeamBrackets)
#include "tst_teambrackets.moc"
