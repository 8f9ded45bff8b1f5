/*
 * Drives the Photo widget through loading, resizing, colour reduction, DIB export, saving,
 * printing and on-screen display, and checks the result by pixels, sizes and signals. The fixture
 * gives each test a fresh folder and a fresh widget that is not shown until a test calls show().
 * Input pictures are written to the folder or handed over with setPicture, and settings such as
 * thumbnail mode are made before the load or save they affect. Progress and clicks are watched
 * with a QSignalSpy, which counts only what is emitted after it is created. Exported blocks and
 * saved files are decoded again with the imaging decoders.
 */
#include "imaging/codecs/bmpcodec.h"
#include "imaging/codecs/imagedecoder.h"
#include "imaging/photo.h"

#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace slidora {
namespace {

// True when `value` is one of `levels` evenly spaced channel levels (the fixed palette).
bool onLevel(int value, int levels) {
    // Integer division sets the exact levels: 6 levels give 0, 51, 102, 153, 204, 255, and 7 give
    // 0, 42, 85, 127, 170, 212, 255. `levels` must be at least 2, because 1 would divide by zero.
    for (int l = 0; l < levels; ++l)
        if (value == l * 255 / (levels - 1)) return true;
    return false;
}

class PhotoTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Quality 95 keeps the loss small for JPG, so colour checks need only a narrow tolerance. A
    // failed save is recorded but still returns the path.
    QString write(const QString& name, const QImage& image, const char* format = "PNG") {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format, 95));
        return path;
    }
    QString writeSolid(const QString& name, int w, int h, QColor colour,
                       const char* format = "PNG") {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        return write(name, image, format);
    }
    QString writeBytes(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Takes the first argument of each recorded signal, in the order of emission, so a whole run
    // can be compared as one list.
    static QList<int> progressOf(const QSignalSpy& spy) {
        QList<int> values;
        for (const QList<QVariant>& call : spy) values << call.at(0).toInt();
        return values;
    }

    // Members are destroyed in reverse order, so the widget goes before the folder that holds its
    // files.
    QTemporaryDir dir;
    Photo photo;
};

TEST_F(PhotoTest, LoadsSynchronouslyAndReportsSizeAndProgress) {
    const QString path = writeSolid("a.png", 30, 20, Qt::red);
    // The spy exists before the first load, so the check that it is empty covers that load.
    QSignalSpy progress(&photo, &Photo::OnProgress);
    photo.setFileName(path); // progress off: no notifications
    EXPECT_TRUE(progress.isEmpty());
    photo.setProgressEnabled(true);
    photo.setFileName(path);
    EXPECT_EQ(photo.FXError(), 0);
    EXPECT_EQ(photo.FileName(), path);
    EXPECT_EQ(photo.IWidth(), 30);
    EXPECT_EQ(photo.IHeight(), 20);
    EXPECT_EQ(progressOf(progress), QList<int>({0, 50, 100}));
    // (29, 19) is the last pixel of a 30 x 20 picture, so the load must have filled it to the end.
    EXPECT_EQ(photo.picture().pixel(29, 19), qRgb(255, 0, 0));
}

