// Teams against the bare database work they stand on, on a 400-archer competition in 8
// division/gender groups of 50 (one round of 10 series of 3 shots, 5 series stored for every
// archer), with 40 teams of three (5 per group) and 16 mixed teams (4 per division):
//  - the figures of every team recomputed at once, beside a bare read of the same member
//    rows summed in the program;
//  - the recomputation that follows a burst of 200 tablet series (the teams of each series'
//    archer, series by series), beside bare reads of the same members' rows;
//  - the seeding of every team and mixed-team bracket, beside a bare read of the same
//    rankings and bare inserts of the same rows in one transaction;
//  - the desk: the tab view offscreen with the team list on screen and the team stage tables
//    built, while 20 tablets (a second thread) send the 200 series over HTTP; the longest
//    stall of its event loop (gaps between the ticks of a 1 ms timer), and whether the list
//    then shows what a full re-read shows.
// The file is opened as the program opens it (WAL, synchronous=FULL).
//
//   bench_teams [--runs N]
#include "scoring/teams.h"
#include "benchcommon.h"
#include "core/api.h"
#include "core/appcontext.h"
#include "core/finals/bracket.h"
#include "core/finals/teampoints.h"
#include "core/finals/teamseeding.h"
#include "core/routes.h"
#include "core/sql.h"
#include "finals/teamround.h"
#include "scoring/maintabwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

constexpr int kGroupSize = 50;
constexpr int kSeries = 10;
constexpr int kShots = 3;
constexpr int kStored = 5; // series stored per archer before the burst
constexpr int kTablets = 20;
constexpr int kSeriesPerTablet = 10;

using namespace Bench;

QElapsedTimer monotonic;

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

struct Fixture
{
    int comp = 0;
    QList<int> divisionIds;
    QList<int> members; // archers that belong to a team or a mixed team
};

Fixture fill()
{
    Fixture f;
    QSqlQuery q;
    must(q.exec(QStringLiteral("INSERT INTO divizions (name, shortname, editable, od, one_gender)"
                               " VALUES ('Арбалет', 'АР', 1, 3, 0)")),
         "division");
    must(q.exec(QStringLiteral("INSERT INTO competitions (title, city, cdate, cdate2, teams, mixes)"
                               " VALUES ('Teams', 'Town', '01.06.2024', '02.06.2024', 1, 1)")),
         "competition");
    f.comp = q.lastInsertId().toInt();
    must(q.exec(QStringLiteral("INSERT INTO rounds (comp_id, distance, series, shots, target, "
                               "category, n, gender) VALUES (%1, 18, %2, %3, 1, 0, 1, 0)")
                    .arg(f.comp)
                    .arg(kSeries)
                    .arg(kShots)),
         "round");
    for (const DivizionRecord &d : AppContext::instance()->divizions(true))
        f.divisionIds << d.value(QStringLiteral("id")).toInt();

    QSqlQuery archer, shot, serie, rr, team, member;
    archer.prepare(QStringLiteral("INSERT INTO archers (comp_id, lastname, firstname, category, "
                                  "gender, target) VALUES (?,?,?,?,?,?)"));
    shot.prepare(QStringLiteral(
        "INSERT INTO shots (archer_id, serie, round, result, extra_ten) VALUES (?,?,1,?,?)"));
    serie.prepare(
        QStringLiteral("INSERT INTO series (archer_id, serie, round, s) VALUES (?,?,1,?)"));
    rr.prepare(QStringLiteral("INSERT INTO round_results (archer_id, round, result, nines, tens, "
                              "extra_tens) VALUES (?,1,?,?,?,?)"));
    team.prepare(QStringLiteral("INSERT INTO teams (comp_id, title, city, category, gender, ttype)"
                                " VALUES (?,?,'',?,?,?)"));
    member.prepare(
        QStringLiteral("INSERT INTO team_members (comp_id, team_id, archer_id) VALUES (?,?,?)"));
    auto addTeam = [&](const QString &title, int category, int gender, const QList<int> &ids) {
        team.addBindValue(f.comp);
        team.addBindValue(title);
        team.addBindValue(category);
        team.addBindValue(gender);
        team.addBindValue(gender == 2 ? QStringLiteral("m") : QStringLiteral("t"));
        must(team.exec(), "team");
        const int id = team.lastInsertId().toInt();
        for (int a : ids) {
            member.addBindValue(f.comp);
            member.addBindValue(id);
            member.addBindValue(a);
            must(member.exec(), "member");
            f.members << a;
        }
    };

    int n = 0;
    for (int category : std::as_const(f.divisionIds)) {
        QList<int> byGender[2];
        for (int g = 0; g < 2; ++g) {
            for (int i = 0; i < kGroupSize; ++i, ++n) {
                archer.addBindValue(f.comp);
                archer.addBindValue(QStringLiteral("Lastname%1").arg(n));
                archer.addBindValue(QStringLiteral("Name%1").arg(n));
                archer.addBindValue(category);
                archer.addBindValue(g);
                archer.addBindValue(QStringLiteral("%1%2").arg(n / 4 + 1).arg(QChar(u'a' + n % 4)));
                must(archer.exec(), "archer");
                const int id = archer.lastInsertId().toInt();
                byGender[g] << id;
                int total = 0, nines = 0, tens = 0, x = 0;
                for (int s = 1; s <= kStored; ++s) {
                    int sum = 0;
                    for (int k = 0; k < kShots; ++k) {
                        const int v = 6 + (n + s * 3 + k) % 6; // 6..11, 11 an inner ten
                        const int result = std::min(v, 10);
                        sum += result;
                        nines += result == 9;
                        tens += result == 10;
                        x += v == 11;
                        shot.addBindValue(id);
                        shot.addBindValue(s);
                        shot.addBindValue(result);
                        shot.addBindValue(v == 11 ? 1 : 0);
                        must(shot.exec(), "shot");
                    }
                    total += sum;
                    serie.addBindValue(id);
                    serie.addBindValue(s);
                    serie.addBindValue(sum);
                    must(serie.exec(), "serie");
                }
                rr.addBindValue(id);
                rr.addBindValue(total);
                rr.addBindValue(nines);
                rr.addBindValue(tens);
                rr.addBindValue(x);
                must(rr.exec(), "round result");
            }
            for (int t = 0; t < 5; ++t)
                addTeam(QStringLiteral("Team %1-%2-%3").arg(category).arg(g).arg(t), category, g,
                        byGender[g].mid(t * 3, 3));
        }
        for (int t = 0; t < 4; ++t)
            addTeam(QStringLiteral("Mixed %1-%2").arg(category).arg(t), category, 2,
                    {byGender[0].at(20 + t), byGender[1].at(20 + t)});
    }
    return f;
}

