#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// One HTTP GET of the updater (a manifest, a download or its signature) under the
// updater's rules: only allowed addresses (UpdateRules::isAllowedUrl), redirects followed
// by hand up to UpdateRules::maxRedirects and never to a weaker scheme, a time-out when no
// byte arrives for timeoutMs, an optional cap on the body's size, and success only for a
// finished answer with status 200 and no error. The body of any other answer (an error
// page) is read and dropped, never handed on.
class UpdateRequest : public QObject
{
    Q_OBJECT
public:
    explicit UpdateRequest(QNetworkAccessManager *manager, QObject *parent = nullptr);
    ~UpdateRequest() override;

    int timeoutMs = 10000;
    qint64 maxBytes = -1; // -1: no cap

    // Starts (or restarts) the request; `finished` follows, also for an address that is
    // refused at once.
    void start(const QUrl &url);
    // Ends the transfer; `finished` follows with the error "cancelled".
    void abort();

    bool isFinished() const { return m_finished; }
    bool succeeded() const { return m_finished && m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    // The address now fetched (the last redirect target).
    QUrl url() const { return m_url; }
    int redirectCount() const { return m_redirects; }
    // Body bytes of a 200 answer that arrived since the last call.
    QByteArray readAvailable();

signals:
    void redirected(const QUrl &url);
    // Progress of the current (200) answer; total is -1 when the server announced no size.
    void downloadProgress(qint64 received, qint64 total);
    // Body bytes of a 200 answer are ready for readAvailable().
    void readyRead();
    void finished();

private:
    void send();
    void onReadyRead();
    void onProgress(qint64 received, qint64 total);
    void onFinished();
    void finish(const QString &error);
    bool answerIs200() const;

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    int m_redirects = 0;
    bool m_finished = false;
    bool m_aborted = false;
    bool m_tooLarge = false;
    QString m_error;
};
