// JPEG decoding: EXIF orientation, reduced (DCT-scaled) decoding, colour models.
#include "lib/fixtures.h"

#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/jpegcodec.h"
#include "imaging/codecs/orientation.h"
#include "imaging/codecs/piccodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace slidora::imaging::test {
namespace {

// Pairs a tag with the colours expected once the picture is upright, so the test body needs no
// orientation logic of its own.
struct OrientationCase {
    int tag;
    std::vector<std::uint32_t> corners;
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << "tag " << c.tag; }

std::vector<OrientationCase> orientationCases() {
    std::vector<OrientationCase> cases;
    for (int tag = 1; tag <= 8; ++tag) cases.push_back({tag, uprightCorners(tag)});
    return cases;
}

// Each of the eight tags runs in both TIFF byte orders, which makes 16 cases per test.
class JpegOrientation : public testing::TestWithParam<std::tuple<OrientationCase, bool>> {};

TEST_P(JpegOrientation, DecodesUprightWithFullSizeAfterTurning) {
    const auto& [c, bigEndian] = GetParam();
    const Bytes jpeg = withExifOrientation(encodeTestJpeg(makeQuadrants(64, 32)), c.tag, bigEndian);
    const DecodedPicture picture = decodeImageData(jpeg, "photo.jpg");
    ASSERT_TRUE(picture.ok()) << picture.result.error;
    // Tags 5 to 8 swap the sides, so the stored 64 x 32 picture comes out as 32 x 64.
    const bool turned = c.tag >= 5;
    EXPECT_EQ(picture.result.image.width, turned ? 32 : 64);
    EXPECT_EQ(picture.result.image.height, turned ? 64 : 32);
    // No box was given, so the full size must equal the decoded size, and it must be the size
    // after turning, not the stored one.
    EXPECT_EQ(picture.fullWidth, picture.result.image.width);
    EXPECT_EQ(picture.fullHeight, picture.result.image.height);
    const auto corners = cornerColours(picture.result.image);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(closeColour(corners[i], c.corners[i])) << "corner " << i << " tag " << c.tag;
}

// ImageMagick reads our APP1 segment independently; its upright picture must match ours.
TEST_P(JpegOrientation, AgreesWithImageMagickAutoOrient) {
    const auto& [c, bigEndian] = GetParam();
    if (!haveTool("convert")) GTEST_SKIP() << "ImageMagick convert not installed";
    TempDir dir;
    const Bytes jpeg = withExifOrientation(encodeTestJpeg(makeQuadrants(64, 32)), c.tag, bigEndian);
    writeFile(dir.path("in.jpg"), jpeg);
    ASSERT_TRUE(runCommand("convert " + dir.path("in.jpg").string() + " -auto-orient " +
                           dir.path("out.png").string()));
    // PNG adds no loss of its own, so the comparison sees only differences between the two JPEG
    // decoders.
    const DecodedPicture theirs = decodeImageFile(dir.path("out.png").string());
    const DecodedPicture ours = decodeImageData(jpeg, "in.jpg");
    ASSERT_TRUE(theirs.ok() && ours.ok());
    EXPECT_EQ(theirs.result.image.width, ours.result.image.width);
    // The margin allows for different rounding and colour upsampling. A height mismatch fails here
    // too, since meanDifference then returns 1e9.
    EXPECT_LT(meanDifference(theirs.result.image, ours.result.image), 6.0);
}

// The name generator gives readable names such as tag6_motorola. GoogleTest accepts only letters,
// digits and underscores there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(
    AllTags, JpegOrientation, testing::Combine(testing::ValuesIn(orientationCases()), testing::Bool()),
    [](const auto& info) {
        return "tag" + std::to_string(std::get<0>(info.param).tag) +
               (std::get<1>(info.param) ? "_motorola" : "_intel");
    });

TEST(ExifOrientation, MalformedBlocksReadAsUpright) {
    const Bytes good = withExifOrientation(encodeTestJpeg(makeQuadrants(16, 16)), 6);
    // The payload starts after FF D8 FF E1 and the two length bytes.
    const std::span<const std::uint8_t> payload(good.data() + 6, 6 + 8 + 2 + 24 + 4);
    EXPECT_EQ(exifOrientation(payload), Orientation::RightTop);
    // The orientation value occupies bytes 36 and 37, so it is complete only from a length of 38,
    // which is 44 - 6. Each shorter prefix must be refused without yielding the tag.
    for (std::size_t cut = 0; cut < payload.size() - 6; ++cut)
        EXPECT_NE(exifOrientation(payload.first(cut)), Orientation::RightTop) << cut;
    Bytes badOffset(payload.begin(), payload.end());
    // Byte 10 is the low byte of the little-endian offset, after 6 bytes of Exif mark and 4 of
    // TIFF header. The offset goes from 8 to 255, while just 38 bytes follow the mark.
    badOffset[10] = 0xFF; // IFD offset far outside the block
    EXPECT_EQ(exifOrientation(badOffset), Orientation::TopLeft);
    // Valid tags end at 8. A width still at 16 shows that the picture was not turned, as a turned
    // one would be 8 wide.
    const Bytes outOfRange = withExifOrientation(encodeTestJpeg(makeQuadrants(16, 8)), 9);
    EXPECT_EQ(decodeImageData(outOfRange, "a.jpg").result.image.width, 16);
}

