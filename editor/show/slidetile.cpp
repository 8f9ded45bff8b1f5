#include "editor/show/slidetile.h"

#include "editor/show/audiomark.h"

#include <QFontMetrics>
#include <QPainter>

namespace slidora {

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

QImage blankScratch() {
    QImage scratch(TileWidth, TileHeight, QImage::Format_RGB32);
    scratch.fill(Qt::white);
    return scratch;
}

QImage drawTile(const QImage& picture, const QString& imageFile, bool audioMark) {
    QImage tile = blankScratch();
    QPainter painter(&tile);
    if (!picture.isNull()) {
        // Copied pixel for pixel: an odd side loses its last row or column to the
        // rectangle, an even one fits it exactly.
        const QRect target = tilePictureRect(picture.width(), picture.height());
        painter.drawImage(target.topLeft(), picture, QRect(QPoint(0, 0), target.size()));
    }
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
