// The desk under load from tablets. A 4,400-archer file (10 archived competitions and the
// open one, 400 archers each, 4 rounds of 12 series of 6 shots, every series written; WAL
// with full sync, as the program opens it); the tab view runs offscreen on the open
// competition with round 1 on screen and the HTTP routes registered in the same process, as
// in the real program. Tablets are separate client processes.
// Measured:
//  - the desk's own refresh costs (one full re-read of each table, one series patched in);
//  - latency: from sending one series POST to the round table and the results table both
//    showing its new values (one tablet, one series at a time, the desk idle in between);
//  - bursts: 50 tablets in 10 client processes POST 800 series to the round on screen,
//    each tablet waiting for an answer before its next series. Beside each burst, in the
//    same run, the floor: the same series written as bare transactions (the same deletes,
//    inserts, sum and round-row update, statements prepared once, one transaction per
//    series) on a copy of the file opened the same way. Bursts and floors alternate, so a
//    shared machine weighs on both alike; the ratio is program / floor.
//    Also: the longest stall of the desk's event loop during the burst (gaps between the
//    ticks of a 1 ms timer), and whether the shown tables equal a full re-read afterwards.
//
//   bench_desk [--runs N] [--dir DIR] [--log]
//     --runs  number of burst/floor pairs (default 3)
//     --dir   where the file and its copy are made (default: a temporary directory); a
//             tmpfs such as /dev/shm takes the disk's flushes out of both figures
//     --log   keeps the program's debug logging on (formatted, written to /dev/null)
//
//   bench_desk --tablets PORT FILE   (internal: one client process)
#include "core/api.h"
#include "core/appcontext.h"
#include "core/database.h"
#include "core/routes.h"
#include "core/seriesstore.h"
#include "scoring/maintabwidget.h"
#include "scoring/results.h"
#include "scoring/roundtable.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

// Under valgrind --tool=callgrind --instr-atstart=no only the desk's bursts are recorded.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace {

constexpr int kArchers = 400; // per competition
constexpr int kArchived = 10;
constexpr int kRounds = 4;
constexpr int kSeries = 12;
constexpr int kShots = 6;
constexpr int kProcesses = 10;
constexpr int kTablets = 50; // kTablets / kProcesses per process
constexpr int kBurst = 800;  // series per burst, kBurst / kTablets per tablet

QTextStream out(stdout);

// The monotonic clock, comparable between processes.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void must(bool ok, const QString &what)
{
    if (!ok) {
        out << "failed: " << what << "\n";
        out.flush();
        std::exit(1);
    }
}

void mustRun(QSqlQuery &q, const char *what)
{
    must(q.exec(), QLatin1String(what) + QStringLiteral(": ") + q.lastError().text());
}

