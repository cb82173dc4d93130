#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QFile;
class QNetworkAccessManager;
class QTemporaryDir;
class UpdateRequest;

// Fetches an offered update and its detached signature into a private folder of its own
// (created readable by the user only, under an unpredictable name). The files in it have
// fixed names: the server's file name is only shown, it never decides what is written or
// deleted here.
//
// The body is written to "download.part" as it arrives; the download is complete when the
// transfer finished with status 200 and no error, whether or not the server announced a
// size. A gzip download (shown name ending in ".gz") is unpacked once, at the end, with a
// cap on the unpacked size. The result is the file "update"; the signature, fetched from
// the download address with ".sig" appended, is "update.sig" (missing when the server has
// none). A failed download leaves neither.
class UpdateDownload : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 defaultMaxBytes = 512LL * 1024 * 1024;
    static constexpr qint64 maxSignatureBytes = 4096;

    explicit UpdateDownload(QObject *parent = nullptr);
    ~UpdateDownload() override;

    // No byte for this long ends a transfer.
    int timeoutMs = 30000;
    // Cap on the download and on what it unpacks to.
    qint64 maxBytes = defaultMaxBytes;

    // Starts over: earlier files of this object are deleted first.
    void start(const QUrl &url, const QString &shownName);
    void abort();

    bool isRunning() const { return m_running; }
    bool succeeded() const { return m_succeeded; }
    QString errorString() const { return m_error; }

    // The private folder ("" when it could not be created) and its fixed file names.
    QString directory() const;
    QString filePath() const;
    QString signaturePath() const;
    // Deletes every file of the download.
    void removeFiles();
    // Deletes every file of the download and its folder (a new start makes a new one).
    void discard();

    // Writes what the transfer has received so far to the partial file.
    void flush();

signals:
    void redirected(const QUrl &url);
    void progress(qint64 received, qint64 total);
    void finished(bool ok);

private:
    void onBodyFinished();
    void onSignatureFinished();
    void fail(const QString &error);
    QString path(const char *name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QNetworkAccessManager *m_manager;
    UpdateRequest *m_body = nullptr;
    UpdateRequest *m_signature = nullptr;
    std::unique_ptr<QFile> m_part;
    QUrl m_url;
    QString m_shownName;
    bool m_running = false;
    bool m_succeeded = false;
    QString m_error;
};