// The member rows that the figures of the given teams are made of, read bare and summed.
qint64 bareMemberRead(int comp, const QList<int> &teams)
{
    QString sql = QStringLiteral(
        "SELECT tm.team_id, rr.result, rr.tens, rr.extra_tens, rr.nines FROM team_members tm "
        "INNER JOIN archers a ON a.id = tm.archer_id INNER JOIN round_results rr ON "
        "rr.archer_id = tm.archer_id WHERE a.comp_id = ?");
    QVariantList binds{comp};
    if (!teams.isEmpty()) {
        sql += QStringLiteral(" AND tm.team_id IN (");
        for (int i = 0; i < teams.size(); ++i) {
            sql += i ? QStringLiteral(",?") : QStringLiteral("?");
            binds << teams.at(i);
        }
        sql += QLatin1Char(')');
    }
    QSqlQuery q = Sql::prepared(sql, binds);
    must(Sql::run(q), "bare member read");
    qint64 sum = 0;
    while (q.next())
        sum += q.value(1).toLongLong() + q.value(2).toLongLong() + q.value(3).toLongLong()
               + q.value(4).toLongLong();
    return sum;
}

// The team and member rows that the figures of an archer's teams are made of, read bare.
qint64 bareTeamsOfArcherRead(int archer)
{
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT t.id, t.points, t.tens, t.extras, t.nines, rr.result, rr.tens, "
                       "rr.extra_tens, rr.nines FROM teams t INNER JOIN team_members tm ON "
                       "tm.team_id = t.id INNER JOIN round_results rr ON rr.archer_id = "
                       "tm.archer_id WHERE t.id IN (SELECT team_id FROM team_members WHERE "
                       "archer_id = ?)"),
        {archer});
    must(Sql::run(q), "bare read");
    qint64 sum = 0;
    while (q.next())
        sum += q.value(5).toLongLong();
    return sum;
}

QByteArray serieRequest(int archer, int serie, int v)
{
    QJsonArray shots;
    for (int k = 0; k < kShots; ++k)
        shots.append(QJsonObject{{QStringLiteral("result"), v}, {QStringLiteral("extra_ten"), 0}});
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("serie"), shots}}).toJson(QJsonDocument::Compact);
    return "POST /serie/" + QByteArray::number(archer) + '/' + QByteArray::number(serie)
           + "/1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
             "Content-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Tablets in a second thread: one keep-alive connection each, sending its series one after
