// The results workbook of a large competition: reading its rows, writing it through the
// program's workbook layer, and libxlsxwriter writing the same cells directly. For scale,
// the read is also timed the old way, with one round query per archer.
//
//   bench_workbook [archers] [runs]     (defaults 4000 archers in 10 groups, 5 runs)
#include "core/appcontext.h"
#include "core/database.h"
#include "reports/excelreports.h"
#include "reports/xlsx/document.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// Values are bound by position, so the list must follow the order of the question marks in the
// prepared statement. A failed insert ends the process, because timings over a half-filled fixture
// would mean nothing.
void exec(QSqlQuery &q, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (!q.exec())
        qFatal("statement failed");
}

// 10 groups: five divisions (three built in, two added) by two genders; two rounds of 36.
int fill(int archers)
{
    QSqlQuery q;
    q.exec(QStringLiteral("INSERT INTO divizions (id, name, shortname, od) VALUES "
                          "(4, 'Барэбоу', 'БЭ', 4), (5, 'Юниоры', 'Ю', 5)"));
    q.exec(
        QStringLiteral("INSERT INTO competitions (title, cdate) VALUES ('Bench', '01.06.2024')"));
    const int comp = q.lastInsertId().toInt();
    // These rows name competition 1 directly while the archers use the returned id, so the fixture
    // counts on a fresh database where both are the same.
    q.exec(QStringLiteral("INSERT INTO rounds (comp_id, n, distance, series, shots, target) "
                          "VALUES (1, 1, 70, 6, 36, 0), (1, 2, 70, 6, 36, 0)"));
    // One transaction around all inserts. SQLite would otherwise commit each of them by itself,
    // and an archer takes 75 (one row, 72 shots, two round results), so 300,000 at 4000 archers.
    QSqlDatabase::database().transaction();
    QSqlQuery archer;
    archer.prepare(QStringLiteral(
        "INSERT INTO archers (comp_id, lastname, firstname, category, gender, level, "
        "result_level, region, bdate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery round;
    round.prepare(QStringLiteral("INSERT INTO round_results (archer_id, round, result, nines, "
                                 "tens, extra_tens) VALUES (?, ?, ?, 0, 0, 0)"));
    QSqlQuery shot;
    shot.prepare(QStringLiteral("INSERT INTO shots (comp_id, archer_id, serie, round, result, "
                                "extra_ten) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < archers; ++i) {
        // Ten archers in a row fill the ten groups once: the division goes 1 to 5, and the gender
        // changes after every five. Archer 7 gets division 1 + 7 % 5 = 3 and gender (7 / 5) % 2 =
        // 1.
        exec(archer, {comp, QStringLiteral("Лучников%1").arg(i), QStringLiteral("Пётр"), 1 + i % 5,
                      (i / 5) % 2, i % 11, i % 9, QStringLiteral("Область %1").arg(i % 40),
                      QStringLiteral("01.02.2001")});
        const int id = archer.lastInsertId().toInt();
        for (int r = 1; r <= 2; ++r) {
            int sum = 0;
            for (int s = 0; s < 36; ++s) {
                // The values repeat from run to run and stay within 5 to 10. For i = 1, s = 1, r =
                // 1 the sum is 7 + 3 + 1 = 11, 11 % 6 = 5, so the shot is a 10; s is odd, so it
                // also counts as an extra ten. Shots 0 to 5 form series 1, shots 30 to 35 series
                // 6.
                const int value = 5 + (i * 7 + s * 3 + r) % 6;
                sum += value;
                exec(shot, {comp, id, 1 + s / 6, r, value, value == 10 && s % 2 ? 1 : 0});
            }
            // The total is summed from the very shots inserted above, so both tables tell the same
            // story to the queries that use one or the other.
            exec(round, {id, r, sum});
        }
    }
    QSqlDatabase::database().commit();
    return comp;
}

// The old read: totals and counts as subqueries per archer, then one round query each.
qint64 readPerArcher(int comp)
{
    // Started before the statement is prepared, so the time covers preparing, running and
    // fetching, as a caller would feel it.
    QElapsedTimer t;
    t.start();
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "SELECT a.firstname, a.lastname, a.bdate, a.level, a.category, a.gender, a.id, "
        "a.result_level, a.region, "
        "(SELECT SUM(result) FROM round_results WHERE archer_id = a.id) AS s, "
        "(SELECT COUNT(*) FROM shots WHERE archer_id = a.id AND result >= 10) AS tens, "
        "(SELECT COUNT(*) FROM shots WHERE archer_id = a.id AND result = 9) AS nines, "
        "(SELECT COUNT(*) FROM shots WHERE archer_id = a.id AND extra_ten = 1) AS extras "
        "FROM archers a WHERE a.comp_id = ? ORDER BY a.category, a.gender, s DESC"));
    q.addBindValue(comp);
    q.exec();
    QSqlQuery rounds;
    rounds.prepare(QStringLiteral(
        "SELECT round, result FROM round_results WHERE archer_id = ? ORDER BY round"));
    qint64 checksum = 0;
    while (q.next()) {
        // Column 6 of the outer statement is a.id. The inner statement is prepared once and only
        // bound and run again, so the measured cost is the extra query per archer, not repeated
        // parsing.
        rounds.bindValue(0, q.value(6));
        rounds.exec();
        while (rounds.next())
            checksum += rounds.value(1).toInt();
    }
    const qint64 ms = t.elapsed();
    // The checksum makes the loop use what it fetched. If it is zero, no round total was read, and
    // -1 is returned in place of a time.
    return checksum ? ms : -1;
}

// Builds one cell format with a thin black border. The workbook owns it and frees it when it is
// closed, so callers don't delete it. A null fill leaves the background alone.
lxw_format *direct(lxw_workbook *wb, const char *fill, bool centre)
{
    lxw_format *f = workbook_add_format(wb);
    format_set_border(f, LXW_BORDER_THIN);
    format_set_border_color(f, LXW_COLOR_BLACK);
    if (fill) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        // rgb() carries the alpha in its top byte and libxlsxwriter wants a plain 0xRRGGBB number:
        // #AAAAAA comes as 0xFFAAAAAA and the mask leaves 0xAAAAAA.
        format_set_bg_color(f, lxw_color_t(QColor(QLatin1String(fill)).rgb() & 0xFFFFFF));
    }
    if (centre)
        format_set_align(f, LXW_ALIGN_CENTER);
    return f;
}

