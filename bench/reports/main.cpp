// The qualification results and the participants list of a 400-archer competition (4 rounds,
// 8 groups): the time PrintReports takes to prepare each document (its database reads, rows
// and assembled template) beside the time the report engine takes to load and render the
// same document to PDF.
//
//   bench_reports [runs]     (default 5; the median of the runs is printed)
#include "core/appcontext.h"
#include "core/database.h"
#include "reportengine/reportengine.h"
#include "reports/printreports.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kArchers = 400;
constexpr int kRounds = 4;

QTextStream out(stdout);

void exec(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        out << "SQL failed: " << sql << "\n";
        out.flush();
        std::exit(1);
    }
}

// Four divisions (the three built-in ones and one more) by two genders: 8 groups.
int fillCompetition()
{
    exec(QStringLiteral("INSERT INTO divizions (name, shortname, editable, od, one_gender) "
                        "VALUES ('Барэбоу', 'БЭ', 1, 50, 0)"));
    exec(QStringLiteral("INSERT INTO competitions (title, city, cdate, cdate2, shifts, usex) "
                        "VALUES ('Чемпионат области', 'Тула', '30.06.2024', '02.07.2024', 1, 1)"));
    const int comp = 1;
    for (int n = 1; n <= kRounds; ++n)
        exec(QStringLiteral("INSERT INTO rounds (comp_id, n, distance, series, shots, target) "
                            "VALUES (?, ?, ?, 6, 36, 0)"),
             {comp, n, 90 - 10 * n});
    exec(QStringLiteral("BEGIN"));
    const int divisions[] = {1, 2, 3, 4};
    for (int i = 0; i < kArchers; ++i) {
        exec(QStringLiteral("INSERT INTO archers (comp_id, lastname, firstname, middlename, "
                            "category, gender, target, region, bdate, level, shift) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '01.02.2005', ?, 1)"),
             {comp, QStringLiteral("Стрелков%1").arg(i), QStringLiteral("Иван"),
              QStringLiteral("Петрович"), divisions[i % 4], (i / 4) % 2,
              QStringLiteral("%1%2").arg(i / 4 + 1).arg(QChar(u'A' + i % 4)),
              QStringLiteral("Регион %1").arg(i % 40), i % 11});
        const int archer = i + 1;
        for (int n = 1; n <= kRounds; ++n)
            exec(QStringLiteral("INSERT INTO round_results (archer_id, round, result, tens, "
                                "nines, extra_tens) VALUES (?, ?, ?, ?, ?, ?)"),
                 {archer, n, 250 + (i * 7 + n) % 100, 10 + i % 7, 8 + i % 5, i % 4});
    }
    for (int j = 0; j < 8; ++j)
        exec(QStringLiteral("INSERT INTO judges (comp_id, judge, pos, category, city, print, "
                            "jorder) VALUES (?, ?, 'Судья', 'ВК', 'Тула', 1, ?)"),
             {comp, QStringLiteral("Судья %1").arg(j), j});
    exec(QStringLiteral("COMMIT"));
    return comp;
}

struct Timing
{
    double prepare = 0;
    double render = 0;
    int pages = 0;
    int rows = 0;
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

Timing measure(PrintReports &reports, const QString &pdf, int runs,
               const std::function<bool(ReportDocument *)> &prepare, bool perPage)
{
    QList<double> prepared, rendered;
    Timing t;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        ReportDocument document;
        if (perPage)
            document.valueStyle = ReportDocument::ValueStyle::PerPage;
        prepare(&document);
        prepared.append(timer.nsecsElapsed() / 1e6);
        t.rows = int(document.pages.value(0).rows.size());

        // The engine's part: loading the template and painting the PDF, the answers to its
        // value requests included.
        reports.previewRunner = [&](ReportEngine &engine) {
            engine.exportToPdf(pdf, false);
            t.pages = engine.totalPages;
        };
        timer.start();
        reports.print(std::move(document));
        rendered.append(timer.nsecsElapsed() / 1e6);
    }
    t.prepare = median(prepared);
    t.render = median(rendered);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit()); // no column options of the user's own
    QApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}"));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    if (!Database::openSqlite(home.filePath(QStringLiteral("bench.db")))
        || !Database::upgrade(QSqlDatabase::database()))
        return 1;
    const int comp = fillCompetition();
    AppContext *context = AppContext::instance();
    context->divizions(true);
    context->divizionsById(true);
    context->divizionNames(true);
    context->divizionShortNames(true);

    PrintReports reports(nullptr);
    reports.comp_id = comp;
    const QString pdf = home.filePath(QStringLiteral("out.pdf"));

    const Timing results = measure(
        reports, pdf, runs, [&](ReportDocument *d) { return reports.prepareResults(d, {1}); },
        true);
    const Timing archers = measure(
        reports, pdf, runs, [&](ReportDocument *d) { return reports.prepareArchers(d, {1}); },
        false);

    out << "400 archers, 4 rounds, 8 groups; median of " << runs << " runs\n";
    auto line = [](const char *name, const Timing &t) {
        out << QString::asprintf("%-24s %4d rows %3d pages   prepare %8.1f ms   render %8.1f ms"
                                 "   prepare/render %.3f\n",
                                 name, t.rows, t.pages, t.prepare, t.render,
                                 t.render > 0 ? t.prepare / t.render : 0.0);
    };
    line("qualification results", results);
    line("participants list", archers);
    out.flush();
    return 0;
}
