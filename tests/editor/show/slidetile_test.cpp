/*
 * Checks how an 80 × 70 slide tile is laid out and drawn: the picture rectangle, the file-name
 * line below it and the audio mark over the picture's lower left. The layout helpers are tested as
 * plain functions first, and the drawing tests then use the same helpers to work out where ink may
 * appear in the image from drawTile. Text is judged by the bounds of its dark pixels, because
 * glyph shapes depend on the font, while pictures and the mark are compared pixel by pixel.
 */
#include "editor/show/audiomark.h"
#include "editor/show/slidetile.h"
#include "showfixtures.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace slidora {
namespace {

const QColor Red(200, 20, 30);

TEST(TileLayout, PictureRectangleIsCentredOn33And25) {
    // A QRect made from two points includes both: 33 - 30 = 3 to 33 + 30 - 1 = 62 across, 25 - 20
    // = 5 to 44 down.
    EXPECT_EQ(tilePictureRect(60, 40), QRect(QPoint(3, 5), QPoint(62, 44)));
    EXPECT_EQ(tilePictureRect(64, 48), QRect(1, 1, 64, 48));
    // Odd sides: 33 ± 25 and 25 ± 24, right and bottom edges excluded.
    EXPECT_EQ(tilePictureRect(51, 48), QRect(QPoint(8, 1), QPoint(57, 48)));
}

TEST(TileLayout, NameLineIsTheLowerCasedFileNamePart) {
    EXPECT_EQ(tileNameText("/home/ann/Pictures/Beach.JPG"), "beach.jpg");
    EXPECT_EQ(tileNameText("C:\\Photos\\DSC_0001.JPG"), "dsc_0001.jpg");
    EXPECT_EQ(tileNameText("BLANK"), "blank");
    EXPECT_EQ(tileNameText("blank"), "blank");
    EXPECT_EQ(tileNameText("noslash.png"), "noslash.png");
}

TEST(TileLayout, LongNamesAreCutToTheLongestPrefixThatFits) {
    const QFontMetrics metrics(tileFont());
    const QString name = "a_really_long_holiday_photo_name_from_the_camera.jpg";
    const QString cut = cutToTileWidth(name, metrics);
    // The name must really be cut, or the check of one more character below would measure the same
    // text again.
    ASSERT_LT(cut.size(), name.size());
    EXPECT_TRUE(name.startsWith(cut));
    EXPECT_LE(metrics.horizontalAdvance(cut) + 3, 70);
    // One more character has to overflow the 70 pixels, which together with the line above pins
    // the longest prefix.
    EXPECT_GT(metrics.horizontalAdvance(name.left(cut.size() + 1)) + 3, 70);
    EXPECT_EQ(cutToTileWidth("a.jpg", metrics), "a.jpg");
}

TEST(TileLayout, AShortNameIsCentredUnderThePicture) {
    // With a null picture and no mark, the name is the only dark ink in the tile.
    const QImage tile = drawTile({}, "/p/a.jpg", false);
    const QRect ink = test::boundsOf(tile, Qt::black, {}, 160);
    ASSERT_FALSE(ink.isNull());
    // The name line spans x = 0..69, its centre at about 33.
    EXPECT_NEAR((ink.left() + ink.right()) / 2.0, 33, 2.5);
}

TEST(TileLayout, NameIsDrawnInsideItsLineAndNothingMarksTheCut) {
    const QString name = "/p/a_really_long_holiday_photo_name_from_the_camera.jpg";
    const QImage tile = drawTile({}, name, false);
    ASSERT_EQ(tile.size(), QSize(80, 70));
    const QFontMetrics metrics(tileFont());
    const QString cut = cutToTileWidth(tileNameText(name), metrics);
    const int left = tileNameLeft(cut, metrics);
    const QRect ink = test::boundsOf(tile, Qt::black, {}, 160);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.top(), 50);
    EXPECT_GE(ink.left(), std::max(0, left));
    EXPECT_LE(ink.right(), left + metrics.horizontalAdvance(cut) + 1);
    EXPECT_LT(ink.right(), 70);
}

TEST(TileLayout, PictureIsCopiedPixelForPixel) {
    QImage picture(64, 48, QImage::Format_RGB32);
    // The factors keep each channel within 255 (63 × 4 = 252, 47 × 5 = 235) and give every pixel
    // its own colour, so a shift by one pixel shows.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgb(x * 4, y * 5, 7));
    const QImage tile = drawTile(picture, "/p/x.png", false);
    EXPECT_EQ(tile.copy(1, 1, 64, 48), picture);
    EXPECT_EQ(tile.pixel(0, 0), qRgb(255, 255, 255));
    // The picture fills columns 1 to 64 and rows 1 to 48, so this is the first pixel diagonally
    // outside it.
    EXPECT_EQ(tile.pixel(65, 49), qRgb(255, 255, 255));
}

TEST(AudioMark, IsAnEighteenPixelPictureOnWhiteInTheSixteenColours) {
    const QImage& mark = audioMarkPicture();
    ASSERT_EQ(mark.size(), QSize(18, 18));
    const QList<QRgb> vga = {qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(192, 192, 192),
                             qRgb(0, 0, 128), qRgb(255, 255, 255)};
    int ink = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) {
            EXPECT_TRUE(vga.contains(mark.pixel(x, y)));
            ink += mark.pixel(x, y) != qRgb(255, 255, 255);
        }
    EXPECT_GT(ink, 40);
    EXPECT_EQ(mark.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(AudioMark, CoversRowsThirtyThreeToFortyNineOfTheLeftEdge) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Red);
    const QImage with = drawTile(picture, "/p/x.png", true);
    const QImage without = drawTile(picture, "/p/x.png", false);
    // The mark is 18 rows high but only 17 are compared, at rows 33 to 49; the name line starts at
    // row 50.
    EXPECT_EQ(with.copy(0, 33, 18, 17), audioMarkPicture().copy(0, 0, 18, 17));
    // Nothing else changes: the name line and the rest of the picture are the same.
    QImage masked = with;
    // Putting the unmarked pixels back over the mark's area must give the unmarked tile again.
    for (int y = 33; y < 50; ++y)
        for (int x = 0; x < 18; ++x) masked.setPixel(x, y, without.pixel(x, y));
    EXPECT_EQ(masked, without);
}

} // namespace
} // namespace slidora
