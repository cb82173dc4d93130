/*
 * Drives one update from transfer to the start of the new version. startDownload() hands the
 * address to UpdateDownload, whose signals move the progress bar and then lead through the
 * question in installUpdate() to openDownload(), where the signature check yields the bytes for
 * the UpdateInstaller. That object's finished signal closes the window or reports the failure. The
 * connections made in the constructor carry this flow, so startDownload() returns while the
 * transfer is still to come. With custom install procedures the path ends at the downloadFinished
 * signal.
 */
#include "mainwindow/update/downloader.h"

#include "ui_downloader.h"

#include "core/update/updatedownload.h"
#include "core/update/updateinstall.h"
#include "core/update/updaterules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

Downloader::Downloader(QWidget *parent) : QWidget(parent)
{
    ui = new Ui_Downloader;
    ui->setupUi(this);
    setWindowIcon(QIcon());
    // The title bar is asked for without a close button, so that leaving goes through the stop
    // button and cancelDownload().
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // This button is offered only after the user has declined the install question.
    ui->openButton->setEnabled(false);
    ui->openButton->hide();
    connect(ui->stopButton, &QPushButton::clicked, this, &Downloader::cancelDownload);
    connect(ui->openButton, &QPushButton::clicked, this, &Downloader::installUpdate);
    setFixedSize(minimumSizeHint());

    // Both values are starting values: openDownload() reads the members when it runs, so they can
    // be replaced until then.
    publicKey = UpdateInstall::builtInPublicKey();
    runningExecutable = QCoreApplication::applicationFilePath();

    transfer = new UpdateDownload(this);
    connect(transfer, &UpdateDownload::progress, this, &Downloader::updateProgress);
    connect(transfer, &UpdateDownload::finished, this, &Downloader::onTransferFinished);
    // Goes with the window; an install still under way then leaves the previous program.
    m_installer = new UpdateInstaller(this);
    connect(m_installer, &UpdateInstaller::finished, this, &Downloader::onInstallFinished);
}

Downloader::~Downloader()
{
    delete ui;
}

QString Downloader::downloadedFile() const
{
    return transfer->filePath();
}

void Downloader::setUrlId(QString url)
{
    urlId = url;
}

void Downloader::setFileName(QString file)
{
    // Only shown: the local files have fixed names of their own.
    fileName = UpdateRules::shownFileName(file);
}

void Downloader::setUseCustomInstallProcedures(bool custom)
{
    useCustomProcedures = custom;
}

void Downloader::startDownload(QUrl url)
{
    // toDisplayString() leaves out a password contained in the address, which keeps it from the
    // log.
    qDebug() << Q_FUNC_INFO << url.toDisplayString();
    if (refusedAfterInstall())
        return;
    // The window can be used again, so everything an earlier run may have changed is reset: a busy
    // or full bar, the "Close" caption and a visible open button.
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(0);
    ui->stopButton->setText(QStringLiteral("Stop"));
    ui->downloadLabel->setText(QStringLiteral("Downloading updates"));
    ui->downloadLabel->setToolTip(fileName);
    ui->timeLabel->setText(QStringLiteral("Time remaining") + QStringLiteral(": ")
                           + QStringLiteral("unknown"));
    ui->openButton->setEnabled(false);
    ui->openButton->hide();
    // Unsigned 32 bits hold the seconds since 1970 until 2106; calculateTimeRemaining() widens the
    // value before subtracting.
    startTime = quint32(QDateTime::currentSecsSinceEpoch());
    transfer->start(url, fileName);
    showNormal();
}

void Downloader::updateProgress(qlonglong received, qlonglong total)
{
    // Zero and negative totals both end here, which also protects the division below.
    if (total <= 0) {
        // No size announced: a busy indicator until the transfer ends.
        ui->progressBar->setRange(0, 0);
        ui->progressBar->setValue(-1);
        ui->downloadLabel->setText(QStringLiteral("Downloading Updates") + QStringLiteral("..."));
        ui->timeLabel->setText(QStringLiteral("%1: %2").arg(QStringLiteral("Time Remaining"),
                                                            QStringLiteral("Unknown")));
        saveFile(received, total);
        return;
    }
    ui->progressBar->setRange(0, 100);
    // Multiplying first keeps the fraction: 50 of 200 bytes gives 5000 / 200 = 25, while 50 / 200
    // in integers would give 0. The product is 64 bits wide, so large files do not overflow it.
    ui->progressBar->setValue(int(received * 100 / total));
    calculateSizes(received, total);
    calculateTimeRemaining(received, total);
    saveFile(received, total);
}

void Downloader::calculateSizes(qlonglong received, qlonglong total)
{
    ui->downloadLabel->setText(QStringLiteral("Downloading updates") + QStringLiteral(" (")
                               + UpdateRules::sizeText(received) + QStringLiteral(" of ")
                               + UpdateRules::sizeText(total) + QStringLiteral(")"));
}

void Downloader::calculateTimeRemaining(qlonglong received, qlonglong total)
{
    const qint64 elapsed = QDateTime::currentSecsSinceEpoch() - qint64(startTime);
    const QString text = UpdateRules::timeRemainingText(received, total, elapsed);
    // An empty text means that there is no estimate; the label then keeps the previous one.
    if (!text.isEmpty())
        ui->timeLabel->setText(QStringLiteral("Time remaining") + QStringLiteral(": ") + text);
}

void Downloader::saveFile(qlonglong, qlonglong)
{
    // What has arrived goes to the partial file now; it is only used once the transfer
    // has ended with a complete answer.
    transfer->flush();
}

