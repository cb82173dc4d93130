/*
 * Builds the closing band of a page as XML from two database queries, working from top to bottom.
 * The withdrawn archers come first, one line each, and the vertical position they reach is where
 * the grid of judge cards starts. Texts from the database go through the page's addText(), and
 * only what it returns is put into the fields. The start tag carries the band's height, so it can
 * be written only after both lists have been laid out. A query that fails counts as an empty list,
 * and the band is still built.
 */
#include "reports/summaryband.h"

#include "core/sql.h"
#include "reports/reportxml.h"

#include <QDebug>

namespace {

// The extra attributes follow the fixed ones, because element() writes them in the order of the
// list. Values are escaped there, so callers pass them raw.
QString field(const QString &value, int width, int left, int top, int height,
              const QString &alignment, const ReportXml::Attributes &more = {})
{
    ReportXml::Attributes a = {{QStringLiteral("value"), value},
                               {QStringLiteral("width"), QString::number(width)},
                               {QStringLiteral("left"), QString::number(left)},
                               {QStringLiteral("top"), QString::number(top)},
                               {QStringLiteral("height"), QString::number(height)},
                               {QStringLiteral("aligmentH"), alignment},
                               {QStringLiteral("fontSize"), QString()}};
    a += more;
    return ReportXml::element(QStringLiteral("TContainerField"), a);
}

} // namespace

SummaryBand SummaryBand::build(int compId, bool withDropped, ReportPage &page)
{
    SummaryBand band;
    QString fields;
    // y0 is the top of the next free line and ends up as the top of the first card row. Two
    // withdrawn archers take 30 and 60, so the cards start at 90; with none they start at 30.
    int y0 = lineStep;
    if (withDropped) {
        QSqlQuery q = Sql::prepared(
            QStringLiteral("SELECT lastname, firstname, middlename, bdate, region, "
                           "dropped_comment FROM archers WHERE dropped = 1 AND comp_id = ? "
                           "ORDER BY id"),
            {compId});
        if (Sql::run(q)) {
            while (q.next()) {
                QStringList who;
                // The first five columns of the SELECT are the person's details and the sixth is
                // the reason, so the column order of the query must match these indexes.
                for (int c = 0; c < 5; ++c)
                    who.append(q.value(c).toString());
                const QString text = who.join(QLatin1Char(' '))
                                     + QStringLiteral(" - снят с соревнований в связи с ")
                                     + q.value(5).toString() + QLatin1Char(' ');
                fields += field(page.addText(text), 1800, 1, y0, 25, QStringLiteral("hLeft"));
                y0 += lineStep;
                ++band.droppedCount;
            }
        }
    }

    const QString black = QStringLiteral("rgba(0,0,0,255)");
    const QString grey = QStringLiteral("rgba(164,164,164,255)");
    QSqlQuery q =
        Sql::prepared(QStringLiteral("SELECT pos, category, judge, city FROM judges "
                                     "WHERE print = 1 AND comp_id = ? ORDER BY jorder, id"),
                      {compId});
    int x = 1;
    int y = y0;
    if (Sql::run(q)) {
        while (q.next()) {
            const QString duty = QLatin1Char(' ') + q.value(0).toString();
            const QString name = QLatin1Char(' ') + q.value(2).toString() + QStringLiteral(", ")
                                 + q.value(3).toString() + QLatin1Char(',') + q.value(1).toString();
            fields += field(QString(), 400, x, y, cardHeight, QStringLiteral("hLeft"),
                            {{QStringLiteral("border"), black}});
            fields += field(
                page.addText(duty), 400, x, y, 30, QStringLiteral("hCenter"),
                {{QStringLiteral("backgroundColor"), grey}, {QStringLiteral("border"), black}});
            // The name line closes the card at its bottom edge.
            fields += field(
                page.addText(name), 400, x, y + cardHeight - 30, 30, QStringLiteral("hCenter"),
                {{QStringLiteral("backgroundColor"), grey}, {QStringLiteral("border"), black}});
            ++band.judgesCount;
            // Cards start at 1, 431, 861 and 1291. The next step gives 1721, which is past 1720,
            // so the fifth card begins a new row at the left edge.
            x += 430;
            if (x > 1720) {
                x = 1;
                y += cardRowStep;
            }
        }
    }
    // Rounds up to whole rows of four: five judges give (5 + 3) / 4 = 2 rows, and with y0 at 90
    // the height is 90 + 2 * 150 = 390. No judges give no rows. The 4 has to agree with the wrap
    // of x above.
    const int cardRows = (band.judgesCount + 3) / 4;
    band.height = y0 + cardRowStep * cardRows;
    band.xml = ReportXml::startTag(QStringLiteral("ReportBand"),
                                   {{QStringLiteral("type"), QStringLiteral("ReportSummary")},
                                    {QStringLiteral("name"), QStringLiteral("ReportSummaryBand")},
                                    {QStringLiteral("width"), QStringLiteral("1866")},
                                    {QStringLiteral("left"), QStringLiteral("40")},
                                    {QStringLiteral("top"), QStringLiteral("0")},
                                    {QStringLiteral("height"), QString::number(band.height)}})
               + QLatin1Char('\n') + fields + QStringLiteral("</ReportBand>\n");
    qDebug() << Q_FUNC_INFO << "withdrawn" << band.droppedCount << "judges" << band.judgesCount
             << "height" << band.height;
    return band;
}
