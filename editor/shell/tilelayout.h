#pragma once
// How large the main window shows its tiles: the image list's cells and the show grid's five
// columns grow together from today's size. Pure arithmetic, so every size is tested without a
// window.

#include <QSize>

namespace slidora {

enum class TileSize {
    Small,       ///< the 80 × 70 tiles as always; the default
    Medium,      ///< one and a half times as large
    Large,       ///< twice as large
    FitToWindow, ///< as large as the window's width lets the list and five columns be
};

/// The smallest client width; every size fits in it at least as Small.
inline constexpr int SmallestClientWidth = 588;

/// How many times the Small tiles are shown at `size` in a client `clientWidth` wide (never
/// below 1: a window too narrow to fit shows Small tiles).
qreal tileZoom(TileSize size, int clientWidth);

/// The image list's cell at `zoom` (76 × 72 at 1).
QSize listCellSize(qreal zoom);
/// A show grid cell at `zoom` (76 × 73 at 1).
QSize gridCellSize(qreal zoom);

/// Where the list, the add buttons and the grid go across a client of `clientWidth` at
/// `zoom`: each table's panel holds its cells, its scroll bar and a frame.
struct TileColumns {
    int listPanelLeft = 0, listPanelWidth = 0;
    int addButtonsLeft = 0;
    int gridPanelLeft = 0, gridPanelWidth = 0;
    /// The client width the three need (with a margin to the right).
    int neededWidth() const { return gridPanelLeft + gridPanelWidth + 8; }
};
TileColumns tileColumns(qreal zoom);

/// The stored value of a size ("0" to "3"), and the size of a stored value (Small for none
/// or anything else).
int tileSizeValue(TileSize size);
TileSize tileSizeFromValue(long long value);

} // namespace slidora
