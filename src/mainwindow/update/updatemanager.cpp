/*
 * Fetches update manifests, compares the version each one offers with that of the running module
 * and asks the user what to do. An Updater serves one manifest URL: checkForUpdates() starts a
 * request, onCheckFinished() reads the reply, and the outcome goes to checkFailed() or to
 * setUpdateAvailable(), which starts the browser or the downloader. UpdateManager keeps the
 * updaters by URL, creates them on first use and forwards their signals. Settings belong to one
 * updater, so make them with the same URL text and before the check.
 */
#include "mainwindow/update/updatemanager.h"

#include "core/update/updaterequest.h"
#include "core/update/updaterules.h"
#include "mainwindow/update/downloader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QUrl>

namespace {
// A manifest is a few hundred bytes; anything near this is no manifest.
constexpr qint64 kMaxManifestBytes = 1024 * 1024;
} // namespace

// ---------------------------------------------------------------- Updater

Updater::Updater(QObject *parent)
    : QObject(parent), platformKey(UpdateRules::runningPlatformKey()),
      moduleName(QCoreApplication::applicationName()),
      moduleVersion(QCoreApplication::applicationVersion())
{
    // Made without a parent, so the destructor has to delete it; the network manager is a child
    // and goes with this object.
    downloader = new Downloader(nullptr);
    manager = new QNetworkAccessManager(this);
    connect(downloader, &Downloader::downloadFinished, this, &Updater::downloadFinished);
    connect(downloader, &Downloader::Opened, this, &Updater::Opened);
}

Updater::~Updater()
{
    delete downloader;
}

bool Updater::isNewerVersion(const QString &latest, const QString &current)
{
    return UpdateRules::isNewerVersion(latest, current);
}

void Updater::setUrl(QString u)
{
    url = u;
}
void Updater::setModuleName(QString name)
{
    moduleName = name;
}
void Updater::setNotifyOnUpdate(bool notify)
{
    notifyOnUpdate = notify;
}
void Updater::setNotifyOnFinish(bool notify)
{
    notifyOnFinish = notify;
}
// Read when the reply is evaluated, not when the check starts, so a change made while a request is
// under way still counts for it. The same holds for platformKey and customAppcast.
void Updater::setModuleVersion(QString version)
{
    moduleVersion = version;
}
void Updater::setDownloaderEnabled(bool enabled)
{
    downloaderEnabled = enabled;
}
void Updater::setPlatformKey(QString key)
{
    platformKey = key;
}
void Updater::setUseCustomAppcast(bool custom)
{
    customAppcast = custom;
}
void Updater::setUseCustomInstallProcedures(bool custom)
{
    downloader->setUseCustomInstallProcedures(custom);
}

// Each way through onCheckFinished() ends in one checkingFinished, so a listener can wait for that
// signal whatever the outcome.
void Updater::checkForUpdates()
{
    qDebug() << Q_FUNC_INFO << url;
    // Several checks may be under way; each request answers for itself.
    auto *request = new UpdateRequest(manager, this);
    request->timeoutMs = timeoutMs;
    request->maxBytes = kMaxManifestBytes;
    // The redirect target replaces url, so the signals and the next check of this updater use it.
    connect(request, &UpdateRequest::redirected, this,
            [this](const QUrl &target) { setUrl(target.toString()); });
    connect(request, &UpdateRequest::finished, this, [this, request] { onCheckFinished(request); });
    request->start(QUrl(url));
}

void Updater::onCheckFinished(UpdateRequest *request)
{
    // This runs inside a signal of the request itself, so the request may only be deleted once
    // control is back in the event loop. Its body can still be read until then.
    request->deleteLater();
    if (!request->succeeded()) {
        checkFailed(request->errorString());
        return;
    }
    const QByteArray body = request->readAvailable();
    // A custom appcast is handed over as raw bytes: nothing is parsed or compared, no box appears,
    // and updateAvailable and lastError keep their former values.
    if (customAppcast) {
        emit appcastDownloaded(url, body);
        emit checkingFinished(url);
        return;
    }
    const UpdateRules::ManifestParse manifest = UpdateRules::parseManifest(body, platformKey);
    if (!manifest.ok) {
        qDebug() << "json is invalid:" << manifest.error;
        checkFailed(manifest.error);
        return;
    }
    // Stored before the versions are compared, so these fields describe the last manifest read
    // even if it offers nothing newer or its address is refused below.
    openUrl = manifest.entry.openUrl;
    changelog = manifest.entry.changelog;
    downloadUrl = manifest.entry.downloadUrl;
    latestVersion = manifest.entry.latestVersion;

    const bool newer = isNewerVersion(latestVersion, moduleVersion);
    // The open address wins over the download address, as it does in setUpdateAvailable(). Both
    // places must keep the same order, or the address checked here is not the one used there.
    if (newer) {
        // Checked now, so that the user is not asked about an update that cannot be had.
        const QString offered = !openUrl.isEmpty() ? openUrl : downloadUrl;
        if (!UpdateRules::isAllowedUrl(QUrl(offered))) {
            checkFailed(QStringLiteral("the manifest offers version %1 at an address that is "
                                       "not secure (https): %2")
                            .arg(latestVersion, offered));
            return;
        }
    }
    // The next call may hold a modal box open, so checkingFinished follows only after the user has
    // answered it.
    lastError.clear();
    setUpdateAvailable(newer);
    emit checkingFinished(url);
}

