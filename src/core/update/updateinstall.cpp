#include "core/update/updateinstall.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <filesystem>
#include <sodium.h>
#include <system_error>

#ifndef VANTREL_UPDATE_PUBLIC_KEY
#define VANTREL_UPDATE_PUBLIC_KEY ""
#endif

namespace UpdateInstall {

namespace {

const QLatin1String kBackupSuffix(".old");
const QLatin1String kStagingSuffix(".new");
const QLatin1String kStartedSuffix(".started");
const QLatin1String kWithdrawnSuffix(".withdrawn");
// How often the waiting program looks for the new one's report.
constexpr int kReportPollMs = 50;
// The downloader's private folders are named so; only such a folder is removed with the
// update that ran from it.
const QLatin1String kDownloadFolderPrefix("vantrel-update-");

constexpr QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                           | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A plain rename: it either moves the name or fails, never falls back to copying (as
// QFile::rename does), so two processes renaming the same file cannot both succeed.
bool renameFile(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    return !ec;
}

enum class Report {
    Waiting, // the download is there, not reported
    Started, // the new program reported
    Missing, // the download is gone without a report: deleted or withdrawn by someone else
};

// What the files say about the new program started from `update` in place of `running`.
// Only the new program's own steps count as its report: the renamed file, or, when it
// went on at once, the program it has put at `running` (it removes its renamed file only
// after that). A download that has simply vanished is no report.
Report reportState(const QString &update, const QString &running)
{
    const QString started = startedPath(update);
    if (QFileInfo::exists(started))
        return Report::Started;
    if (QFileInfo::exists(update))
        return Report::Waiting;
    // Renamed just after the first look, or renamed, installed and removed already.
    if (QFileInfo::exists(started) || QFileInfo::exists(running))
        return Report::Started;
    return Report::Missing;
}

// Waits until the new program has reported, the download has vanished or the time is up.
// The event loop keeps running meanwhile: the window stays live and tablets are served.
Report waitForReport(const QString &update, const QString &running, int timeoutMs)
{
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    Report state = reportState(update, running);
    if (state != Report::Waiting)
        return state;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kReportPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        state = reportState(update, running);
        if (state != Report::Waiting || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    return reportState(update, running);
}

bool startDetached(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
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
                       const QByteArray &publicKey)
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
    const QByteArray data = file.readAll();
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                    reinterpret_cast<const unsigned char *>(data.constData()),
                                    quint64(data.size()),
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()))
        != 0)
        return {false, QStringLiteral("the signature does not match: the file was altered or "
                                      "was not signed by the program's publisher")};
    return {true, QString()};
}

QString startedPath(const QString &update)
{
    return update + kStartedSuffix;
}

QString reportStarted(const QString &startedAs)
{
    const QString started = startedPath(startedAs);
    if (!renameFile(startedAs, started))
        return QString();
    return started;
}