void Downloader::onTransferFinished(bool ok)
{
    if (!ok) {
        // This literal is the agreement with UpdateDownload: if its text for a stopped transfer
        // changed, the user's own cancel would be reported as an error.
        if (transfer->errorString() == QLatin1String("cancelled"))
            return; // the user stopped it; the window is hidden
        // A transfer of unknown size has left the range at 0 to 0; a real range ends the busy
        // display.
        ui->progressBar->setRange(0, 100);
        ui->progressBar->setValue(0);
        ui->downloadLabel->setText(QStringLiteral("Download failed"));
        ui->timeLabel->setText(transfer->errorString());
        // With no transfer running the same button merely hides the window, hence the new caption.
        ui->stopButton->setText(QStringLiteral("Close"));
        showError(
            QStringLiteral("The update could not be downloaded: %1.").arg(transfer->errorString()));
        return;
    }
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(100);
    // Emitted before installing, because openDownload() discards the download: directly connected
    // receivers still find the file at this path.
    emit downloadFinished(urlId, downloadedFile());
    installUpdate();
}

void Downloader::installUpdate()
{
    qDebug() << Q_FUNC_INFO;
    if (useCustomProcedures)
        return;
    // Asked again after the download, since another window may have begun an install in the
    // meantime.
    if (refusedAfterInstall())
        return;
    ui->stopButton->setText(QStringLiteral("Close"));
    ui->downloadLabel->setText(QStringLiteral("Download complete!"));
    ui->timeLabel->setText(QStringLiteral("The installer will open separately")
                           + QStringLiteral("..."));

    QMessageBox box;
    box.setObjectName(QStringLiteral("installQuestion"));
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setText(
        QStringLiteral("<h3>")
        + QStringLiteral("In order to install the update, you may need to quit the application.")
        + QStringLiteral("</h3>"));
    box.setInformativeText(QStringLiteral("Click \"OK\" to begin installing the update"));
    if (box.exec() == QMessageBox::Ok) {
        openDownload();
    } else {
        // Declining keeps the download. The open button calls this method again, so the question
        // is repeated before anything is installed.
        ui->openButton->setEnabled(true);
        ui->openButton->show();
        ui->timeLabel->setText(QStringLiteral("Click the \"Open\" button to apply the update"));
    }
}

void Downloader::openDownload()
{
    const QString update = downloadedFile();
    qDebug() << Q_FUNC_INFO << fileName << update;
    if (refusedAfterInstall())
        return;
    // An earlier attempt has discarded the download, or none was made: the path is then empty or
    // leads nowhere.
    if (update.isEmpty() || !QFileInfo::exists(update)) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                        QStringLiteral("Cannot find downloaded update!"), QMessageBox::Close, this);
        box.exec();
        return;
    }

    // Nothing is written or started before the publisher's signature has been checked, and
    // then only the bytes it was checked over: the download folder is done with.
    QByteArray checked;
    const UpdateInstall::Result verified =
        UpdateInstall::verifySignature(update, transfer->signaturePath(), publicKey, &checked);
    // Must follow the check, which reads both the update and its signature file. It happens
    // whatever the result was, so another attempt needs a new download; the installer works from
    // `checked` in memory.
    transfer->discard();
    ui->openButton->setEnabled(false);
    ui->openButton->hide();
    if (!verified.ok) {
        ui->timeLabel->setText(QStringLiteral("The update was not installed"));
        showError(QStringLiteral("The update failed verification: %1. The download has been "
                                 "deleted and nothing was changed.")
                      .arg(verified.error));
        return;
    }

    // Marked before start() and not taken back here if that fails: from now on
    // refusedAfterInstall() turns down further attempts in this run.
    UpdateInstall::beginInstall(runningExecutable);
    ui->timeLabel->setText(QStringLiteral("Starting the new version..."));
    const UpdateInstall::Result started =
        m_installer->start(checked, runningExecutable, startTimeoutMs);
    // An immediate failure comes as the return value, a later outcome as the installer's signal;
    // both end in the same handler.
    if (!started.ok)
        onInstallFinished(started);
}

void Downloader::onInstallFinished(const UpdateInstall::Result &result)
{
    if (result.ok) {
        emit Opened();
        close();
        return;
    }
    ui->timeLabel->setText(QStringLiteral("The update was not installed"));
    showError(QStringLiteral("The update could not be installed: %1.").arg(result.error));
}

bool Downloader::refusedAfterInstall()
{
    // Has to be asked with the same path that beginInstall() was given.
    if (!UpdateInstall::installStarted(runningExecutable))
        return false;
    qDebug() << "update: an install has started in this run already, nothing more is installed";
    QMessageBox box(QMessageBox::Information, QStringLiteral("Updater"),
                    QStringLiteral("This run of the program has begun installing an update "
                                   "already. Restart the program before installing another one."),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("updateRefused"));
    box.exec();
    return true;
}

void Downloader::cancelDownload()
{
    // Also serves the button once it reads "Close": there is nothing to stop and no question to
    // ask.
    if (!transfer->isRunning()) {
        hide();
        return;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Updater"),
                    QStringLiteral("Are you sure you want to cancel the download?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(QStringLiteral("cancelQuestion"));
    if (box.exec() == QMessageBox::Yes) {
        // Hidden before the abort, because onTransferFinished() stays silent about a cancelled
        // transfer and relies on the window being gone.
        hide();
        transfer->abort();
    }
}

void Downloader::showError(const QString &text)
{
    qDebug() << Q_FUNC_INFO << text;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Close, this);
    box.setObjectName(QStringLiteral("updateError"));
    // The text can include messages from the transfer or the installer; plain text mode shows any
    // markup in them literally.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
