// Renders a 30-page report of 1,000 records to PDF and compares the time per page with plain
// QPainter calls that draw the same texts and frames to a PDF (the floor).
//
//   bench_reportengine [runs]
#include "reportengine/reportengine.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// Draws one table twice, through the report engine and through bare painter calls, and keeps the
// fastest time of each. Both sides take their column geometry from the same arrays and their texts
// from valueOf, so they differ in how the page is produced and not in its data. The engine must
// run first in each round, because the page count it reports decides how the floor spreads the
// records.
constexpr int kRecords = 1000;
constexpr int kColumns = 5;
// Each left edge is the sum of the widths before it, so a changed width moves all later edges. The
// last column ends at 660 + 100 = 760, the page width of 840 less two margins of 40.
const int kLefts[kColumns] = {0, 60, 360, 560, 660};
const int kWidths[kColumns] = {60, 300, 200, 100, 100};
// The position of a key is the column number that valueOf expects; the template and the engine's
// value handler both rely on this order.
const char *const kKeys[kColumns] = {"n", "name", "region", "score", "tens"};

// The value goes into the XML attribute unescaped, so callers must pass text without quotes,
// ampersands or "<". The last two arguments are replaced in one call, so a "%4" inside the value
// would not be taken for a marker.
QString field(int column, const QString &value, bool bold = false)
{
    return QStringLiteral("<TContainerField left='%1' top='0' width='%2' height='30' value='%3' "
                          "border='#000000'%4/>")
        .arg(kLefts[column])
        .arg(kWidths[column])
        .arg(value, bold ? QStringLiteral(" fontBold='1'") : QString());
}

QString templateText()
{
    QString columns, data;
    const char *const captions[kColumns] = {"№", "Фамилия Имя", "Регион", "Сумма", "10"};
    for (int c = 0; c < kColumns; ++c) {
        columns += field(c, QString::fromUtf8(captions[c]), true);
        // Column 0 becomes "[n]", the placeholder whose name the handler in runEngine compares
        // with kKeys.
        data += field(c, QStringLiteral("[%1]").arg(QLatin1String(kKeys[c])));
    }
    return QStringLiteral(
               "<Reports><Report pageWidth='840' pageHeight='1188' marginsLeft='40' "
               "marginsRight='40' "
               "marginsTop='40' marginsBottom='40' orientation='0' pageNo='1'>"
               "<ReportBand type='PageHeader' height='30'><TContainerField left='0' width='760' "
               "height='30' "
               "value='Протокол квалификации' fontSize='+4' fontBold='1'/></ReportBand>"
               "<ReportBand type='MasterHeader' height='28'>%1</ReportBand>"
               "<ReportBand type='MasterData' height='30'>%2</ReportBand>"
               "<ReportBand type='PageFooter' height='30'><TContainerField left='0' width='760' "
               "height='30' "
               "value='стр. &lt;Page> из &lt;TotalPages>' aligmentH='hRight'/></ReportBand>"
               "</Report></Reports>")
        .arg(columns, data);
}

// Depends only on its arguments, so both renderers get equal texts in every run. The remainders
// make values repeat: the score falls from 600 to 301 over records 0 to 299 and is 600 again at
// record 300.
QString valueOf(int record, int column)
{
    switch (column) {
    case 0:
        return QString::number(record + 1);
    case 1:
        return QStringLiteral("Иванов%1 Пётр").arg(record);
    case 2:
        return QStringLiteral("Регион %1").arg(record % 85);
    case 3:
        return QString::number(600 - record % 300);
    default:
        return QString::number(record % 40);
    }
}

struct Result
{
    double ms = 0;
    int pages = 0;
};

Result runEngine(const QString &file)
{
    ReportEngine engine;
    QObject::connect(&engine, &ReportEngine::setValue, &engine,
                     [](int recNo, QString name, QVariant &value, int) {
                         for (int c = 0; c < kColumns; ++c)
                             if (name == QLatin1String(kKeys[c])) {
                                 value = valueOf(recNo, c);
                                 return;
                             }
                     });
    // Parsing the template comes before the timer starts, so only the export is measured.
    engine.loadTemplateText(templateText());
    engine.pageRecordCounts.append(kRecords);
    QElapsedTimer timer;
    timer.start();
    engine.exportToPdf(file, false);
    // The page count is read after the export and later sets the number of pages runFloor draws.
    return {double(timer.nsecsElapsed()) / 1e6, engine.totalPages};
}

