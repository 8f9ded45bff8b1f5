// Tiles for high-density screens: made at the screen's device pixel ratio (the picture shrunk
// from the source at that resolution, the name drawn at it), painted pixel for pixel into the
// grids' cells, and never handed out at another ratio by the image list's tile cache.

#include "editor/browser/imagebrowser.h"
#include "editor/show/slidethumbs.h"
#include "editor/show/slidetile.h"
#include "editor/show/tilepainter.h"
#include "editor/tiles/listtiles.h"
#include "platform/table/tiletable.h"
#include "showfixtures.h"
#include "tests/editor/testeditor.h"
#include "tests/support/memorysettingsstore.h"

#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace slidora {
namespace {

const QColor Red(200, 20, 30);

struct RatioCase {
    qreal dpr;
    QSize pixels;        ///< the tile's pixel size
    QRect picturePixels; ///< where a 640 × 480 picture lands, in the tile's pixels
};

void PrintTo(const RatioCase& c, std::ostream* os) {
    *os << "dpr " << c.dpr;
}

class TileAtRatio : public testing::TestWithParam<RatioCase> {
protected:
    QTemporaryDir dir;
    Photo photo;
    SlideThumbs thumbs{photo};
};

TEST_P(TileAtRatio, HasTheScreensPixelsAndKeepsItsGeometry) {
    const RatioCase& c = GetParam();
    const QString path =
        test::writeSolidPicture(QDir(dir.path()), "solid.png", 640, 480, Red, "PNG");
    thumbs.tilePixelRatio = c.dpr;
    const TileResult made = thumbs.tileForFile(path, "/sounds/a.wav");
    ASSERT_EQ(made.outcome, TileOutcome::Picture);
    EXPECT_EQ(made.tile.size(), c.pixels);
    EXPECT_EQ(made.tile.devicePixelRatio(), c.dpr);
    EXPECT_EQ(made.tile.deviceIndependentSize(), QSizeF(80, 70));
    // The 1× rectangle (1, 1, 64, 48) scaled by the ratio.
    EXPECT_EQ(test::boundsOf(made.tile, Red, QRect(QPoint(0, 0), c.pixels), 24), c.picturePixels);
    // Every kind of tile follows the ratio: blank slides, missing files, plain name tiles.
    EXPECT_EQ(thumbs.tileForFile("BLANK", {}).tile.size(), c.pixels);
    EXPECT_EQ(thumbs.tileForFile(dir.filePath("missing.png"), {}).tile.size(), c.pixels);
    EXPECT_EQ(drawTile({}, "/p/a.jpg", false, c.dpr).size(), c.pixels);
    EXPECT_EQ(tilePixelSize(c.dpr), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, TileAtRatio,
    testing::Values(RatioCase{1.0, {80, 70}, QRect(1, 1, 64, 48)},
                    RatioCase{1.5, {120, 105}, QRect(2, 2, 96, 72)}, // ceil(80·1.5), ceil(70·1.5)
                    RatioCase{2.0, {160, 140}, QRect(2, 2, 128, 96)}));

TEST(TileRatio, RatiosOutsideTheSensibleRangeAreMadeSafe) {
    EXPECT_EQ(tileDevicePixelRatio(0.5), 1.0);
    EXPECT_EQ(tileDevicePixelRatio(-2), 1.0);
    EXPECT_EQ(tileDevicePixelRatio(std::nan("")), 1.0);
    EXPECT_EQ(tileDevicePixelRatio(1e9), 8.0);
    EXPECT_EQ(tilePixelSize(1e9), QSize(640, 560));
    EXPECT_EQ(tilePixelSize(1.25), QSize(100, 88)); // 87.5 rounds up
}

// Sum of the brightness steps between neighbouring pixels inside `area`: large for fine
// detail, near zero for a flat or blurred picture.
long detail(const QImage& image, QRect area) {
    long sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x)
            sum += std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x + 1, y)));
    return sum;
}

