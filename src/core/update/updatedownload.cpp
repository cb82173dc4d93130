/*
 * Downloads an update in two transfers driven by the event loop, first the body and then its
 * signature. start() clears the previous run and opens the partial file, flush() moves received
 * bytes into it, and onBodyFinished() turns it into the finished file and requests the signature.
 * The run ends either in onSignatureFinished() with finished(true) or in fail(), which deletes the
 * files and emits finished(false). m_running tells onBodyFinished() whether a failed write has
 * already ended the run.
 */
#include "core/update/updatedownload.h"

#include "core/gzip.h"
#include "core/update/updaterequest.h"
#include "core/update/updaterules.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

namespace {
const char kPart[] = "download.part";
const char kUpdate[] = "update";
const char kSignature[] = "update.sig";
} // namespace

UpdateDownload::UpdateDownload(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{}

UpdateDownload::~UpdateDownload()
{
    m_part.reset();
    // Deleted here, while this object's members still exist; ~QObject runs only after they are
    // gone.
    delete m_body;
    delete m_signature;
}

QString UpdateDownload::directory() const
{
    return m_dir && m_dir->isValid() ? m_dir->path() : QString();
}

QString UpdateDownload::path(const char *name) const
{
    const QString dir = directory();
    // Without a folder the result stays empty; joining the parts anyway would give "/update", a
    // path at the root of the file system.
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + QLatin1String(name);
}

QString UpdateDownload::filePath() const
{
    return path(kUpdate);
}

QString UpdateDownload::signaturePath() const
{
    return path(kSignature);
}

void UpdateDownload::removeFiles()
{
    // Closed first, since some systems refuse to delete an open file.
    m_part.reset();
    if (directory().isEmpty())
        return;
    for (const char *name : {kPart, kUpdate, kSignature})
        QFile::remove(path(name));
}

void UpdateDownload::discard()
{
    removeFiles();
    m_dir.reset(); // removes the folder
}

void UpdateDownload::start(const QUrl &url, const QString &shownName)
{
    // Disconnected so that a late signal of the old run cannot reach the new one, and deleted
    // later because start() may be called from a slot that such a request has triggered.
    for (UpdateRequest **r : {&m_body, &m_signature}) {
        if (*r) {
            (*r)->disconnect(this);
            (*r)->deleteLater();
            *r = nullptr;
        }
    }
    removeFiles();
    m_url = url;
    m_shownName = shownName;
    m_running = true;
    m_succeeded = false;
    m_error.clear();

    // A valid folder is used again by the next start; it is made anew after discard().
    if (!m_dir || !m_dir->isValid()) {
        // QTemporaryDir makes the folder with owner-only permissions.
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                                + QStringLiteral("/vantrel-update-XXXXXX"));
    }
    m_body = new UpdateRequest(m_manager, this);
    m_body->timeoutMs = timeoutMs;
    m_body->maxBytes = maxBytes;
    // This failure and the next one emit finished(false) before start() returns, so a listener has
    // to be connected before the call.
    if (!m_dir->isValid()) {
        fail(QStringLiteral("cannot create a folder for the download: %1")
                 .arg(m_dir->errorString()));
        return;
    }
    m_part = std::make_unique<QFile>(path(kPart));
    if (!m_part->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("cannot write the download: %1").arg(m_part->errorString()));
        return;
    }
    connect(m_body, &UpdateRequest::readyRead, this, &UpdateDownload::flush);
    connect(m_body, &UpdateRequest::downloadProgress, this, &UpdateDownload::progress);
    connect(m_body, &UpdateRequest::redirected, this, &UpdateDownload::redirected);
    connect(m_body, &UpdateRequest::finished, this, &UpdateDownload::onBodyFinished);
    m_body->start(url);
}

void UpdateDownload::abort()
{
    // Only the request is stopped here; the state and the files are left to the slots for its
    // finished signal.
    if (m_body && !m_body->isFinished())
        m_body->abort();
    else if (m_signature && !m_signature->isFinished())
        m_signature->abort();
}

