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
// shown. Installation checks the publisher's signature first, then moves the running
// executable aside and starts the new one with "--update <path>"; when that start fails,
// or the new program does not report from its update step in time, the old executable is
// put back. `Opened` is emitted once the new program runs (the main window then closes).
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
    // How long installation waits for the new program to report that it runs.
    int startTimeoutMs = UpdateInstall::defaultStartTimeoutMs;

    // The downloaded update (a fixed name in the private folder), "" before a download.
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
    void showError(const QString &text);

    // The window stays live while an install waits; meanwhile a second install or a new
    // download would move or delete the files the first one is using.
    bool m_installing = false;
};
