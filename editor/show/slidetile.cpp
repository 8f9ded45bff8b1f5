#include "editor/show/slidetile.h"

#include "editor/show/audiomark.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace slidora {

namespace {
constexpr qreal MaxTileRatio = 8.0;
} // namespace

qreal tileDevicePixelRatio(qreal dpr) {
    if (!std::isfinite(dpr) || dpr < 1.0) return 1.0;
    return std::min(dpr, MaxTileRatio);
}

QSize tilePixelSize(qreal dpr) {
    dpr = tileDevicePixelRatio(dpr);
    return {int(std::ceil(TileWidth * dpr)), int(std::ceil(TileHeight * dpr))};
}

QFont tileFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QRect tilePictureRect(int width, int height) {
    const int halfW = width / 2, halfH = height / 2;
    return QRect(QPoint(33 - halfW, 25 - halfH), QPoint(33 + halfW - 1, 25 + halfH - 1));
}

QString tileNameText(const QString& imageFile) {
    if (imageFile.compare(QStringLiteral("BLANK"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("blank");
    const qsizetype cut = std::max(imageFile.lastIndexOf('/'), imageFile.lastIndexOf('\\'));
    return imageFile.mid(cut + 1).toLower();
}

QString cutToTileWidth(const QString& text, const QFontMetrics& metrics, int limit) {
    if (metrics.horizontalAdvance(text) + 3 <= limit) return text;
    QString prefix;
    for (qsizetype i = 0; i < text.size();) {
        // Whole characters only: a surrogate pair is added as one.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString longer = prefix + text.mid(i, n);
        if (metrics.horizontalAdvance(longer) + 3 > limit) break;
        prefix = longer;
        i += n;
    }
    return prefix;
}

int tileNameLeft(const QString& text, const QFontMetrics& metrics) {
    return (69 - (metrics.horizontalAdvance(text) + 3)) / 2;
}

QImage blankScratch(qreal dpr) {
    dpr = tileDevicePixelRatio(dpr);
    QImage scratch(tilePixelSize(dpr), QImage::Format_RGB32);
    scratch.setDevicePixelRatio(dpr);
    scratch.fill(Qt::white);
    return scratch;
}

QImage tilePart(const QImage& tile, QSize size) {
    const qreal dpr = tile.devicePixelRatio();
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
    QImage part = tile.copy(QRect(QPoint(0, 0), pixels.boundedTo(tile.size())));
    part.setDevicePixelRatio(dpr);
    return part;
}

namespace {

// Copies the picture pixel for pixel onto the tile's pixels (the tile's ratio is still 1 at
// this point): an odd side loses its last row or column to the rectangle, an even one fits
// it exactly. At a ratio above 1 the picture holds its 1× size × dpr pixels, and the
// rectangle is scaled to match.
void copyPicture(QImage& tile, const QImage& picture, qreal dpr) {
    const QSize logical(qRound(picture.width() / dpr), qRound(picture.height() / dpr));
    const QRect target = tilePictureRect(logical.width(), logical.height());
    const QRect pixels(QPoint(qRound(target.left() * dpr), qRound(target.top() * dpr)),
                       QSize(qRound(target.width() * dpr), qRound(target.height() * dpr)));
    QImage flat = picture;
    flat.setDevicePixelRatio(1.0);
    QPainter painter(&tile);
    painter.drawImage(pixels.topLeft(), flat, QRect(QPoint(0, 0), pixels.size()));
}

} // namespace

QImage drawTile(const QImage& picture, const QString& imageFile, bool audioMark, qreal dpr) {
    dpr = tileDevicePixelRatio(dpr);
    QImage tile(tilePixelSize(dpr), QImage::Format_RGB32);
    tile.fill(Qt::white);
    if (!picture.isNull()) copyPicture(tile, picture, dpr);
    // The text and the audio mark are drawn in device-independent coordinates, at the
    // tile's resolution.
    tile.setDevicePixelRatio(dpr);
    QPainter painter(&tile);
    const QFont font = tileFont();
    const QFontMetrics metrics(font);
    const QString line = cutToTileWidth(tileNameText(imageFile), metrics);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(tileNameLeft(line, metrics), TileNameTop + metrics.ascent(), line);
    if (audioMark) drawAudioMark(painter);
    return tile;
}

} // namespace slidora
