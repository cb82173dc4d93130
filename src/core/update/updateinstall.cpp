#include "core/update/updateinstall.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <filesystem>
#include <sodium.h>
#include <system_error>

#ifndef VANTREL_UPDATE_PUBLIC_KEY
#define VANTREL_UPDATE_PUBLIC_KEY ""
#endif

namespace UpdateInstall {

namespace {

const QLatin1String kBackupSuffix(".old");
const QLatin1String kStagingInfix(".update-");
// Older versions download into private folders named so and start the update from there;
// such a folder is removed with the update that ran from it.
const QLatin1String kDownloadFolderPrefix("vantrel-update-");

constexpr QFile::Permissions kOwnerRwx = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                         | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString message(const std::error_code &ec)
{
    return QString::fromLocal8Bit(ec.message().c_str());
}

// A plain rename: it either moves the name or fails, never falls back to copying (as
// QFile::rename does), and it replaces an existing file in one step.
bool renameFile(const QString &from, const QString &to, QString *why = nullptr)
{
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec && why)
        *why = message(ec);
    return !ec;
}

bool sameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    return std::filesystem::equivalent(fsPath(a), fsPath(b), ec) && !ec;
}

// Whether the file at `path` is the executable this process runs, now.
bool isOwnExecutable(const QString &path)
{
    // "/proc/self/exe" leads to the running file whatever has become of its name.
    if (QFileInfo(QStringLiteral("/proc/self")).isDir())
        return sameFile(path, QStringLiteral("/proc/self/exe"));
    return sameFile(path, QCoreApplication::applicationFilePath());
}

// The bytes of the executable this process runs.
QByteArray ownBytes(const QString &fallback, QString *why)
{
    QFile own(QFileInfo(QStringLiteral("/proc/self")).isDir() ? QStringLiteral("/proc/self/exe")
                                                              : fallback);
    if (!own.open(QIODevice::ReadOnly)) {
        *why = own.errorString();
        return {};
    }
    return own.readAll();
}

// Writes `data` to a new file of a unique name beside `target` ("<target>.update-…"), so on
// its file system, with `permissions`. Returns its path, or "" with the reason.
QString writeBeside(const QString &target, const QByteArray &data, QFile::Permissions permissions,
                    QString *why)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString path =
            target + kStagingInfix + QString::number(QRandomGenerator::system()->generate64(), 36);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path))
                continue; // taken: another name
            *why = file.errorString();
            return {};
        }
        // A short write (a full disk) says why only when the rest is tried.
        qint64 written = 0;
        while (written < data.size()) {
            const qint64 n = file.write(data.constData() + written, data.size() - written);
            if (n <= 0)
                break;
            written += n;
        }
        if (written != data.size() || !file.flush() || !file.setPermissions(permissions)) {
            *why = file.errorString();
            file.close();
            QFile::remove(path);
            return {};
        }
        file.close();
        return path;
    }
    *why = QStringLiteral("no free file name");
    return {};
}

bool holds(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == data.size() && file.readAll() == data;
}

bool startDetached(const QString &program, const QStringList &arguments, QString *why)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    if (why)
        *why = process.errorString();
    return false;
}

// Puts the file `self` at `target`: one rename on the same file system; from another file
// system (older versions download to the temporary folder) the program's own bytes are
// copied beside `target` first.
bool moveInPlace(const QString &self, const QString &target, QString *why)
{
    std::error_code ec;
    std::filesystem::rename(fsPath(self), fsPath(target), ec);
    if (!ec)
        return true;
    if (ec != std::errc::cross_device_link) {
        *why = message(ec);
        return false;
    }
    const QByteArray data = ownBytes(self, why);
    if (data.isEmpty())
        return false;
    const QString staging = writeBeside(target, data, kOwnerRwx, why);
    if (staging.isEmpty())
        return false;
    if (!renameFile(staging, target, why)) {
        QFile::remove(staging);
        return false;
    }
    QFile::remove(self);
    return true;
}

