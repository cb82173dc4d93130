// The desk under load from tablets: the tab view runs offscreen on a 400-archer competition
// (4 rounds of 12 series of 6 shots, every series written) with the HTTP routes registered
// in the same process, as in the real program; the tablets are clients in a second thread.
// Measured:
//  - latency: from sending one series POST to the round table and the results table both
//    showing its new values (one tablet, one series at a time);
//  - a burst of 50 clients x 6 series: its rate with the desk against the same burst with
//    the data service alone (no widgets), and the longest stall of the desk's event loop
//    (gaps between the ticks of a 1 ms timer).
//
//   bench_desk [--log] [--journal MODE] [--sync LEVEL]
//     --log      keeps the program's debug logging on (formatted, written to /dev/null)
//     --journal  overrides the journal mode the program opens the file with (e.g. delete,
//                truncate, wal), --sync the synchronous level (e.g. full, normal), to
//                tell the cost of the data service's writes from the desk's own work
#include "core/api.h"
#include "core/appcontext.h"
#include "core/database.h"
#include "core/routes.h"
#include "scoring/maintabwidget.h"
#include "scoring/results.h"
#include "scoring/roundtable.h"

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
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <atomic>

// Under valgrind --tool=callgrind --instr-atstart=no only the desk's burst is recorded.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif
#include <cstdio>

namespace {

constexpr int kArchers = 400;
constexpr int kRounds = 4;
constexpr int kSeries = 12;
constexpr int kShots = 6;
constexpr int kClients = 50;
constexpr int kSeriesPerClient = 6;

QTextStream out(stdout);
QElapsedTimer monotonic; // shared by both threads (monotonic)

void must(bool ok, const char *what)
{
    if (!ok) {
        out << "failed: " << what << "\n";
        out.flush();
        std::exit(1);
    }
}

int fillCompetition(QVector<int> *archerIds)
{
    QSqlQuery q;
    must(q.exec(QStringLiteral("INSERT INTO competitions (title, city, cdate, cdate2) VALUES "
                               "('Desk', 'Town', '01.06.2024', '02.06.2024')")),
         "competition");
    const int comp = q.lastInsertId().toInt();
    for (int r = 1; r <= kRounds; ++r) {
        q.prepare(QStringLiteral("INSERT INTO rounds (comp_id, distance, series, shots, target, "
                                 "category, n, gender) VALUES (?,70,?,?,1,0,?,0)"));
        q.addBindValue(comp);
        q.addBindValue(kSeries);
        q.addBindValue(kSeries * kShots);
        q.addBindValue(r);
        must(q.exec(), "round");
    }
    QSqlQuery archer, shot, serie, rr;
    archer.prepare(QStringLiteral("INSERT INTO archers (comp_id, lastname, firstname, category, "
                                  "gender, target) VALUES (?,?,?,?,?,?)"));
    shot.prepare(QStringLiteral(
        "INSERT INTO shots (archer_id, serie, round, result, extra_ten) VALUES (?,?,?,?,?)"));
    serie.prepare(
        QStringLiteral("INSERT INTO series (archer_id, serie, round, s) VALUES (?,?,?,?)"));
    rr.prepare(QStringLiteral("INSERT INTO round_results (archer_id, round, result, nines, tens, "
                              "extra_tens) VALUES (?,?,?,?,?,?)"));
    for (int a = 0; a < kArchers; ++a) {
        archer.addBindValue(comp);
        archer.addBindValue(QStringLiteral("Lastname%1").arg(a));
        archer.addBindValue(QStringLiteral("Name%1").arg(a));
        archer.addBindValue(1 + a % 3);
        archer.addBindValue(a % 2);
        archer.addBindValue(QStringLiteral("%1%2").arg(a / 4 + 1).arg(QChar(u'a' + a % 4)));
        must(archer.exec(), "archer");
        const int id = archer.lastInsertId().toInt();
        archerIds->append(id);
        for (int r = 1; r <= kRounds; ++r) {
            int total = 0, nines = 0, tens = 0;
            for (int s = 1; s <= kSeries; ++s) {
                int sum = 0;
                for (int k = 0; k < kShots; ++k) {
                    const int v = 5 + (a + r * 7 + s * 3 + k) % 6;
                    sum += v;
                    nines += v == 9;
                    tens += v == 10;
                    shot.addBindValue(id);
                    shot.addBindValue(s);
                    shot.addBindValue(r);
                    shot.addBindValue(v);
                    shot.addBindValue(0);
                    must(shot.exec(), "shot");
                }
                total += sum;
                serie.addBindValue(id);
                serie.addBindValue(s);
                serie.addBindValue(r);
                serie.addBindValue(sum);
                must(serie.exec(), "serie");
            }
            rr.addBindValue(id);
            rr.addBindValue(r);
            rr.addBindValue(total);
            rr.addBindValue(nines);
            rr.addBindValue(tens);
            rr.addBindValue(0);
            must(rr.exec(), "round result");
        }
    }
    return comp;
}

// Six shots of value v each (v in 1..10): the series sum is 6 v.
QByteArray serieRequest(int archer, int serie, int round, int v)
{
    QJsonArray shots;
    for (int k = 0; k < kShots; ++k)
        shots.append(QJsonObject{{QStringLiteral("result"), v},
                                 {QStringLiteral("extra_ten"), 0},
                                 {QStringLiteral("serie"), serie},
                                 {QStringLiteral("round"), round}});
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("serie"), shots}}).toJson(QJsonDocument::Compact);
    return "POST /serie/" + QByteArray::number(archer) + '/' + QByteArray::number(serie) + '/'
           + QByteArray::number(round)
           + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Tablets in a second thread: `clients` keep-alive connections, each sending its own list
