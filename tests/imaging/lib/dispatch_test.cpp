// The sniffing decoder: content before extension, fallbacks for misnamed files, cover sizes,
// reading files.
#include "lib/fixtures.h"

#include "imaging/codecs/bmpcodec.h"
#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/piccodec.h"

#include <gtest/gtest.h>

#include <functional>

namespace slidora::imaging::test {
namespace {

// Builds an uncompressed 24-bit TGA by hand: an 18-byte header and then the pixels. The last
// header byte, 0x20, marks the first row as the top one, so rows go out in Image order with no
// flip. Sides are stored low byte first, and both bytes matter once a side passes 255.
Bytes tgaBytes(const Image& image) {
    Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                 std::uint8_t(image.width), std::uint8_t(image.width >> 8),
                 std::uint8_t(image.height), std::uint8_t(image.height >> 8), 24, 0x20};
    // Pixels hold blue in the low byte, so taking bytes from the bottom up gives the blue, green,
    // red order TGA expects. Alpha is dropped.
    for (std::uint32_t p : image.pixels) out.insert(out.end(), {std::uint8_t(p), std::uint8_t(p >> 8), std::uint8_t(p >> 16)});
    return out;
}

// Builds a version 5 PCX with three 8-bit planes. Each row is written as a full run of red, then
// green, then blue, which is why the shift loop sits between the row loop and the column loop.
Bytes pcxBytes(const Image& image) {
    Bytes out(128, 0);
    // A plane's row must take an even number of bytes: width 10 stays 10, width 5 becomes 6.
    const int bytesPerLine = (image.width + 1) & ~1;
    out[0] = 0x0A, out[1] = 5, out[2] = 1, out[3] = 8;
    // PCX stores the last column and row rather than the size. The first column and row stay 0
    // from the zero fill, so a 10 x 6 picture stores 9 and 5.
    out[8] = std::uint8_t(image.width - 1), out[9] = std::uint8_t((image.width - 1) >> 8);
    out[10] = std::uint8_t(image.height - 1), out[11] = std::uint8_t((image.height - 1) >> 8);
    out[65] = 3, out[66] = std::uint8_t(bytesPerLine), out[67] = std::uint8_t(bytesPerLine >> 8), out[68] = 1;
    for (int y = 0; y < image.height; ++y)
        for (int shift : {16, 8, 0})
            for (int x = 0; x < bytesPerLine; ++x) {
                // The padding column has no source pixel, so it must not be read from the image.
                const std::uint8_t v = x < image.width ? std::uint8_t(image.row(y)[x] >> shift) : 0;
                // A byte with its two top bits set reads as a run count, so such a value needs a
                // count of one before it: 0xFF becomes C1 FF, while 0x7F stands for itself.
                if ((v & 0xC0) == 0xC0) out.push_back(0xC1);
                out.push_back(v);
            }
    return out;
}

// Returns no bytes when the conversion fails, and Misnamed takes an empty result as its signal to
// skip.
Bytes pngBytes(const Image& image) {
    TempDir dir;
    writeFile(dir.path("a.bmp"), encodeBmpFile(image));
    // The PNG fixture comes from ImageMagick when present; the tests using it skip otherwise.
    if (!runCommand("convert " + dir.path("a.bmp").string() + " " + dir.path("a.png").string()))
        return {};
    return readFile(dir.path("a.png"));
}

Bytes tiffBytes(const Image& image) {
    TempDir dir;
    writeFile(dir.path("a.bmp"), encodeBmpFile(image));
    if (!runCommand("convert " + dir.path("a.bmp").string() + " " + dir.path("a.tif").string()))
        return {};
    return readFile(dir.path("a.tif"));
}

// Says how the fixture bytes are made. The format the decoder must report is kept apart in
// NamedCase, because the two can differ: Pic bytes named a.bmp are expected to come out as Jpeg.
enum class Kind { Jpeg, Pic, Png, Tiff, Bmp, Dib, Tga, Pcx };

Bytes bytesOf(Kind kind, const Image& image) {
    switch (kind) {
    case Kind::Jpeg: return encodeTestJpeg(image);
    case Kind::Pic: return encodePic(image, 8, 10, 0);
    case Kind::Png: return pngBytes(image);
    case Kind::Tiff: return tiffBytes(image);
    case Kind::Bmp: return encodeBmpFile(image);
    case Kind::Dib: return encodePackedDib(image);
    case Kind::Tga: return tgaBytes(image);
    case Kind::Pcx: return pcxBytes(image);
    }
    // Each enumerator returns above. A new one left out of the switch would land here, and its
    // empty result would skip the test instead of failing it.
    return {};
}

struct NamedCase {
    Kind kind;
    const char* name;
    ImageFormat expected;
    // Unknown here means that detection must give the same answer as decoding, so a case fills
    // this in only when the two differ.
    ImageFormat detected = ImageFormat::Unknown; // when detection alone cannot tell
};

// GoogleTest finds this by argument lookup and uses it in failure messages instead of dumping the
// struct's raw bytes.
void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.name << " kind " << int(c.kind); }