// CPU time of this process's threads whose name starts with `name` ("" for the main thread),
// from the kernel's per-thread accounting: a figure that the load of a shared machine
// disturbs far less than elapsed time.
// Field 0 of the kernel's figures is the time on a CPU, field 1 the time spent runnable
// but waiting for one.
qint64 threadCpuNs(const QByteArray &name, int field = 0)
{
    qint64 total = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString &tid :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = QStringLiteral("/proc/self/task/") + tid;
        QFile comm(dir + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const bool match = name.isEmpty() ? tid == self : comm.readAll().startsWith(name);
        QFile stat(dir + QStringLiteral("/schedstat"));
        if (match && stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(field).toLongLong();
    }
    return total;
}

// ---------------------------------------------------------------- the file

int fillCompetition(int index, bool open, QVector<int> *archerIds)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO competitions (title, city, cdate, cdate2) VALUES "
                             "(?, 'Town', ?, ?)"));
    q.addBindValue(open ? QStringLiteral("Desk") : QStringLiteral("Archived %1").arg(index));
    const QString month = QStringLiteral("%1").arg(index % 12 + 1, 2, 10, QLatin1Char('0'));
    q.addBindValue(QStringLiteral("01.%1.%2").arg(month).arg(open ? 2025 : 2024));
    q.addBindValue(QStringLiteral("02.%1.%2").arg(month).arg(open ? 2025 : 2024));
    mustRun(q, "competition");
    const int comp = q.lastInsertId().toInt();
    for (int r = 1; r <= kRounds; ++r) {
        q.prepare(QStringLiteral("INSERT INTO rounds (comp_id, distance, series, shots, target, "
                                 "category, n, gender) VALUES (?,70,?,?,1,0,?,0)"));
        q.addBindValue(comp);
        q.addBindValue(kSeries);
        q.addBindValue(kSeries * kShots);
        q.addBindValue(r);
        mustRun(q, "round");
    }
    QSqlQuery archer, shot, serie, rr;
    archer.prepare(QStringLiteral("INSERT INTO archers (comp_id, lastname, firstname, category, "
                                  "gender, target) VALUES (?,?,?,?,?,?)"));
    QString shotRow = QStringLiteral(
        "INSERT INTO shots (archer_id, serie, round, result, extra_ten) VALUES (?,?,?,?,?)");
    for (int k = 1; k < kShots; ++k)
        shotRow += QStringLiteral(",(?,?,?,?,?)");
    shot.prepare(shotRow);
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
        mustRun(archer, "archer");
        const int id = archer.lastInsertId().toInt();
        if (archerIds)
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
                    for (const QVariant &b :
                         {QVariant(id), QVariant(s), QVariant(r), QVariant(v), QVariant(0)})
                        shot.addBindValue(b);
                }
                mustRun(shot, "shots");
                total += sum;
                for (const QVariant &b : {QVariant(id), QVariant(s), QVariant(r), QVariant(sum)})
                    serie.addBindValue(b);
                mustRun(serie, "serie");
            }
            for (const QVariant &b : {QVariant(id), QVariant(r), QVariant(total), QVariant(nines),
                                      QVariant(tens), QVariant(0)})
                rr.addBindValue(b);
            mustRun(rr, "round result");
        }
    }
    return comp;
}

// ---------------------------------------------------------------- the requests

struct Series
{
    int archer;
    int serie;
    int value; // every shot of the series; the sum is 6 value
};

// Six shots of `value` each, addressed as a tablet addresses them: in the path only.
QByteArray serieRequest(const Series &s, int round)
{
    QJsonArray shots;
    for (int k = 0; k < kShots; ++k)
        shots.append(
            QJsonObject{{QStringLiteral("result"), s.value}, {QStringLiteral("extra_ten"), 0}});
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("serie"), shots}}).toJson(QJsonDocument::Compact);
    return "POST /serie/" + QByteArray::number(s.archer) + '/' + QByteArray::number(s.serie) + '/'
           + QByteArray::number(round)
           + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Burst `run`: tablet t scores the 8 archers of butts 2t+1 and 2t+2, two series each of the
// round on screen (series 2 run + 1 and 2 run + 2), every shot worth `value`.
QVector<QVector<Series>> burstSeries(const QVector<int> &archers, int run, int value)
{
    QVector<QVector<Series>> perTablet(kTablets);
    const int perTabletCount = kBurst / kTablets;
    for (int t = 0; t < kTablets; ++t)
        for (int k = 0; k < perTabletCount; ++k)
            perTablet[t].append({archers.at((8 * t + k % 8) % archers.size()),
                                 1 + (2 * run + k / 8) % kSeries, value});
    return perTablet;
}

// ---------------------------------------------------------------- client processes