TEST_F(PhotoTest, FailedLoadsReportAnErrorLeaveNoPictureAndEndTheProgress) {
    const QString good = writeSolid("a.png", 30, 20, Qt::red);
    photo.setProgressEnabled(true);
    QSignalSpy progress(&photo, &Photo::OnProgress);
    // The list is built before the first pass, so both broken files exist by then. The PNG case
    // passes its length of 10 because the bytes contain zeros: it has the 8-byte signature and 2
    // bytes more, too little for a picture.
    for (const auto& [path, error] :
         {std::pair{dir.filePath("missing.png"), int(PhotoErrorNoFile)},
          std::pair{QString(), int(PhotoErrorNoFile)},
          std::pair{dir.path(), int(PhotoErrorNoFile)},
          std::pair{writeBytes("junk.jpg", "not a picture at all"), int(PhotoErrorDecode)},
          std::pair{writeBytes("cut.png", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)),
                    int(PhotoErrorDecode)}}) {
        // A good load comes first in each round, so the zero width and null handle below show that
        // the failure dropped a picture that was there.
        photo.setFileName(good);
        progress.clear();
        photo.setFileName(path);
        EXPECT_EQ(photo.FXError(), error) << path.toStdString();
        EXPECT_FALSE(photo.errorText().isEmpty());
        EXPECT_EQ(photo.IWidth(), 0);
        EXPECT_EQ(photo.GetDibHandle(), nullptr);
        ASSERT_FALSE(progress.isEmpty());
        // Even a load that fails must finish at 100, or a progress display would stay open.
        EXPECT_EQ(progress.last().at(0).toInt(), 100);
    }
}

TEST_F(PhotoTest, ThumbnailLoadDecodesReducedButKeepsTheWholeSize) {
    const QString path = writeSolid("big.jpg", 1600, 1200, QColor(30, 160, 90), "JPG");
    photo.setPICThumbnail(1);
    photo.setFileName(path);
    ASSERT_EQ(photo.FXError(), 0);
    EXPECT_EQ(photo.IWidth(), 1600);
    EXPECT_EQ(photo.IHeight(), 1200);
    // The held pixels are fewer than the file's, yet must still cover the thumbnail size in both
    // directions, while IWidth and IHeight go on reporting the file.
    EXPECT_LT(photo.picture().width(), 1600);
    EXPECT_GE(photo.picture().width(), Photo::ThumbnailCoverWidth);
    EXPECT_GE(photo.picture().height(), Photo::ThumbnailCoverHeight);
    photo.ResizeImage(64, 48);
    // After a resize the reported size is the new one, no longer 1600 x 1200.
    EXPECT_EQ(photo.IWidth(), 64);
    EXPECT_EQ(photo.picture().size(), QSize(64, 48));
    const QColor c = photo.picture().pixelColor(30, 20);
    EXPECT_NEAR(c.green(), 160, 6);
}

TEST_F(PhotoTest, ThumbnailModeNeverHandsOutOrPrintsTheReducedPicture) {
    const QString path = writeSolid("big.png", 900, 600, Qt::blue);
    photo.setPICThumbnail(1);
    photo.setFileName(path);
    // Confirms that the held picture really is reduced; otherwise the full-size checks below would
    // prove nothing.
    ASSERT_LT(photo.picture().width(), 900);
    const DibHandle dib = photo.GetDibHandle();
    ASSERT_NE(dib, nullptr);
    const imaging::DecodeResult decoded = imaging::decodeDib(*dib);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.image.width, 900);
    EXPECT_EQ(decoded.image.height, 600);
    // A resize beyond the held pixels works from the whole picture too.
    photo.setFileName(path);
    // The file is loaded again so that the resize starts from a reduced picture; 800 x 500 fits
    // inside 900 x 600.
    photo.ResizeImage(800, 500);
    EXPECT_EQ(photo.picture().size(), QSize(800, 500));
}

