/*
 * Holds the updater's decisions as functions that keep no state between calls and do no network
 * access. They cover where the manifest lies, what it says for a platform, whether its version is
 * newer, which addresses and redirects may be fetched, and how names, sizes and remaining time are
 * shown. Bad input is answered with a plain value, such as an empty string, false or an error
 * text, which callers have to check.
 */
#include "core/update/updaterules.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#ifndef VANTREL_UPDATE_SERVER
#define VANTREL_UPDATE_SERVER ""
#endif

namespace UpdateRules {

QString builtInUpdateServer()
{
    return QStringLiteral(VANTREL_UPDATE_SERVER);
}

QString manifestUrl(const QString &server)
{
    QString base = server.trimmed();
    // All trailing slashes go, so the path is joined with exactly one; text of slashes alone ends
    // up empty and gives no address.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return QString();
    return base + QStringLiteral("/vantrel/updates.json");
}

QString moduleVersion()
{
    static const QRegularExpression number(QStringLiteral("(\\d+)"));
    // Takes the first run of digits, so "r12 b3" would give "12"; without digits the result is
    // empty.
    return number.match(QLatin1String(revisionText)).captured(1);
}

bool isNewerVersion(const QString &latest, const QString &current)
{
    const QStringList l = latest.split(QLatin1Char('.'));
    const QStringList c = current.split(QLatin1Char('.'));
    // Only the parts both versions have are compared here, and the first difference decides:
    // "1.10" beats "1.9", while "1.3-beta" loses to "1.2" because "3-beta" counts as 0.
    const int n = qMin(l.size(), c.size());
    for (int i = 0; i < n; ++i) {
        // Parts are compared as numbers: "10" is above "9". Text that is no number is 0.
        const qlonglong a = l.at(i).toLongLong(nullptr, 10);
        const qlonglong b = c.at(i).toLongLong(nullptr, 10);
        if (a > b)
            return true;
        if (a < b)
            return false;
    }
    // With equal common parts the longer version is newer: "1.2.1" beats "1.2", and equal versions
    // give false.
    return l.size() > c.size();
}

QString runningPlatformKey()
{
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt"))
        return QStringLiteral("windows");
    if (kernel == QLatin1String("darwin"))
        return QStringLiteral("macos");
    return kernel; // "linux", "freebsd", ...
}

ManifestParse parseManifest(const QByteArray &body, const QString &platformKey)
{
    ManifestParse result;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        result.error = QStringLiteral("the update server's answer is not a valid manifest");
        return result;
    }
    // A missing or wrongly typed level turns into an empty object or string, so the whole chain
    // needs no checks and ends at the empty version test below. The other fields may be empty in a
    // successful result.
    const QJsonObject updates = doc.object().value(QLatin1String("updates")).toObject();
    const QJsonObject platform = updates.value(platformKey).toObject();
    result.entry.latestVersion = platform.value(QLatin1String("latest-version")).toString();
    result.entry.downloadUrl = platform.value(QLatin1String("download-url")).toString();
    result.entry.openUrl = platform.value(QLatin1String("open-url")).toString();
    result.entry.changelog = platform.value(QLatin1String("changelog")).toString();
    if (result.entry.latestVersion.isEmpty()) {
        result.error = QStringLiteral("the update manifest names no version for this platform (%1)")
                           .arg(platformKey);
        return result;
    }
    result.ok = true;
    return result;
}

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Only a literal IP address parses here; no name is looked up, so any other host name gives a
    // null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool isAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool isAllowedRedirect(const QUrl &from, const QUrl &to)
{
    if (!isAllowedUrl(to))
        return false;
    // Needed besides the check above, which lets plain http to a loopback host pass: coming from
    // https, even that is refused. Going from http to https is fine.
    return !(from.scheme().toLower() == QLatin1String("https")
             && to.scheme().toLower() != QLatin1String("https"));
}

QString shownFileName(const QString &downloadUrl)
{
    const QString name = downloadUrl.section(QLatin1Char('/'), -1);
    // An address ending in a slash gives an empty name. Backslash and colon are refused because
    // Windows reads them as path syntax.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return QStringLiteral("Vantrel_Update.bin");
    return name;
}

bool isGzipName(const QString &shownName)
{
    return shownName.endsWith(QLatin1String(".gz"));
}

QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    // Division drops the remainder: 1536 bytes show as "1 KB".
    if (bytes < 1048576)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 MB").arg(bytes / 1048576);
}

QString timeRemainingText(qint64 received, qint64 total, qint64 elapsed)
{
    if (elapsed <= 0)
        return QString();
    // Whole bytes per second, averaged over the entire transfer. With 1000 of 10000 bytes after 10
    // seconds, the speed is 100 and 90 seconds remain, shown as "2 minutes". Below one byte per
    // second it is 0, which must not reach the division.
    const qint64 speed = received / elapsed;
    if (speed <= 0)
        return QStringLiteral("unknown");
    const qint64 t = qMax<qint64>(0, total - received) / speed;
    auto rounded = [](double v) { return qint64(v + 0.5); };
    // The limits are exclusive: 7200 seconds still read "120 minutes", and 60 read "60 seconds".
    if (t > 7200)
        return QStringLiteral("about %1 hours").arg(rounded(t / 3600.0));
    if (t > 60) {
        const qint64 m = rounded(t / 60.0);
        return m <= 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(m);
    }
    return t <= 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(t);
}

} // namespace UpdateRules
