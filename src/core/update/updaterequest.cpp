/*
 * Fetches one address hop by hop until a single outcome is known. start() resets the redirect
 * count and send() opens a reply, whose signals drive the slots; onFinished() then either sends
 * again for a redirect or hands the outcome to finish(). Two flags carry the reason for an abort
 * into onFinished(). Body bytes stay in the current reply, so readAvailable() has to fetch them
 * before a restart replaces it.
 */
#include "core/update/updaterequest.h"

#include "core/update/updaterules.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

UpdateRequest::UpdateRequest(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent), m_manager(manager)
{}

UpdateRequest::~UpdateRequest()
{
    if (m_reply) {
        // abort() emits the reply's finished signal at once; still connected, onFinished() would
        // run on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
}

void UpdateRequest::start(const QUrl &url)
{
    m_url = url;
    m_redirects = 0;
    send();
}

void UpdateRequest::abort()
{
    if (m_reply && !m_reply->isFinished()) {
        // Set before the abort, because onFinished() runs inside that call and reads the flag.
        m_aborted = true;
        m_reply->abort();
    }
}

QByteArray UpdateRequest::readAvailable()
{
    if (!m_reply || !answerIs200())
        return {};
    return m_reply->readAll();
}

void UpdateRequest::send()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        // On a redirect this runs inside the old reply's own finished signal, so deleting it
        // directly would destroy the sender in mid-emission.
        m_reply->deleteLater();
    }
    m_finished = false;
    m_aborted = false;
    m_tooLarge = false;
    m_error.clear();
    if (!UpdateRules::isAllowedUrl(m_url)) {
        // Reported from the event loop, like every other outcome, so that a caller can
        // connect after start().
        const QString why = QStringLiteral("the address %1 is not a secure (https) address")
                                .arg(m_url.toDisplayString());
        QTimer::singleShot(0, this, [this, why] { finish(why); });
        return;
    }
    QNetworkRequest request(m_url);
    // Redirects are checked against the rules above before they are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateRequest::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &UpdateRequest::onProgress);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateRequest::onFinished);
}

bool UpdateRequest::answerIs200() const
{
    return m_reply && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

void UpdateRequest::onReadyRead()
{
    if (answerIs200()) {
        emit readyRead();
        return;
    }
    m_reply->readAll(); // a redirect's or an error page's body: never part of the download
}

void UpdateRequest::onProgress(qint64 received, qint64 total)
{
    // Counts bytes received, whatever the status: a cap of 100 lets 100 through and stops at 101.
    if (maxBytes >= 0 && received > maxBytes) {
        m_tooLarge = true;
        m_reply->abort();
        return;
    }
    if (answerIs200())
        emit downloadProgress(received, total);
}

void UpdateRequest::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Both flags are tested before the error code, since either abort leaves
    // OperationCanceledError, which would otherwise be reported as a time-out.
    if (m_aborted) {
        finish(QStringLiteral("cancelled"));
        return;
    }
    if (m_tooLarge) {
        finish(QStringLiteral("the answer is larger than %1 bytes").arg(maxBytes));
        return;
    }
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status >= 300 && status < 400 && target.isValid()) {
        // The target may be relative: from /a/b, the target c becomes /a/c.
        const QUrl next = m_url.resolved(target);
        if (m_redirects >= UpdateRules::maxRedirects) {
            finish(
                QStringLiteral("too many redirects (more than %1)").arg(UpdateRules::maxRedirects));
            return;
        }
        if (!UpdateRules::isAllowedRedirect(m_url, next)) {
            finish(QStringLiteral("refused a redirect from %1 to %2")
                       .arg(m_url.toDisplayString(), next.toDisplayString()));
            return;
        }
        ++m_redirects;
        qDebug() << "update request redirected to" << next.toDisplayString();
        m_url = next;
        emit redirected(next);
        send();
        return;
    }
    // Both tests are needed: a 200 can break off midway, and a 204 ends without an error.
    if (error == QNetworkReply::NoError && status == 200) {
        finish(QString());
        return;
    }
    // Whole seconds are shown: 500 ms divides to 0 and is raised to 1.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        // Nobody here aborted it: the transfer time-out did.
        finish(QStringLiteral("no answer from %1 within %2 seconds")
                   .arg(m_url.host())
                   .arg(qMax(1, timeoutMs / 1000)));
        return;
    }
    // The status is 0 when no HTTP answer arrived, as after a failed host lookup.
    if (status > 0)
        finish(QStringLiteral("the server answered with HTTP status %1").arg(status));
    else
        finish(reply->errorString());
}

void UpdateRequest::finish(const QString &error)
{
    // The state is stored before the signal so that slots can query it. Callers return straight
    // afterwards, so a slot may call start() again.
    m_finished = true;
    m_error = error;
    if (!error.isEmpty())
        qDebug() << "update request failed:" << m_url.toDisplayString() << error;
    emit finished();
}
