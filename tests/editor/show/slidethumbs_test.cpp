/*
 * Checks how slide tiles are made: where a picture lands on its tile, what happens to the show and
 * grid when a slide is added, and how a packed DIB becomes a picture. The tests write small files
 * of one colour, let SlideThumbs turn them into tiles, and search the tile for that colour. Adding
 * a slide involves the document, the grid, the counter label and a shared scratch bitmap, so the
 * failing cases also check that nothing is left half changed. The DIB tests build their bytes by
 * hand and need no window.
 */
#include "editor/show/audiomark.h"
#include "editor/show/slidethumbs.h"
#include "editor/show/slidetile.h"
#include "imaging/codecs/bmpcodec.h"
#include "platform/table/tiletable.h"
#include "showfixtures.h"
#include "tests/editor/testeditor.h"
#include "tests/support/memorysettingsstore.h"
#include "tests/support/openedshow.h"

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace slidora {
namespace {

// True when `value` is one of `levels` evenly spaced channel levels (the fixed palette).
bool onLevel(int value, int levels) {
    // The division cuts, as in 42 for the second of seven levels (255 / 6 is 42.5), so the palette
    // must cut in the same way to match.
    for (int l = 0; l < levels; ++l)
        if (value == l * 255 / (levels - 1)) return true;
    return false;
}

const QColor Red(200, 20, 30);

struct GeometryCase {
    int width;
    int height;
    QRect picture; ///< where the picture lands on the tile
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class TileGeometry : public testing::TestWithParam<GeometryCase> {
protected:
    QTemporaryDir dir;
    Photo photo;
    // Built on photo, which is therefore declared first: it exists before thumbs and outlives it.
    SlideThumbs thumbs{photo};
};

TEST_P(TileGeometry, PictureLandsOnItsRectangle) {
    const GeometryCase& c = GetParam();
    // Both formats have to give the same rectangle, so the placing cannot depend on the decoder.
    for (const char* format : {"PNG", "JPG"}) {
        const QString path = test::writeSolidPicture(QDir(dir.path()), QString("solid.") + format,
                                                     c.width, c.height, Red, format);
        ASSERT_FALSE(path.isEmpty());
        const TileResult made = thumbs.tileForFile(path, {});
        ASSERT_EQ(made.outcome, TileOutcome::Picture) << format;
        // Only the upper 50 of the tile's 70 rows are searched. The tolerance is 24 instead of the
        // usual 8 because JPG does not keep colours exactly.
        EXPECT_EQ(test::boundsOf(made.tile, Red, QRect(0, 0, 80, 50), 24), c.picture) << format;
    }
}

// Pictures are fitted into a 64 × 48 box at (1, 1), centred and never enlarged. 60 × 40 keeps its
// size and starts at 1 + (64 - 60) / 2 = 3 and 1 + (48 - 40) / 2 = 5. 3000 × 2000 becomes 64 wide
// and 42.67 high, which is cut to 42. A QRect made of two points includes both corners.
INSTANTIATE_TEST_SUITE_P(
    Pictures, TileGeometry,
    testing::Values(GeometryCase{60, 40, QRect(QPoint(3, 5), QPoint(62, 44))},
                    GeometryCase{640, 480, QRect(1, 1, 64, 48)},
                    GeometryCase{640, 600, QRect(QPoint(8, 1), QPoint(57, 48))}, // 51 × 48
                    GeometryCase{300, 600, QRect(21, 1, 24, 48)},
                    GeometryCase{3000, 2000, QRect(1, 4, 64, 42)}));

// A real main window with its show and grid, and the tile maker beside it.
class MakeSlideThumbTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    static TSlideRecord slideOf(const QString& image, const char* audio = "") {
        // Records hold the path as bytes in the file system's encoding, so the tests compare
        // against encodeName too.
        TSlideRecord record = newSlideRecord(QFile::encodeName(image).toStdString(), {});
        record.AudioFile.assign(audio);
        return record;
    }
    /// Adds the slide to an opened show, without its tile.
    int append(const QString& image, const char* audio = "") {
        test::appendOpenedSlide(main.document(), slideOf(image, audio));
        return main.document().slideCount() - 1;
    }
    // Bundles the live document and widgets for one call; it refers to the editor's own objects,
    // so changes made through it show up in main.
    ShowGridView view() { return {main.document(), *main.showGrid, main.showGridControls().cells, &main.window()}; }

    QTemporaryDir dir;
    test::MemorySettingsStore store;
    test::TestEditor main{store};
    Photo photo;
    SlideThumbs thumbs{photo};
};

TEST_F(MakeSlideThumbTest, MakesTheTileAndResetsTheGridAndCounter) {
    const QString path = test::writeSolidPicture(QDir(dir.path()), "Beach.png", 640, 480, Red);
    main.showGridCells->setRowCount(3);
    // Moves away from the first row, so the test can tell that adding a slide returns to row 0 but
    // keeps column 3. The three rows set before make row 2 available.
    main.showGrid->setActiveCell(2, 3);
    ASSERT_TRUE(thumbs.makeSlideThumb(view(), slideOf(path, "/sounds/waves.wav")));
    ASSERT_EQ(main.document().slideCount(), 1);
    const QImage& tile = main.document().tile(0);
    EXPECT_EQ(tile.size(), QSize(80, 70));
    // The search starts at x = 18 to leave out the audio mark. The picture covers x 1 to 64, so
    // the part from 18 to 64 is 47 wide.
    EXPECT_EQ(test::boundsOf(tile, Red, QRect(18, 0, 62, 50)), QRect(18, 1, 47, 48));
    // The mark is 18 × 17 and covers rows 33 to 49, the lower left corner of the picture area.
    EXPECT_EQ(tile.copy(0, 33, 18, 17), audioMarkPicture().copy(0, 0, 18, 17));
    EXPECT_EQ(main.showGrid->activeRow(), 0);
    EXPECT_EQ(main.showGrid->activeColumn(), 3);
    EXPECT_EQ(main.showGrid->topRow(), 0);
    // The 24 spaces are part of the label's text, so the comparison is exact.
    EXPECT_EQ(main.slideCountLabel->text(), "Images: 1" + QString(24, ' '));
    EXPECT_EQ(main.document().slide(0).ImageFile.str(), QFile::encodeName(path).toStdString());
}

TEST_F(MakeSlideThumbTest, SoundNameOfOnlySpacesGivesNoAudioMark) {
    const QString path = test::writeSolidPicture(QDir(dir.path()), "a.png", 640, 480, Red);
    thumbs.makeSlideThumb(view(), slideOf(path, "    "));
    // The scratch bitmap still holds the picture just made, so drawing it again without the mark
    // must give the very same tile.
    EXPECT_EQ(main.document().tile(0), drawTile(thumbs.scratchBitmap, path, false));
    EXPECT_NE(main.document().tile(0).copy(0, 33, 18, 17), audioMarkPicture().copy(0, 0, 18, 17));
}

TEST_F(MakeSlideThumbTest, MissingFileTurnsTheSlideBlank) {
    thumbs.makeSlideThumb(view(), slideOf(dir.filePath("gone.jpg"), "/s/a.wav"));
    ASSERT_EQ(main.document().slideCount(), 1);
    EXPECT_TRUE(main.document().slide(0).isBlank());
    // A missing file still adds a slide, but as a blank one. The mark is drawn because the record
    // names a sound.
    EXPECT_EQ(main.document().tile(0), drawTile({}, "BLANK", true));
    EXPECT_EQ(main.slideCountLabel->text(), "Images: 1" + QString(24, ' '));
}

TEST_F(MakeSlideThumbTest, UndecodableFileIsNotAdded) {
    const QString good = test::writeSolidPicture(QDir(dir.path()), "good.png", 60, 40, Red);
    const QString bad = test::writeBytes(QDir(dir.path()), "bad.jpg", "this is no picture");
    thumbs.makeSlideThumb(view(), slideOf(good));
    // A text of the test's own, so that even writing the same count again would be seen.
    main.slideCountLabel->setText("unchanged");
    // Unlike a missing file, one that exists but cannot be decoded adds no slide and is reported
    // by the return value.
    EXPECT_FALSE(thumbs.makeSlideThumb(view(), slideOf(bad)));
    EXPECT_EQ(main.document().slideCount(), 1);
    EXPECT_EQ(main.document().slide(0).ImageFile.str(), QFile::encodeName(good).toStdString());
    EXPECT_EQ(main.slideCountLabel->text(), "unchanged");
    // Painting must be on again after a failure too, or the grid would stop updating.
    EXPECT_FALSE(main.showGrid->isPaintingSuspended());
}

TEST_F(MakeSlideThumbTest, LowColourScreenReducesColoursAndResumesTheGrid) {
    // Replaces the question to the real screen, so the 8-bit path runs on any machine.
    thumbs.readScreenDepth = [](const QWidget*) { return 8; };
    const QString path = test::writeSolidPicture(QDir(dir.path()), "a.png", 64, 48,
                                                 QColor(100, 150, 200));
    const QString bad = test::writeBytes(QDir(dir.path()), "b.png", "\x89PNG broken");
    thumbs.makeSlideThumb(view(), slideOf(path));
    EXPECT_EQ(thumbs.screenBitsPerPixel, 8);
    EXPECT_FALSE(main.showGrid->isPaintingSuspended());
    // A 64 × 48 picture fills its box exactly, so this part holds picture pixels only and no
    // background.
    const QImage picture = main.document().tile(0).copy(1, 1, 64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const QColor c = picture.pixelColor(x, y);
            // 6 × 7 × 6 levels make 252 colours, which fit in an 8-bit palette. ASSERT stops at
            // the first wrong pixel instead of reporting up to 3072 of them.
            ASSERT_TRUE(onLevel(c.red(), 6));
            ASSERT_TRUE(onLevel(c.green(), 7));
            ASSERT_TRUE(onLevel(c.blue(), 6));
        }
    // The failing path is run again at low colour, since the grid has to be released there as
    // well.
    thumbs.makeSlideThumb(view(), slideOf(bad));
    EXPECT_EQ(main.document().slideCount(), 1);
    EXPECT_FALSE(main.showGrid->isPaintingSuspended());
}

TEST_F(MakeSlideThumbTest, OpenedShowKeepsSlidesThatCannotBeDecoded) {
    const QString bad = test::writeBytes(QDir(dir.path()), "Bad.JPG", "not a jpeg");
    const int k = append(bad);
    // For a slide already in the show the error is only returned: the slide stays, and its tile is
    // drawn with the name but without a picture. makeSlideThumb would have refused the same file.
    EXPECT_EQ(thumbs.drawSlideThumb(main.document(), k), TileOutcome::DecodeError);
    EXPECT_EQ(main.document().slideCount(), 1);
    EXPECT_EQ(main.document().tile(k), drawTile({}, bad, false));
}

TEST_F(MakeSlideThumbTest, ProgressDrivesPhotoBusyAndEndsClear) {
    const QString path = test::writeSolidPicture(QDir(dir.path()), "a.png", 100, 80, Red);
    QList<bool> seen;
    // The flag is read during each signal, because it is clear again by the time makeSlideThumb
    // returns.
    QObject::connect(&photo, &Photo::OnProgress, [&] { seen << thumbs.photoBusy; });
    thumbs.makeSlideThumb(view(), slideOf(path));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(seen.first());
    EXPECT_FALSE(seen.last());
    EXPECT_FALSE(thumbs.photoBusy);
}

// ---- The picture in a packed DIB and the bitmap file image around it

std::vector<std::uint8_t> eightBitDib(std::uint32_t clrUsed, int paletteEntries) {
    // A 40-byte header, four bytes per palette entry, then two rows of two pixels, each padded to
    // four bytes. With 256 entries that is 40 + 1024 + 8 = 1072 bytes.
    std::vector<std::uint8_t> dib(40 + 4 * paletteEntries + 2 * 4, 0);
    // Writes the lowest byte first, as the bitmap format expects on every machine.
    const auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) dib[at + i] = std::uint8_t(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, 2);
    put32(8, 2);
    dib[12] = 1;  // planes
    dib[14] = 8;  // bits
    put32(32, clrUsed);
    dib[40 + 4 * 1 + 2] = 255; // entry 1: red (B, G, R order)
    std::fill(dib.end() - 8, dib.end(), 0);
    // All four pixels use entry 1, while the other entries stay black, so reading from a wrong
    // offset does not give red. The two padding bytes of each row stay 0.
    dib[40 + 4 * paletteEntries + 0] = 1;
    dib[40 + 4 * paletteEntries + 1] = 1;
    dib[40 + 4 * paletteEntries + 4] = 1;
    dib[40 + 4 * paletteEntries + 5] = 1;
    return dib;
}

TEST(PackedDib, PixelOffsetCountsTheWholeColourTableWhenNoneIsGiven) {
    // biClrUsed = 0 with 8 bits means 256 entries; taking it as 0 entries would read the
    // palette as pixels.
    for (const auto& [used, entries] : {std::pair{0u, 256}, std::pair{2u, 2}}) {
        const std::vector<std::uint8_t> dib = eightBitDib(used, entries);
        const std::vector<std::uint8_t> file = bmpFileFromPackedDib(dib);
        ASSERT_EQ(file.size(), dib.size() + 14);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(file[2] | file[3] << 8 | file[4] << 16, int(dib.size() + 14));
        // Where the pixels start in the file: 14 + 40 + 1024 = 1078 for the full table and 14 + 40
        // + 8 = 62 for two entries.
        EXPECT_EQ(file[10] | file[11] << 8, 14 + 40 + 4 * entries);
        const std::optional<QImage> picture = pictureFromPackedDib(dib);
        ASSERT_TRUE(picture.has_value()) << used;
        EXPECT_EQ(picture->pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(picture->pixel(1, 1), qRgb(255, 0, 0));
    }
}

TEST(PackedDib, UnusableBlocksFail) {
    std::vector<std::uint8_t> dib = eightBitDib(0, 256);
    // 100 bytes hold the header and only 15 of the 256 palette entries, so the pixels lie past the
    // end.
    EXPECT_FALSE(pictureFromPackedDib(std::span(dib).first(100)).has_value()); // cut palette
    // Only the low byte changes, so the block claims a header of 4 bytes instead of 40 while the
    // rest stays valid.
    dib[0] = 4;                                                               // header size
    EXPECT_FALSE(pictureFromPackedDib(dib).has_value());
    EXPECT_FALSE(pictureFromPackedDib({}).has_value());
}

} // namespace
} // namespace slidora
