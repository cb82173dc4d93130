// Measures the data service against the bare database work it stands on:
//  - series writes per second through API::serie and through HTTP (50 concurrent clients
//    on 127.0.0.1, server in the main thread), each beside the bare SQLite transaction;
//  - GET /archers/<id> beside a bare read of the same rows.
// Usage: bench_dataservice [--wal] [--writes N]
//   --wal  synchronous=NORMAL on top of the write-ahead log the program uses (FULL)
#include "core/api.h"
#include "core/database.h"
#include "core/routes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QVector>

#include <algorithm>
#include <atomic>

namespace {

// Fills a temporary SQLite file with competitions and times numbered writes and whole-competition
// reads along several paths. A write number n fixes both the address (addressOf) and the shots
// (shotsFor), so bareWrites, apiWrites and serieRequest load the database in the same way. The
// queries here run on Qt's default connection, so main opens and upgrades it before the first of
// them. For HTTP, httpLoad moves a Load object to a second thread while the main thread's event
// loop answers, and reads its counters only after that thread has ended.
constexpr int kArchers = 400;
constexpr int kRounds = 4;
constexpr int kSeries = 12;
constexpr int kShots = 6;
constexpr int kArchived = 10;
constexpr int kHttpClients = 50;

QTextStream out(stdout);

// The caller passes the outcome of prepare() or exec() as ok; the query comes along only so that
// its last error can be printed. A failure ends the process with status 1, so no figure is
// computed from a half-done run.
void must(QSqlQuery &q, bool ok)
{
    if (!ok) {
        out << "SQL failed: " << q.lastError().text() << "\n";
        out.flush();
        std::exit(1);
    }
}

struct Fixture
{
    int currentComp = 0;
    // Filled only for the last competition built, which is the one that the writes and the reads
    // address.
    QVector<int> archers; // of the current competition
};

// One competition: 400 archers, 4 rounds of 12 series of 6 shots, every series written.
int fillCompetition(int index, QVector<int> *archerIds)
{
    // Opens no transaction of its own: main wraps all calls in one, otherwise each of the inserts
    // below would be committed separately. The tables must already exist.
    QSqlQuery q;
    must(q, q.prepare(QStringLiteral(
                "INSERT INTO competitions (title, city, cdate, cdate2) VALUES (?,?,?,?)")));
    q.addBindValue(QStringLiteral("Competition %1").arg(index));
    q.addBindValue(QStringLiteral("Town"));
    // The month is index % 12 + 1, padded to two digits: index 3 gives 01.04.2024, index 11 gives
    // 01.12.2024.
    q.addBindValue(QStringLiteral("01.%1.2024").arg(index % 12 + 1, 2, 10, QLatin1Char('0')));
    q.addBindValue(QStringLiteral("02.%1.2024").arg(index % 12 + 1, 2, 10, QLatin1Char('0')));
    must(q, q.exec());
    const int comp = q.lastInsertId().toInt();
    for (int r = 1; r <= kRounds; ++r) {
        must(q,
             q.prepare(QStringLiteral("INSERT INTO rounds (comp_id, distance, series, shots, "
                                      "target, category, n, gender) VALUES (?,70,?,?,1,0,?,0)")));
        q.addBindValue(comp);
        q.addBindValue(kSeries);
        // The shots column holds the shots of the whole round, 12 * 6 = 72, not those of one
        // series.
        q.addBindValue(kSeries * kShots);
        q.addBindValue(r);
        must(q, q.exec());
    }
    // Prepared once and executed for every row. Values are bound by position, so the order of the
    // addBindValue calls must follow the column lists.
    QSqlQuery archer, shot, serie, rr;
    must(archer, archer.prepare(
                     QStringLiteral("INSERT INTO archers (comp_id, lastname, firstname, category, "
                                    "gender, target, region) VALUES (?,?,?,?,?,?,?)")));
    must(shot,
         shot.prepare(QStringLiteral(
             "INSERT INTO shots (archer_id, serie, round, result, extra_ten) VALUES (?,?,?,?,?)")));
    must(serie, serie.prepare(QStringLiteral(
                    "INSERT INTO series (archer_id, serie, round, s) VALUES (?,?,?,?)")));
    must(rr, rr.prepare(QStringLiteral("INSERT INTO round_results (archer_id, round, result, "
                                       "nines, tens, extra_tens) VALUES (?,?,?,?,?,?)")));
    for (int a = 0; a < kArchers; ++a) {
        archer.addBindValue(comp);
        archer.addBindValue(QStringLiteral("Lastname%1").arg(a));
        archer.addBindValue(QStringLiteral("Name%1").arg(a));
        archer.addBindValue(1 + a % 3);
        archer.addBindValue(a % 2);
        // Four archers share a target number and differ by letter: a = 5 gives 5 / 4 + 1 = 2 and
        // the letter b, so "2b".
        archer.addBindValue(QStringLiteral("%1%2").arg(a / 4 + 1).arg(QChar(u'a' + a % 4)));
        archer.addBindValue(QStringLiteral("Region"));
        must(archer, archer.exec());
        const int id = archer.lastInsertId().toInt();
        // Archived competitions pass a null pointer, and their ids are dropped.
        if (archerIds)
            archerIds->append(id);
        for (int r = 1; r <= kRounds; ++r) {
            int total = 0, nines = 0, tens = 0, xs = 0;
            for (int s = 1; s <= kSeries; ++s) {
                int sum = 0;
                for (int k = 0; k < kShots; ++k) {
                    // Six consecutive k run through all remainders of 6, so each series holds 5 to
                    // 10 once and sums to 45; a round totals 540 with 12 nines and 12 tens. For a
                    // = 0, r = 1, s = 1 the base is 10, so the shots are 9, 10, 5, 6, 7, 8.
                    const int v = 5 + (a + r * 7 + s * 3 + k) % 6;
                    // A ten counts as an extra ten only at an odd k. In the example above the ten
                    // falls on k = 1 and gets the mark.
                    const int x = (v == 10 && k % 2) ? 1 : 0;
                    sum += v;
                    nines += v == 9;
                    tens += v == 10;
                    xs += x;
                    shot.addBindValue(id);
                    shot.addBindValue(s);
                    shot.addBindValue(r);
                    shot.addBindValue(v);
                    shot.addBindValue(x);
                    must(shot, shot.exec());
                }
                total += sum;
                serie.addBindValue(id);
                serie.addBindValue(s);
                serie.addBindValue(r);
                serie.addBindValue(sum);
                must(serie, serie.exec());
            }
            // The round row repeats what the shots and series add up to, so the fixture starts
            // consistent; bareWrites later updates this row and does not insert one.
            rr.addBindValue(id);
            rr.addBindValue(r);
            rr.addBindValue(total);
            rr.addBindValue(nines);
            rr.addBindValue(tens);
            rr.addBindValue(xs);
            must(rr, rr.exec());
        }
    }
    return comp;
}

// The shots depend on n alone, so a write number gives the same load on any path. For n = 0 the
// results are 5, 6, 7, 8, 9, 10, and the 10 carries the extra ten.
QJsonArray shotsFor(int n)
{
    QJsonArray shots;
    for (int k = 0; k < kShots; ++k)
        shots.append(QJsonObject{{QStringLiteral("result"), 5 + (n + k) % 7},
                                 {QStringLiteral("extra_ten"), (n + k) % 7 == 5 ? 1 : 0}});
    return shots;
}

struct Address
{
    int archer, serie, round;
};
// Turns a write number into an address: the archer changes fastest, then the series, then the
// round. n = 5000 gives archer index 200, series 1 + 12 % 12 = 1 and round 1 + 1 % 4 = 2. There
// are 400 * 12 * 4 = 19,200 addresses, after which they repeat. The archer list must not be empty.
Address addressOf(const Fixture &f, int n)
{
    return {f.archers.at(n % f.archers.size()), 1 + (n / kArchers) % kSeries,
            1 + (n / (kArchers * kSeries)) % kRounds};
}

// The floor: the same deletes, inserts and round-row update in one transaction, with
// statements prepared once.
double bareWrites(const Fixture &f, int count, int offset)
{
    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery delSeries, delShots, insShots, insSerie, sumRound, updRr;
    must(delSeries, delSeries.prepare(QStringLiteral(
                        "DELETE FROM series WHERE archer_id = ? AND serie = ? AND round = ?")));
    must(delShots, delShots.prepare(QStringLiteral(
                       "DELETE FROM shots WHERE archer_id = ? AND serie = ? AND round = ?")));
    // One INSERT carries all six rows, so a series takes a single execution with 30 bound values.
    // shotsFor must therefore return exactly kShots shots.
    QString ins = QStringLiteral(
        "INSERT INTO shots (archer_id, serie, round, result,extra_ten) VALUES (?,?,?,?,?)");
    for (int k = 1; k < kShots; ++k)
        ins += QStringLiteral(",(?,?,?,?,?)");
    must(insShots, insShots.prepare(ins));
    must(insSerie, insSerie.prepare(QStringLiteral(
                       "INSERT INTO series (archer_id, serie, round,s) VALUES(?,?,?,?)")));
    must(sumRound, sumRound.prepare(
                       QStringLiteral("SELECT (SELECT COALESCE(SUM(CASE WHEN s > 0 THEN s ELSE 0 "
                                      "END),0) FROM series WHERE archer_id = ? AND round = ?), "
                                      "(SELECT COALESCE(SUM(CASE WHEN result = 9 THEN 1 ELSE 0 "
                                      "END),0) FROM shots WHERE archer_id = ? AND round = ?), "
                                      "(SELECT COALESCE(SUM(CASE WHEN result = 10 THEN 1 ELSE 0 "
                                      "END),0) FROM shots WHERE archer_id = ? AND round = ?), "
                                      "(SELECT COALESCE(SUM(CASE WHEN extra_ten = 1 THEN 1 ELSE 0 "
                                      "END),0) FROM shots WHERE archer_id = ? AND round = ?)")));
    must(updRr,
         updRr.prepare(QStringLiteral("UPDATE round_results SET result = ?, nines = ?, tens = ?, "
                                      "extra_tens = ? WHERE archer_id = ? AND round = ?")));

    // Preparing the statements stays outside the timed part.
    QElapsedTimer t;
    t.start();
    for (int n = offset; n < offset + count; ++n) {
        const Address a = addressOf(f, n);
        // The shots are built inside the timed loop here and in apiWrites, so both rates carry
        // that cost.
        const QJsonArray shots = shotsFor(n);
        // One transaction per series, so each write pays for its own commit. Grouping several
        // series would raise the rate and make it useless as a floor for single writes.
        db.transaction();
        // The old rows go first: the fixture has already written this address, and inserting alone
        // would leave the former shots in the sums below.
        for (QSqlQuery *q : {&delSeries, &delShots}) {
            q->addBindValue(a.archer);
            q->addBindValue(a.serie);
            q->addBindValue(a.round);
            must(*q, q->exec());
        }
        int sum = 0;
        for (const QJsonValue &v : shots) {
            const int r = v.toObject().value(QStringLiteral("result")).toInt();
            sum += r;
            insShots.addBindValue(a.archer);
            insShots.addBindValue(a.serie);
            insShots.addBindValue(a.round);
            insShots.addBindValue(r);
            insShots.addBindValue(v.toObject().value(QStringLiteral("extra_ten")).toInt());
        }
        must(insShots, insShots.exec());
        insSerie.addBindValue(a.archer);
        insSerie.addBindValue(a.serie);
        insSerie.addBindValue(a.round);
        insSerie.addBindValue(sum);
        must(insSerie, insSerie.exec());
        // The SELECT has four subqueries, each taking archer and round, hence eight values. It
        // runs after the inserts in the same transaction and so already counts the new series.
        for (int k = 0; k < 4; ++k) {
            sumRound.addBindValue(a.archer);
            sumRound.addBindValue(a.round);
        }
        must(sumRound, sumRound.exec());
        sumRound.next();
        updRr.addBindValue(sumRound.value(0));
        updRr.addBindValue(sumRound.value(1));
        updRr.addBindValue(sumRound.value(2));
        updRr.addBindValue(sumRound.value(3));
        updRr.addBindValue(a.archer);
        updRr.addBindValue(a.round);
        // Ends the SELECT so that no open read remains across the commit. Its four values are
        // already bound to updRr by then.
        sumRound.finish();
        must(updRr, updRr.exec());
        db.commit();
    }
    return count / (t.nsecsElapsed() / 1e9);
}

// Walks the same kind of address range as bareWrites, but through the API object and without HTTP.
// A false result from serie() stops the benchmark, so the rate counts successful writes only.
double apiWrites(API &api, const Fixture &f, int count, int offset)
{
    QElapsedTimer t;
    t.start();
    for (int n = offset; n < offset + count; ++n) {
        const Address a = addressOf(f, n);
        if (!api.serie(a.archer, a.serie, a.round, shotsFor(n))) {
            out << "API::serie failed\n";
            std::exit(1);
        }
    }
    return count / (t.nsecsElapsed() / 1e9);
}

// HTTP load: runs in its own thread with its own event loop. Keeps `clients` keep-alive
// connections busy until `total` requests have been answered.
class Load : public QObject
{
public:
    // Creates no sockets yet: they become children of this object and must be made in the thread
    // it is moved to, which is where run() is called.
    Load(quint16 port, QVector<QByteArray> requests, int clients, QEventLoop *mainLoop)
        : m_port(port), m_requests(std::move(requests)), m_clients(clients), m_mainLoop(mainLoop)
    {}