// The same cells as Workbooks::writeResults, written straight into libxlsxwriter.
bool writeDirect(const Workbooks::ResultsSheet &sheet, const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *header = direct(wb, "#8FFFFF", false);
    lxw_format *cell = direct(wb, nullptr, false);
    lxw_format *group = direct(wb, "#AAAAAA", true);
    // The library takes UTF-8. The returned byte array lives until the end of the full expression,
    // so its constData() has to be used within the same call, as is done below.
    const auto text = [](const QString &s) { return s.toUtf8(); };
    const int rounds = int(sheet.roundColumns.size());

    // Columns 0 to 10 are the table's width with two rounds: five fixed columns, two rounds and
    // four closing ones.
    worksheet_set_column(ws, 0, 0, 3, cell);
    worksheet_set_column(ws, 1, 1, 40, cell);
    worksheet_set_column(ws, 2, 2, 14, cell);
    worksheet_set_column(ws, 3, 10, LXW_DEF_COL_WIDTH, cell);
    worksheet_set_row(ws, 0, LXW_DEF_ROW_HEIGHT, header);
    QStringList head = {"N", "ФИО", "Дата рождения", "Разряд", "Регион"};
    for (const QString &c : sheet.roundColumns)
        head << c + QStringLiteral("м");
    // The order must match the column numbers used for the rows below: with two rounds the total
    // is column 7, the two tie columns 8 and 9, the last one 10.
    head << QStringLiteral("Σ") << (sheet.countsInnerTens() ? "X" : "10")
         << (sheet.countsInnerTens() ? "10" : "9") << QStringLiteral("Норматив");
    for (int c = 0; c < head.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), text(head[c]).constData(), header);

    // Row 0 holds the header. From here row moves on once for each group title and once for each
    // archer.
    lxw_row_t row = 1;
    for (const Workbooks::ResultsGroup &g : sheet.groups) {
        worksheet_merge_range(ws, row, 0, row, 10, text(g.title).constData(), group);
        ++row;
        for (const Workbooks::ResultsRow &r : g.rows) {
            // Only the eleven columns set up above get the bordered format. Two rounds end at
            // column 2 + 8 = 10, so they are all covered; with three rounds the last cell, column
            // 11, has no format.
            const auto at = [&](int column) { return column < 11 ? cell : nullptr; };
            const auto put = [&](int column, const QString &s) {
                // An empty text becomes a blank cell instead of an empty string, which keeps the
                // border without storing a text.
                if (s.isEmpty())
                    worksheet_write_blank(ws, row, lxw_col_t(column), at(column));
                else
                    worksheet_write_string(ws, row, lxw_col_t(column), text(s).constData(),
                                           at(column));
            };
            const auto number = [&](int column, const std::optional<qint64> &n) {
                if (n)
                    worksheet_write_number(ws, row, lxw_col_t(column), double(*n), at(column));
                else
                    worksheet_write_blank(ws, row, lxw_col_t(column), at(column));
            };
            // A place of zero or less means the archer has none, and the cell stays blank instead
            // of showing the number.
            number(0, r.place > 0 ? std::optional<qint64>(r.place) : std::nullopt);
            put(1, r.name);
            put(2, r.birthDate);
            put(3, r.level);
            put(4, r.region);
            // Each row is expected to hold as many rounds as sheet.roundColumns, because the
            // total's column is computed from that count.
            for (int i = 0; i < r.rounds.size(); ++i)
                number(5 + i, r.rounds[i]);
            number(rounds + 5, r.total);
            number(rounds + 6, r.tie1);
            number(rounds + 7, r.tie2);
            put(rounds + 8, r.normative);
            ++row;
        }
    }
    // Closing is what writes the file, and it frees the workbook with its sheets and formats, so
    // none of the pointers above may be used afterwards.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Takes a copy, so the caller's list keeps its run order. An even count gives the upper of the two
