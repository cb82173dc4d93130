#pragma once

// What the document benchmarks share: their output and stop on a failed step, the
// 400-archer competition they print, an offscreen start with a home of their own, and the
// timing of a document's preparation beside the engine's rendering of it.

#include "core/appcontext.h"
#include "core/database.h"
#include "core/sql.h"
#include "reportengine/reportengine.h"
#include "reports/printreports.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace Bench {

constexpr int kArchers = 400;
constexpr int kRounds = 4;

inline QTextStream out(stdout);

[[noreturn]] inline void fail(const QString &what)
{
    out << "failed: " << what << "\n";
    out.flush();
    std::exit(1);
}

inline void exec(const QString &sql, const QVariantList &binds = {})
{
    if (!Sql::exec(sql, binds))
        fail(sql);
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Before the application object: the offscreen platform unless another is set, and home as
// HOME, so that no column options of the user's own are read.
inline void useOwnHome(const QTemporaryDir &home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toLocal8Bit());
}

// A database in home with one competition: four divisions (the three built-in ones and one
// more) by two genders, 400 archers with a butt and four round results each, eight judges;
// teams: the competition has a team event. The application's division lists are read anew.
// Returns the competition's id.
inline int openCompetition(const QTemporaryDir &home, bool teams)
{
    if (!Database::openSqlite(home.filePath(QStringLiteral("bench.db")))
        || !Database::upgrade(QSqlDatabase::database()))
        fail(QStringLiteral("database"));
    exec(QStringLiteral("INSERT INTO divizions (name, shortname, editable, od, one_gender) "
                        "VALUES ('Барэбоу', 'БЭ', 1, 50, 0)"));
    exec(QStringLiteral("INSERT INTO competitions (title, city, cdate, cdate2, shifts, usex, "
                        "teams) VALUES ('Чемпионат области', 'Тула', '30.06.2024', "
                        "'02.07.2024', 1, 1, ?)"),
         {teams ? 1 : 0});
    const int comp = 1;
    for (int n = 1; n <= kRounds; ++n)
        exec(QStringLiteral("INSERT INTO rounds (comp_id, n, distance, series, shots, target) "
                            "VALUES (?, ?, ?, 6, 36, 0)"),
             {comp, n, 90 - 10 * n});
    Sql::Transaction t;
    const int divisions[] = {1, 2, 3, 4};
    for (int i = 0; i < kArchers; ++i) {
        t.exec(QStringLiteral("INSERT INTO archers (comp_id, lastname, firstname, middlename, "
                              "category, gender, target, region, bdate, level, shift) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '01.02.2005', ?, 1)"),
               {comp, QStringLiteral("Стрелков%1").arg(i), QStringLiteral("Иван"),
                QStringLiteral("Петрович"), divisions[i % 4], (i / 4) % 2,
                QStringLiteral("%1%2").arg(i / 4 + 1).arg(QChar(u'a' + i % 4)),
                QStringLiteral("Регион %1").arg(i % 40), i % 11});
        const int archer = i + 1;
        for (int n = 1; n <= kRounds; ++n)
            t.exec(QStringLiteral("INSERT INTO round_results (archer_id, round, result, tens, "
                                  "nines, extra_tens) VALUES (?, ?, ?, ?, ?, ?)"),
                   {archer, n, 250 + (i * 7 + n) % 100, 10 + i % 7, 8 + i % 5, i % 4});
    }
    for (int j = 0; j < 8; ++j)
        t.exec(QStringLiteral("INSERT INTO judges (comp_id, judge, pos, category, city, print, "
                              "jorder) VALUES (?, ?, 'Судья', 'ВК', 'Тула', 1, ?)"),
               {comp, QStringLiteral("Судья %1").arg(j), j});
    if (!t.commit())
        fail(t.error());
    AppContext *context = AppContext::instance();
    context->divizions(true);
    context->divizionsById(true);
    context->divizionNames(true);
    context->divizionShortNames(true);
    return comp;
}

// The medians of a document's preparation and rendering, and the size of the last one.
struct Timing
{
    double prepare = 0; // ms
    double render = 0;  // ms
    int reportPages = 0;
    int rows = 0; // over every report page
    int printedPages = 0;
};

// runs times: a fresh document in the given value style prepared by prepare, then loaded
// and painted to pdf by the engine (the answers to its value requests included).
inline Timing measure(PrintReports &reports, const QString &pdf, int runs,
                      ReportDocument::ValueStyle style,
                      const std::function<void(ReportDocument *)> &prepare)
{
    QList<double> prepared, rendered;
    Timing t;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        ReportDocument document;
        document.valueStyle = style;
        prepare(&document);
        prepared.append(timer.nsecsElapsed() / 1e6);
        t.reportPages = int(document.pages.size());
        t.rows = 0;
        for (const ReportPage &page : document.pages)
            t.rows += int(page.rows.size());

        reports.previewRunner = [&](ReportEngine &engine) {
            engine.exportToPdf(pdf, false);
            t.printedPages = engine.totalPages;
        };
        timer.start();
        reports.print(std::move(document));
        rendered.append(timer.nsecsElapsed() / 1e6);
    }
    t.prepare = median(prepared);
    t.render = median(rendered);
    return t;
}

} // namespace Bench