// the other (a tablet waits for the answer before the next one).
class Tablets : public QObject
{
public:
    Tablets(quint16 port, QList<QList<QByteArray>> perTablet)
        : m_port(port), m_perTablet(std::move(perTablet))
    {}

    void run()
    {
        for (int i = 0; i < m_perTablet.size(); ++i) {
            auto *socket = new QTcpSocket(this);
            auto next = std::make_shared<int>(0);
            auto buffer = std::make_shared<QByteArray>();
            auto send = [this, socket, next, i] {
                if (*next < m_perTablet.at(i).size())
                    socket->write(m_perTablet.at(i).at((*next)++));
                else if (++m_finished == m_perTablet.size())
                    done = true;
            };
            connect(socket, &QTcpSocket::connected, this, send);
            connect(socket, &QTcpSocket::readyRead, this, [socket, buffer, send, this] {
                *buffer += socket->readAll();
                // One answer per request; its body is small and follows the header.
                while (true) {
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = buffer->left(end).toLower();
                    const qsizetype cl = head.indexOf("content-length:");
                    const qsizetype length =
                        cl < 0 ? 0
                               : head.mid(cl + 15, head.indexOf('\n', cl) - cl - 15)
                                     .trimmed()
                                     .toLongLong();
                    if (buffer->size() < end + 4 + length)
                        return;
                    if (!head.startsWith("http/1.1 200"))
                        ++failed;
                    buffer->remove(0, end + 4 + length);
                    send();
                }
            });
            socket->connectToHost(QHostAddress::LocalHost, m_port);
        }
    }

    std::atomic<bool> done{false};
    std::atomic<int> failed{0};

private:
    quint16 m_port;
    QList<QList<QByteArray>> m_perTablet;
    int m_finished = 0;
};

// Runs the tablets while this thread's event loop serves them; returns the longest gap
// between two ticks of a 1 ms timer, in ms.
double serveTablets(quint16 port, const QList<QList<QByteArray>> &perTablet, int *failed)
{
    QThread thread;
    auto *tablets = new Tablets(port, perTablet);
    tablets->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, tablets, [tablets] { tablets->run(); });
    QEventLoop loop;
    QTimer meter;
    meter.setTimerType(Qt::PreciseTimer);
    meter.setInterval(1);
    qint64 last = monotonic.nsecsElapsed();
    double maxGap = 0;
    int settle = 0;
    QObject::connect(&meter, &QTimer::timeout, &loop, [&] {
        const qint64 now = monotonic.nsecsElapsed();
        maxGap = std::max(maxGap, (now - last) / 1e6);
        last = now;
        // Some more ticks once the tablets are done, for the coalesced refreshes.
        if (tablets->done && ++settle > 50)
            loop.quit();
    });
    meter.start();
    thread.start();
    loop.exec();
    meter.stop();
    thread.quit();
    thread.wait();
    *failed = tablets->failed;
    delete tablets;
    return maxGap;
}