// middle values: of 1, 2, 3, 4 it returns v[2] = 3. The list must not be empty.
qint64 median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, since that is when the platform plugin is
    // chosen. Offscreen lets the benchmark run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}"));
    const int archers = argc > 1 ? atoi(argv[1]) : 4000;
    // At least one run, because median() needs an element.
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    if (!Database::openSqlite(dir.filePath(QStringLiteral("bench.db")))
        || !Database::upgrade(QSqlDatabase::database()))
        return 1;
    QElapsedTimer t;
    t.start();
    const int comp = fill(archers);
    std::printf("fixture: %d archers, 2 rounds of 36 shots, %lld ms\n", archers,
                static_cast<long long>(t.elapsed()));
    // fill() added two divisions, so the context's lists are read anew, and this happens before
    // the loop so that no run pays for it.
    AppContext::instance()->divizions(true);
    AppContext::instance()->divizionNames(true);
    AppContext::instance()->divizionsById(true);
    AppContext::instance()->divizionShortNames(true);

    QList<qint64> read, perArcher, layer, layerBuild, directWrite;
    qint64 layerSize = 0, directSize = 0;
    Workbooks::ResultsSheet sheet;
    for (int run = 0; run < runs; ++run) {
        t.restart();
        // Both writers below get this same sheet, so they differ only in how they write it.
        sheet = Workbooks::readResults(comp);
        read << t.elapsed();
        perArcher << readPerArcher(comp);

        const QString viaLayer = dir.filePath(QStringLiteral("layer.xlsx"));
        t.restart();
        Xlsx::Document doc;
        Workbooks::writeResults(doc, sheet);
        // The timer is not restarted before saving: this reading covers recording the cells alone,
        // the next one recording and saving together.
        layerBuild << t.elapsed();
        if (!doc.saveAs(viaLayer))
            qFatal("layer save failed: %s", qPrintable(doc.errorString()));
        layer << t.elapsed();

        const QString viaLibrary = dir.filePath(QStringLiteral("direct.xlsx"));
        t.restart();
        if (!writeDirect(sheet, viaLibrary))
            qFatal("direct save failed");
        directWrite << t.elapsed();
        layerSize = QFileInfo(viaLayer).size();
        directSize = QFileInfo(viaLibrary).size();
    }
    int groups = int(sheet.groups.size());
    std::printf("groups %d, runs %d (medians)\n", groups, runs);
    std::printf("read rows, set-wise:          %5lld ms\n", static_cast<long long>(median(read)));
    std::printf("read rows, one query/archer:  %5lld ms\n",
                static_cast<long long>(median(perArcher)));
    std::printf("write through the layer:      %5lld ms (recording %lld ms), %lld bytes\n",
                static_cast<long long>(median(layer)), static_cast<long long>(median(layerBuild)),
                static_cast<long long>(layerSize));
    std::printf("libxlsxwriter directly:       %5lld ms, %lld bytes\n",
                static_cast<long long>(median(directWrite)), static_cast<long long>(directSize));
    // A median of 0 ms is raised to 1 so that a very small competition doesn't divide by zero.
    std::printf("layer / direct:               %5.2f\n",
                double(median(layer)) / double(std::max<qint64>(1, median(directWrite))));
    return 0;
}