// of requests one after the other (a tablet waits for the answer before the next series).
class Tablets : public QObject
{
public:
    Tablets(quint16 port, QVector<QVector<QByteArray>> perClient)
        : m_port(port), m_perClient(std::move(perClient))
    {
        for (const auto &l : m_perClient)
            m_total += l.size();
    }

    void run()
    {
        startNs = monotonic.nsecsElapsed();
        for (int i = 0; i < m_perClient.size(); ++i)
            startClient(i);
    }

    std::atomic<bool> done{false};
    std::atomic<qint64> startNs{0}, endNs{0};
    std::atomic<int> answered{0}, failed{0};

private:
    struct Client
    {
        QTcpSocket *socket = nullptr;
        QByteArray buffer;
        int next = 0;
        int index = 0;
    };

    void startClient(int index)
    {
        auto *c = new Client;
        c->index = index;
        c->socket = new QTcpSocket(this);
        connect(c->socket, &QTcpSocket::connected, this, [this, c] { sendNext(c); });
        connect(c->socket, &QTcpSocket::readyRead, this, [this, c] {
            c->buffer += c->socket->readAll();
            while (true) {
                const qsizetype end = c->buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = c->buffer.left(end).toLower();
                qsizetype length = 0;
                const qsizetype cl = head.indexOf("content-length:");
                if (cl >= 0)
                    length =
                        head.mid(cl + 15, head.indexOf('\n', cl) - cl - 15).trimmed().toLongLong();
                if (c->buffer.size() < end + 4 + length)
                    return;
                if (head.startsWith("http/1.1 200"))
                    ++answered;
                else
                    ++failed;
                c->buffer.remove(0, end + 4 + length);
                sendNext(c);
            }
        });
        c->socket->connectToHost(QHostAddress::LocalHost, m_port);
    }

    void sendNext(Client *c)
    {
        const QVector<QByteArray> &mine = m_perClient.at(c->index);
        if (c->next < mine.size()) {
            c->socket->write(mine.at(c->next++));
            return;
        }
        if (answered + failed >= m_total && !done) {
            endNs = monotonic.nsecsElapsed();
            done = true;
            thread()->quit();
        }
    }

