// The widget-free tile maker against the photo control route the editor used before it:
// the same outcome and the same pixels for every kind of file, ratio and screen depth.

#include "editor/show/slidethumbs.h"
#include "editor/show/slidetile.h"
#include "editor/show/thumbscaling.h"
#include "editor/tiles/tilemaker.h"
#include "imaging/photo.h"
#include "tests/editor/show/showfixtures.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace slidora {
namespace {

// The tile as the photo control made it: a reduced load, the scaling rule's resizes, the
// colour reduction, the picture taken out as a DIB and drawn on the tile.
TileResult tileThroughPhoto(const QString& path, bool audioMark, qreal dpr, int depth) {
    // The box, the resizes and the drawing below must use this same ratio, so it is settled first.
    dpr = tileDevicePixelRatio(dpr);
    // Checked in any letter case and before the file test, because a blank slide names no file and
    // would otherwise be reported as missing.
    if (path.toUpper() == "BLANK")
        return {drawTile(blankScratch(dpr), path, audioMark, dpr), TileOutcome::Blank, {}, {}, {}};
    if (!QFileInfo(path).isFile())
        return {drawTile({}, path, audioMark, dpr), TileOutcome::MissingFile, {}, {}, {}};
    Photo photo;
    // This and the box must be set before the file name, because setting the name loads the
    // picture.
    photo.setPICThumbnail(1);
    // Rounded up, so at a fractional ratio the reduced load does not fall short of the size
    // needed.
    const QSize box(int(std::ceil(Photo::ThumbnailCoverWidth * dpr)),
                    int(std::ceil(Photo::ThumbnailCoverHeight * dpr)));
    photo.setThumbnailBox(dpr == 1.0 ? QSize() : box);
    photo.setFileName(path);
    if (photo.FXError() != 0)
        return {drawTile({}, path, audioMark, dpr), TileOutcome::DecodeError, {}, {}, {}};
    const std::vector<ResizeTarget> steps =
        thumbnailResizeSteps(std::int16_t(photo.IWidth()), std::int16_t(photo.IHeight()));
    if (dpr == 1.0) {
        // At ratio 1 the steps run one after another, each working on the result of the one
        // before, so the intermediate sizes influence the pixels.
        for (const ResizeTarget& step : steps) photo.ResizeImage(step.width, step.height);
    } else {
        // At other ratios the last step's size alone counts, and the picture goes there in one
        // resize. A width of 64 at ratio 1.5 becomes 96. With no steps, the loaded size is scaled
        // instead.
        const QSize onTile = steps.empty() ? QSize(photo.IWidth(), photo.IHeight())
                                           : QSize(steps.back().width, steps.back().height);
        photo.ResizeImage(qRound(onTile.width() * dpr), qRound(onTile.height() * dpr));
    }
    // Done after the resizes, since a resize that mixes neighbouring pixels would bring in colours
    // outside the reduced set.
    if (depth < 16) photo.ReduceColors(8, 7, 3);
    QImage scratch = blankScratch(dpr);
    // The scratch starts out blank and stays so if there is no DIB or it cannot be unpacked.
    if (const DibHandle dib = photo.GetDibHandle())
        if (std::optional<QImage> picture = pictureFromPackedDib(*dib)) scratch = *picture;
    return {drawTile(scratch, path, audioMark, dpr), TileOutcome::Picture, {}, {}, {}};
}

// A picture with detail everywhere, so any difference in scaling shows.
QImage busyPicture(int w, int h, bool alpha = false) {
    // Each channel follows its own pattern and wraps at 256. The pixel at x 3, y 2 has red 23,
    // green 10 ^ 3 = 9, blue 6 and, if asked for, alpha 5.
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba((x * 7 + y) & 0xFF, (y * 5 ^ x) & 0xFF, (x * y) & 0xFF,
                                       alpha ? (x + y) % 256 : 255));
    return image;
}