    void run()
    {
        // The clock starts before the first connection, so connecting is part of the measured
        // time.
        m_timer.start();
        for (int i = 0; i < m_clients; ++i)
            startClient();
    }

    std::atomic<bool> done{false};
    // These results are written in the load's thread; httpLoad reads them after wait(), when
    // nothing can change them any more.
    qint64 nsecs = 0;
    int answered = 0, failed = 0;

private:
    struct Client
    {
        QTcpSocket *socket = nullptr;
        QByteArray buffer;
        bool busy = false;
    };

    void startClient()
    {
        auto *c = new Client;
        c->socket = new QTcpSocket(this);
        connect(c->socket, &QTcpSocket::connected, this, [this, c] { sendNext(c); });
        connect(c->socket, &QTcpSocket::readyRead, this, [this, c] {
            // One readyRead may bring part of an answer or more than one, so the bytes are
            // collected and the loop takes out complete answers until the rest is too short.
            c->buffer += c->socket->readAll();
            while (true) {
                const qsizetype end = c->buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                qsizetype length = 0;
                // Header names may come in any case, so the head is compared in lower case; that
                // is also why the status line is matched as "http/1.1 200".
                const QByteArray head = c->buffer.left(end).toLower();
                // The name with its colon is 15 characters long. For "content-length: 27" the text
                // from cl + 15 up to the line feed is " 27" and a carriage return, which trimmed()
                // reduces to 27. Without this header the answer is taken to have no body.
                const qsizetype cl = head.indexOf("content-length:");
                if (cl >= 0)
                    length =
                        head.mid(cl + 15, head.indexOf('\n', cl) - cl - 15).trimmed().toLongLong();
                // The 4 is the blank line after the head: with end = 100 and length = 27 the
                // answer is complete at 131 bytes, and exactly those are removed below.
                if (c->buffer.size() < end + 4 + length)
                    return;
                if (head.startsWith("http/1.1 200"))
                    ++answered;
                else
                    ++failed;
                c->buffer.remove(0, end + 4 + length);
                // Must be cleared before sendNext, which returns at once for a busy client.
                c->busy = false;
                sendNext(c);
            }
        });
        connect(c->socket, &QTcpSocket::disconnected, this, [this, c] {
            if (c->busy || m_next < m_requests.size()) {
                c->buffer.clear();
                c->socket->connectToHost(QHostAddress::LocalHost, m_port);
            }
        });
        c->socket->connectToHost(QHostAddress::LocalHost, m_port);
    }

