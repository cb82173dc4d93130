/*
 * Reads, stores and deletes one password in the desktop's credential store, turning asynchronous
 * keychain jobs into blocking calls. Reading, writing and removing each build a job for the same
 * service and key, and runJob() waits for it. statusOf() then reduces the outcome to three
 * statuses, which writing and removing adjust to their own meaning. No password is kept in the
 * object between calls.
 */
#include "credentialstore.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <functional>

#include <qt6keychain/keychain.h>

namespace {

// Runs one keychain job in a local event loop with a time-out. Returns false on
// time-out; the job then finishes (and deletes itself) on its own later.
bool runJob(QKeychain::Job *job, int timeoutMs, QKeychain::Error *error, QString *errorString,
            const std::function<void()> &onFinished = {})
{
    QEventLoop loop;
    bool finished = false;
    auto connection =
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
            finished = true;
            *error = done->error();
            *errorString = done->errorString();
            if (onFinished)
                onFinished();
            loop.quit();
        });
    // The loop is the timer's context, so a pending time-out is dropped when the job answers first
    // and the loop goes out of scope.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(); quit() has no effect on a loop not yet running, so entering
    // it then would wait out the whole time-out.
    if (!finished)
        // No user input and no sockets of this thread: the window and the HTTP server
        // wait until the store has answered (the store's own traffic is not affected).
        loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    // After a time-out the job outlives this call, while the handler refers to locals here and in
    // the caller; a late answer must not reach it.
    QObject::disconnect(connection);
    return finished;
}

CredentialStore::Status statusOf(bool finished, QKeychain::Error error, const QString &errorString,
                                 int timeoutMs, QString *message)
{
    // Tested first because after a time-out `error` still holds the caller's initial NoError,
    // which would pass for Ok.
    if (!finished) {
        // Dividing by 1000.0 keeps fractions: 2500 ms reads as 2.5 s.
        if (message)
            *message = QObject::tr("the credential store did not answer within %1 s")
                           .arg(timeoutMs / 1000.0);
        return CredentialStore::Status::Unavailable;
    }
    if (error == QKeychain::NoError)
        return CredentialStore::Status::Ok;
    if (error == QKeychain::EntryNotFound)
        return CredentialStore::Status::NotFound;
    if (message)
        *message = errorString.isEmpty() ? QObject::tr("credential store error %1").arg(int(error))
                                         : errorString;
    return CredentialStore::Status::Unavailable;
}

} // namespace

CredentialStore::CredentialStore(const QString &service) : m_service(service) {}

CredentialStore::~CredentialStore() = default;

QString CredentialStore::passwordKey()
{
    // Reading, writing and removing share this key; under a changed key, passwords already stored
    // would no longer be found.
    return QStringLiteral("database-password");
}

CredentialStore::Status CredentialStore::readPassword(QString *password, QString *error)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    // The job frees itself, so its pointer must not be used once runJob() has returned.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(passwordKey());
    QKeychain::Error code = QKeychain::NoError;
    QString message;
    QString secret;
    // The job deletes itself after finished(), so the text is taken inside the handler.
    const bool finished = runJob(job, m_timeoutMs, &code, &message, [&secret, job] {
        if (job->error() == QKeychain::NoError)
            secret = job->textData();
    });
    const Status status = statusOf(finished, code, message, m_timeoutMs, error);
    if (status != Status::Unavailable)
        qDebug() << Q_FUNC_INFO << (status == Status::Ok ? "found" : "no password stored");
    else
        qWarning() << Q_FUNC_INFO
                   << "credential store unavailable:" << (error ? *error : QString());
    // Anything but Ok empties the caller's string, so an earlier value cannot pass for the stored
    // password.
    if (password)
        *password = status == Status::Ok ? secret : QString();
    return status;
}

CredentialStore::Status CredentialStore::writePassword(const QString &password, QString *error)
{
    if (password.isEmpty())
        return removePassword(error);
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(passwordKey());
    job->setTextData(password);
    QKeychain::Error code = QKeychain::NoError;
    QString message;
    const bool finished = runJob(job, m_timeoutMs, &code, &message);
    Status status = statusOf(finished, code, message, m_timeoutMs, error);
    // NotFound is no useful answer to a write, so callers get only Ok or Unavailable.
    if (status == Status::NotFound)
        status = Status::Unavailable;
    qDebug() << Q_FUNC_INFO << (status == Status::Ok ? "stored" : "not stored");
    return status;
}

CredentialStore::Status CredentialStore::removePassword(QString *error)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(passwordKey());
    QKeychain::Error code = QKeychain::NoError;
    QString message;
    const bool finished = runJob(job, m_timeoutMs, &code, &message);
    Status status = statusOf(finished, code, message, m_timeoutMs, error);
    // The entry is gone either way, so writing an empty password when none is stored also gives
    // Ok.
    if (status == Status::NotFound)
        status = Status::Ok;
    qDebug() << Q_FUNC_INFO << (status == Status::Ok ? "removed" : "not removed");
    return status;
}