// The same texts and frames, drawn directly.
Result runFloor(const QString &file, int pages)
{
    // Opening the file and setting up the writer count towards the floor's time.
    QElapsedTimer timer;
    timer.start();
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // The template's 840 units across the 210 mm of A4 make 0.25 mm each, so its margin of 40
    // units is 10 mm.
    writer.setPageMargins(QMarginsF(10.01, 10.01, 10.01, 10.01), QPageLayout::Millimeter);
    QPainter p(&writer);
    const QRect pageRect = writer.pageLayout().paintRectPixels(writer.resolution());
    // Converts template units to printer dots. The area inside the margins is 760 by 1108 units,
    // as 1188 - 80 = 1108; at 1200 dpi one unit is nearly 12 dots.
    const double sx = pageRect.width() / 760.0;
    const double sy = pageRect.height() / 1108.0;
    QFont normal(QStringLiteral("DejaVu Sans"));
    normal.setPointSize(8);
    QFont bold = normal;
    bold.setWeight(QFont::Bold);
    QFont title = bold;
    title.setPointSize(12);
    QPen pen(Qt::black);
    pen.setWidth(5);
    const int flags = Qt::AlignCenter | Qt::TextDontClip | Qt::TextWordWrap;
    // Takes template units and scales them itself, while the text insets are in dots: 10 on the
    // left and 5 on the right. Each cell draws all four of its edges, so neighbouring rows draw
    // their common line twice.
    auto cell = [&](int left, int width, int top, const QString &text, const QFont &font) {
        const int x = int(left * sx), w = int((width - 1) * sx), y = int(top * sy),
                  h = int(30 * sy);
        p.setPen(pen);
        p.drawLine(x, y, x + w, y);
        p.drawLine(x, y + h, x + w, y + h);
        p.drawLine(x, y, x, y + h);
        p.drawLine(x + w, y, x + w, y + h);
        p.setFont(font);
        p.drawText(QRect(x + 10, y, w - 15, h), flags, text);
    };
    // Rounds up so that no record is lost: 1000 records on 30 pages give 1029 / 30 = 34 per page,
    // and the last page gets the remaining 14. The page count must not be zero.
    const int perPage = (kRecords + pages - 1) / pages;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        p.setFont(title);
        p.drawText(QRect(0, 0, int(759 * sx) - 15, int(30 * sy)), flags,
                   QStringLiteral("Протокол квалификации"));
        const char *const captions[kColumns] = {"№", "Фамилия Имя", "Регион", "Сумма", "10"};
        for (int c = 0; c < kColumns; ++c)
            cell(kLefts[c], kWidths[c], 30, QString::fromUtf8(captions[c]), bold);
        for (int r = page * perPage, k = 0; r < std::min(kRecords, (page + 1) * perPage); ++r, ++k)
            for (int c = 0; c < kColumns; ++c)
                cell(kLefts[c], kWidths[c], 58 + 30 * k, valueOf(r, c), normal);
        p.setFont(normal);
        p.drawText(QRect(0, int(1078 * sy), int(759 * sx) - 15, int(30 * sy)),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip,
                   QStringLiteral("стр. %1 из %2").arg(page + 1).arg(pages));
    }
    // Ending the painter finishes the PDF, so this has to come before the timer is read.
    p.end();
    return {double(timer.nsecsElapsed()) / 1e6, pages};
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is constructed, so this must be set earlier. A
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "default.debug=false");
    QApplication app(argc, argv);
    // Text that is not a number becomes 0 and is raised to 1, so at least one run is made and the
    // divisions by page count and time below have results to work on.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    // The huge start value lets the first run replace it.
    Result engineBest{1e18, 0}, floorBest{1e18, 0};
    for (int i = 0; i < runs; ++i) {
        const Result e = runEngine(dir.filePath(QStringLiteral("engine.pdf")));
        if (e.ms < engineBest.ms)
            engineBest = e;
        const Result f = runFloor(dir.filePath(QStringLiteral("floor.pdf")), e.pages);
        if (f.ms < floorBest.ms)
            floorBest = f;
    }
    QTextStream out(stdout);
    out << "records: " << kRecords << ", pages: " << engineBest.pages << ", best of " << runs
        << " runs\n";
    out << "engine: " << engineBest.ms << " ms total, " << engineBest.ms / engineBest.pages
        << " ms/page\n";
    out << "floor:  " << floorBest.ms << " ms total, " << floorBest.ms / floorBest.pages
        << " ms/page\n";
    out << "ratio engine/floor: " << engineBest.ms / floorBest.ms << "\n";
    // Copies the engine's PDF from the last run, which need not be the fastest. It must happen
    // before dir is destroyed, as that deletes the folder; an existing target file is not
    // overwritten.
    if (qEnvironmentVariableIsSet("BENCH_KEEP_PDF")) {
        QFile::copy(dir.filePath(QStringLiteral("engine.pdf")),
                    qEnvironmentVariable("BENCH_KEEP_PDF"));
    }
    return 0;
}
