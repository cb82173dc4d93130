#pragma once

#include <QColor>
#include <QObject>
#include <QVariant>

#include <qrencode.h>

class QImage;

// A small layer over the QR encoder of qrencode.h: encode a text into a QR symbol and draw
// the symbol.
namespace QrEncode {

// One encoded symbol; owns the encoder's record and frees it. Not ready when encoding
// yielded nothing.
class QrSymbol : public QObject
{
    Q_OBJECT
public:
    explicit QrSymbol(QRcode *code, QObject *parent = nullptr);
    ~QrSymbol() override;

    bool isReady() const { return m_code != nullptr; }
    // Modules per side; 0 when not ready.
    int width() const;
    // Whether the module in row a, column b is dark; false when not ready or outside.
    bool isActive(unsigned a, unsigned b) const;

private:
    QRcode *m_code;
};

class QrEncoder : public QObject
{
    Q_OBJECT
public:
    explicit QrEncoder(QObject *parent = nullptr);

    // Encodes the text of `data` (as UTF-8 bytes, one 8-bit segment) at the given version
    // (0: the smallest that holds it) and error-correction level. The symbol is a child of
    // this encoder; it is not ready for invalid or null data, an empty text, or a text too
    // long for any version.
    QrSymbol *encode(const QVariant &data, int version, QRecLevel level);
};

// Draws a symbol as a picture.
class QrImageFactory : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // A new picture the caller owns, or null when the symbol is not ready.
    virtual QImage *buildImageFromCode(const QrSymbol &code) = 0;
    virtual QImage *buildImageFromCode(const QrSymbol *code) = 0;
};

// One pixel per module in the factory's colour on white, laid out as the symbol is
// (row a at y = 4 + a, column b at x = 4 + b), with a quiet zone of 4 modules around it.
class QrColorFactory : public QrImageFactory
{
    Q_OBJECT
public:
    static constexpr int quietZone = 4;

    QrColorFactory(QObject *parent, QColor color);
    QImage *buildImageFromCode(const QrSymbol &code) override;
    QImage *buildImageFromCode(const QrSymbol *code) override;

public slots:
    void setColor(QColor c);

private:
    QColor m_color;
};

} // namespace QrEncode
