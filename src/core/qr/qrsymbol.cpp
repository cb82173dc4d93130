/*
 * Turns a value into a QR symbol and a symbol into a picture. QrEncoder wraps whatever the encoder
 * library returns, even null, in a QrSymbol, and QrColorFactory reads that symbol module by
 * module. A failed encoding therefore travels as a symbol that is not ready and ends as a null
 * picture.
 */
#include "core/qr/qrsymbol.h"

#include <QImage>

namespace QrEncode {

QrSymbol::QrSymbol(QRcode *code, QObject *parent) : QObject(parent), m_code(code) {}

QrSymbol::~QrSymbol()
{
    if (m_code)
        QRcode_free(m_code);
}

int QrSymbol::width() const
{
    return m_code ? m_code->width : 0;
}

bool QrSymbol::isActive(unsigned a, unsigned b) const
{
    if (!m_code)
        return false;
    const unsigned w = unsigned(m_code->width);
    if (a >= w || b >= w)
        return false;
    // The record holds one byte per module, row after row: with w = 21, row 2, column 3 is byte
    // 45. Only the lowest bit means dark; the others are the encoder's own marks.
    return m_code->data[a * w + b] & 1;
}

QrEncoder::QrEncoder(QObject *parent) : QObject(parent) {}

QrSymbol *QrEncoder::encode(const QVariant &data, int version, QRecLevel level)
{
    QRcode *code = nullptr;
    if (data.isValid() && !data.isNull()) {
        const QByteArray bytes = data.toString().toUtf8();
        if (!bytes.isEmpty())
            code = QRcode_encodeData(int(bytes.size()),
                                     reinterpret_cast<const unsigned char *>(bytes.constData()),
                                     version, level);
    }
    return new QrSymbol(code, this);
}

QrColorFactory::QrColorFactory(QObject *parent, QColor color)
    : QrImageFactory(parent), m_color(color)
{}

void QrColorFactory::setColor(QColor c)
{
    m_color = c;
}

QImage *QrColorFactory::buildImageFromCode(const QrSymbol *code)
{
    return code ? buildImageFromCode(*code) : nullptr;
}

QImage *QrColorFactory::buildImageFromCode(const QrSymbol &code)
{
    if (!code.isReady())
        return nullptr;
    const int w = code.width();
    // 21 modules give 21 + 2 * 4 = 29 pixels a side. The 32-bit format is what lets the loop write
    // QRgb values straight into a scan line.
    auto *image = new QImage(w + 2 * quietZone, w + 2 * quietZone, QImage::Format_RGB32);
    image->fill(Qt::white);
    const QRgb dark = m_color.rgb();
    for (int a = 0; a < w; ++a) {
        auto *line = reinterpret_cast<QRgb *>(image->scanLine(quietZone + a));
        for (int b = 0; b < w; ++b)
            if (code.isActive(unsigned(a), unsigned(b)))
                line[quietZone + b] = dark;
    }
    return image;
}

} // namespace QrEncode