void UpdateDownload::flush()
{
    if (!m_part || !m_part->isOpen() || !m_body)
        return;
    const QByteArray data = m_body->readAvailable();
    if (!data.isEmpty() && m_part->write(data) != data.size()) {
        // Copied now, because fail() destroys m_part. The request is disconnected before it is
        // aborted, so that its finished signal cannot report the same failure a second time.
        const QString why = m_part->errorString();
        m_body->disconnect(this);
        m_body->abort();
        fail(QStringLiteral("cannot write the download: %1").arg(why));
    }
}

void UpdateDownload::onBodyFinished()
{
    // Takes the bytes that no readyRead has delivered yet.
    flush();
    // Going on would use m_part, which fail() has already reset.
    if (!m_running)
        return; // a write failure has ended it already
    if (!m_body->succeeded()) {
        fail(m_body->errorString());
        return;
    }
    // Closing writes out what QFile still buffers, before the file is read or renamed by its path.
    m_part->close();
    m_part.reset();

    const QString part = path(kPart);
    const QString update = path(kUpdate);
    if (UpdateRules::isGzipName(m_shownName)) {
        QFile packed(part);
        if (!packed.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot read the download: %1").arg(packed.errorString()));
            return;
        }
        QByteArray unpacked;
        if (!gzipDecompress(packed.readAll(), &unpacked, maxBytes)) {
            // The cap is shown in whole megabytes: the default 536870912 / 1048576 gives 512.
            fail(QStringLiteral("the download is no complete gzip file, or unpacks to more "
                                "than %1 MB")
                     .arg(maxBytes / 1048576));
            return;
        }
        qDebug() << "uncompressed" << unpacked.size();
        QFile out(update);
        // The flush is part of the check because a full disk may show only when the buffer is
        // written out.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(unpacked) != unpacked.size() || !out.flush()) {
            fail(QStringLiteral("cannot write the update: %1").arg(out.errorString()));
            return;
        }
        out.close();
        QFile::remove(part);
    } else if (!QFile::rename(part, update)) {
        fail(QStringLiteral("cannot store the download"));
        return;
    }

    QUrl signatureUrl = m_url;
    // Only the path is extended, so a query stays behind it: "/a/app.gz?x=1" becomes
    // "/a/app.gz.sig?x=1". The base is the address given to start(), not one reached by a
    // redirect.
    signatureUrl.setPath(m_url.path() + QStringLiteral(".sig"));
    m_signature = new UpdateRequest(m_manager, this);
    m_signature->timeoutMs = timeoutMs;
    m_signature->maxBytes = maxSignatureBytes;
    connect(m_signature, &UpdateRequest::finished, this, &UpdateDownload::onSignatureFinished);
    m_signature->start(signatureUrl);
}

void UpdateDownload::onSignatureFinished()
{
    if (m_signature->succeeded()) {
        QFile sig(path(kSignature));
        if (sig.open(QIODevice::WriteOnly | QIODevice::Truncate))
            sig.write(m_signature->readAvailable());
    } else {
        // Installation refuses an update without its signature; the download itself is done.
        qDebug() << "update signature not fetched:" << m_signature->errorString();
        // A cancelled signature transfer fails the whole download; with other errors the run still
        // succeeds, without a signature file.
        if (m_signature->errorString() == QLatin1String("cancelled")) {
            fail(QStringLiteral("cancelled"));
            return;
        }
    }
    m_running = false;
    m_succeeded = true;
    emit finished(true);
}

void UpdateDownload::fail(const QString &error)
{
    qDebug() << "update download failed:" << error;
    m_running = false;
    m_succeeded = false;
    m_error = error;
    removeFiles();
    // Emitted last, so that a slot which calls start() again does not have its new state or files
    // wiped by this function.
    emit finished(false);
}