Result install(const QString &update, const QString &running, int startTimeoutMs)
{
    if (!QFileInfo::exists(update))
        return {false, QStringLiteral("the downloaded update is missing")};
    // Without the running program's file there is nothing to move aside, and the ".old"
    // file may then be the only copy of the program (an install still waiting for its new
    // version): nothing is touched.
    if (!QFileInfo::exists(running))
        return {false, QStringLiteral("the program's file %1 is missing").arg(running)};
    // A report left by an earlier attempt would be taken for this one's.
    const QString started = startedPath(update);
    if (QFileInfo::exists(started) && !QFile::remove(started))
        return {false, QStringLiteral("cannot remove %1, left by an earlier attempt").arg(started)};
    if (!QFile::setPermissions(update, kExecutable))
        return {false, QStringLiteral("cannot make the update executable")};

    const QString backup = running + kBackupSuffix;
    // A backup left by an earlier attempt: the running file is the one to keep now.
    if (QFileInfo::exists(backup) && !QFile::remove(backup))
        return {false, QStringLiteral("cannot remove the old backup %1").arg(backup)};
    QFile current(running);
    if (!current.rename(backup)) {
        qDebug() << "remove failed" << current.errorString();
        return {false,
                QStringLiteral("cannot move %1 aside: %2").arg(running, current.errorString())};
    }
    qDebug() << "removed";

    const QStringList arguments{QStringLiteral("--update"), running};
    qDebug() << update << arguments;
    QString why;
    if (startDetached(update, arguments, &why)) {
        // Started is not yet running: a program that lacks a library or crashes at once
        // has been started too. It counts only once its update step has reported.
        const Report report = waitForReport(update, running, startTimeoutMs);
        if (report == Report::Started)
            return {true, QString()};
        if (report == Report::Missing) {
            why = QStringLiteral("the downloaded file was removed before it reported");
        } else {
            // Withdrawn before anything else, so that a report coming later fails. When
            // the rename fails because the report came just now, the new program goes on.
            const QString withdrawn = update + kWithdrawnSuffix;
            if (renameFile(update, withdrawn))
                QFile::remove(withdrawn);
            else if (reportState(update, running) == Report::Started)
                return {true, QString()};
            why = QStringLiteral("it did not report back within %1 s; it may lack a library "
                                 "or have stopped at start")
                      .arg(qMax(1, startTimeoutMs / 1000));
        }
        qDebug() << "update: no report from the new version, putting the previous one back";
    }

    // The new program does not run: the running one goes back to its place.
    if (!QFile::rename(backup, running))
        return {false, QStringLiteral("the new version did not start (%1), and the previous "
                                      "version could not be put back; it is kept as %2")
                           .arg(why, backup)};
    return {false, QStringLiteral("the new version did not start (%1); the previous version "
                                  "is kept")
                       .arg(why)};
}

Result finishUpdate(const QString &self, const QString &target)
{
    const QString backup = target + kBackupSuffix;
    const QString staging = target + kStagingSuffix;

    auto restore = [&](const QString &why) -> Result {
        QFile::remove(staging);
        if (!QFileInfo::exists(target) && QFileInfo::exists(backup))
            QFile::rename(backup, target);
        if (QFileInfo::exists(target))
            startDetached(target, {}, nullptr);
        qDebug() << "update not installed:" << why;
        return {false, why};
    };

    // The copy is made next to the target, so that the rename below stays on one file
    // system and replaces the target in one step: there is never a moment without a
    // program at that path (besides the one the downloader made by moving it aside).
    QFile::remove(staging);
    if (!QFile::copy(self, staging))
        return restore(QStringLiteral("cannot copy the new version next to %1").arg(target));
    QFile::Permissions permissions =
        QFileInfo::exists(backup) ? QFileInfo(backup).permissions() : QFileInfo(self).permissions();
    QFile::setPermissions(staging, permissions | QFile::ReadOwner | QFile::ExeOwner);

    std::error_code ec;
    std::filesystem::rename(fsPath(staging), fsPath(target), ec);
    if (ec)
        return restore(QStringLiteral("cannot put the new version in place: %1")
                           .arg(QString::fromStdString(ec.message())));

    QFile::remove(backup);
    QFile::remove(self);
    const QFileInfo folder(QFileInfo(self).absolutePath());
    if (folder.fileName().startsWith(kDownloadFolderPrefix))
        QDir().rmdir(folder.absoluteFilePath()); // only when empty

    QString why;
    if (!startDetached(target, {}, &why))
        return {false,
                QStringLiteral("the new version is installed but did not start: %1").arg(why)};
    return {true, QString()};
}

int runUpdateStep(const QString &target, const QString &startedAs)
{
    if (target.isEmpty()) {
        qDebug() << "update: expected \"--update <path>\" as the first arguments, nothing done";
        return 0;
    }
    qDebug() << target;
    qDebug() << QCoreApplication::applicationFilePath();
    // Reaching this point shows that this program loads and runs: the waiting program is
    // told so. The path it started us by is the one to report with; our own file's path
    // would follow the file if the waiting program had already withdrawn it.
    const QString started = reportStarted(startedAs);
    if (started.isEmpty()) {
        qWarning() << "update: the previous version stopped waiting for this one and stays "
                      "installed; nothing done";
        return 0;
    }
    const Result result = finishUpdate(started, target);
    if (!result.ok)
        qWarning() << "update:" << result.error;
    return 0;
}

} // namespace UpdateInstall