// Puts "<target>.old", the previous program kept by this update step (or, with older
// versions, moved aside by the program that started it), back at `target`.
void restorePrevious(const QString &target)
{
    const QString backup = target + kBackupSuffix;
    if (!QFileInfo::exists(backup))
        return;
    // Never replaced: the backup is only a second name of the file in the place.
    if (sameFile(backup, target))
        QFile::remove(backup);
    else
        renameFile(backup, target);
}

// A fingerprint of the file's bytes; empty when it cannot be read.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

// Whether `path` is a plain file (neither a folder nor a link) whose bytes have `digest`.
bool holdsDigest(const QString &path, const QByteArray &digest)
{
    const QFileInfo info(path);
    return !digest.isEmpty() && info.isFile() && !info.isSymLink() && digestOf(path) == digest;
}

// Where the previous program is after an install that did not go through.
enum class Previous {
    Kept,     // in its place, as it was
    Back,     // put back in its place
    AsBackup, // still at "<target>.old": it could not be put back
    Missing,  // neither in its place nor at "<target>.old"
};

// Puts the previous program back at `target` after an install that did not go through,
// when the update step has moved it: only its own backup, the bytes of the program that
// started the install (`digest`), is ever put back. Whatever else lies at "<target>.old"
// (written there by someone during the wait) is no backup of ours and is left alone.
Previous putBackPrevious(const QString &target, const QByteArray &digest)
{
    const QString backup = target + kBackupSuffix;
    if (holdsDigest(target, digest)) {
        // Never moved, or put back by the step itself; a second name of it that a step
        // ended half-way has left behind goes.
        if (!QFileInfo(backup).isSymLink() && sameFile(backup, target))
            QFile::remove(backup);
        return Previous::Kept;
    }
    if (!holdsDigest(backup, digest))
        return Previous::Missing;
    return renameFile(backup, target) ? Previous::Back : Previous::AsBackup;
}

// The update step's work (see runUpdateStep).
Result takePlace(const QString &self, const QString &target)
{
    if (!isOwnExecutable(self))
        return {false, QStringLiteral("%1 is not this program's own file (the install was given "
                                      "up, or the file replaced); nothing done")
                           .arg(self)};
    const QFileInfo place(target);
    if (place.exists() && !place.isFile())
        return {false, QStringLiteral("%1 is no program file; nothing done").arg(target)};

    const QString backup = target + kBackupSuffix;
    if (place.exists()) {
        // The previous file stays until the new version has started from the place, as a
        // second name of the same file: the place itself is never empty.
        if (QFileInfo::exists(backup) && !QFile::remove(backup))
            return {false,
                    QStringLiteral("cannot remove the old backup %1; nothing done").arg(backup)};
        std::error_code ec;
        std::filesystem::create_hard_link(fsPath(target), fsPath(backup), ec);
        if (ec && !QFile::copy(target, backup))
            return {
                false,
                QStringLiteral("cannot keep the previous version as %1; nothing done").arg(backup)};
    }
    // Otherwise an older version has moved itself aside to the backup before starting us.
    const QFile::Permissions permissions =
        QFileInfo::exists(backup) ? QFileInfo(backup).permissions() : QFileInfo(self).permissions();

    QString why;
    if (!moveInPlace(self, target, &why)) {
        restorePrevious(target);
        return {false, QStringLiteral("cannot put the new version in place: %1").arg(why)};
    }
    QFile::setPermissions(target, permissions | QFile::ReadOwner | QFile::ExeOwner);
    qInfo().noquote()
        << QStringLiteral("update: the new version is in place at %1; starting it").arg(target);
    if (!startDetached(target, {}, &why)) {
        restorePrevious(target);
        return {false, QStringLiteral("the new version did not start from %1 (%2); the previous "
                                      "version is back")
                           .arg(target, why)};
    }
    QFile::remove(backup);
    const QFileInfo folder(QFileInfo(self).absolutePath());
    if (folder.fileName().startsWith(kDownloadFolderPrefix))
        QDir().rmdir(folder.absoluteFilePath()); // only when empty
    return {true, QString()};
}

// The program files with an install started in this process.
QSet<QString> &installsStarted()
{
    static QSet<QString> started;
    return started;
}

QString installKey(const QString &running)
{
    return QFileInfo(running).absoluteFilePath();
}

} // namespace