TEST(TileRatio, AHighDensityTileShowsDetailThatAnEnlargedTileCannotHave) {
    // One-pixel stripes: shrunk to the 1× tile's 64 × 48 they average to grey; a 2× tile
    // has room for 128 × 96 source pixels and keeps them.
    QTemporaryDir dir;
    QImage stripes(128, 96, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, x % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    const QString path = dir.filePath("stripes.png");
    ASSERT_TRUE(stripes.save(path));
    Photo photo;
    SlideThumbs thumbs(photo);
    const QImage single = thumbs.tileForFile(path, {}).tile;
    thumbs.tilePixelRatio = 2.0;
    const QImage sharp = thumbs.tileForFile(path, {}).tile;
    ASSERT_EQ(sharp.size(), QSize(160, 140));
    const QImage enlarged =
        single.scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect picture(4, 4, 120, 88); // inside the picture's 128 × 96 pixels
    EXPECT_GT(detail(sharp, picture), 20 * detail(enlarged, picture) + 1000);
    EXPECT_NE(sharp.copy(picture), enlarged.copy(picture));
}

TEST(TileRatio, TheNameLineIsDrawnAtTheTilesResolution) {
    const QImage single = drawTile({}, "/p/holiday.jpg", false, 1.0);
    const QImage sharp = drawTile({}, "/p/holiday.jpg", false, 2.0);
    // The ink of the text covers the same device-independent area, with four times the
    // pixels: not a 1× line copied into a corner of a larger tile.
    const QRect ink1 = test::boundsOf(single, Qt::black, QRect(0, 50, 80, 20), 160);
    const QRect ink2 = test::boundsOf(sharp, Qt::black, QRect(0, 100, 160, 40), 160);
    ASSERT_FALSE(ink1.isEmpty());
    EXPECT_NEAR(ink2.left(), 2 * ink1.left(), 3);
    EXPECT_NEAR(ink2.width(), 2 * ink1.width(), 4);
    EXPECT_NEAR(ink2.height(), 2 * ink1.height(), 4);
}

TEST(TileRatio, CellsPaintAHighDensityTilePixelForPixel) {
    QImage tile = drawTile({}, "/p/a.jpg", false, 2.0);
    tile.setPixel(0, 0, qRgb(0, 0, 255)); // a marker in the tile's very first pixel
    tile.setPixel(1, 1, qRgb(0, 255, 0));
    QImage screen(2 * 76, 2 * 73, QImage::Format_RGB32);
    screen.setDevicePixelRatio(2.0);
    screen.fill(Qt::gray);
    {
        QPainter painter(&screen);
        paintBitmapCellOnWhite(painter, QRect(0, 0, 76, 73), &tile);
    }
    // The 4-pixel margin is 8 device pixels; the two markers stay one pixel apart.
    EXPECT_EQ(screen.pixel(8, 8), qRgb(0, 0, 255));
    EXPECT_EQ(screen.pixel(9, 9), qRgb(0, 255, 0));
    EXPECT_EQ(screen.pixel(7, 7), qRgb(255, 255, 255));
    // The part drawn is the cell less its margins: 68 × 65, at the tile's ratio.
    const QImage part = tilePart(tile, cellDrawSize(QRect(0, 0, 76, 73), QSize(80, 70)));
    EXPECT_EQ(part.size(), QSize(136, 130));
    EXPECT_EQ(part.devicePixelRatio(), 2.0);
}

TEST(TileRatio, TheListsTileCacheNeverHandsOutATileOfAnotherRatio) {
    QTemporaryDir dir;
    test::writeSolidPicture(QDir(dir.path()), "a.png", 100, 80, Red);
    test::MemorySettingsStore store;
    store.values["IMAGE DIRECTORY"] = dir.path();
    test::TestEditor main(store);
    qreal screenRatio = 1.0;
    main.thumbs().readDevicePixelRatio = [&](const QWidget*) { return screenRatio; };
    ImageBrowser* browser = &main.browser();
    main.imageFolderEdit->setText(dir.path());
    browser->listFolderAtStart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.listing().isReading(); }, 5000));
    ASSERT_EQ(main.listing().count(), 1);

    const QImage single = main.gridEditor().listTile(0);
    EXPECT_EQ(single.size(), QSize(80, 70));
    EXPECT_EQ(main.gridEditor().listTile(0).cacheKey(), single.cacheKey()); // kept, not made again
    screenRatio = 2.0;                                         // the window moved to a 2× screen
    const QImage sharp = main.gridEditor().listTile(0);
    EXPECT_EQ(sharp.size(), QSize(160, 140));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_NE(sharp.cacheKey(), single.cacheKey());
    EXPECT_EQ(browser->tilesMade(), 2);
    screenRatio = 1.5;
    EXPECT_EQ(main.gridEditor().listTile(0).size(), QSize(120, 105));
}

} // namespace
} // namespace slidora
