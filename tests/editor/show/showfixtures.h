#pragma once
// Small pictures written at test time, and a look at where a colour lies on a tile.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>

namespace slidora::test {

/// Writes a solid w × h picture in `format` ("PNG", "BMP", "JPG") and returns its path.
inline QString writeSolidPicture(const QDir& dir, const QString& name, int w, int h,
                                 QColor colour, const char* format = "PNG") {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    return image.save(path, format, 100) ? path : QString();
}

inline QString writeBytes(const QDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

/// Bounds of the pixels within `area` whose colour is within `tolerance` of `colour`.
inline QRect boundsOf(const QImage& image, QColor colour, QRect area = {}, int tolerance = 8) {
    if (area.isNull()) area = image.rect();
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

} // namespace slidora::test