// One client process: its tablets connect, say "ready", wait for "go" on the standard
// input, then each sends its requests one after the other, waiting for every answer.
// Prints "done <first send ns> <last answer ns> <answered 200> <other answers>".
int runTabletProcess(quint16 port, const QString &file)
{
    QVector<QVector<QByteArray>> perTablet;
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        QDataStream in(&f);
        in >> perTablet;
    }
    struct Tablet
    {
        QTcpSocket socket;
        QByteArray buffer;
        int next = 0;
    };
    std::vector<std::unique_ptr<Tablet>> tablets;
    int connected = 0, finished = 0, answered = 0, failed = 0;
    qint64 startNs = 0, endNs = 0;
    QEventLoop loop;
    auto sendNext = [&](Tablet *t, const QVector<QByteArray> &mine) {
        if (t->next < mine.size()) {
            t->socket.write(mine.at(t->next++));
            return;
        }
        if (++finished == int(tablets.size())) {
            endNs = nowNs();
            loop.quit();
        }
    };
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    for (int i = 0; i < perTablet.size(); ++i) {
        tablets.push_back(std::make_unique<Tablet>());
        Tablet *t = tablets.back().get();
        const QVector<QByteArray> &mine = perTablet.at(i);
        QObject::connect(&t->socket, &QTcpSocket::connected, [&] {
            if (++connected == int(tablets.size())) {
                std::fputs("ready\n", stdout);
                std::fflush(stdout);
                char line[16];
                if (!std::fgets(line, sizeof line, stdin))
                    std::exit(1);
                startNs = nowNs();
                for (auto &each : tablets)
                    sendNext(each.get(), perTablet.at(int(&each - &tablets.front())));
            }
        });
        QObject::connect(&t->socket, &QTcpSocket::readyRead, [&, t] {
            t->buffer += t->socket.readAll();
            while (true) {
                const qsizetype end = t->buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = t->buffer.left(end).toLower();
                qsizetype length = 0;
                const qsizetype cl = head.indexOf("content-length:");
                if (cl >= 0)
                    length =
                        head.mid(cl + 15, head.indexOf('\n', cl) - cl - 15).trimmed().toLongLong();
                if (t->buffer.size() < end + 4 + length)
                    return;
                if (head.startsWith("http/1.1 200"))
                    ++answered;
                else
                    ++failed;
                t->buffer.remove(0, end + 4 + length);
                sendNext(t, mine);
            }
        });
        QObject::connect(&t->socket, &QTcpSocket::errorOccurred, [&] {
            std::fputs("socket error\n", stdout);
            std::exit(1);
        });
        t->socket.connectToHost(QHostAddress::LocalHost, port);
    }
    loop.exec();
    std::printf("done %lld %lld %d %d\n", static_cast<long long>(startNs),
                static_cast<long long>(endNs), answered, failed);
    std::fflush(stdout);
    return 0;
}

struct LoadResult
{
    double seconds = 0;
    double maxStallMs = 0;
    qint64 startNs = 0;
    qint64 shownNs = 0; // when `shown` first held after the last answer
    int answered = 0;
    int failed = 0;
};

// Starts one client process per entry of `perProcess` (each a list of tablets, each a list of
// requests), lets them all go at once and serves them from this thread's event loop. After the
// last answer the loop runs on until `shown` holds. A 1 ms timer measures the loop's stalls.
LoadResult runTablets(quint16 port, const QVector<QVector<QVector<QByteArray>>> &perProcess,
                      const std::function<bool()> &shown = {})
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> processes;
    int ready = 0, done = 0;
    LoadResult r;
    r.startNs = std::numeric_limits<qint64>::max();
    qint64 endNs = 0;
    QEventLoop loop;
    for (int p = 0; p < perProcess.size(); ++p) {
        const QString file = dir.filePath(QString::number(p));
        QFile f(file);
        must(f.open(QIODevice::WriteOnly), QStringLiteral("requests file"));
        QDataStream stream(&f);
        stream << perProcess.at(p);
        f.close();
        processes.push_back(std::make_unique<QProcess>());
        QProcess *proc = processes.back().get();
        proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(proc, &QProcess::readyReadStandardOutput, [&, proc] {
            while (proc->canReadLine()) {
                const QByteArray line = proc->readLine().trimmed();
                if (line == "ready") {
                    if (++ready == int(processes.size()))
                        for (auto &each : processes)
                            each->write("go\n");
                } else if (line.startsWith("done ")) {
                    const QList<QByteArray> f = line.split(' ');
                    r.startNs = std::min(r.startNs, f.at(1).toLongLong());
                    endNs = std::max(endNs, f.at(2).toLongLong());
                    r.answered += f.at(3).toInt();
                    r.failed += f.at(4).toInt();
                    ++done;
                } else {
                    out << "client: " << line << "\n";
                    out.flush();
                    std::exit(1);
                }
            }
        });
        proc->start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--tablets"), QString::number(port), file});
    }

    QTimer meter;
    meter.setTimerType(Qt::PreciseTimer);
    meter.setInterval(1);
    qint64 last = nowNs();
    bool measuring = false;
    QObject::connect(&meter, &QTimer::timeout, &loop, [&] {
        const qint64 now = nowNs();
        if (measuring)
            r.maxStallMs = std::max(r.maxStallMs, (now - last) / 1e6);
        last = now;
        measuring = ready == int(processes.size());
        if (done == int(processes.size()) && (!shown || shown())) {
            r.shownNs = now;
            loop.quit();
        }
    });
    meter.start();
    loop.exec();
    meter.stop();
    for (auto &p : processes)
        p->waitForFinished();
    r.seconds = (endNs - r.startNs) / 1e9;
    return r;
}

