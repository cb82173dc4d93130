// The qualification results and the participants list of a 400-archer competition (4 rounds,
// 8 groups): the time PrintReports takes to prepare each document (its database reads, rows
// and assembled template) beside the time the report engine takes to load and render the
// same document to PDF.
//
//   bench_reports [runs]     (default 5; the median of the runs is printed)
#include "benchreports.h"

#include <QApplication>

using namespace Bench;

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useOwnHome(home);
    QApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}"));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    const int comp = openCompetition(home, false);
    PrintReports reports(nullptr);
    reports.comp_id = comp;
    const QString pdf = home.filePath(QStringLiteral("out.pdf"));

    const Timing results = measure(reports, pdf, runs, ReportDocument::ValueStyle::PerPage,
                                   [&](ReportDocument *d) { reports.prepareResults(d, {1}); });
    const Timing archers = measure(reports, pdf, runs, ReportDocument::ValueStyle::SingleList,
                                   [&](ReportDocument *d) { reports.prepareArchers(d, {1}); });

    out << "400 archers, 4 rounds, 8 groups; median of " << runs << " runs\n";
    auto line = [](const char *name, const Timing &t) {
        out << QString::asprintf("%-24s %4d rows %3d pages   prepare %8.1f ms   render %8.1f ms"
                                 "   prepare/render %.3f\n",
                                 name, t.rows, t.printedPages, t.prepare, t.render,
                                 t.render > 0 ? t.prepare / t.render : 0.0);
    };
    line("qualification results", results);
    line("participants list", archers);
    out.flush();
    return 0;
}