// Resets updateAvailable, so that an offer from an earlier check does not outlive a failed one.
// Without notifyOnFinish no box appears and the reason is kept in lastError.
void Updater::checkFailed(const QString &why)
{
    lastError = why;
    updateAvailable = false;
    if (notifyOnFinish) {
        QMessageBox box;
        box.setObjectName(QStringLiteral("updateCheckFailed"));
        box.setTextFormat(Qt::RichText);
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Close);
        box.setText(QStringLiteral("<h3>") + QStringLiteral("Could not check for updates")
                    + QStringLiteral("</h3>"));
        // The reason can quote text from the manifest and the box renders rich text, hence the
        // escaping.
        box.setInformativeText(why.toHtmlEscaped());
        box.exec();
    }
    emit checkingFinished(url);
}

// Checks the address again because setUpdateAvailable() is a public slot and can run without the
// check in onCheckFinished().
void Updater::openInBrowser(const QString &address)
{
    const QUrl target(address);
    if (!UpdateRules::isAllowedUrl(target)) {
        qDebug() << "not opened, not a secure address:" << address;
        return;
    }
    QDesktopServices::openUrl(target);
}

// Shows at most one box. An available update brings the question if either notify flag is set;
// without one, only notifyOnFinish brings a message. With the defaults, a check that finds nothing
// newer therefore stays silent.
void Updater::setUpdateAvailable(bool available)
{
    updateAvailable = available;
    QMessageBox box;
    box.setTextFormat(Qt::RichText);
    box.setIcon(QMessageBox::Information);

    if (available && (notifyOnUpdate || notifyOnFinish)) {
        // The version text comes from the server: shown as text, never as markup.
        box.setObjectName(QStringLiteral("updateQuestion"));
        box.setText(QStringLiteral("<h3>")
                    + QStringLiteral("Version %1 of %2 has been released!")
                          .arg(latestVersion.toHtmlEscaped(), moduleName.toHtmlEscaped())
                    + QStringLiteral("</h3>"));
        box.setInformativeText(QStringLiteral("Would you like to download the update now?"));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() != QMessageBox::Yes)
            return;
        if (!openUrl.isEmpty()) {
            openInBrowser(openUrl);
        } else if (downloaderEnabled) {
            // The manifest's url serves as the id, not the address of the file. The file name is
            // what follows the last slash: releases/app-2.1.zip gives app-2.1.zip.
            downloader->setUrlId(url);
            downloader->setFileName(downloadUrl.section(QLatin1Char('/'), -1));
            downloader->startDownload(QUrl(downloadUrl));
        } else {
            openInBrowser(downloadUrl);
        }
        return;
    }
    if (notifyOnFinish) {
        box.setObjectName(QStringLiteral("noUpdateBox"));
        box.setStandardButtons(QMessageBox::Close);
        box.setInformativeText(QStringLiteral("No updates are available for the moment"));
        box.setText(QStringLiteral("<h3>")
                    + QStringLiteral("Congratulations! You are running the latest version of %1")
                          .arg(moduleName.toHtmlEscaped())
                    + QStringLiteral("</h3>"));
        box.exec();
    }
}

// ---------------------------------------------------------------- UpdateManager

namespace {
UpdateManager *s_instance = nullptr;
} // namespace

UpdateManager *UpdateManager::instance()
{
    if (!s_instance) {
        s_instance = new UpdateManager;
        // Runs while the application object still stands, so the download windows go
        // before it.
        qAddPostRoutine(&UpdateManager::destroyInstance);
    }
    return s_instance;
}

void UpdateManager::destroyInstance()
{
    // The updaters go with the manager; clearing the pointer keeps a later instance() from
    // returning a deleted object.
    delete s_instance;
    s_instance = nullptr;
}

UpdateManager::~UpdateManager()
{
    qDeleteAll(m_updaters);
    m_updaters.clear();
    m_urls.clear();
}

// m_urls and m_updaters are parallel lists, so an entry must be added to both at the same index.
// An unknown URL gets a new updater, which lets the setters run before the first check. URLs are
// compared as exact text: two spellings of one address have separate updaters and settings.
Updater *UpdateManager::updaterForUrl(const QString &url)
{
    qsizetype i = m_urls.indexOf(url);
    if (i < 0) {
        auto *updater = new Updater;
        updater->setUrl(url);
        m_urls.append(url);
        m_updaters.append(updater);
        connect(updater, &Updater::checkingFinished, this, &UpdateManager::checkingFinished);
        connect(updater, &Updater::downloadFinished, this, &UpdateManager::downloadFinished);
        connect(updater, &Updater::appcastDownloaded, this, &UpdateManager::appcastDownloaded);
        connect(updater, &Updater::Opened, this, &UpdateManager::Opened);
        i = m_urls.size() - 1;
    }
    return m_updaters.at(i);
}

void UpdateManager::checkForUpdates(QString url)
{
    updaterForUrl(url)->checkForUpdates();
}
void UpdateManager::setModuleName(QString url, QString name)
{
    updaterForUrl(url)->setModuleName(name);
}
void UpdateManager::setNotifyOnUpdate(QString url, bool notify)
{
    updaterForUrl(url)->setNotifyOnUpdate(notify);
}
void UpdateManager::setNotifyOnFinish(QString url, bool notify)
{
    updaterForUrl(url)->setNotifyOnFinish(notify);
}
void UpdateManager::setPlatformKey(QString url, QString platform)
{
    updaterForUrl(url)->setPlatformKey(platform);
}
void UpdateManager::setModuleVersion(QString url, QString version)
{
    updaterForUrl(url)->setModuleVersion(version);
}
void UpdateManager::setDownloaderEnabled(QString url, bool enabled)
{
    updaterForUrl(url)->setDownloaderEnabled(enabled);
}
void UpdateManager::setUseCustomAppcast(QString url, bool customAppcast)
{
    updaterForUrl(url)->setUseCustomAppcast(customAppcast);
}
void UpdateManager::setUseCustomInstallProcedures(QString url, bool custom)
{
    updaterForUrl(url)->setUseCustomInstallProcedures(custom);
}