class Misnamed : public testing::TestWithParam<NamedCase> {};

// Checks detection and decoding separately, since decoding may settle on another format than the
// first guess.
TEST_P(Misnamed, DecodesByContentWhateverTheName) {
    const NamedCase c = GetParam();
    // The colours meet at x = 5 and y = 3, so pixel (1, 1) is red and (8, 4) is white.
    const Image image = makeQuadrants(10, 6);
    const Bytes bytes = bytesOf(c.kind, image);
    if (bytes.empty()) GTEST_SKIP() << "ImageMagick convert not installed";
    const ImageFormat detected = c.detected == ImageFormat::Unknown ? c.expected : c.detected;
    EXPECT_EQ(detectFormat(bytes, c.name), detected);
    const DecodedPicture picture = decodeImageData(bytes, c.name);
    ASSERT_TRUE(picture.ok()) << picture.result.error;
    EXPECT_EQ(picture.format, c.expected);
    EXPECT_EQ(picture.result.image.width, 10);
    EXPECT_EQ(picture.result.image.height, 6);
    // The wide tolerance leaves room for JPEG loss in so small a picture. An upside-down picture
    // or swapped red and blue would still fail, as both put blue at this pixel.
    EXPECT_TRUE(closeColour(picture.result.image.row(1)[1], Red, 60));
    EXPECT_TRUE(closeColour(picture.result.image.row(4)[8], White, 60));
}

INSTANTIATE_TEST_SUITE_P(
    Names, Misnamed,
    testing::Values(NamedCase{Kind::Jpeg, "a.jpg", ImageFormat::Jpeg},
                    NamedCase{Kind::Jpeg, "a.JIF", ImageFormat::Jpeg},
                    NamedCase{Kind::Jpeg, "a.png", ImageFormat::Jpeg},
                    NamedCase{Kind::Pic, "a.pic", ImageFormat::Pic},
                    NamedCase{Kind::Pic, "a.bmp", ImageFormat::Jpeg},
                    NamedCase{Kind::Png, "a.png", ImageFormat::Png},
                    NamedCase{Kind::Png, "a.jpg", ImageFormat::Png},
                    NamedCase{Kind::Tiff, "a.tif", ImageFormat::Tiff},
                    NamedCase{Kind::Tiff, "a.pcx", ImageFormat::Tiff},
                    NamedCase{Kind::Bmp, "a.bmp", ImageFormat::Bmp},
                    NamedCase{Kind::Bmp, "a.tga", ImageFormat::Bmp},
                    NamedCase{Kind::Dib, "a.dib", ImageFormat::Bmp},
                    NamedCase{Kind::Tga, "a.tga", ImageFormat::Tga},
                    NamedCase{Kind::Tga, "a.TGA", ImageFormat::Tga},
                    NamedCase{Kind::Tga, "a.jpg", ImageFormat::Tga, ImageFormat::Jpeg}, // no signature
                    NamedCase{Kind::Tga, "noextension", ImageFormat::Tga},
                    NamedCase{Kind::Pcx, "a.pcx", ImageFormat::Pcx},
                    NamedCase{Kind::Pcx, "dir.png/a", ImageFormat::Pcx}));

struct CoverCase {
    int width, height, boxWidth, boxHeight, expectWidth, expectHeight;
};

class CoverSize : public testing::TestWithParam<CoverCase> {};

// The larger of the two side ratios sets the scale. For 640 x 480 in a 72 x 49 box that is 72/640,
// giving 72 x 54. For 333 x 100 in 10 x 10 it is 1/10, and 33.3 rounds up to 34.
TEST_P(CoverSize, IsTheSmallestCoveringSizeNeverLargerThanFull) {
    const CoverCase c = GetParam();
    const PictureSize size = coverSize(c.width, c.height, {c.boxWidth, c.boxHeight});
    EXPECT_EQ(size.width, c.expectWidth);
    EXPECT_EQ(size.height, c.expectHeight);
}