QStringList cells(QTableWidget *t)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c)
            out << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.warning=false"));
    monotonic.start();
    const QStringList args = app.arguments();
    const int runs = runsOption(args);

    QTemporaryDir dir;
    const QString file = openDatabase(dir);
    QSqlDatabase db = QSqlDatabase::database();
    out << "database: " << file << " (as the program opens it: WAL, synchronous=FULL)\n";

    db.transaction();
    const Fixture f = fill();
    db.commit();
    must(TeamPoints::recomputeCompetition(f.comp), "figures");
    out << "fixture: 400 archers in 8 groups, 40 teams, 16 mixed teams, " << kStored
        << " series of " << kShots << " shots stored per archer\n";

    // ---- the figures after bursts of 200 series: every team at once after the burst, and
    // series by series as the program does (the teams of each series' archer)
    QList<int> burstArchers;
    for (int i = 0; i < kTablets * kSeriesPerTablet; ++i)
        burstArchers << f.members.at((i * 7) % f.members.size());
    API api;
    AppContext::instance()->api = &api;
    int value = 6;
    auto storeBurst = [&] {
        // Every run stores other values, so every team's figures change.
        value = value == 10 ? 6 : value + 1;
        QJsonArray shots;
        for (int k = 0; k < kShots; ++k)
            shots.append(
                QJsonObject{{QStringLiteral("result"), value}, {QStringLiteral("extra_ten"), 0}});
        for (int i = 0; i < burstArchers.size(); ++i)
            must(api.serie(burstArchers.at(i), kStored + 1 + i % 5, 1, shots), "series");
    };
    // The work the series write adds to each series (the archer's teams recomputed), timed
    // series by series on its own after the burst: the same statements, inside a transaction.
    qint64 longestFollowNs = 0;
    auto followBurst = [&] {
        Sql::Transaction tx;
        for (int a : burstArchers) {
            QElapsedTimer t;
            t.start();
            QString e;
            must(TeamPoints::recomputeTeamsOf(a, nullptr, &e), "teams of a series");
            longestFollowNs = std::max(longestFollowNs, t.nsecsElapsed());
        }
        must(tx.commit(), "follow-up commit");
    };
    QList<double> all, allBare, allBareWrite, follow, followBare;
    for (int run = 0; run < runs; ++run) {
        storeBurst();
        follow << timeMs(followBurst);
        followBare << timeMs([&] {
            for (int a : burstArchers)
                bareTeamsOfArcherRead(a);
        });
        // Every team's figures changed with the burst: restore the stale ones, recompute all.
        must(Sql::exec(QStringLiteral("UPDATE teams SET points = 0 WHERE comp_id = ?"), {f.comp}),
             "stale");
        all << timeMs([&] { must(TeamPoints::recomputeCompetition(f.comp), "recompute"); });
        allBare << timeMs([&] { bareMemberRead(f.comp, {}); });
        must(Sql::exec(QStringLiteral("UPDATE teams SET points = 0 WHERE comp_id = ?"), {f.comp}),
             "stale");
        allBareWrite << timeMs([&] {
            Sql::Transaction tx;
            bareMemberRead(f.comp, {});
            QSqlQuery update = Sql::prepared(
                QStringLiteral("UPDATE teams SET points = ?, tens = ?, extras = ?, nines = ? "
                               "WHERE id = ?"),
                {}, tx.database());
            QSqlQuery ids =
                Sql::prepared(QStringLiteral("SELECT id FROM teams WHERE comp_id = ?"), {f.comp});
            must(Sql::run(ids), "ids");
            while (ids.next()) {
                for (const QVariant &v : QVariantList{1, 2, 3, 4, ids.value(0)})
                    update.addBindValue(v);
                tx.run(update);
            }
            must(tx.commit(), "bare writes");
        });
        must(TeamPoints::recomputeCompetition(f.comp), "recompute");
    }
    QList<double> plain;
    for (int run = 0; run < std::min(runs, 5); ++run)
        plain << timeMs(storeBurst);

    // ---- seeding of every bracket of both kinds
    TeamSeeding::Request teams, mixed;
    mixed.ttype = QStringLiteral("m");
    QList<TeamSeeding::Request::Bracket> *targets[] = {&teams.brackets, &mixed.brackets};
    for (const TeamSeeding::Group &g : TeamSeeding::groups(f.comp, f.divisionIds))
        targets[g.gender == 2 ? 1 : 0]->append(
            {g.category, g.gender, Bracket::pairsAtIndex(Bracket::preselectedIndex(g.count))});
    QList<double> seeding, seedBareRead, seedBareInsert;
    for (int run = 0; run < runs; ++run) {
        seeding << timeMs([&] {
            must(TeamSeeding::seed(f.comp, teams), "seed teams");
            must(TeamSeeding::seed(f.comp, mixed), "seed mixed");
        });
        QList<QVariantList> rows;
        seedBareRead << timeMs([&] {
            for (const TeamSeeding::Request *r : {&teams, &mixed})
                for (const TeamSeeding::Request::Bracket &b : r->brackets) {
                    QSqlQuery q = Sql::prepared(
                        QStringLiteral("SELECT id FROM teams WHERE comp_id = ? AND ttype = ? AND "
                                       "category = ? AND gender = ? ORDER BY points DESC"),
                        {f.comp, r->ttype, b.category, b.gender});
                    must(Sql::run(q), "bare ranking");
                    QList<int> ids;
                    while (q.next())
                        ids << q.value(0).toInt();
                    for (const Bracket::Seeded &s : Bracket::seedBracket(ids, b.pairs))
                        rows.append(
                            {f.comp, s.id, b.pairs, 0, s.seed, r->ttype, s.pair, s.competitor});
                }
        });
        seedBareInsert << timeMs([&] {
            Sql::Transaction tx;
            tx.exec(QStringLiteral("DELETE FROM team_rounds WHERE comp_id = ?"), {f.comp});
            QSqlQuery insert = Sql::prepared(
                QStringLiteral("INSERT INTO team_rounds (comp_id, team_id, round, result, fn, "
                               "ttype, pair, competitor) VALUES (?,?,?,?,?,?,?,?)"),
                {}, tx.database());
            for (const QVariantList &row : std::as_const(rows)) {
                for (const QVariant &v : row)
                    insert.addBindValue(v);
                tx.run(insert);
            }
            must(tx.commit(), "bare inserts");
        });
    }
    must(TeamSeeding::seed(f.comp, teams) && TeamSeeding::seed(f.comp, mixed), "seed");

    // ---- the desk with the team tabs open while tablets send the burst, beside the same
    // burst against the data service alone
    QHttpServer server;
    registerRoutes(server, &api);
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    must(port != 0, "listen");
    QList<QList<QByteArray>> perTablet(kTablets), again(kTablets);
    for (int i = 0; i < kTablets * kSeriesPerTablet; ++i) {
        perTablet[i % kTablets] << serieRequest(burstArchers.at(i), kStored + 1 + i % 5, 10);
        again[i % kTablets] << serieRequest(burstArchers.at(i), kStored + 1 + i % 5, 9);
    }
    int failedAlone = 0;
    QElapsedTimer burst;
    burst.start();
    const double stallAlone = serveTablets(port, perTablet, &failedAlone);
    const double aloneMs = burst.nsecsElapsed() / 1e6;

    MainTabWidget::teamRoundFactory = [](QWidget *parent, int stage, int mix) -> TeamStageTable * {
        return new TeamRound(parent, stage, mix);
    };
    QLabel status;
    QSqlDatabase handle = QSqlDatabase::database();
    MainTabWidget tabs(nullptr, &api, nullptr, &status, &handle);
    tabs.resize(1400, 800);
    tabs.show();
    tabs.setCurrentWidget(tabs.teamRounds());
    tabs.teamRounds()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    must(tabs.teamStageTables().size() > 0, "team stage tables");
    const double listsMs = timeMs([&] {
        tabs.teams->updateData();
        tabs.mixTeams->updateData();
    });

    int failed = 0;
    burst.restart();
    const double stall = serveTablets(port, again, &failed);
    const double burstMs = burst.nsecsElapsed() / 1e6;
    const QStringList shown = cells(tabs.teams) + cells(tabs.mixTeams);
    tabs.updateTablesData(false, false, true);
    const bool same = shown == cells(tabs.teams) + cells(tabs.mixTeams);

    auto line = [](const QString &what, double ms, double bare) {
        out << QStringLiteral("%1 %2 ms   bare %3 ms   ratio %4\n")
                   .arg(what, -46)
                   .arg(ms, 7, 'f', 2)
                   .arg(bare, 7, 'f', 2)
                   .arg(bare > 0 ? ms / bare : 0, 0, 'f', 2);
    };
    out << "medians of " << runs << " runs:\n";
    line(QStringLiteral("every team's figures after 200 series"), median(all), median(allBare));
    line(QStringLiteral("  the same, bare read and 56 bare updates"), median(all),
         median(allBareWrite));
    line(QStringLiteral("teams of each of 200 series, as they come"), median(follow),
         median(followBare));
    out << QStringLiteral("  (the 200 series themselves, stored by the data service with the "
                          "teams following: %1 ms; the longest single follow-up %2 ms)\n")
               .arg(median(plain), 0, 'f', 1)
               .arg(longestFollowNs / 1e6, 0, 'f', 2);
    line(QStringLiteral("seeding every team and mixed bracket"), median(seeding),
         median(seedBareRead) + median(seedBareInsert));
    out << QStringLiteral("%1 tablets x %2 series over HTTP:\n")
               .arg(kTablets)
               .arg(kSeriesPerTablet);
    out << QStringLiteral("  data service alone               %1 ms, longest stall %2 ms\n")
               .arg(aloneMs, 0, 'f', 0)
               .arg(stallAlone, 0, 'f', 1);
    out << QStringLiteral("  desk with the team tabs open     %1 ms, longest stall %2 ms, "
                          "failed %3 (both team lists re-read in %4 ms)\n")
               .arg(burstMs, 0, 'f', 0)
               .arg(stall, 0, 'f', 1)
               .arg(failed + failedAlone)
               .arg(listsMs, 0, 'f', 1);
    out << "team lists equal a full re-read: " << (same ? "yes" : "NO") << "\n";
    out.flush();
    AppContext::instance()->api = nullptr;
    return 0;
}
