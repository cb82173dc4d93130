#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The rules of the self-updater, free of widgets and of the network: versions, the
// manifest, which addresses may be followed, and the texts of the download window.
namespace UpdateRules {

// The program's revision text; its first number is the module version compared with the
// manifest's "latest-version".
inline constexpr char revisionText[] = "$Revision: 372 $";

// The first number in revisionText ("372").
QString moduleVersion();

// The update server the program was built with (CMake option VANTREL_UPDATE_SERVER, for
// example "https://updates.example.org"); "" when the build names none. The settings key
// "update_server" overrides it.
QString builtInUpdateServer();
// The manifest's address on a server: the server's address followed by
// "/vantrel/updates.json". An empty server gives an empty address.
QString manifestUrl(const QString &server);

// Whether `latest` names a newer version than `current`. Both are dot-separated decimal
// parts compared as integers (a part that is no number counts as 0); when every compared
// part is equal, the one with more parts is newer ("372.0" is newer than "372").
bool isNewerVersion(const QString &latest, const QString &current);

// The member of the manifest's "updates" that describes builds for this platform
// ("linux", "windows", "macos", or the kernel's own name elsewhere).
QString runningPlatformKey();

// One platform's entry of the manifest. Missing members and members that are not text
// read as "".
struct ManifestEntry
{
    QString latestVersion;
    QString downloadUrl;
    QString openUrl;
    QString changelog;
};

struct ManifestParse
{
    bool ok = false;
    QString error; // why the manifest is unusable, when !ok
    ManifestEntry entry;
};

// Reads a manifest body: a JSON object whose "updates" holds one object per platform key.
// A body that is not a JSON object, and a manifest without a "latest-version" for the
// platform, are unusable: the check then failed rather than found nothing newer.
ManifestParse parseManifest(const QByteArray &body, const QString &platformKey);

// Whether an address may be fetched or opened by the updater: https, or plain http to a
// loopback address (a server on this machine).
bool isAllowedUrl(const QUrl &url);
// Whether a redirect from `from` to `to` may be followed: `to` must be allowed, and a
// redirect never leaves https for a weaker scheme.
bool isAllowedRedirect(const QUrl &from, const QUrl &to);
// Redirects followed for one request before it fails.
inline constexpr int maxRedirects = 5;

// The name shown for a download: the last "/"-separated segment of its address, or
// "Vantrel_Update.bin" when that is empty or no plain file name.
QString shownFileName(const QString &downloadUrl);
// Whether a download of that shown name is a gzip stream to unpack.
bool isGzipName(const QString &shownName);

// "%1 bytes", "%1 KB" or "%1 MB" (whole units, rounded down).
QString sizeText(qint64 bytes);
// The time-remaining text ("7 seconds", "1 minute", "about 3 hours", ...) after `elapsed`
// seconds with `received` of `total` bytes. An empty text when no second has passed yet
// (the label keeps what it shows), "unknown" while less than a byte per second arrives.
QString timeRemainingText(qint64 received, qint64 total, qint64 elapsed);

} // namespace UpdateRules
