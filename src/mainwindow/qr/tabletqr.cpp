/*
 * Gathers a butt number, the archers placed there, the desk's addresses and port and the shooting
 * format into one payload text, and shows it as a QR code in a modal window. run() drives the
 * sequence and stops without a code when no port is open or no butt is given. codeImage() reports
 * failure as a null image, which showCode() turns into a message.
 */
#include "mainwindow/qr/tabletqr.h"

#include "core/qr/qrsymbol.h"
#include "core/qr/tabletsetup.h"
#include "scoring/roundtable.h"

#include <QDebug>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace TabletQr {

int askButt()
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("buttDialog"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Введите щит"), &dialog));
    auto *field = new QLineEdit(&dialog);
    field->setObjectName(QStringLiteral("butt"));
    layout->addWidget(field);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::pressed, &dialog, &QDialog::accept);

    // The OK button only closes the dialog; the text is checked afterwards. A refused number
    // therefore reopens the same dialog with the old entry selected, ready to be overtyped.
    for (;;) {
        field->selectAll();
        field->setFocus();
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        const int butt = TabletSetup::buttNumber(field->text());
        if (butt > 0)
            return butt;
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Ввод с планшетов"),
                        QStringLiteral("Номер щита должен быть целым положительным числом."),
                        QMessageBox::Ok);
        box.setObjectName(QStringLiteral("buttRefused"));
        box.exec();
    }
}

QImage codeImage(const QString &payload)
{
    QrEncode::QrEncoder encoder;
    // Level M lets a reader recover the text with roughly 15% of the symbol damaged.
    QrEncode::QrSymbol *symbol = encoder.encode(payload, 0, QR_ECLEVEL_M);
    QrEncode::QrColorFactory factory(nullptr, Qt::black);
    // The factory hands over a heap image, which is freed here after the scaled copy is made; a
    // null pointer means that no code could be built.
    std::unique_ptr<QImage> image(factory.buildImageFromCode(symbol));
    if (!image)
        return QImage();
    // Nearest neighbour keeps every module a sharp square.
    return image->scaled(imageSize, imageSize, Qt::KeepAspectRatio, Qt::FastTransformation);
}

void showCode(const QString &payload)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("tabletQrDialog"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(&dialog);
    label->setObjectName(QStringLiteral("qrImage"));
    const QImage image = codeImage(payload);
    if (image.isNull())
        label->setText(QStringLiteral("Не удалось построить QR-код."));
    else
        label->setPixmap(QPixmap::fromImage(image));
    layout->addWidget(label);
    dialog.exec();
}

void run(QWidget *parent, int compId, const QList<RoundTable *> &roundTables, int port)
{
    qDebug() << Q_FUNC_INFO << compId << port;
    if (port <= 0) {
        // The code would send tablets to a server that does not answer.
        QMessageBox::warning(parent, QStringLiteral("Ввод с планшетов"),
                             QStringLiteral("Сервер для планшетов не запущен: порт занят или "
                                            "программа работает в режиме клиента."));
        return;
    }
    const int butt = askButt();
    if (butt <= 0)
        return;

    TabletSetup::Payload payload;
    QString error;
    payload.archerIds = TabletSetup::archersOnButt(compId, butt, &error);
    // A failed lookup is only logged: the command goes on with whatever ids came back, and the
    // tablet still gets the addresses and the port.
    if (!error.isEmpty())
        qDebug() << "archers on butt" << butt << error;
    payload.addresses = TabletSetup::hostAddresses();
    qDebug() << payload.addresses;
    payload.port = port;
    payload.compId = compId;
    payload.rounds = int(roundTables.size());
    // The first table stands for all rounds. Without tables `rounds` is 0 and the series fields
    // keep the defaults of Payload.
    if (!roundTables.isEmpty()) {
        const RoundTable *first = roundTables.first();
        payload.series = first->seriesCount();
        payload.shotsPerSeries =
            TabletSetup::shotsPerSeries(first->seriesCount(), first->shotsCount());
    }
    const QString text = TabletSetup::payloadText(payload);
    qDebug() << text;
    showCode(text);
}

} // namespace TabletQr