    quint16 m_port;
    QVector<QVector<QByteArray>> m_perClient;
    int m_total = 0;
};

// Runs the tablets in their own thread while this thread's event loop serves them. `tick`
// runs every millisecond in this thread (stall meter, display checks) and may end the wait
// early by returning true once `done` holds and it is satisfied.
struct LoadResult
{
    double seconds = 0;
    double maxStallMs = 0;
    qint64 startNs = 0;
    int failed = 0;
};

LoadResult runTablets(quint16 port, const QVector<QVector<QByteArray>> &perClient,
                      const std::function<bool()> &finished = {})
{
    QThread thread;
    auto *tablets = new Tablets(port, perClient);
    tablets->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, tablets, [tablets] { tablets->run(); });

    QEventLoop loop;
    QTimer meter;
    meter.setTimerType(Qt::PreciseTimer);
    meter.setInterval(1);
    qint64 last = monotonic.nsecsElapsed();
    double maxGap = 0;
    QObject::connect(&meter, &QTimer::timeout, &loop, [&] {
        const qint64 now = monotonic.nsecsElapsed();
        maxGap = std::max(maxGap, (now - last) / 1e6);
        last = now;
        if (tablets->done && (!finished || finished()))
            loop.quit();
    });
    meter.start();
    thread.start();
    loop.exec();
    meter.stop();
    thread.wait();
    LoadResult r;
    r.seconds = (tablets->endNs - tablets->startNs) / 1e9;
    r.startNs = tablets->startNs;
    r.maxStallMs = maxGap;
    r.failed = tablets->failed;
    delete tablets;
    return r;
}

int rowOf(QTableWidget *t, int idColumn, int id)
{
    const QString text = QString::number(id);
    for (int r = 0; r < t->rowCount(); ++r) {
        const QTableWidgetItem *it = t->item(r, idColumn);
        if (it && it->text() == text)
            return r;
    }
    return -1;
}

QString cell(QTableWidget *t, int row, int column)
{
    const QTableWidgetItem *it = row >= 0 ? t->item(row, column) : nullptr;
    return it ? it->text() : QString();
}