TEST_F(PhotoTest, ResizeImageResamplesAndIgnoresEmptySizes) {
    // Columns alternate black and white, so halving the width averages one black and one white
    // column: (0 + 255) / 2 is 127.5, hence 128 with a tolerance of 1.
    QImage stripes(4, 2, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    photo.setPicture(stripes);
    // One side of zero or less is enough for the call to be ignored, even when the other side is
    // valid.
    photo.ResizeImage(0, 5);
    photo.ResizeImage(3, -1);
    EXPECT_EQ(photo.IWidth(), 4);
    photo.ResizeImage(2, 1); // area average: every pixel grey
    EXPECT_EQ(photo.IWidth(), 2);
    EXPECT_EQ(photo.IHeight(), 1);
    EXPECT_NEAR(qRed(photo.picture().pixel(0, 0)), 128, 1);
    photo.ResizeImage(8, 4); // growing
    EXPECT_EQ(photo.picture().size(), QSize(8, 4));
}

TEST_F(PhotoTest, ReduceColorsDithersOntoTheFixedPalette) {
    // Red climbs from 0 to 252, green falls from 255 to 3 and blue stays at 100, so two channels
    // cross their levels and the third gives a known average.
    QImage ramp(64, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) ramp.setPixel(x, y, qRgb(x * 4, 255 - x * 4, 100));
    photo.setPicture(ramp);
    photo.ReduceColors(24, 7, 3); // more than 8 bits: nothing to do
    // QImage equality also compares the format, so the picture is converted to that of the ramp
    // first.
    EXPECT_EQ(photo.picture().convertToFormat(QImage::Format_RGB32), ramp);
    photo.ReduceColors(8, 7, 3);
    long sumBlue = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb p = photo.picture().pixel(x, y);
            // Red and blue have 6 levels and green 7, which makes 6 * 7 * 6 = 252 colours and fits
            // an 8-bit palette.
            ASSERT_TRUE(onLevel(qRed(p), 6)) << qRed(p);
            ASSERT_TRUE(onLevel(qGreen(p), 7)) << qGreen(p);
            ASSERT_TRUE(onLevel(qBlue(p), 6)) << qBlue(p);
            sumBlue += qBlue(p);
        }
    // Ordered dithering keeps the average: 100 lies between the levels 51 and 102.
    EXPECT_NEAR(double(sumBlue) / (64 * 16), 100, 3);
}

TEST_F(PhotoTest, DibHandleIsAPackedDibThatOutlivesPictureChanges) {
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(qRgb(10, 20, 30));
    picture.setPixel(2, 1, qRgba(0, 0, 0, 0)); // transparent: laid over white
    photo.setPicture(picture);
    const DibHandle first = photo.GetDibHandle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(photo.GetDibHandle(), first); // unchanged picture, same block
    EXPECT_EQ((*first)[0], 40);             // BITMAPINFOHEADER
    // The pixels of this picture are never set; it only has to replace the first one while `first`
    // is still held.
    photo.setPicture(QImage(7, 7, QImage::Format_RGB32));
    const imaging::DecodeResult old = imaging::decodeDib(*first);
    ASSERT_TRUE(old.ok());
    EXPECT_EQ(old.image.width, 3);
    EXPECT_EQ(old.image.pixels[0], imaging::argb(10, 20, 30));
    // Pixels are stored row by row, so (2, 1) in a picture 3 wide is index 1 * 3 + 2 = 5.
    EXPECT_EQ(old.image.pixels[5], imaging::argb(255, 255, 255));
    EXPECT_NE(photo.GetDibHandle(), first);
}

TEST_F(PhotoTest, SaveImageWritesAPicThatDecodes) {
    // Loaded before progress is turned on, so the spy sees the saves alone.
    photo.setFileName(writeSolid("a.png", 40, 30, QColor(200, 100, 50)));
    photo.setProgressEnabled(true);
    QSignalSpy progress(&photo, &Photo::OnProgress);
    EXPECT_FALSE(photo.SaveImage()); // no target yet
    photo.setSaveFileName(dir.filePath("out.pic"));
    photo.setSaveJPGLumFactor(10);
    photo.setSaveJPGChromFactor(10);
    photo.setSaveJPGSubSampling(0);
    ASSERT_TRUE(photo.SaveImage()) << photo.errorText().toStdString();
    // The first 0 and 100 come from the save without a target: a refused save reports its start
    // and end too.
    EXPECT_EQ(progressOf(progress), QList<int>({0, 100, 0, 100}));
    const imaging::DecodedPicture saved =
        imaging::decodeImageFile(QFile::encodeName(dir.filePath("out.pic")).toStdString());
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.format, imaging::ImageFormat::Pic);
    EXPECT_EQ(saved.fullWidth, 40);
    // Red sits in bits 16 to 23 of the pixel. The format is lossy, so 200 may be off by a few
    // steps.
    EXPECT_NEAR(int((saved.result.image.pixels[0] >> 16) & 0xFF), 200, 4);
    photo.setSaveFileName(dir.filePath("no/such/folder/out.pic"));
    EXPECT_FALSE(photo.SaveImage());
    EXPECT_FALSE(photo.errorText().isEmpty());
}