QByteArray publicKeyFromHex(const QString &hex)
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const QString text = hex.trimmed();
    if (!form.match(text).hasMatch())
        return {};
    return QByteArray::fromHex(text.toLatin1());
}

QByteArray builtInPublicKey()
{
    return publicKeyFromHex(QStringLiteral(VANTREL_UPDATE_PUBLIC_KEY));
}

Result verifySignature(const QString &filePath, const QString &signaturePath,
                       const QByteArray &publicKey, QByteArray *data)
{
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return {false, QStringLiteral("this build of the program has no key to check updates "
                                      "with, so it cannot install them")};
    if (sodium_init() < 0)
        return {false, QStringLiteral("the signature check could not be set up")};
    QFile sigFile(signaturePath);
    if (signaturePath.isEmpty() || !sigFile.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("the update comes without a signature")};
    const QByteArray signature = sigFile.read(crypto_sign_BYTES + 1);
    if (signature.size() != crypto_sign_BYTES)
        return {false, QStringLiteral("the update's signature is malformed")};
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {false,
                QStringLiteral("cannot read the downloaded update: %1").arg(file.errorString())};
    const QByteArray bytes = file.readAll();
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                    reinterpret_cast<const unsigned char *>(bytes.constData()),
                                    quint64(bytes.size()),
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()))
        != 0)
        return {false, QStringLiteral("the signature does not match: the file was altered or "
                                      "was not signed by the program's publisher")};
    if (data)
        *data = bytes;
    return {true, QString()};
}

bool installStarted(const QString &running)
{
    return installsStarted().contains(installKey(running));
}

bool beginInstall(const QString &running)
{
    if (installStarted(running))
        return false;
    installsStarted().insert(installKey(running));
    return true;
}

int runUpdateStep(const QString &target, const QString &startedAs)
{
    if (target.isEmpty()) {
        qDebug() << "update: expected \"--update <path>\" as the first arguments, nothing done";
        return 0;
    }
    qDebug() << target;
    qDebug() << QCoreApplication::applicationFilePath();
    // The path we were started by, not the one found for our file now: a file that the
    // installing program has withdrawn must not be taken under another name.
    const Result result = takePlace(QFileInfo(startedAs).absoluteFilePath(), target);
    if (!result.ok) {
        qWarning() << "update:" << result.error;
        return 1;
    }
    return 0;
}

} // namespace UpdateInstall

using namespace UpdateInstall;

UpdateInstaller::UpdateInstaller(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &UpdateInstaller::onTimeout);
}

UpdateInstaller::~UpdateInstaller()
{
    if (!m_process)
        return;
    m_timer.stop();
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        if (QFile::remove(m_staging) || QFileInfo::exists(m_staging)) {
            m_process->kill();
        } else if (!m_process->waitForFinished(m_timeoutMs)) {
            // It has taken the place; its last steps take no time, unless it hangs.
            m_process->kill();
        }
        m_process->waitForFinished(5000);
    }
    if (!succeeded())
        putBackPrevious(m_running, m_previousDigest);
    QFile::remove(m_staging);
}

