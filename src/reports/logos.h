#pragma once

#include <QImage>
#include <QString>

// The competition's logo images, read once per print from the files its images rows name.
namespace Logos {

// Largest logo file read, in bytes.
constexpr qint64 maxFileBytes = 16 * 1024 * 1024;
// Largest image decoded, in pixels (width times height).
constexpr qint64 maxPixels = 25'000'000;

// The image of a file, or a null image when the path is not a regular file, the file is
// larger than maxFileBytes, its image is larger than maxPixels or it cannot be decoded.
QImage readImage(const QString &path);

// The path stored for an image id (empty without a row).
QString imagePath(int imageId);

struct Pair
{
    QImage left;  // logo1
    QImage right; // logo2
};

// Both logos of a competition row's image ids.
Pair read(int logo1, int logo2);

} // namespace Logos