    // Hands the next unsent request to a client that has just connected or just got its answer.
    // All clients run in one thread, so m_next needs no lock and no request is handed out twice.
    void sendNext(Client *c)
    {
        if (c->busy)
            return;
        if (m_next >= m_requests.size()) {
            // Running out of requests is not the end, since other clients may still wait for
            // answers. Only when the answers match the requests is the time taken, and done keeps
            // a client that connects later from ending the run twice. An empty list ends at the
            // first connection.
            if (answered + failed >= m_requests.size() && !done) {
                nsecs = m_timer.nsecsElapsed();
                done = true;
                // The main loop belongs to the other thread, so quit is posted to it; a call
                // posted before loop.exec() starts is handled once it runs. Quitting this thread's
                // own loop lets wait() in httpLoad return.
                QMetaObject::invokeMethod(m_mainLoop, &QEventLoop::quit, Qt::QueuedConnection);
                thread()->quit();
            }
            return;
        }
        c->busy = true;
        c->socket->write(m_requests.at(m_next++));
    }

    quint16 m_port;
    QVector<QByteArray> m_requests;
    int m_clients;
    QEventLoop *m_mainLoop;
    int m_next = 0;
    QElapsedTimer m_timer;
};

// Runs the requests through `clients` connections from a second thread while the main
// thread serves them; returns the elapsed seconds.
double httpLoad(quint16 port, const QVector<QByteArray> &requests, int clients, int *failed)
{
    QThread thread;
    QEventLoop loop; // the server's event loop while the clients run
    // Has no parent, because an object with a parent cannot be moved to another thread.
    auto *load = new Load(port, requests, clients, &loop);
    load->moveToThread(&thread);
    // With load as the context object the lambda runs in the load's thread, so the sockets are
    // created there.
    QObject::connect(&thread, &QThread::started, load, [load] { load->run(); });
    thread.start();
    loop.exec();
    // Must come before nsecs and failed are read and before load is deleted: the thread may still
    // be leaving its event loop when the main loop quits.
    thread.wait();
    const double secs = load->nsecs / 1e9;
    *failed = load->failed;
    delete load;
    return secs;
}

// Builds the complete request as bytes, with the address in the path and the shots as compact JSON
// in the body. Content-Length counts the bytes of the body, so the server knows where the request
// ends on a connection that stays open.
QByteArray serieRequest(const Fixture &f, int n)
{
    const Address a = addressOf(f, n);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("serie"), shotsFor(n)}})
                                .toJson(QJsonDocument::Compact);
    return "POST /serie/" + QByteArray::number(a.archer) + '/' + QByteArray::number(a.serie) + '/'
           + QByteArray::number(a.round)
           + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
             "Content-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The rows behind /archers/<id>, read with the same statements and every value touched,
