/*
 * Turns a tile size into a zoom, and a zoom into cell sizes and the columns across the main
 * window. Fixed sizes give a constant zoom. FitToWindow works backwards: it takes the parts that
 * do not grow from tileColumns(1.0) and divides what is left of the client width among six cells.
 */
#include "editor/shell/tilelayout.h"

#include <algorithm>
#include <cmath>

namespace slidora {

namespace {

constexpr int SmallCellWidth = 76;
constexpr int SmallListCellHeight = 72;
constexpr int SmallGridCellHeight = 73;
constexpr int GridColumns = 5;
constexpr int ScrollBarAndFrame = 22; ///< a table's width beyond its cells
constexpr int PanelFrame = 4;         ///< a panel's width beyond its table

// Rounds half away from zero: 73 at 1.5 is 109.5 and gives 110.
int scaled(int side, qreal zoom) { return int(std::lround(side * zoom)); }

} // namespace

QSize listCellSize(qreal zoom) {
    return {scaled(SmallCellWidth, zoom), scaled(SmallListCellHeight, zoom)};
}

QSize gridCellSize(qreal zoom) {
    return {scaled(SmallCellWidth, zoom), scaled(SmallGridCellHeight, zoom)};
}

TileColumns tileColumns(qreal zoom) {
    TileColumns c;
    c.listPanelLeft = 6;
    c.listPanelWidth = listCellSize(zoom).width() + ScrollBarAndFrame + PanelFrame;
    const int listRight = c.listPanelLeft + c.listPanelWidth;
    c.addButtonsLeft = listRight + 4;
    c.gridPanelLeft = listRight + 42;
    c.gridPanelWidth = GridColumns * gridCellSize(zoom).width() + ScrollBarAndFrame + PanelFrame;
    return c;
}

qreal tileZoom(TileSize size, int clientWidth) {
    switch (size) {
    case TileSize::Small: return 1.0;
    case TileSize::Medium: return 1.5;
    case TileSize::Large: return 2.0;
    case TileSize::FitToWindow: break;
    }
    // The list's one column and the grid's five share what the rest leaves, in whole pixels.
    const int fixed = tileColumns(1.0).neededWidth() - 6 * SmallCellWidth;
    // At 1000 wide, (1000 - 108) / 6 gives 148, a zoom of 148 / 76; rounding down keeps the needed
    // 996 within the width.
    const int cell = (clientWidth - fixed) / 6;
    return std::max(1.0, qreal(cell) / SmallCellWidth);
}

int tileSizeValue(TileSize size) { return int(size); }

TileSize tileSizeFromValue(long long value) {
    // Tested before the cast, so a huge stored value cannot wrap into range.
    if (value < 0 || value > int(TileSize::FitToWindow)) return TileSize::Small;
    return TileSize(value);
}

} // namespace slidora