// The file is written when the test runs, not when the cases are listed, because the temporary
// folder does not exist before then.
struct FileCase {
    const char* name;
    std::function<QString(const QDir&)> make; ///< writes the file, returns the path to pass
};

// An empty path reports that saving failed, which the tests assert on or would see as a different
// outcome.
QString save(const QDir& dir, const char* name, const QImage& image, const char* format) {
    const QString path = dir.filePath(name);
    return image.save(path, format, 90) ? path : QString();
}

// The test cases keep pointers into this array, so it must live for the whole run. The pictures
// lie on both sides of the tile's size: larger both ways, larger in one direction, and small
// enough to fit. The missing case writes nothing, and the corrupt one begins like a JPEG but has
// no picture after it.
const FileCase Files[] = {
    {"jpeg", [](const QDir& d) { return save(d, "photo.jpg", busyPicture(1600, 1200), "JPG"); }},
    {"png_alpha",
     [](const QDir& d) { return save(d, "pic.png", busyPicture(640, 480, true), "PNG"); }},
    {"bmp", [](const QDir& d) { return save(d, "pic.bmp", busyPicture(300, 200), "BMP"); }},
    {"tall", [](const QDir& d) { return save(d, "tall.png", busyPicture(90, 700), "PNG"); }},
    {"wide", [](const QDir& d) { return save(d, "wide.jpg", busyPicture(1000, 60), "JPG"); }},
    {"nearly_square",
     [](const QDir& d) { return save(d, "square.jpg", busyPicture(640, 600), "JPG"); }},
    {"tiny", [](const QDir& d) { return save(d, "tiny.png", busyPicture(5, 3), "PNG"); }},
    {"fits", [](const QDir& d) { return save(d, "fits.bmp", busyPicture(70, 40), "BMP"); }},
    {"missing", [](const QDir& d) { return d.filePath("gone.jpg"); }},
    {"corrupt", [](const QDir& d) { return test::writeBytes(d, "bad.jpg", "\xFF\xD8\xFF no"); }},
    {"blank", [](const QDir&) { return QStringLiteral("Blank"); }},
};

struct TileCase {
    const FileCase* file;
    qreal dpr;
    int depth;
    bool audioMark;
};

void PrintTo(const TileCase& c, std::ostream* os) {
    *os << c.file->name << " dpr " << c.dpr << " depth " << c.depth << (c.audioMark ? " audio" : "");
}

// Eleven files with four variants make 44 cases. They are not a full cross: the reduced depth is
// tried at ratio 1 only, together with the audio mark.
std::vector<TileCase> allCases() {
    std::vector<TileCase> cases;
    for (const FileCase& file : Files) {
        cases.push_back({&file, 1.0, 32, false});
        cases.push_back({&file, 2.0, 32, true});
        cases.push_back({&file, 1.5, 32, false});
        cases.push_back({&file, 1.0, 8, true});
    }
    return cases;
}

class TileMakerMatchesPhotoRoute : public testing::TestWithParam<TileCase> {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_P(TileMakerMatchesPhotoRoute, SameOutcomeAndPixels) {
    const TileCase& c = GetParam();
    const QString path = c.file->make(QDir(dir.path()));
    // An empty path means that the picture could not be written, so there is nothing to compare.
    ASSERT_FALSE(path.isEmpty());
    const TileResult expected = tileThroughPhoto(path, c.audioMark, c.dpr, c.depth);
    const TileResult made = makeTile({path, c.audioMark, c.dpr, c.depth, {}});
    EXPECT_EQ(made.outcome, expected.outcome);
    EXPECT_EQ(made.tile.devicePixelRatio(), expected.tile.devicePixelRatio());
    // The two routes may use different pixel formats, so the images are compared after conversion
    // to a common one; unequal sizes stop the test first.
    ASSERT_EQ(made.tile.size(), expected.tile.size());
    EXPECT_EQ(made.tile.convertToFormat(QImage::Format_RGB32),
              expected.tile.convertToFormat(QImage::Format_RGB32));
    // The error text must be empty exactly when the outcome is a picture or a blank; a missing or
    // damaged file has to bring one.
    EXPECT_EQ(made.error.isEmpty(), made.outcome == TileOutcome::Picture ||
                                        made.outcome == TileOutcome::Blank);