// The burst: client c sends its 6 series for archer c*8, series 1..6 of round `round`.
QVector<QVector<QByteArray>> burst(const QVector<int> &archers, int round, int v)
{
    QVector<QVector<QByteArray>> perClient(kClients);
    for (int c = 0; c < kClients; ++c)
        for (int s = 1; s <= kSeriesPerClient; ++s)
            perClient[c].append(serieRequest(archers.at(c * 8 % archers.size()), s, round, v));
    return perClient;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool logging = app.arguments().contains(QStringLiteral("--log"));
    if (logging) {
        // The program logs at every step; here it goes nowhere, but is still formatted.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &msg) {
            static FILE *sink = std::fopen("/dev/null", "w");
            std::fputs(qPrintable(msg), sink);
        });
    } else {
        QLoggingCategory::setFilterRules(
            QStringLiteral("default.debug=false\ndefault.warning=false"));
    }
    monotonic.start();

    QTemporaryDir dir;
    must(Database::openSqlite(dir.filePath(QStringLiteral("desk.db"))), "open");
    must(Database::upgrade(QSqlDatabase::database()), "upgrade");
    // --journal MODE and --sync LEVEL override the program's own choice, to compare them.
    const QStringList args = app.arguments();
    const int journalAt = args.indexOf(QStringLiteral("--journal"));
    const int syncAt = args.indexOf(QStringLiteral("--sync"));
    QString journal = QStringLiteral("default");
    if (journalAt > 0 && journalAt + 1 < args.size()) {
        journal = args.at(journalAt + 1);
        QSqlQuery(QStringLiteral("PRAGMA journal_mode=") + journal);
    }
    if (syncAt > 0 && syncAt + 1 < args.size())
        QSqlQuery(QStringLiteral("PRAGMA synchronous=") + args.at(syncAt + 1));
    QVector<int> archers;
    QSqlDatabase::database().transaction();
    const int comp = fillCompetition(&archers);
    QSqlDatabase::database().commit();

    API api;
    AppContext::instance()->api = &api;
    QHttpServer server;
    registerRoutes(server, &api);
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    must(port != 0, "listen");
    api.archers(comp, 0);

    // The data service alone: the same burst with no desk at all (warm-up first).
    runTablets(port, burst(archers, 4, 3));
    const LoadResult alone = runTablets(port, burst(archers, 4, 4));

    // The desk: the tab view shown offscreen with round 1 on screen.
    QLabel status;
    QSqlDatabase handle = QSqlDatabase::database();
    QElapsedTimer build;
    build.start();
    MainTabWidget tabs(nullptr, &api, nullptr, &status, &handle);
    tabs.resize(1400, 900);
    tabs.show();
    tabs.setCurrentIndex(1);
    tabs.personalRounds()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    const qint64 buildMs = build.elapsed();
    must(tabs.currentCompetition == comp && tabs.roundTables().size() == kRounds, "tab view");
    RoundTable *round1 = tabs.roundTables().first();
    Results *results = tabs.results;

    // Costs of the desk's own refreshes, for reading the figures below.
    auto costMs = [](const std::function<void()> &f) {
        QVector<double> t;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer e;
            e.start();
            f();
            t.append(e.nsecsElapsed() / 1e6);
        }
        return median(t);
    };
    const double resultsReadMs = costMs([&] { results->updateData(); });
    // A patch with the series as stored (the table must keep matching the database).
    const QJsonArray stored = [&] {
        QJsonArray shots;
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT result, extra_ten FROM shots WHERE archer_id = ? AND "
                                 "round = 1 AND serie = 2 ORDER BY id"));
        q.addBindValue(archers.at(7));
        must(q.exec(), "shots");
        while (q.next())
            shots.append(QJsonObject{{"result", q.value(0).toInt()},
                                     {"extra_ten", q.value(1).toInt()},
                                     {"serie", 2},
                                     {"round", 1}});
        return shots;
    }();
    const double patchMs = costMs([&] { round1->serieUpdated(archers.at(7), 1, 2, stored); });
    const double roundReadMs = costMs([&] { round1->updateData(); });

    // Latency: one series at a time; done when both tables show its values.
    QVector<double> latencies;
    double latencyStall = 0;
    for (int i = 0; i < 25; ++i) {
        // A tablet sends a series now and then: leave the desk idle between two samples.
        QEventLoop idle;
        QTimer::singleShot(150, &idle, &QEventLoop::quit);
        idle.exec();
        const int archer = archers.at((i * 37) % archers.size());
        const int serie = 1 + i % kSeries;
        const int v = 1 + (i % 4); // series sum 6 v, unlike any stored one
        const int roundRow = rowOf(round1, 0, archer);
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT COALESCE(SUM(s), 0) FROM series WHERE archer_id = ? AND "
                                 "round = 1 AND serie <> ?"));
        q.addBindValue(archer);
        q.addBindValue(serie);
        must(q.exec() && q.next(), "total");
        const QString totalText = QString::number(q.value(0).toInt() + 6 * v);
        q.finish();
        const QString sumText = QString::number(6 * v);
        qint64 shownNs = 0;
        const LoadResult r = runTablets(port, {{serieRequest(archer, serie, 1, v)}}, [&] {
            if (!shownNs && cell(round1, roundRow, serie + 2) == sumText
                && cell(round1, roundRow, kSeries + 3) == totalText
                && cell(results, rowOf(results, 2, archer), 3) == totalText)
                shownNs = monotonic.nsecsElapsed();
            return shownNs != 0;
        });
        must(r.failed == 0, "latency post");
        latencies.append((shownNs - r.startNs) / 1e6);
        latencyStall = std::max(latencyStall, r.maxStallMs);
    }

    // The burst against the desk, on the round on screen. Done when every series is shown.
    const int v = 9;
    const QVector<QVector<QByteArray>> requests = burst(archers, 1, v);
    const int resultsReadsBefore = results->refreshCount();
    qint64 drainedNs = 0;
    CALLGRIND_START_INSTRUMENTATION;
    const LoadResult desk = runTablets(port, requests, [&] {
        for (int c = 0; c < kClients; ++c) {
            const int row = rowOf(round1, 0, archers.at(c * 8 % archers.size()));
            for (int s = 1; s <= kSeriesPerClient; ++s)
                if (cell(round1, row, s + 2) != QString::number(6 * v))
                    return false;
        }
        if (results->refreshCount() == resultsReadsBefore)
            return false;
        drainedNs = monotonic.nsecsElapsed();
        return true;
    });
    CALLGRIND_STOP_INSTRUMENTATION;
    const int resultsReads = results->refreshCount() - resultsReadsBefore;
    QCoreApplication::processEvents();

    // What is shown must be what a full re-read shows.
    auto snapshot = [](QTableWidget *t) {
        QStringList cells;
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                cells << cell(t, r, c);
        return cells;
    };
    const QStringList shownRound = snapshot(round1), shownResults = snapshot(results);
    tabs.updateTablesData(true, false, false);
    const bool same = snapshot(round1) == shownRound && snapshot(results) == shownResults;

    const int total = kClients * kSeriesPerClient;
    out << "desk: " << kArchers << " archers, " << kRounds << " rounds of " << kSeries
        << " series of " << kShots << " shots; tab view built and shown in " << buildMs << " ms"
        << (logging ? " (logging on)" : "") << " (journal " << journal << ")"
        << "\n";
    out << QStringLiteral(
               "one full re-read: results table %1 ms, round table %2 ms; one series patched into "
               "the round table %3 ms\n")
               .arg(resultsReadMs, 0, 'f', 1)
               .arg(roundReadMs, 0, 'f', 1)
               .arg(patchMs, 0, 'f', 2);
    out << QStringLiteral("latency, POST to both tables showing it (25 lone series, 150 ms apart): "
                          "median %1 ms, max %2 ms, "
                          "longest stall %3 ms\n")
               .arg(median(latencies), 0, 'f', 1)
               .arg(*std::max_element(latencies.begin(), latencies.end()), 0, 'f', 1)
               .arg(latencyStall, 0, 'f', 1);
    out << QStringLiteral("burst of %1 clients x %2 series (%3 POSTs):\n")
               .arg(kClients)
               .arg(kSeriesPerClient)
               .arg(total);
    out << QStringLiteral("  data service alone   %1 series/s   longest stall %2 ms\n")
               .arg(total / alone.seconds, 0, 'f', 0)
               .arg(alone.maxStallMs, 0, 'f', 1);
    out << QStringLiteral("  with the desk        %1 series/s   longest stall %2 ms   ratio %3   "
                          "all shown %4 ms after the first POST, results re-reads %5, failed %6\n")
               .arg(total / desk.seconds, 0, 'f', 0)
               .arg(desk.maxStallMs, 0, 'f', 1)
               .arg(alone.seconds > 0 ? desk.seconds / alone.seconds : 0, 0, 'f', 2)
               .arg((drainedNs - desk.startNs) / 1e6, 0, 'f', 1)
               .arg(resultsReads)
               .arg(desk.failed + alone.failed);
    out << "shown tables equal a full re-read: " << (same ? "yes" : "NO") << "\n";
    out.flush();
    AppContext::instance()->api = nullptr;
    return same ? 0 : 2;
}
