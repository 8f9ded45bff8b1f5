/*
 * Paints one grid cell: background first, then a private copy of the tile's visible part with its
 * key-coloured pixels replaced by the background colour. The white variant and the painter from
 * bitmapCellPainter both end in paintBitmapCell.
 */
#include "editor/show/tilepainter.h"

#include "editor/show/slidetile.h"

#include <QPainter>

#include <algorithm>

namespace slidora {

QSize cellDrawSize(const QRect& cell, QSize tile) {
    // An 60 × 40 cell shows 52 × 32 of an 80 × 70 tile. The inner max keeps the upper bound from
    // falling below 0, which std::clamp requires.
    return {std::clamp(cell.width() - 2 * CellMargin, 0, std::max(0, tile.width())),
            std::clamp(cell.height() - 2 * CellMargin, 0, std::max(0, tile.height()))};
}

void paintBitmapCell(QPainter& painter, const QRect& cell, const QImage* tile,
                     const QColor& background) {
    painter.fillRect(cell, background);
    if (!tile || tile->isNull()) return;
    // Cells are laid out in device-independent pixels; a tile made for a high-density
    // screen keeps its ratio, so it is drawn pixel for pixel there.
    const QSize size = cellDrawSize(cell, tile->deviceIndependentSize().toSize());
    if (size.isEmpty()) return;
    QImage part = tilePart(*tile, size).convertToFormat(QImage::Format_RGB32);
    part.setDevicePixelRatio(tile->devicePixelRatio());
    // RGB32 pixels carry 0xFF in the top byte, as TileKeyColour does, so whole values can be
    // compared and replaced.
    const QRgb ground = background.rgb() | 0xFF000000u;
    for (int y = 0; y < part.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
        std::replace(row, row + part.width(), TileKeyColour, ground);
    }
    painter.drawImage(cell.topLeft() + QPoint(CellMargin, CellMargin), part);
}

void paintBitmapCellOnWhite(QPainter& painter, const QRect& cell, const QImage* tile) {
    paintBitmapCell(painter, cell, tile, Qt::white);
}

std::function<void(QPainter&, const QRect&, const QImage*)> bitmapCellPainter(QColor background) {
    // The colour is captured by value, so the painter may outlive this call.
    return [background](QPainter& painter, const QRect& cell, const QImage* tile) {
        paintBitmapCell(painter, cell, tile, background);
    };
}

} // namespace slidora