// Splits per-tablet series into the requests of each client process.
QVector<QVector<QVector<QByteArray>>> requestsOf(const QVector<QVector<Series>> &perTablet,
                                                 int processes, int round)
{
    QVector<QVector<QVector<QByteArray>>> perProcess(processes);
    for (int t = 0; t < perTablet.size(); ++t) {
        QVector<QByteArray> requests;
        for (const Series &s : perTablet.at(t))
            requests.append(serieRequest(s, round));
        perProcess[t % processes].append(requests);
    }
    return perProcess;
}

// ---------------------------------------------------------------- the floor

// The bare transactions of a series write on the connection `name`, statements prepared
// once: the statements the data service runs for a series (that replace one whose archer
// has a round row), taken from SeriesWriteSql, and nothing else.
class Floor
{
public:
    explicit Floor(const QString &name) : m_db(QSqlDatabase::database(name))
    {
        const auto prepare = [this](QSqlQuery &q, const QString &sql) {
            q = QSqlQuery(m_db);
            must(q.prepare(sql), sql + QStringLiteral(": ") + q.lastError().text());
        };
        prepare(m_delSeries, SeriesWriteSql::deleteSeries());
        prepare(m_delShots, SeriesWriteSql::deleteShots());
        prepare(m_insShots, SeriesWriteSql::insertShots(kShots));
        prepare(m_insSerie, SeriesWriteSql::insertSeries());
        prepare(m_sum, SeriesWriteSql::roundFigures());
        prepare(m_updRr, SeriesWriteSql::updateRoundResult());
    }

    // Writes every series, one transaction each; returns series per second.
    double write(const QVector<QVector<Series>> &perTablet, int round)
    {
        // The tablets' interleaving: one series of each tablet in turn.
        QVector<Series> all;
        for (int k = 0; k < kBurst / kTablets; ++k)
            for (const auto &tablet : perTablet)
                all.append(tablet.at(k));
        const qint64 start = nowNs();
        for (const Series &s : std::as_const(all)) {
            must(m_db.transaction(), QStringLiteral("floor: begin"));
            bind(m_delSeries, {s.archer, s.serie, round});
            bind(m_delShots, {s.archer, s.serie, round});
            QVariantList shots;
            for (int k = 0; k < kShots; ++k)
                shots << s.archer << s.serie << round << s.value << 0;
            bind(m_insShots, shots);
            bind(m_insSerie, {s.archer, s.serie, round, kShots * s.value});
            bind(m_sum, {s.archer, round, s.archer, round, s.archer, round, s.archer, round,
                         s.archer, round, s.archer, round});
            must(m_sum.next() && m_sum.value(5).toInt() == 1, QStringLiteral("floor: sum"));
            const QVariantList totals{m_sum.value(0), m_sum.value(2), m_sum.value(3),
                                      m_sum.value(4)};
            m_sum.finish();
            bind(m_updRr, totals + QVariantList{s.archer, round});
            must(m_db.commit(), QStringLiteral("floor: commit"));
        }
        return all.size() / ((nowNs() - start) / 1e9);
    }

private:
    void bind(QSqlQuery &q, const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        mustRun(q, "floor");
    }