// The first two sides are as stored in the file, while the box is meant for the upright picture,
// so the two disagree in direction for tags 5 to 8.
struct ReducedCase {
    int width, height, tag, coverWidth, coverHeight;
    int expectWidth, expectHeight; // upright
};

class JpegReduced : public testing::TestWithParam<ReducedCase> {};

// JPEG reduction moves in steps of one eighth, so results are often larger than the box. For 800 x
// 600 and a box of 80 x 70, 1/8 gives 100 x 75, which covers it.
TEST_P(JpegReduced, PicksTheSmallestEighthThatCoversTheBox) {
    const ReducedCase c = GetParam();
    const Bytes jpeg = withExifOrientation(encodeTestJpeg(makePhotoLike(c.width, c.height)), c.tag);
    const DecodedPicture picture = decodeImageData(jpeg, "a.jpg", {c.coverWidth, c.coverHeight});
    ASSERT_TRUE(picture.ok()) << picture.result.error;
    const Image& image = picture.result.image;
    EXPECT_EQ(image.width, c.expectWidth);
    EXPECT_EQ(image.height, c.expectHeight);
    const bool turned = c.tag >= 5;
    EXPECT_EQ(picture.fullWidth, turned ? c.height : c.width);
    EXPECT_EQ(picture.fullHeight, turned ? c.width : c.height);
    // With a usable box each side must reach it, or the full side where that is smaller, as
    // pictures are never enlarged.
    if (c.coverWidth > 0 && c.coverHeight > 0) {
        EXPECT_GE(image.width, std::min(picture.fullWidth, c.coverWidth));
        EXPECT_GE(image.height, std::min(picture.fullHeight, c.coverHeight));
    }
}

// With tag 6 the upright size is 600 x 800: 1/8 would be 75 wide, short of 80, so 2/8 gives 150 x
// 200. For 100 x 5000, 6/8 is again 75 wide, so 7/8 gives 88 x 4375. Rounding up turns 801 x 601
// at 1/8 into 101 x 76.
INSTANTIATE_TEST_SUITE_P(
    Sizes, JpegReduced,
    testing::Values(ReducedCase{800, 600, 1, 80, 70, 100, 75},   // 1/8
                    ReducedCase{800, 600, 1, 300, 300, 400, 300}, // 4/8: 3/8 is 225 high
                    ReducedCase{800, 600, 1, 1000, 1000, 800, 600},
                    ReducedCase{800, 600, 1, 0, 0, 800, 600},
                    ReducedCase{800, 600, 1, 80, 0, 800, 600},    // half a box: full picture
                    ReducedCase{801, 601, 1, 80, 70, 101, 76},    // sides round up
                    ReducedCase{800, 600, 6, 80, 70, 150, 200},   // box compared upright
                    ReducedCase{800, 600, 8, 600, 800, 600, 800},
                    ReducedCase{100, 5000, 1, 80, 70, 88, 4375})); // 7/8: width rules

// A side the box keeps whole must decode at 8/8: libjpeg rounds a scaled side up, so a
// 5-pixel side at 7/8 still gives 5 pixels, but resampled, with shifted colours.
TEST(JpegReduced, PicturesTheBoxKeepsWholeDecodeAtFullScale) {
    struct Tiny {
        int width, height, coverWidth, coverHeight;
    };
    // In 6 x 40 and 300 x 5 one side is below the box, and that alone forces full scale, though
    // 300 could shrink. The last case has a box equal to the picture, where 7/8 of 6 is 5.25 and
    // would round back up to 6.
    for (const Tiny t : {Tiny{1, 1, 80, 70}, Tiny{5, 5, 80, 70}, Tiny{7, 3, 80, 70},
                         Tiny{6, 40, 80, 70}, Tiny{300, 5, 80, 70}, Tiny{6, 6, 6, 6}}) {
        const Bytes jpeg = encodeTestJpeg(makeQuadrants(t.width, t.height));
        const DecodedPicture full = decodeImageData(jpeg, "a.jpg");
        const DecodedPicture reduced = decodeImageData(jpeg, "a.jpg", {t.coverWidth, t.coverHeight});
        ASSERT_TRUE(full.ok() && reduced.ok()) << full.result.error << reduced.result.error;
        EXPECT_EQ(reduced.result.image.width, t.width);
        EXPECT_EQ(reduced.result.image.height, t.height);
        // The size checks cannot tell 7/8 from 8/8 at these sizes, so the pixels must match the
        // full decode exactly.
        EXPECT_EQ(reduced.result.image.pixels, full.result.image.pixels) << t.width << " x " << t.height;
    }
}

