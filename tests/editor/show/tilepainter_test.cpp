/*
 * Checks how a tile is painted into a grid cell: background first, then the tile's top left part
 * inside a 4-pixel margin, with key-coloured pixels showing the background. paintCell draws one
 * cell on a blue canvas, so the tests can tell background, tile and untouched canvas apart by
 * colour alone.
 */
#include "editor/show/tilepainter.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace slidora {
namespace {

const QRgb Ground = qRgb(10, 120, 40);
const QRgb Blue = qRgb(0, 0, 255);

// A tile whose pixel (x, y) tells where it came from, with one key-coloured block.
QImage patternTile() {
    QImage tile(80, 70, QImage::Format_RGB32);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 80; ++x) tile.setPixel(x, y, qRgb(x * 3, y * 3, 200));
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) tile.setPixel(x, y, TileKeyColour);
    return tile;
}

QImage paintCell(const QRect& cell, const QImage* tile) {
    // Larger than the cells used here, so paint that runs past a cell's edge would land on blue.
    QImage canvas(120, 120, QImage::Format_RGB32);
    canvas.fill(Blue);
    QPainter painter(&canvas);
    paintBitmapCell(painter, cell, tile, QColor(Ground));
    return canvas;
}

TEST(BitmapCellPainter, DrawsTheTopLeftOfTheTileInsideTheMargin) {
    const QImage tile = patternTile();
    const QRect cell(10, 5, 76, 73); // a show-grid cell
    const QImage canvas = paintCell(cell, &tile);
    // The cell less 4 pixels on each side is 76 - 8 = 68 by 73 - 8 = 65; the larger tile is cut to
    // that, not shrunk.
    EXPECT_EQ(cellDrawSize(cell, tile.size()), QSize(68, 65));
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 68; ++x) {
            const bool key = x >= 10 && x < 20 && y >= 10 && y < 20;
            ASSERT_EQ(canvas.pixel(14 + x, 9 + y), key ? Ground : tile.pixel(x, y))
                << x << "," << y;
        }
    // The margin shows the background; nothing is drawn outside the cell.
    EXPECT_EQ(canvas.pixel(10, 5), Ground);
    EXPECT_EQ(canvas.pixel(85, 77), Ground);
    // The tile part covers columns 14 to 81, so column 82 is the first of the right margin.
    EXPECT_EQ(canvas.pixel(13 + 68 + 1, 9), Ground);
    EXPECT_EQ(canvas.pixel(86, 5), Blue);
    EXPECT_EQ(canvas.pixel(9, 5), Blue);
}

TEST(BitmapCellPainter, SmallTilesKeepTheirSizeAndEmptyCellsGetOnlyTheBackground) {
    QImage small(20, 10, QImage::Format_RGB32);
    small.fill(qRgb(254, 254, 1)); // near the key colour, but not it
    const QImage canvas = paintCell({0, 0, 76, 72}, &small);
    EXPECT_EQ(canvas.pixel(4, 4), qRgb(254, 254, 1));
    // The last pixel of the 20 × 10 tile: 4 + 19 = 23 and 4 + 9 = 13.
    EXPECT_EQ(canvas.pixel(23, 13), qRgb(254, 254, 1));
    EXPECT_EQ(canvas.pixel(24, 4), Ground);
    const QImage empty = paintCell({0, 0, 76, 72}, nullptr);
    EXPECT_EQ(empty.pixel(40, 40), Ground);
    // Here 6 - 8 is negative, and the size must stop at zero.
    EXPECT_EQ(cellDrawSize({0, 0, 6, 6}, QSize(80, 70)), QSize(0, 0));
}

} // namespace
} // namespace slidora