Result UpdateInstaller::start(const QByteArray &update, const QString &running, int timeoutMs)
{
    if (m_process)
        return {false, QStringLiteral("an install is under way")};
    const QFileInfo place(running);
    // Without the program's file there is nothing to replace, and its ".old" file may then
    // be the only copy of the program: nothing is touched.
    if (!place.exists())
        return {false, QStringLiteral("the program's file %1 is missing").arg(running)};
    if (!place.isFile())
        return {false, QStringLiteral("%1 is no program file").arg(running)};
    // What an install that does not go through puts back, and nothing else.
    const QByteArray previousDigest = digestOf(running);
    if (previousDigest.isEmpty())
        return {false, QStringLiteral("cannot read the program's file %1").arg(running)};
    // A backup left by an earlier attempt: the running file is the one to keep, and only
    // the backup of this attempt's update step may go back to the place.
    const QString backup = running + kBackupSuffix;
    if (QFileInfo::exists(backup) && !QFile::remove(backup))
        return {false, QStringLiteral("cannot remove the old backup %1").arg(backup)};

    QString why;
    m_staging = writeBeside(running, update, place.permissions() | kOwnerRwx, &why);
    if (m_staging.isEmpty())
        return {false,
                QStringLiteral("cannot write the new version next to %1: %2").arg(running, why)};

    m_update = update;
    m_running = running;
    m_previousDigest = previousDigest;
    m_timeoutMs = qMax(0, timeoutMs);
    m_committed = false;
    m_withdrawn = false;
    m_stalled = false;
    m_process = new QProcess(this);
    m_process->setProgram(m_staging);
    m_process->setArguments({QStringLiteral("--update"), running});
    // Its messages go where ours go; nobody reads them from a pipe, nor writes to its input.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // Queued: the outcome is told from the event loop, not from inside QProcess.
    connect(m_process, &QProcess::finished, this, &UpdateInstaller::onFinished,
            Qt::QueuedConnection);
    connect(
        m_process, &QProcess::errorOccurred, this,
        [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart && m_process)
                end(QStringLiteral("the new version did not start (%1)")
                        .arg(m_process->errorString()));
        },
        Qt::QueuedConnection);
    m_timer.start(m_timeoutMs);
    m_process->start();
    return {true, QString()};
}

bool UpdateInstaller::succeeded() const
{
    return m_process && !m_withdrawn && m_process->state() == QProcess::NotRunning
           && m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0
           && holds(m_running, m_update);
}

void UpdateInstaller::onTimeout()
{
    if (!m_process)
        return;
    if (m_committed) {
        // It took the place but hangs instead of ending: ended, and the previous program
        // goes back.
        m_stalled = true;
        m_process->kill();
        return;
    }
    if (QFile::remove(m_staging) || QFileInfo::exists(m_staging)) {
        // Withdrawn: its update step can no longer take the place.
        m_withdrawn = true;
        m_process->kill();
        return;
    }
    // It has taken the place already; what is left (starting from there) follows.
    m_committed = true;
    m_timer.start(m_timeoutMs);
}

void UpdateInstaller::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_process)
        return;
    if (succeeded()) {
        end(QString());
    } else if (m_withdrawn) {
        end(QStringLiteral("the new version did not finish its update step within %1 s (it "
                           "may lack a library or have stopped at start)")
                .arg(qMax(1, m_timeoutMs / 1000)));
    } else if (m_stalled) {
        end(QStringLiteral("the new version took the program's place but did not finish its "
                           "update step within %1 s")
                .arg(qMax(1, 2 * m_timeoutMs / 1000)));
    } else if (status != QProcess::NormalExit) {
        end(QStringLiteral("the new version stopped during its update step"));
    } else if (exitCode != 0) {
        end(QStringLiteral("the new version's update step failed with exit code %1 (it may "
                           "lack a library, or could not take the program's place)")
                .arg(exitCode));
    } else {
        end(QStringLiteral("the program's file does not hold the new version after its "
                           "update step"));
    }
}

void UpdateInstaller::end(const QString &failure)
{
    m_timer.stop();
    Result result{failure.isEmpty(), QString()};
    if (!result.ok) {
        // Whatever the update step left undone is undone: the previous file back in its
        // place, and this attempt's own file gone. The user learns where it is now.
        const QString backup = m_running + kBackupSuffix;
        switch (putBackPrevious(m_running, m_previousDigest)) {
        case Previous::Kept:
            result.error = QStringLiteral("%1; the previous version is kept").arg(failure);
            break;
        case Previous::Back:
            result.error =
                QStringLiteral("%1; the previous version is back in its place").arg(failure);
            break;
        case Previous::AsBackup:
            result.error = QStringLiteral("%1, and the previous version could not be put back; "
                                          "it is kept as %2")
                               .arg(failure, backup);
            break;
        case Previous::Missing:
            result.error = QStringLiteral("%1, and the previous version could not be put back: "
                                          "there is no backup of it at %2")
                               .arg(failure, backup);
            break;
        }
        QFile::remove(m_staging);
    }
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
    m_update.clear();
    m_previousDigest.clear();
    emit finished(result);
}