    QSqlDatabase m_db;
    QSqlQuery m_delSeries, m_delShots, m_insShots, m_insSerie, m_sum, m_updRr;
};

// ---------------------------------------------------------------- the tables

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

QStringList snapshot(QTableWidget *t)
{
    QStringList cells;
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c)
            cells << cell(t, r, c);
    return cells;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

QString range(const QVector<double> &v, int precision = 0)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return QStringLiteral("%1–%2").arg(*lo, 0, 'f', precision).arg(*hi, 0, 'f', precision);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--tablets") == 0) {
        QCoreApplication app(argc, argv);
        return runTabletProcess(quint16(QByteArray(argv[2]).toUInt()),
                                QString::fromLocal8Bit(argv[3]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool logging = args.contains(QStringLiteral("--log"));
    const int runsAt = args.indexOf(QStringLiteral("--runs"));
    const int runs = runsAt > 0 && runsAt + 1 < args.size() ? args.at(runsAt + 1).toInt() : 3;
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

    // The file, as the program opens it; then a copy of it for the floor.
    const int dirAt = args.indexOf(QStringLiteral("--dir"));
    QTemporaryDir dir(dirAt > 0 && dirAt + 1 < args.size()
                          ? args.at(dirAt + 1) + QStringLiteral("/bench_desk-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/bench_desk-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("desk.db"));
    must(Database::openSqlite(path), QStringLiteral("open"));
    must(Database::upgrade(QSqlDatabase::database()), QStringLiteral("upgrade"));
    QElapsedTimer fillTime;
    fillTime.start();
    QVector<int> archers;
    must(QSqlDatabase::database().transaction(), QStringLiteral("begin"));
    for (int c = 0; c < kArchived; ++c)
        fillCompetition(c, false, nullptr);
    const int comp = fillCompetition(kArchived, true, &archers);
    must(QSqlDatabase::database().commit(), QStringLiteral("commit"));
    QSqlQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString copy = dir.filePath(QStringLiteral("floor.db"));
    must(QFile::copy(path, copy), QStringLiteral("copy"));
    {
        QSqlDatabase floorDb =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
        floorDb.setDatabaseName(copy);
        must(floorDb.open(), QStringLiteral("open the copy"));
        QSqlQuery q(floorDb);
        must(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next()
                 && q.value(0).toString() == QLatin1String("wal"),
             QStringLiteral("WAL on the copy"));
        must(q.exec(QStringLiteral("PRAGMA synchronous=FULL")), QStringLiteral("sync"));
    }
    const qint64 fillMs = fillTime.elapsed();
    Floor floor(QStringLiteral("floor"));

    API api;
    AppContext::instance()->api = &api;
    QHttpServer server;
    registerRoutes(server, &api);
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    must(port != 0, QStringLiteral("listen"));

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
    must(tabs.currentCompetition == comp && tabs.roundTables().size() == kRounds,
         QStringLiteral("tab view"));
    RoundTable *round1 = tabs.roundTables().first();
    Results *results = tabs.results;

    // Costs of the desk's own refreshes, for reading the figures below.
    auto costMs = [](const std::function<void()> &f) {
        QVector<double> t;
        for (int i = 0; i < 5; ++i) {
            const qint64 start = nowNs();
            f();
            t.append((nowNs() - start) / 1e6);
        }
        return median(t);
    };
    const double resultsReadMs = costMs([&] { results->updateData(); });
    const QJsonArray stored = [&] {
        QJsonArray shots;
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT result, extra_ten FROM shots WHERE archer_id = ? AND "
                                 "round = 1 AND serie = 2 ORDER BY id"));
        q.addBindValue(archers.at(7));
        mustRun(q, "shots");
        while (q.next())
            shots.append(
                QJsonObject{{"result", q.value(0).toInt()}, {"extra_ten", q.value(1).toInt()}});
        return shots;
    }();
    const double patchMs = costMs([&] { round1->serieUpdated(archers.at(7), 1, 2, stored); });
    const double roundReadMs = costMs([&] { round1->updateData(); });

    // Latency: one series at a time, the desk idle in between; done when both tables show it.
    QVector<double> latencies;
    for (int i = 0; i < 15; ++i) {
        QEventLoop idle;
        QTimer::singleShot(150, &idle, &QEventLoop::quit);
        idle.exec();
        const Series s{archers.at((i * 37) % archers.size()), 1 + i % kSeries, 1 + i % 4};
        const int roundRow = rowOf(round1, 0, s.archer);
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT COALESCE(SUM(s), 0) FROM series WHERE archer_id = ? AND "
                                 "round = 1 AND serie <> ?"));
        q.addBindValue(s.archer);
        q.addBindValue(s.serie);
        must(q.exec() && q.next(), QStringLiteral("total"));
        const QString totalText = QString::number(q.value(0).toInt() + kShots * s.value);
        q.finish();
        const QString sumText = QString::number(kShots * s.value);
        const LoadResult r = runTablets(port, {{{serieRequest(s, 1)}}}, [&] {
            return cell(round1, roundRow, s.serie + 2) == sumText
                   && cell(round1, roundRow, kSeries + 3) == totalText
                   && cell(results, rowOf(results, 2, s.archer), 3) == totalText;
        });
        must(r.failed == 0 && r.answered == 1, QStringLiteral("latency post"));
        latencies.append((r.shownNs - r.startNs) / 1e6);
    }

    // Bursts against the desk, each beside its floor on the copy.
    QVector<double> program, bare, ratios, stalls, shownAfter;
    // CPU time per series and time spent waiting for a CPU, microseconds
    QVector<double> mainCpu, writeCpu, floorCpu, mainWait, writeWait;
    int failed = 0;
    bool same = true;
    const int readsBefore = results->refreshCount();
    for (int run = 0; run < runs; ++run) {
        const int value = 1 + run % 9;
        const QVector<QVector<Series>> perTablet = burstSeries(archers, run, value);
        // Floor first on odd runs, last on even ones.
        const auto floorRun = [&] {
            const qint64 cpu = threadCpuNs({});
            bare.append(floor.write(perTablet, 1));
            floorCpu.append((threadCpuNs({}) - cpu) / 1e3 / kBurst);
        };
        if (run % 2)
            floorRun();
        const qint64 deskCpu = threadCpuNs({}), writerCpu = threadCpuNs("series writer");
        const qint64 deskWait = threadCpuNs({}, 1), writerWait = threadCpuNs("series writer", 1);
        const QString sumText = QString::number(kShots * value);
        const Series last = perTablet.last().last();
        QString lastTotal; // read once every answer is in
        CALLGRIND_START_INSTRUMENTATION;
        const LoadResult r = runTablets(port, requestsOf(perTablet, kProcesses, 1), [&] {
            // Spot checks: the first and the last series are in the round table, and the
            // results table shows the last one's round total.
            for (const Series &s : {perTablet.first().first(), last}) {
                if (cell(round1, rowOf(round1, 0, s.archer), s.serie + 2) != sumText)
                    return false;
            }
            if (lastTotal.isEmpty()) {
                QSqlQuery q;
                q.prepare(QStringLiteral(
                    "SELECT result FROM round_results WHERE archer_id = ? AND round = 1"));
                q.addBindValue(last.archer);
                must(q.exec() && q.next(), QStringLiteral("round total"));
                lastTotal = q.value(0).toString();
            }
            return cell(results, rowOf(results, 2, last.archer), 3) == lastTotal;
        });
        CALLGRIND_STOP_INSTRUMENTATION;
        mainCpu.append((threadCpuNs({}) - deskCpu) / 1e3 / kBurst);
        writeCpu.append((threadCpuNs("series writer") - writerCpu) / 1e3 / kBurst);
        mainWait.append((threadCpuNs({}, 1) - deskWait) / 1e3 / kBurst);
        writeWait.append((threadCpuNs("series writer", 1) - writerWait) / 1e3 / kBurst);
        if (run % 2 == 0)
            floorRun();
        failed += r.failed + (kBurst - r.answered - r.failed);
        program.append(kBurst / r.seconds);
        ratios.append(program.last() / bare.last());
        stalls.append(r.maxStallMs);

        // What is shown must be what a full re-read shows, once the refreshes that are due ran.
        QEventLoop settle;
        QTimer::singleShot(200, &settle, &QEventLoop::quit);
        settle.exec();
        shownAfter.append((r.shownNs - r.startNs) / 1e6);
        const QStringList shownRound = snapshot(round1), shownResults = snapshot(results);
        for (const auto &tablet : perTablet)
            for (const Series &s : tablet)
                same = same && cell(round1, rowOf(round1, 0, s.archer), s.serie + 2) == sumText;
        tabs.updateTablesData(true, false, false);
        same = same && snapshot(round1) == shownRound && snapshot(results) == shownResults;
    }
    const int resultsReads = results->refreshCount() - readsBefore - runs;

    out << "desk: " << (kArchived + 1) * kArchers << " archers in " << kArchived + 1
        << " competitions (" << kArchers << " open), " << kRounds << " rounds of " << kSeries
        << " series of " << kShots << " shots; file filled in " << fillMs
        << " ms; tab view built and shown in " << buildMs << " ms"
        << (logging ? " (logging on)" : "") << "\n";
    out << QStringLiteral(
               "one full re-read: results table %1 ms, round table %2 ms; one series patched into "
               "the round table %3 ms\n")
               .arg(resultsReadMs, 0, 'f', 1)
               .arg(roundReadMs, 0, 'f', 1)
               .arg(patchMs, 0, 'f', 2);
    out << QStringLiteral("latency, POST to both tables showing it (%1 lone series, 150 ms apart): "
                          "median %2 ms, max %3 ms\n")
               .arg(latencies.size())
               .arg(median(latencies), 0, 'f', 1)
               .arg(*std::max_element(latencies.begin(), latencies.end()), 0, 'f', 1);
    out << QStringLiteral("bursts of %1 series from %2 tablets in %3 client processes, %4 runs:\n")
               .arg(kBurst)
               .arg(kTablets)
               .arg(kProcesses)
               .arg(runs);
    for (int i = 0; i < runs; ++i)
        out << QStringLiteral("  run %1: program %2 series/s, floor %3 series/s, ratio %4, "
                              "longest stall %5 ms, all shown %6 ms after the first POST\n")
                   .arg(i + 1)
                   .arg(program.at(i), 0, 'f', 0)
                   .arg(bare.at(i), 0, 'f', 0)
                   .arg(ratios.at(i), 0, 'f', 2)
                   .arg(stalls.at(i), 0, 'f', 1)
                   .arg(shownAfter.at(i), 0, 'f', 0)
            << QStringLiteral(
                   "         per series: CPU of the desk's thread %1 µs, of the writer %2 µs, "
                   "of the floor %3 µs; waiting for a CPU: desk %4 µs, writer %5 µs\n")
                   .arg(mainCpu.at(i), 0, 'f', 0)
                   .arg(writeCpu.at(i), 0, 'f', 0)
                   .arg(floorCpu.at(i), 0, 'f', 0)
                   .arg(mainWait.at(i), 0, 'f', 0)
                   .arg(writeWait.at(i), 0, 'f', 0);
    out << QStringLiteral("  program %1 series/s, floor %2 series/s, ratio %3, longest stall %4 "
                          "ms; results re-reads during the bursts %5; failed %6\n")
               .arg(range(program), range(bare), range(ratios, 2), range(stalls, 1))
               .arg(resultsReads)
               .arg(failed);
    out << "shown tables equal a full re-read: " << (same ? "yes" : "NO") << "\n";
    out.flush();
    AppContext::instance()->api = nullptr;
    return same && failed == 0 ? 0 : 2;
}
