/*
 * Turns a competition's two logo ids into images by way of their stored paths, with a null image
 * wherever an id, row or file yields nothing usable.
 */
#include "reports/logos.h"

#include "core/sql.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageReader>

namespace Logos {

QImage readImage(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    const QFileInfo info(path);
    // Only a regular file: a device, a pipe or a directory named as a logo is not read.
    if (!info.isFile()) {
        qDebug() << Q_FUNC_INFO << "not a regular file";
        return QImage();
    }
    if (info.size() > maxFileBytes) {
        qDebug() << Q_FUNC_INFO << "file too large:" << info.size();
        return QImage();
    }
    QImageReader reader(path);
    // Asks for the size before decoding, so an oversized image is refused before its pixels take
    // up memory. The product is computed in 64 bits because two int sides can overflow.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > maxPixels) {
        qDebug() << Q_FUNC_INFO << "image too large:" << size;
        return QImage();
    }
    QImage image;
    if (!reader.read(&image)) {
        qDebug() << Q_FUNC_INFO << "unreadable image:" << reader.errorString();
        return QImage();
    }
    // Catches images whose size the reader could not tell beforehand.
    if (qint64(image.width()) * image.height() > maxPixels)
        return QImage();
    return image;
}

QString imagePath(int imageId)
{
    // Ids of 0 and below mean no logo and skip the query.
    if (imageId <= 0)
        return QString();
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT path FROM images WHERE id = ?"), {imageId});
    if (!Sql::run(q) || !q.next())
        return QString();
    return q.value(0).toString();
}

Pair read(int logo1, int logo2)
{
    Pair pair;
    pair.left = readImage(imagePath(logo1));
    pair.right = readImage(imagePath(logo2));
    return pair;
}

} // namespace Logos