TEST(JpegReduced, ProgressiveAndGreyDecodeReducedToo) {
    const Image source = makePhotoLike(320, 240);
    for (const bool grey : {false, true}) {
        const Bytes jpeg = encodeTestJpeg(source, grey, /*progressive=*/true);
        const DecodedPicture full = decodeImageData(jpeg, "a.jpg");
        // A box of 40 x 30 is exactly 1/8 of the source, so the result has to hit it without
        // rounding.
        const DecodedPicture small = decodeImageData(jpeg, "a.jpg", {40, 30});
        ASSERT_TRUE(full.ok() && small.ok()) << full.result.error << small.result.error;
        EXPECT_EQ(small.result.image.width, 40);
        EXPECT_EQ(small.result.image.height, 30);
        // The source is coloured, so a grey decode would differ from it by design.
        if (!grey) {
            EXPECT_LT(meanDifference(full.result.image, source), 6.0);
        }
        // One pixel is enough to show that the output is opaque and, for grey input, that the
        // single channel was copied to all three.
        const std::uint32_t p = full.result.image.row(100)[100];
        EXPECT_EQ(p >> 24, 0xFFu);
        if (grey) {
            EXPECT_TRUE(((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF));
        }
    }
}

// encodeTestJpeg writes only RGB or grey input, so the CMYK file has to come from ImageMagick. The
// quotes inside the command keep the shell from parsing the brackets of rgb().
TEST(JpegColour, CmykFromImageMagickDecodesToRgb) {
    if (!haveTool("convert")) GTEST_SKIP() << "ImageMagick convert not installed";
    TempDir dir;
    const std::string out = dir.path("cmyk.jpg").string();
    ASSERT_TRUE(runCommand("convert -size 32x16 xc:'rgb(200,40,30)' -colorspace CMYK " + out));
    const DecodedPicture picture = decodeImageFile(out);
    ASSERT_TRUE(picture.ok()) << picture.result.error;
    // The tolerance covers both the JPEG loss and the trip through CMYK and back.
    EXPECT_TRUE(closeColour(picture.result.image.row(8)[16], argb(200, 40, 30), 24))
        << std::hex << picture.result.image.row(8)[16];
}

TEST(JpegScans, RefusesMoreScansThanTheLimit) {
    // A valid progressive script of 316 scans: one DC scan, then each AC coefficient on its
    // own, first at Al = 4 and refined four times.
    std::vector<jpeg_scan_info> script;
    // The fields are the component count, the component list, the first and last coefficient, and
    // the previous and current bit position. The DC scan goes first and is sent at full precision.
    script.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k < 64; ++k) script.push_back({1, {0}, k, k, 0, 4});
    // Each round refines every AC coefficient by one bit, from position al + 1 down to al. The
    // rounds must run downwards, because libjpeg rejects a script that skips or repeats a step.
    // The total is 1 + 63 + 4 x 63 = 316.
    for (int al = 3; al >= 0; --al)
        for (int k = 1; k < 64; ++k) script.push_back({1, {0}, k, k, al + 1, al});
    // If the limit were raised to 316 or more, the file would no longer exceed it, so the test
    // stops here instead of failing in a confusing way later.
    ASSERT_GT(int(script.size()), MaxJpegScans);
    // Encode with that script through libjpeg directly.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    // One component matches the script, which names only component 0.
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    // This must follow jpeg_set_defaults, which clears any scan script. libjpeg keeps the pointer,
    // so the vector has to live until compression ends.
    cinfo.scan_info = script.data();
    cinfo.num_scans = int(script.size());
    jpeg_start_compress(&cinfo, TRUE);
    // Flat mid-grey content will do, as the number of scans depends on the script and not on the
    // picture.
    std::vector<JSAMPLE> row(16, 128);
    while (cinfo.next_scanline < 16) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    const Bytes jpeg(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    const DecodedPicture picture = decodeImageData(jpeg, "many.jpg");
    EXPECT_FALSE(picture.ok());
    // Looking for the word in the message ties the failure to the scan limit, so some other
    // decoding error does not pass for it.
    EXPECT_NE(picture.result.error.find("scans"), std::string::npos) << picture.result.error;
}

} // namespace
} // namespace slidora::imaging::test
