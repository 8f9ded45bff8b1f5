#pragma once
// The bitmap-cell painter both grids use: the cell's background, then the top-left part of
// the cell's tile inside a 4-pixel margin, with the key colour RGB(254, 254, 0) showing the
// background through.

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>

class QPainter;

namespace slidora {

constexpr int CellMargin = 4;
/// Pixels of this colour in a tile are painted in the cell's background colour.
constexpr QRgb TileKeyColour = 0xFFFEFE00;

/// The size of the tile part drawn into `cell`: the tile's size cut to the cell less twice
/// the margin (never negative). Both in device-independent pixels.
QSize cellDrawSize(const QRect& cell, QSize tile);

/// Paints `cell` with `background`, then `tile` as described above (nothing more for a
/// cell without a tile).
void paintBitmapCell(QPainter& painter, const QRect& cell, const QImage* tile,
                     const QColor& background);

/// The same on the white ground of the editor's grids; matches TileTable::CellPainterFn.
void paintBitmapCellOnWhite(QPainter& painter, const QRect& cell, const QImage* tile);

/// A painter for TileTable::setCellPainter with the given background colour.
std::function<void(QPainter&, const QRect&, const QImage*)> bitmapCellPainter(QColor background);

} // namespace slidora
