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
#include <QScopeGuard>

Downloader::Downloader(QWidget *parent) : QWidget(parent)
{
    ui = new Ui_Downloader;
    ui->setupUi(this);
    setWindowIcon(QIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui->openButton->setEnabled(false);
    ui->openButton->hide();
    connect(ui->stopButton, &QPushButton::clicked, this, &Downloader::cancelDownload);
    connect(ui->openButton, &QPushButton::clicked, this, &Downloader::installUpdate);
    setFixedSize(minimumSizeHint());

    publicKey = UpdateInstall::builtInPublicKey();
    runningExecutable = QCoreApplication::applicationFilePath();

    transfer = new UpdateDownload(this);
    connect(transfer, &UpdateDownload::progress, this, &Downloader::updateProgress);
    connect(transfer, &UpdateDownload::finished, this, &Downloader::onTransferFinished);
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
    qDebug() << Q_FUNC_INFO << url.toDisplayString();
    if (m_installing) {
        qDebug() << "update: an install is under way, the download is not started again";
        return;
    }
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(0);
    ui->stopButton->setText(QStringLiteral("Stop"));
    ui->downloadLabel->setText(QStringLiteral("Downloading updates"));
    ui->downloadLabel->setToolTip(fileName);
    ui->timeLabel->setText(QStringLiteral("Time remaining") + QStringLiteral(": ")
                           + QStringLiteral("unknown"));
    ui->openButton->setEnabled(false);
    ui->openButton->hide();
    startTime = quint32(QDateTime::currentSecsSinceEpoch());
    transfer->start(url, fileName);
    showNormal();
}

void Downloader::updateProgress(qlonglong received, qlonglong total)
{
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
        if (transfer->errorString() == QLatin1String("cancelled"))
            return; // the user stopped it; the window is hidden
        ui->progressBar->setRange(0, 100);
        ui->progressBar->setValue(0);
        ui->downloadLabel->setText(QStringLiteral("Download failed"));
        ui->timeLabel->setText(transfer->errorString());
        ui->stopButton->setText(QStringLiteral("Close"));
        showError(
            QStringLiteral("The update could not be downloaded: %1.").arg(transfer->errorString()));
        return;
    }
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(100);
    emit downloadFinished(urlId, downloadedFile());
    installUpdate();
}

void Downloader::installUpdate()
{
    qDebug() << Q_FUNC_INFO;
    if (useCustomProcedures)
        return;
    if (m_installing) {
        qDebug() << "update: an install is under way, a second one is refused";
        return;
    }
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
        ui->openButton->setEnabled(true);
        ui->openButton->show();
        ui->timeLabel->setText(QStringLiteral("Click the \"Open\" button to apply the update"));
    }
}

void Downloader::openDownload()
{
    const QString update = downloadedFile();
    qDebug() << Q_FUNC_INFO << fileName << update;
    if (m_installing) {
        qDebug() << "update: an install is under way, a second one is refused";
        return;
    }
    if (update.isEmpty() || !QFileInfo::exists(update)) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                        QStringLiteral("Cannot find downloaded update!"), QMessageBox::Close, this);
        box.exec();
        return;
    }

    // From here until the install has ended (its wait for the new program's report runs
    // the event loop) no second install may start.
    m_installing = true;
    ui->openButton->setEnabled(false);
    const auto installEnded = qScopeGuard([this] { m_installing = false; });

    // Nothing is moved or started before the publisher's signature has been checked.
    const UpdateInstall::Result verified =
        UpdateInstall::verifySignature(update, transfer->signaturePath(), publicKey);
    if (!verified.ok) {
        transfer->removeFiles();
        ui->openButton->hide();
        ui->timeLabel->setText(QStringLiteral("The update was not installed"));
        showError(QStringLiteral("The update failed verification: %1. The download has been "
                                 "deleted and nothing was changed.")
                      .arg(verified.error));
        return;
    }
    QFile::remove(transfer->signaturePath());

    ui->timeLabel->setText(QStringLiteral("Starting the new version..."));
    const UpdateInstall::Result installed =
        UpdateInstall::install(update, runningExecutable, startTimeoutMs);
    if (!installed.ok) {
        transfer->removeFiles();
        ui->openButton->hide();
        ui->timeLabel->setText(QStringLiteral("The update was not installed"));
        showError(QStringLiteral("The update could not be installed: %1.").arg(installed.error));
        return;
    }
    // The new program runs from the download folder and removes it once it has taken
    // the old program's place.
    transfer->keepDirectory();
    emit Opened();
    close();
}

void Downloader::cancelDownload()
{
    if (!transfer->isRunning()) {
        hide();
        return;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Updater"),
                    QStringLiteral("Are you sure you want to cancel the download?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(QStringLiteral("cancelQuestion"));
    if (box.exec() == QMessageBox::Yes) {
        hide();
        transfer->abort();
    }
}

void Downloader::showError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Close, this);
    box.setObjectName(QStringLiteral("updateError"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