// without building JSON.
double bareArchersRead(int comp)
{
    // Each entry is a table and the columns read from it; archer_id is put in front when the
    // statement is built.
    static const char *tables[][2] = {
        {"series", "round, serie, s"},
        {"shots", "round, serie, result, extra_ten"},
        {"round_results", "round, result"},
        {"finals",
         "final, result, competitor, pair, target, fn, winer, duel, set_result, duel2, duel3"},
        {"final_shots", "final, serie, result"},
        {"final_add_order", "forder, comment"},
    };
    QElapsedTimer t;
    t.start();
    qint64 sink = 0;
    QSqlQuery q;
    // Rows are read once from first to last, so Qt need not keep the earlier ones in memory.
    q.setForwardOnly(true);
    must(q, q.prepare(QStringLiteral(
                "SELECT id, lastname, firstname, middlename, gender, level, category, city, "
                "region, shift, target, school, dept, traner, phone, bdate, misc, final, dropped, "
                "dropped_comment FROM archers WHERE comp_id=? ORDER BY category,gender")));
    q.addBindValue(comp);
    must(q, q.exec());
    while (q.next())
        for (int i = 0; i < 20; ++i)
            sink += q.value(i).toString().size();
    for (const auto &tc : tables) {
        QSqlQuery r;
        r.setForwardOnly(true);
        // Only names from the table list are put into the text, and the competition id is bound.
        // The third entry gives "SELECT archer_id, round, result FROM round_results ...".
        must(r, r.prepare(QStringLiteral("SELECT archer_id, %1 FROM %2 WHERE archer_id IN (SELECT "
                                         "id FROM archers WHERE comp_id=?) ORDER BY id")
                              .arg(QLatin1String(tc[1]), QLatin1String(tc[0]))));
        r.addBindValue(comp);
        must(r, r.exec());
        // Counts archer_id as well: 3 for round_results, 4 for series.
        const int n = r.record().count();
        while (r.next())
            for (int i = 0; i < n; ++i)
                sink += r.value(i).toLongLong();
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (sink == -1) // keeps the reads from being optimised away
        out << "";
    return ms;
}

// Takes a copy, so the caller's order is kept. Of 7 values it returns index 3, the fourth
// smallest; of an even number, the upper of the middle two. The list must not be empty.
double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Keeps debug and warning messages of the default category out of the timings.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.warning=false"));
    const QStringList args = app.arguments();
    const bool wal = args.contains(QStringLiteral("--wal"));
    int writes = 2000;
    // The i + 1 test covers --writes as the last argument, which leaves the 2000; text that is not
    // a number gives 0.
    if (const int i = args.indexOf(QStringLiteral("--writes")); i > 0 && i + 1 < args.size())
        writes = args.at(i + 1).toInt();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    // Without a connection name this becomes the default connection, which every QSqlQuery made
    // here without a database uses.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(file);
    if (!db.open() || !Database::upgrade(db)) {
        out << "cannot create the database\n";
        return 1;
    }
    // Runs before the fixture's transaction, since SQLite does not change these settings inside
    // one. The journal mode is stored in the file, while synchronous holds for this connection
    // only.
    if (wal) {
        QSqlQuery(QStringLiteral("PRAGMA journal_mode=WAL"));
        QSqlQuery(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    out << "database: " << file
        << (wal ? " (WAL, synchronous=NORMAL)"
                : " (as the program opens it: WAL, synchronous=FULL)")
        << "\n";

    QElapsedTimer build;
    build.start();
    Fixture f;
    // One commit for the whole fixture, which has 11 * 115,200 = 1,267,200 shot rows.
    db.transaction();
    for (int c = 0; c < kArchived; ++c)
        fillCompetition(c + 1, nullptr);
    f.currentComp = fillCompetition(kArchived + 1, &f.archers);
    db.commit();
    out << "fixture: " << (kArchived + 1) << " competitions of " << kArchers << " archers, "
        << kRounds << "x" << kSeries << "x" << kShots << " shots each, built in "
        << build.elapsed() / 1000.0 << " s\n";
    out.flush();

    API api;
    QHttpServer server;
    registerRoutes(server, &api);
    // Port 0 lets the system pick a free port, and listen() returns the one chosen.
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    api.archers(f.currentComp, 0);

    // Series writes: after a warm-up, two alternating passes of floor, direct call and
    // HTTP, each pass writing fresh addresses; the rates are averaged over the passes.
    bareWrites(f, 200, 100000);
    // The warm-up numbers wrap like any others: 100,200 % 19,200 = 4200, so this call starts at
    // the address of write 4200.
    apiWrites(api, f, 200, 100200);
    double floor = 0, direct = 0, http = 0;
    int failed = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass takes three blocks of numbers. With 2000 writes the second pass has base 6000:
        // bare from 6000, API from 8000, HTTP from 10,000. Up to 3200 writes the six blocks fit
        // into the 19,200 addresses without repeating one.
        const int base = pass * 3 * writes;
        floor += bareWrites(f, writes, base) / 2;
        direct += apiWrites(api, f, writes, base + writes) / 2;
        QVector<QByteArray> requests;
        // The requests are built before httpLoad starts its clock, so the HTTP rate does not
        // include making their JSON.
        for (int n = base + 2 * writes; n < base + 3 * writes; ++n)
            requests.append(serieRequest(f, n));
        int passFailed = 0;
        // httpLoad returns seconds, so this turns them into a rate; the final / 2 makes it this
        // pass's half of the mean, as for the other two rates.
        http += writes / httpLoad(port, requests, kHttpClients, &passFailed) / 2;
        failed += passFailed;
    }

    out << "\nseries writes (" << writes << " each):\n";
    out << QStringLiteral("  bare SQLite transaction   %1 /s\n").arg(floor, 0, 'f', 0);
    out << QStringLiteral("  API::serie                %1 /s   ratio to bare %2\n")
               .arg(direct, 0, 'f', 0)
               .arg(direct / floor, 0, 'f', 2);
    out << QStringLiteral(
               "  HTTP, %1 clients          %2 /s   ratio to bare %3   (failed answers: %4)\n")
               .arg(kHttpClients)
               .arg(http, 0, 'f', 0)
               .arg(http / floor, 0, 'f', 2)
               .arg(failed);

    // The archers read.
    QVector<double> bare, viaHttp;
    const QByteArray get = "GET /archers/" + QByteArray::number(f.currentComp)
                           + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Bare and HTTP reads alternate, so a slow spell of the machine weighs on both medians.
    for (int i = 0; i < 7; ++i) {
        bare.append(bareArchersRead(f.currentComp));
        int fail = 0;
        // A single request over one new connection: the figure is the time of a whole answer,
        // connecting included, turned from seconds into milliseconds.
        viaHttp.append(httpLoad(port, {get}, 1, &fail) * 1000);
        if (fail)
            out << "GET /archers failed\n";
    }
    const double b = median(bare), h = median(viaHttp);
    out << "\nGET /archers/<id> (" << kArchers << " archers, median of 7):\n";
    out << QStringLiteral("  bare read of the rows     %1 ms\n").arg(b, 0, 'f', 1);
    out << QStringLiteral("  HTTP answer               %1 ms   ratio to bare %2\n")
               .arg(h, 0, 'f', 1)
               .arg(h / b, 0, 'f', 2);
    out.flush();
    return 0;
}