// A zero or negative box side means no reduction, even when the other side is usable. A box as
// wide as the picture also keeps it whole, however low the box is.
INSTANTIATE_TEST_SUITE_P(Boxes, CoverSize,
                         testing::Values(CoverCase{200, 100, 50, 50, 100, 50},
                                         CoverCase{100, 200, 50, 50, 50, 100},
                                         CoverCase{640, 480, 72, 49, 72, 54},
                                         CoverCase{640, 480, 64, 48, 64, 48},
                                         CoverCase{333, 100, 10, 10, 34, 10}, // rounds up
                                         CoverCase{60, 40, 72, 49, 60, 40},   // smaller than box
                                         CoverCase{640, 480, 640, 10, 640, 480},
                                         CoverCase{640, 480, 0, 49, 640, 480},
                                         CoverCase{640, 480, 72, -1, 640, 480}));

// BMP goes through the general scaler: 200 x 100 in a 50 x 50 box is halved to 100 x 50, while the
// full size still reports the original sides.
TEST(ReducedWholeFormats, AreAreaScaledToCoverTheBox) {
    const Image image = makeQuadrants(200, 100);
    const Bytes bmp = encodeBmpFile(image);
    const DecodedPicture picture = decodeImageData(bmp, "a.bmp", {50, 50});
    ASSERT_TRUE(picture.ok()) << picture.result.error;
    EXPECT_EQ(picture.fullWidth, 200);
    EXPECT_EQ(picture.fullHeight, 100);
    EXPECT_EQ(picture.result.image.width, 100);
    EXPECT_EQ(picture.result.image.height, 50);
    // Exact equality holds because the colour borders at 100 and 50 fall between the 2 x 2 blocks
    // being averaged, so no block mixes two colours.
    EXPECT_EQ(cornerColours(picture.result.image), cornerColours(image));
}

TEST(DecodeImageFile, ReadsFilesAndReportsWhatFails) {
    TempDir dir;
    const Image image = makeQuadrants(16, 8);
    writeFile(dir.path("ok.bmp"), encodeBmpFile(image));
    // The height of 8 already equals the box, so the picture stays 16 x 8 although its width could
    // be halved.
    const DecodedPicture ok = decodeImageFile(dir.path("ok.bmp").string(), {8, 8});
    ASSERT_TRUE(ok.ok()) << ok.result.error;
    EXPECT_EQ(ok.fullWidth, 16);
    EXPECT_EQ(ok.result.image.height, 8);
    for (const std::string& path : {dir.path("missing.jpg").string(), dir.path("").string()}) {
        const DecodedPicture failed = decodeImageFile(path);
        EXPECT_FALSE(failed.ok()) << path;
        EXPECT_FALSE(failed.result.error.empty());
    }
    // An existing file with no content must fail as well, whatever format its name suggests.
    writeFile(dir.path("empty.png"), {});
    EXPECT_FALSE(decodeImageFile(dir.path("empty.png").string()).ok());
}

TEST(DetectFormat, SignaturesBeforeExtensions) {
    const Bytes pcxLike = pcxBytes(makeQuadrants(4, 4));
    Bytes pcxBadVersion = pcxLike;
    pcxBadVersion[1] = 9;
    EXPECT_EQ(detectFormat(pcxLike, ""), ImageFormat::Pcx);
    // The first byte alone does not make a PCX: with version 9 the signature is rejected, and the
    // empty name offers no fallback.
    EXPECT_EQ(detectFormat(pcxBadVersion, ""), ImageFormat::Unknown);
    EXPECT_EQ(detectFormat(Bytes{'I', 'I', 42, 0}, "a.png"), ImageFormat::Tiff);
    EXPECT_EQ(detectFormat(Bytes{'M', 'M', 0, 42}, ""), ImageFormat::Tiff);
    // These bytes open a JPEG, but the extensions kqp and pic turn the answer into their own
    // format. The match ignores case, as x.Pic shows.
    EXPECT_EQ(detectFormat(Bytes{0xFF, 0xD8, 0xFF, 0xE0}, "x.kqp"), ImageFormat::Kqp);
    EXPECT_EQ(detectFormat(Bytes{0xFF, 0xD8, 0xFF, 0xE0}, "x.Pic"), ImageFormat::Pic);
    EXPECT_EQ(detectFormat(Bytes{'B', 'M'}, "x.png"), ImageFormat::Bmp);
    // With no known signature the extension decides, and just the last one counts: x.pcx.gif is
    // not taken for a PCX.
    EXPECT_EQ(detectFormat(Bytes{1, 2, 3, 4}, "x.tiff"), ImageFormat::Tiff);
    EXPECT_EQ(detectFormat(Bytes{1, 2, 3, 4}, "x.pcx.gif"), ImageFormat::Unknown);
    EXPECT_EQ(detectFormat({}, ""), ImageFormat::Unknown);
}

} // namespace
} // namespace slidora::imaging::test
