// Decoding at the size the views need, on the library core (a fresh library per test, so the
// first paint is really the first): lazy decoding before any paint, decoding ahead at the
// largest view once one was painted, and decoding again when a view grows.
#include "fixtures.h"
#include "tempdir.h"

#include "platform/imaginglib/imaginglibrary.h"

#include <gtest/gtest.h>

namespace slidora::imaginglib::test {
namespace {

using imaging::test::TempDir;

constexpr ImWindow Window = 7;

class DecodeSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        mPath = mDir.path("photo.jpg").string();
        writeFile(mPath, encodeJpeg(stripedPicture(1600, 1200), 95));
        mView = mLibrary.newView();
    }

    std::int32_t loadPhoto() {
        const std::int32_t buffer = mLibrary.newBuffer();
        EXPECT_EQ(mLibrary.loadFileAt(buffer, mPath.c_str(), 0), IM_OK);
        return buffer;
    }

    std::vector<std::uint32_t> paint(std::int32_t buffer, int width, int height) {
        EXPECT_EQ(mLibrary.createView(Window, mView, buffer, 0), IM_OK);
        std::vector<std::uint32_t> pixels(std::size_t(width) * height);
        ImDeviceContext dc{pixels.data(), width, height, width, 0xFF000000u};
        EXPECT_EQ(mLibrary.paintView(Window, &dc), IM_OK);
        return pixels;
    }

    imaging::PictureSize decoded(std::int32_t buffer) const {
        return mLibrary.decodedSize(buffer).value_or(imaging::PictureSize{-1, -1});
    }

    TempDir mDir;
    std::string mPath;
    ImagingLibrary mLibrary;
    std::int32_t mView = 0;
};

/// The largest difference between neighbours across a row: high for sharp one-pixel stripes.
int stripeContrast(const std::vector<std::uint32_t>& pixels, int width, int y) {
    int largest = 0;
    for (int x = 1; x < width; ++x) {
        const int a = int(pixels[std::size_t(y) * width + x] & 0xFF);
        const int b = int(pixels[std::size_t(y) * width + x - 1] & 0xFF);
        largest = std::max(largest, std::abs(a - b));
    }
    return largest;
}

TEST_F(DecodeSizeTest, DecodesAtTheFirstPaintAndAgainWhenTheViewGrows) {
    const std::int32_t buffer = loadPhoto();
    EXPECT_EQ(mLibrary.bufferInfo(buffer)->status, IM_STATUS_DEFINED | IM_STATUS_OPENED);
    EXPECT_EQ(mLibrary.bufferInfo(buffer)->width, 1600);
    EXPECT_EQ(decoded(buffer).width, 0);

    paint(buffer, 200, 150);
    EXPECT_EQ(mLibrary.bufferInfo(buffer)->status,
              IM_STATUS_DEFINED | IM_STATUS_OPENED | IM_STATUS_DECODED);
    EXPECT_EQ(decoded(buffer).width, 200); // an eighth, in the DCT domain
    EXPECT_EQ(decoded(buffer).height, 150);

    const std::vector<std::uint32_t> full = paint(buffer, 1600, 1200);
    EXPECT_EQ(decoded(buffer).width, 1600);
    EXPECT_GT(stripeContrast(full, 1600, 600), 128); // the stripes, not a grey blur

    paint(buffer, 200, 150); // a smaller view makes do with the pixels at hand
    EXPECT_EQ(decoded(buffer).width, 1600);
}

TEST_F(DecodeSizeTest, LoadsAfterAPaintDecodeAheadToCoverTheLargestView) {
    paint(loadPhoto(), 400, 300);
    paint(loadPhoto(), 300, 400); // the size hint keeps the largest of each side
    const std::int32_t buffer = loadPhoto();
    EXPECT_NE(mLibrary.bufferInfo(buffer)->status & IM_STATUS_DECODED, 0);
    EXPECT_EQ(decoded(buffer).width, 600); // 3/8: the least that covers 400 × 400
    EXPECT_EQ(decoded(buffer).height, 450);
}

TEST_F(DecodeSizeTest, AQuarterTurnAsksForTheSidesTurned) {
    const std::int32_t buffer = loadPhoto();
    EXPECT_EQ(mLibrary.rotateView(mView, 1), IM_OK);
    paint(buffer, 600, 800); // 1200 × 1600 as shown fits as 600 × 800: upright 800 × 600
    EXPECT_EQ(decoded(buffer).width, 800);
    EXPECT_EQ(decoded(buffer).height, 600);
}

TEST_F(DecodeSizeTest, APictureScaledAheadForOneViewShowsRightInAnother) {
    // A load ahead scales for the view painted last (upright); a turned view must not get it.
    const std::string first = mDir.path("first.png").string();
    const std::string second = mDir.path("second.png").string();
    writeFile(first, encodePng(halvesPicture(40, 20, 0xFFFF0000u, 0xFF0000FFu)));
    writeFile(second, encodePng(halvesPicture(40, 20, 0xFF0000FFu, 0xFFFF0000u)));
    std::int32_t buffer = mLibrary.newBuffer();
    ASSERT_EQ(mLibrary.loadFileAt(buffer, first.c_str(), 0), IM_OK);
    paint(buffer, 40, 20);

    buffer = mLibrary.newBuffer();
    ASSERT_EQ(mLibrary.loadFileAt(buffer, second.c_str(), 0), IM_OK);
    EXPECT_EQ(mLibrary.rotateView(mView, 2), IM_OK);
    EXPECT_EQ(paint(buffer, 40, 20)[5 * 40 + 2], 0xFFFF0000u); // turned: red comes left
    EXPECT_EQ(mLibrary.rotateView(mView, 0), IM_OK);
    EXPECT_EQ(paint(buffer, 40, 20)[5 * 40 + 2], 0xFF0000FFu);
}

} // namespace
} // namespace slidora::imaginglib::test