TEST_F(PhotoTest, PrinterRectangleIsInTwipsOfTheDevice) {
    photo.setFileName(writeSolid("a.png", 20, 10, Qt::red));
    photo.setPrinterLeft(1440);  // 1 inch
    photo.setPrinterTop(720);    // half an inch
    photo.setPrinterWidth(2880); // 2 inches
    photo.setPrinterHeight(1440);
    // 1440 twips make an inch, and each axis has its own resolution: left is 1 * 300, top 0.5 *
    // 600, width 2 * 300 and height 1 * 600.
    EXPECT_EQ(photo.printerRectPixels(300, 600), QRect(300, 300, 600, 600));
    QImage page(400, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(3937); // 100 dpi
    page.setDotsPerMeterY(3937);
    QPainter painter(&page);
    // Setting the painter draws at once, so the rectangle must be set before it.
    photo.setPrinterhDC(&painter);
    photo.setPrinterhDC(nullptr); // ignored
    // The painter is ended before the page's pixels are read.
    painter.end();
    // Starts empty and grows to the bounding box of all pure red pixels, so a stray one outside
    // the target would widen it.
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) == qRgb(255, 0, 0)) red |= QRect(x, y, 1, 1);
    EXPECT_EQ(red, QRect(100, 50, 200, 100));
}

TEST_F(PhotoTest, FittedModeShowsTheWholePictureCentredAndClicksAreReported) {
    photo.setFileName(writeSolid("a.png", 100, 100, Qt::red));
    photo.setAutoSize(PhotoFitted);
    // A 100 x 100 picture fits 200 x 100 unscaled and leaves 50 columns on each side, so it covers
    // columns 50 to 149. The checks take the pixels on both sides of each edge.
    photo.resize(200, 100);
    photo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&photo));
    const QImage shown = photo.grab().toImage();
    EXPECT_EQ(shown.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(149, 0), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(49, 50), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(150, 50), QColor(Qt::red));
    QSignalSpy clicks(&photo, &Photo::OnClick);
    // (10, 10) lies in the empty margin, so a click beside the picture counts as well.
    QTest::mouseClick(photo.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.size(), 1);
}

TEST_F(PhotoTest, OwnSizeModeScrollsLargePictures) {
    QImage picture(300, 200, QImage::Format_RGB32);
    // Only the bottom right 50 x 50 corner is red, so red in the last visible pixel proves that
    // both bars reached the end.
    picture.fill(Qt::blue);
    for (int y = 150; y < 200; ++y)
        for (int x = 250; x < 300; ++x) picture.setPixel(x, y, qRgb(255, 0, 0));
    photo.setPicture(picture);
    photo.setScrollBars(3);
    photo.resize(100, 100);
    photo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&photo));
    photo.Redisplay();
    EXPECT_GT(photo.horizontalScrollBar()->maximum(), 0);
    photo.horizontalScrollBar()->setValue(photo.horizontalScrollBar()->maximum());
    photo.verticalScrollBar()->setValue(photo.verticalScrollBar()->maximum());
    const QImage shown = photo.viewport()->grab().toImage();
    // The viewport is measured rather than taken as 100 x 100, because visible scroll bars take
    // room from it.
    const QSize view = photo.viewport()->size();
    EXPECT_EQ(shown.pixelColor(view.width() - 1, view.height() - 1), QColor(Qt::red));
    photo.setScrollBars(0);
    EXPECT_EQ(photo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

} // namespace
} // namespace slidora
