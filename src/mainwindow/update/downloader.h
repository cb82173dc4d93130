#pragma once

#include "core/update/updateinstall.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWidget>

class UpdateDownload;
class Ui_Downloader;

// The window that downloads an accepted update, shows its progress and installs it.
//
// The file goes to a private folder (UpdateDownload); the server's file name is only
// shown. Installation checks the publisher's signature over the downloaded bytes, drops the
// download folder, and hands exactly the checked bytes to an UpdateInstaller, which lets the
// new version take the running executable's place through its update step. The window
// stays live meanwhile. `Opened` is emitted once the new version is in the place and was
// started from there (the main window then closes); any failure is told in a message, with
// the previous program in its place. One install per run: once one has started, every
// further download or install is refused (UpdateInstall::installStarted), in every window.
class Downloader : public QWidget
{
    Q_OBJECT
public:
    explicit Downloader(QWidget *parent = nullptr);
    ~Downloader() override;

    QString urlId;
    quint32 startTime = 0;
    // The server's file name, shown to the user only.
    QString fileName;
    Ui_Downloader *ui = nullptr;
    UpdateDownload *transfer = nullptr;
    bool useCustomProcedures = false;
    // The publisher's Ed25519 public key (the one the program was built with).
    QByteArray publicKey;
    // The executable that installation replaces: the running program.
    QString runningExecutable;
    // How long installation waits for the new version's update step.
    int startTimeoutMs = UpdateInstall::defaultStartTimeoutMs;

    // The downloaded update (a fixed name in the private folder); "" before a download and
    // once an install has taken its bytes (the folder is gone then).
    QString downloadedFile() const;

signals:
    void downloadFinished(QString url, QString filepath);
    void Opened();

public slots:
    void setUrlId(QString url);
    void startDownload(QUrl url);
    void setFileName(QString file);
    void setUseCustomInstallProcedures(bool custom);
    void openDownload();
    void installUpdate();
    void cancelDownload();
    void saveFile(qlonglong received, qlonglong total);
    void calculateSizes(qlonglong received, qlonglong total);
    void updateProgress(qlonglong received, qlonglong total);
    void calculateTimeRemaining(qlonglong received, qlonglong total);

private:
    void onTransferFinished(bool ok);
    void onInstallFinished(const UpdateInstall::Result &result);
    // True, after telling the user, when an install has started in this run already.
    bool refusedAfterInstall();
    void showError(const QString &text);

    UpdateInstaller *m_installer = nullptr;
};
