/*
 * Supplies the parts of a tablet's set-up text and joins them. The functions do not call one
 * another: the caller fills a Payload, and payloadText() formats it without checking. Only
 * archersOnButt() reads the database.
 */
#include "core/qr/tabletsetup.h"

#include "core/scoring/resultsorder.h"
#include "core/sql.h"

#include <QDebug>
#include <QNetworkInterface>
#include <QSqlError>

#include <algorithm>

namespace TabletSetup {

QString payloadText(const Payload &payload)
{
    QStringList ids;
    ids.reserve(payload.archerIds.size());
    for (int id : payload.archerIds)
        ids.append(QString::number(id));
    // The order of the fields is the format. An empty list still leaves its separator, so the text
    // keeps seven fields: no addresses gives ";8080;12;...".
    return QStringList{payload.addresses.join(QLatin1Char(',')), QString::number(payload.port),
                       QString::number(payload.compId),          ids.join(QLatin1Char(',')),
                       QString::number(payload.rounds),          QString::number(payload.series),
                       QString::number(payload.shotsPerSeries)}
        .join(QLatin1Char(';'));
}

QStringList hostAddresses()
{
    QStringList result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (!iface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                result.append(ip.toString());
        }
    }
    return result;
}

int buttNumber(const QString &text)
{
    bool ok = false;
    // The whole trimmed text must be a number: " 07 " gives 7, while "7a" fails to convert and
    // gives 0.
    const int n = text.trimmed().toInt(&ok, 10);
    return ok && n > 0 ? n : 0;
}

int shotsPerSeries(int series, int shots)
{
    // Integer division drops the remainder: 32 shots in 10 series give 3.
    return series > 0 ? shots / series : 0;
}

QList<int> archersOnButt(int compId, int butt, QString *error)
{
    // The butt is the target's leading number, read here rather than in SQL so that every
    // database engine reads "07c" and "7C" alike.
    QSqlQuery q =
        Sql::prepared(QStringLiteral("SELECT id, target FROM archers WHERE comp_id = ?"), {compId});
    q.setForwardOnly(true);
    struct Row
    {
        QChar position;
        int id;
    };
    QList<Row> rows;
    if (!q.exec()) {
        qDebug() << "archers on butt:" << q.lastError().text();
        if (error)
            *error = q.lastError().text();
        return {};
    }
    while (q.next()) {
        const QString target = q.value(1).toString().trimmed();
        if (ResultsOrder::leadingNumber(target) != butt)
            continue;
        // Lower case puts "7C" and "7c" at the same position. A bare "7" has its digit as
        // position, which sorts before the letters.
        rows.append({target.isEmpty() ? QChar() : target.back().toLower(), q.value(0).toInt()});
    }
    // The query has no ORDER BY, so the id decides between archers at the same position and keeps
    // the order repeatable.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.position != b.position ? a.position < b.position : a.id < b.id;
    });
    QList<int> ids;
    ids.reserve(rows.size());
    for (const Row &r : rows)
        ids.append(r.id);
    return ids;
}

} // namespace TabletSetup
