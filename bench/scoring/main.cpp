// A burst of series arriving from tablets while the desk shows the results table: how
// many full re-reads of the table the burst costs and how long it takes, with the
// coalesced refresh against one re-read per series.
//
//   bench_scoring [archers] [series]     (defaults 300 archers, 200 series)
#include "core/api.h"
#include "core/appcontext.h"
#include "core/database.h"
#include "core/scoring/scorerules.h"
#include "scoring/results.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void exec(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    q.exec();
}

// Three shots for series number i: a 10, a 9 and i % 11. For i = 4 that is 10 + 9 + 4 = 23. The
// first shot is an extra ten whenever i divides by 3.
QJsonArray shotsOf(int i, int serie, int round)
{
    return ScoreRules::shotObjects({{10, i % 3 == 0 ? 1 : 0}, {9, 0}, {i % 11, 0}}, serie, round);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}"));
    const int archers = argc > 1 ? atoi(argv[1]) : 300;
    const int burst = argc > 2 ? atoi(argv[2]) : 200;

    QTemporaryDir dir;
    if (!Database::openSqlite(dir.filePath(QStringLiteral("bench.db")))
        || !Database::upgrade(QSqlDatabase::database()))
        return 1;
    API api;
    // The context keeps the address of a local object, which is why it is set back to null before
    // main() returns.
    AppContext::instance()->api = &api;

    exec(QStringLiteral("INSERT INTO competitions (title, cdate) VALUES ('Bench', '01.06.2024')"));
    const int comp = 1;
    // Ten series and 30 shots a round make three shots a series, as many as shotsOf() gives.
    for (int n = 1; n <= 2; ++n)
        exec(QStringLiteral("INSERT INTO rounds (comp_id, n, distance, series, shots, target) "
                            "VALUES (?, ?, 18, 10, 30, 0)"),
             {comp, n});
    // Every exec() runs on the default connection, so this transaction spans the inserts below;
    // SQLite would otherwise commit each archer by itself.
    exec(QStringLiteral("BEGIN;"));
    for (int i = 0; i < archers; ++i)
        exec(QStringLiteral(
                 "INSERT INTO archers (comp_id, lastname, firstname, category, gender, target) "
                 "VALUES (?, ?, 'A', ?, ?, ?)"),
             {comp, QStringLiteral("Archer%1").arg(i), 1 + i % 2, (i / 2) % 2,
              QStringLiteral("%1A").arg(i / 4 + 1)});
    exec(QStringLiteral("COMMIT;"));
    // Fills the API's cache. Without it the series below would find no cached archer, and the
    // burst would leave out the cost of patching one.
    api.archers(comp, 0);

    Results results(nullptr);
    results.compId = comp;
    results.setRoundColumns(2);
    results.updateData();

    // Coalesced: the table re-reads once after the burst.
    int before = results.refreshCount();
    QElapsedTimer t;
    t.start();
    // The series go round the archers before the series number rises: with 100 archers, k = 250 is
    // archer 51, series 3. The same address comes back only after ten full rounds.
    for (int k = 0; k < burst; ++k)
        api.serie(1 + k % archers, 1 + (k / archers) % 10, 1,
                  shotsOf(k, 1 + (k / archers) % 10, 1));
    // This timer covers just the event processing below, while t also includes the writes.
    QElapsedTimer table;
    table.start();
    // The burst never returned to the event loop, so a refresh that was put off can run only now.
    QCoreApplication::processEvents();
    const qint64 coalescedTableMs = table.elapsed();
    const qint64 coalescedMs = t.elapsed();
    const int coalescedReads = results.refreshCount() - before;

    // One full re-read per series, as a table that re-reads on every signal would do.
    before = results.refreshCount();
    t.restart();
    qint64 perSeriesTableMs = 0;
    for (int k = 0; k < burst; ++k) {
        // Round 2 gives this burst addresses of its own. Repeating round 1 could meet
        // storeSerie()'s early return for an unchanged series, which skips the cache and the
        // signals.
        api.serie(1 + k % archers, 1 + (k / archers) % 10, 2,
                  shotsOf(k, 1 + (k / archers) % 10, 2));
        table.restart();
        results.updateData();
        perSeriesTableMs += table.elapsed();
    }
    // A refresh still pending from the signals runs here and falls into the count and the total,
    // but not into the table time.
    QCoreApplication::processEvents();
    const qint64 perSeriesMs = t.elapsed();
    const int perSeriesReads = results.refreshCount() - before;

    std::printf("archers %d, series in the burst %d\n", archers, burst);
    std::printf("coalesced:          %d re-read(s), table %lld ms, burst total %lld ms\n",
                coalescedReads, static_cast<long long>(coalescedTableMs),
                static_cast<long long>(coalescedMs));
    std::printf("re-read per series: %d re-reads,   table %lld ms, burst total %lld ms\n",
                perSeriesReads, static_cast<long long>(perSeriesTableMs),
                static_cast<long long>(perSeriesMs));
    AppContext::instance()->api = nullptr;
    return 0;
}
