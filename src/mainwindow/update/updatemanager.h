#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class Downloader;
class QNetworkAccessManager;
class UpdateRequest;

// Checks one update manifest and asks the user about a newer version. Texts are English.
//
// A check fetches the manifest (UpdateRequest: https only, checked redirects, a time-out),
// reads the entry of the running platform and compares its "latest-version" with
// moduleVersion. A newer version brings the update question; with notifyOnFinish the user
// also learns that there is none, or that the check failed and why.
class Updater : public QObject
{
    Q_OBJECT
public:
    explicit Updater(QObject *parent = nullptr);
    ~Updater() override;

    QString url;
    bool customAppcast = false;
    bool notifyOnUpdate = true;
    bool notifyOnFinish = false;
    bool updateAvailable = false;
    bool downloaderEnabled = true;
    QString openUrl;
    QString platformKey;
    QString changelog;
    QString moduleName;
    QString downloadUrl;
    QString moduleVersion;
    QString latestVersion;
    Downloader *downloader = nullptr;
    QNetworkAccessManager *manager = nullptr;
    // A manifest request without any answer for this long fails.
    int timeoutMs = 10000;
    // Why the last check failed; "" when it succeeded.
    QString lastError;

    static bool isNewerVersion(const QString &latest, const QString &current);

signals:
    void checkingFinished(QString url);
    void downloadFinished(QString url, QString filepath);
    void appcastDownloaded(QString url, QByteArray data);
    void Opened();

public slots:
    void checkForUpdates();
    void setUrl(QString url);
    void setModuleName(QString name);
    void setNotifyOnUpdate(bool notify);
    void setNotifyOnFinish(bool notify);
    void setModuleVersion(QString version);
    void setDownloaderEnabled(bool enabled);
    void setPlatformKey(QString platformKey);
    void setUseCustomAppcast(bool customAppcast);
    void setUseCustomInstallProcedures(bool custom);
    void setUpdateAvailable(bool available);

private:
    void onCheckFinished(UpdateRequest *request);
    // The check failed: never reported as "no update".
    void checkFailed(const QString &why);
    // Opens an address of the manifest in the web browser, if it is a secure one.
    void openInBrowser(const QString &address);
};

// The process's one entry point to the updater: one Updater per manifest URL.
class UpdateManager : public QObject
{
    Q_OBJECT
public:
    static UpdateManager *instance();
    ~UpdateManager() override;

    Updater *updaterForUrl(const QString &url);

signals:
    void checkingFinished(QString url);
    void appcastDownloaded(QString url, QByteArray data);
    void downloadFinished(QString url, QString filepath);
    void Opened();

public slots:
    void checkForUpdates(QString url);
    void setModuleName(QString url, QString name);
    void setNotifyOnUpdate(QString url, bool notify);
    void setNotifyOnFinish(QString url, bool notify);
    void setPlatformKey(QString url, QString platform);
    void setModuleVersion(QString url, QString version);
    void setDownloaderEnabled(QString url, bool enabled);
    void setUseCustomAppcast(QString url, bool customAppcast);
    void setUseCustomInstallProcedures(QString url, bool custom);

private:
    UpdateManager() = default;
    static void destroyInstance();

    QStringList m_urls;
    QList<Updater *> m_updaters;
};