    // Decoded ahead (on a worker, say), the tile is the same.
    if (QFileInfo(path).isFile()) {
        // The picture is decoded with the request that belongs to this ratio, then handed over.
        // The corrupt file takes this path too, so a decoding failure has to survive the handover.
        const TileResult ahead = makeTile(
            {path, c.audioMark, c.dpr, c.depth, {}},
            imaging::decodeImageFile(QFile::encodeName(path).toStdString(), tileDecodeRequest(c.dpr)));
        EXPECT_EQ(ahead.outcome, made.outcome);
        EXPECT_EQ(ahead.tile, made.tile);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, TileMakerMatchesPhotoRoute, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<TileCase>& info) {
                             // googletest wants unique names of letters, digits and underscores,
                             // so the ratio is written times ten: jpeg_dpr15_depth32. The audio
                             // mark can be left out because ratio and depth already tell a file's
                             // four cases apart.
                             const TileCase& c = info.param;
                             return std::string(c.file->name) + "_dpr" +
                                    std::to_string(int(c.dpr * 10)) + "_depth" +
                                    std::to_string(c.depth);
                         });

// One-pixel black and white columns.
QImage columnStripes(int w, int h) {
    // Even columns are black and odd ones white, so a fair average lies near 127.5 at whatever
    // size the picture is shrunk to.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// Every source pixel counts alike at every ratio: the tile of fine stripes is flat grey, not
// bands, whether the file is decoded reduced row by row (BMP, PNG) or whole and shrunk.
struct ZoomCase {
    const FileCase* file;
    qreal dpr;
    qreal zoom;
};

void PrintTo(const ZoomCase& c, std::ostream* os) {
    *os << c.file->name << " dpr " << c.dpr << " zoom " << c.zoom;
}

class TileMakerAtALargerSize : public testing::TestWithParam<ZoomCase> {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

// A larger tile is drawn with all its pixels (those of a tile for a denser screen), and shows
// zoom times as large on this screen: never an 80 × 70 tile blown up.
TEST_P(TileMakerAtALargerSize, IsDrawnAtTheSizeShown) {
    const ZoomCase c = GetParam();
    const QString path = c.file->make(QDir(dir.path()));
    const TileResult zoomed = makeTile({path, true, c.dpr, 32, {}, c.zoom});
    // Its ratio is the product, so ratio 2 at zoom 1.5 is compared with a tile for a screen of
    // ratio 3.
    const TileResult dense = makeTile({path, true, c.dpr * c.zoom, 32, {}});
    EXPECT_EQ(zoomed.outcome, dense.outcome);
    EXPECT_EQ(zoomed.tile.devicePixelRatio(), c.dpr);
    // The size in the screen's own units grows with the zoom alone: 80 × 70 at 1.5 is 120 × 105,
    // which at ratio 2 takes 240 × 210 pixels.
    EXPECT_EQ(zoomed.tile.deviceIndependentSize(), QSizeF(80, 70) * c.zoom);
    EXPECT_EQ(zoomed.tile.size(), dense.tile.size());
    QImage pixels = zoomed.tile;
    // Changes just the ratio noted on the image, not its pixels, so that the two images differ in
    // nothing but what was drawn.
    pixels.setDevicePixelRatio(dense.tile.devicePixelRatio());
    EXPECT_TRUE(pixels == dense.tile) << "the same pixels as a tile for a denser screen";
}

// Three variants for each of the eleven files, 33 cases. Missing, corrupt and blank ones are
// included, so tiles without a picture must scale as well.
std::vector<ZoomCase> zoomCases() {
    std::vector<ZoomCase> cases;
    for (const FileCase& file : Files) {
        cases.push_back({&file, 1.0, 1.5});
        cases.push_back({&file, 1.0, 2.0});
        cases.push_back({&file, 2.0, 1.5});
    }
    return cases;
}

// Without a name function the cases are simply numbered, and PrintTo tells which file, ratio and
// zoom a failure belongs to.
INSTANTIATE_TEST_SUITE_P(Files, TileMakerAtALargerSize, testing::ValuesIn(zoomCases()));

TEST(TileMaker, FineStripesMakeAFlatGreyTile) {
    QTemporaryDir dir;
    // Each shrinks at every ratio (a tile at ratio 2 is 128 pixels wide).
    const QSize sizes[] = {{130, 97}, {150, 100}, {200, 150}, {333, 250}, {75, 100}, {1001, 701}};
    for (const QSize size : sizes) {
        for (const char* format : {"PNG", "BMP"}) {
            const QString path = dir.filePath(QStringLiteral("stripes.") + format);
            ASSERT_TRUE(columnStripes(size.width(), size.height()).save(path, format));
            for (const qreal dpr : {1.0, 1.5, 2.0}) {
                const TileResult made = makeTile({path, false, dpr, 32, {}});
                ASSERT_EQ(made.outcome, TileOutcome::Picture);
                // Each starts at the far end of the range. A picture without pixels would leave
                // low at 255 and fail the second check below, although it passes the first.
                int low = 255, high = 0;
                for (int y = 0; y < made.picture.height(); ++y)
                    for (int x = 0; x < made.picture.width(); ++x) {
                        // The stripes are grey, so one channel is enough.
                        const int grey = qRed(made.picture.pixel(x, y));
                        low = std::min(low, grey);
                        high = std::max(high, grey);
                    }
                // Bands would show as a wide spread between the darkest and the lightest pixel;
                // two steps are allowed for rounding.
                EXPECT_LE(high - low, 2) << size.width() << "x" << size.height() << " " << format << " dpr "
                                         << dpr << ": " << low << ".." << high;
                // A flat tile could still be too dark or too light, so its level is checked as
                // well.
                EXPECT_NEAR(low, 128, 2);
            }
        }
    }
}

TEST(TileMaker, ReportsTheLoadOfAnExistingFileOnly) {
    QTemporaryDir dir;
    const QString path = test::writeSolidPicture(QDir(dir.path()), "a.png", 100, 80, Qt::red);
    QList<int> told;
    const auto made = makeTile({path, false, 1.0, 32, [&](int pct) { told << pct; }});
    EXPECT_EQ(made.outcome, TileOutcome::Picture);
    EXPECT_EQ(told, QList<int>({0, 50, 100}));
    // Emptied so that the next two calls are judged on their own: a missing file and a blank slide
    // load nothing and must not report any progress.
    told.clear();
    makeTile({dir.filePath("gone.png"), false, 1.0, 32, [&](int pct) { told << pct; }});
    makeTile({"BLANK", false, 1.0, 32, [&](int pct) { told << pct; }});
    EXPECT_TRUE(told.isEmpty());
}

TEST(TileMaker, SlideThumbsMakesItsTilesWithIt) {
    QTemporaryDir dir;
    const QString path = test::writeSolidPicture(QDir(dir.path()), "a.jpg", 900, 500,
                                                 QColor(10, 200, 30), "JPG");
    Photo photo;
    SlideThumbs thumbs(photo);
    // The ratio and depth must be set before the tile is asked for, and they match the values
    // given to makeTile below.
    thumbs.tilePixelRatio = 2.0;
    thumbs.screenBitsPerPixel = 8;
    // The sound's name, with spaces around it, has to lead to the audio mark, which the direct
    // call sets by hand.
    const TileResult viaThumbs = thumbs.tileForFile(path, " sound.wav ");
    const TileResult direct = makeTile({path, true, 2.0, 8, {}});
    EXPECT_EQ(viaThumbs.tile, direct.tile);
    // The picture without the tile drawn around it is kept too, and must be the one that the tile
    // maker returned.
    EXPECT_EQ(thumbs.scratchBitmap, direct.picture);
}

} // namespace
} // namespace slidora
