// PNG decoding: every colour type and depth, transparency, interlacing, reduced requests.
#include "lib/fixtures.h"

#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/pngcodec.h"
#include "imaging/codecs/scale.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>

namespace slidora::imaging::test {
namespace {

// With trns set, a palette case gets an alpha table, and a grey or RGB case gets one key colour
// that counts as transparent. PNG forbids the chunk for the types that already carry alpha, so
// those cases leave it false.
struct PngCase {
    const char* name;
    int colorType;
    int depth;
    bool interlaced;
    bool trns;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

int channelsOf(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1; // palette index
    }
}

// Seven pixels also leave part of the last byte of a row unused at depths 1, 2 and 4 with a single
// channel.
constexpr int Width = 7, Height = 5; // odd, so interlace passes end part-way

// A fixed mix of position and channel, so the writer and the expectation get the same value
// without storing it. The product wraps, which is well defined for unsigned, and the mask keeps
// the low depth bits, such as 0 to 3 for depth 2.
unsigned sample(int x, int y, int c, int depth) {
    const unsigned v = (unsigned(x * 37 + y * 91 + c * 53 + 11) * 2654435761u) >> 7;
    return v & ((1u << depth) - 1);
}

// Depths 1, 2, 4 and 8 give 2, 4, 16 and 40 entries, so the 8-bit palette is shorter than its
// index range allows.
unsigned paletteSize(int depth) { return std::min(1u << depth, 40u); }
// The remainders keep each channel within 0 to 255. Entry 7 gives red 280 % 256 = 24, green 255 -
// 140 = 115 and blue 49.
std::uint32_t paletteColour(unsigned i) { return argb(i * 40 % 256, 255 - i * 20 % 256, i * 7 % 256); }
// Entries 0, 1 and 4 get 0, 60 and 240, and entry 5 wraps to 44, so the table mixes fully and
// partly transparent entries.
std::uint8_t paletteAlpha(unsigned i) { return std::uint8_t(i * 60 % 256); }
// The alpha table covers only the first ten entries, and PNG treats the later ones as opaque. It
// may not be longer than the palette, so trns suits palette cases of depth 4 or 8 but not 1 or 2.
constexpr unsigned TransparentEntries = 10;

// Both writePng and expectedPixel take their samples from here, which is what ties the file to its
// expectation. Palette indices run on from row to row and wrap at the palette size, so each one
// has an entry: at depth 4 the last pixel is 34 % 16 = 2.
unsigned rawValue(const PngCase& c, int x, int y, int channel) {
    if (c.colorType == PNG_COLOR_TYPE_PALETTE) return unsigned(x + y * Width) % paletteSize(c.depth);
    return sample(x, y, channel, c.depth);
}

// Depth 16 keeps the high byte, so 0x1234 becomes 0x12. The lower depths divide exactly, because
// 255 is a multiple of 1, 3, 15 and 255: at depth 2 the value 2 becomes 170.
std::uint8_t to8(unsigned v, int depth) {
    if (depth == 16) return std::uint8_t(v >> 8);
    return std::uint8_t(v * 255 / ((1u << depth) - 1));
}

// What the decoder must produce, computed from the raw samples by the PNG rules.
std::uint32_t expectedPixel(const PngCase& c, int x, int y) {
    if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
        const unsigned i = rawValue(c, x, y, 0);
        const std::uint32_t rgb = paletteColour(i) & 0xFFFFFF;
        const unsigned a = c.trns && i < TransparentEntries ? paletteAlpha(i) : 255;
        // The shift binds tighter than the or, so the alpha goes into the top byte that the mask
        // above has cleared.
        return rgb | a << 24;
    }
    const int channels = channelsOf(c.colorType);
    // Grey with alpha has 2 channels and RGB with alpha has 4, so an even count means that the
    // last channel is alpha.
    const bool colour = channels >= 3, alpha = channels % 2 == 0;
    unsigned v[4];
    for (int ch = 0; ch < channels; ++ch) v[ch] = rawValue(c, x, y, ch);
    const std::uint8_t r = to8(v[0], c.depth), g = colour ? to8(v[1], c.depth) : r,
                       b = colour ? to8(v[2], c.depth) : r;
    unsigned a = alpha ? to8(v[channels - 1], c.depth) : 255;
    if (c.trns) {
        bool same = true;
        // The key is the raw sample of pixel (1, 0), the same one writePng stores. The comparison
        // uses full depth and not the 8-bit values: two 16-bit samples that share a high byte are
        // different colours, and only the exact match is transparent.
        for (int ch = 0; ch < channels; ++ch) same = same && v[ch] == rawValue(c, 1, 0, ch);
        if (same) a = 0;
    }
    return argb(r, g, b, std::uint8_t(a));
}

// Packs samples as PNG wants them: the high bit first within a byte and the high byte first for
// depth 16. bitPos counts the bits written in the row and has to start at 0 for each row; depth 16
// leaves it alone, since those samples fill whole bytes. At depth 2 the values 3 and 1 give the
// bits 1101 and so the byte 0xD0, with the unused low bits left at zero.
void appendBits(std::vector<png_byte>& row, int& bitPos, unsigned value, int depth) {
    if (depth == 16) {
        row.push_back(png_byte(value >> 8));
        row.push_back(png_byte(value));
        return;
    }
    for (int bit = depth - 1; bit >= 0; --bit, ++bitPos) {
        if (bitPos % 8 == 0) row.push_back(0);
        if (value >> bit & 1) row.back() |= png_byte(0x80 >> (bitPos % 8));
    }
}

// libpng calls this with each piece of output; the vector arrives through the pointer given to
// png_set_write_fn.
void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Header, palette and transparency must all be set before png_write_info, which writes those
// chunks ahead of the pixel data. The vector is complete only after png_write_end.
Bytes writePng(const PngCase& c) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendToVector, nullptr);
    png_set_IHDR(png, info, Width, Height, c.depth, c.colorType,
                 c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
        for (unsigned i = 0; i < paletteSize(c.depth); ++i) {
            const std::uint32_t p = paletteColour(i);
            palette.push_back({png_byte(p >> 16), png_byte(p >> 8), png_byte(p)});
        }
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        for (unsigned i = 0; i < TransparentEntries; ++i) alphas.push_back(paletteAlpha(i));
        if (c.trns) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    } else if (c.trns) {
        png_color_16 key{};
        // The key is taken from a pixel of the picture, so at least one pixel must come out
        // transparent. Grey files use only the grey field and RGB files the other three; channel 0
        // serves for both grey and red.
        key.gray = png_uint_16(rawValue(c, 1, 0, 0));
        key.red = key.gray;
        key.green = png_uint_16(rawValue(c, 1, 0, 1));
        key.blue = png_uint_16(rawValue(c, 1, 0, 2));
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // libpng receives pointers into these rows, so they have to outlive png_write_image, and each
    // pointer is taken only once its row is full, because appending may move the data.
    std::vector<std::vector<png_byte>> rows(Height);
    std::vector<png_bytep> pointers;
    for (int y = 0; y < Height; ++y) {
        int bitPos = 0;
        for (int x = 0; x < Width; ++x)
            for (int ch = 0; ch < channelsOf(c.colorType); ++ch)
                appendBits(rows[y], bitPos, rawValue(c, x, y, ch), c.depth);
        pointers.push_back(rows[y].data());
    }
    // All rows are handed over at once because Adam7 goes over the picture several times;
    // png_write_image runs the passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

class PngVariants : public testing::TestWithParam<PngCase> {};

// PNG is lossless, so each pixel has to match exactly, alpha included.
TEST_P(PngVariants, DecodesEveryPixelExactly) {
    const PngCase c = GetParam();
    const Bytes png = writePng(c);
    const DecodedPicture picture = decodeImageData(png, "variant.png");
    ASSERT_TRUE(picture.ok()) << picture.result.error;
    EXPECT_EQ(picture.format, ImageFormat::Png);
    const Image& image = picture.result.image;
    ASSERT_EQ(image.width, Width);
    ASSERT_EQ(image.height, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            ASSERT_EQ(image.row(y)[x], expectedPixel(c, x, y)) << "at " << x << "," << y;
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ColourTypes, PngVariants,
    testing::Values(PngCase{"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
                    PngCase{"grey2", PNG_COLOR_TYPE_GRAY, 2, false, false},
                    PngCase{"grey4", PNG_COLOR_TYPE_GRAY, 4, false, false},
                    PngCase{"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false},
                    PngCase{"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
                    PngCase{"grey8_trns", PNG_COLOR_TYPE_GRAY, 8, false, true},
                    PngCase{"grey16_trns", PNG_COLOR_TYPE_GRAY, 16, false, true},
                    PngCase{"grey_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
                    PngCase{"grey_alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
                    PngCase{"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
                    PngCase{"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false},
                    PngCase{"rgb8_trns", PNG_COLOR_TYPE_RGB, 8, false, true},
                    PngCase{"rgb16_trns", PNG_COLOR_TYPE_RGB, 16, false, true},
                    PngCase{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
                    PngCase{"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
                    PngCase{"palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
                    PngCase{"palette2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
                    PngCase{"palette4_trns", PNG_COLOR_TYPE_PALETTE, 4, false, true},
                    PngCase{"palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
                    PngCase{"palette8_trns", PNG_COLOR_TYPE_PALETTE, 8, false, true},
                    PngCase{"interlaced_grey2", PNG_COLOR_TYPE_GRAY, 2, true, false},
                    PngCase{"interlaced_rgb8", PNG_COLOR_TYPE_RGB, 8, true, false},
                    PngCase{"interlaced_rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
                    PngCase{"interlaced_palette4_trns", PNG_COLOR_TYPE_PALETTE, 4, true, true}),
    [](const testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

// A reference decode by another program guards the expectations above against shared mistakes.
TEST(Png, MatchesImageMagickOnAPhotoLikePicture) {
    if (!haveTool("convert")) GTEST_SKIP() << "ImageMagick convert not installed";
    TempDir dir;
    const Bytes jpeg = encodeTestJpeg(makePhotoLike(90, 60));
    writeFile(dir.path("a.jpg"), jpeg);
    // The PNG is written interlaced, so the decoder's handling of passes is checked against a
    // foreign encoder too. The two sides decode the JPEG with different programs, which may round
    // differently, hence the small tolerance.
    ASSERT_TRUE(runCommand("convert " + dir.path("a.jpg").string() + " -interlace PNG " +
                           dir.path("a.png").string()));
    const DecodedPicture fromPng = decodeImageFile(dir.path("a.png").string());
    const DecodedPicture fromJpeg = decodeImageData(jpeg, "a.jpg");
    ASSERT_TRUE(fromPng.ok() && fromJpeg.ok()) << fromPng.result.error;
    EXPECT_LT(meanDifference(fromPng.result.image, fromJpeg.result.image), 1.0);
}

// The full size must still be that of the file, not of the reduced picture. Letting the height
// rule would give a width of only 2 × 7 / 5 = 2.8, which cannot cover 4.
TEST(Png, ReducedRequestIsAreaScaledToCoverTheBox) {
    const PngCase c{"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false};
    const Bytes png = writePng(c);
    const DecodedPicture picture = decodeImageData(png, "a.png", {4, 2});
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(picture.fullWidth, Width);
    EXPECT_EQ(picture.fullHeight, Height);
    // 7 × 5 covering 4 × 2: the width rules, 4 × ceil(5 × 4 / 7) = 4 × 3.
    EXPECT_EQ(picture.result.image.width, 4);
    EXPECT_EQ(picture.result.image.height, 3);
}

// Rows of a non-interlaced file stream into the area filter as they are decoded; the result
// must be what scaling the whole decoded picture gives, with or without transparency.
TEST(Png, ReducedDecodeEqualsScalingTheWholePicture) {
    for (const PngCase& c : {PngCase{"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
                             PngCase{"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
                             PngCase{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
                             PngCase{"palette8_trns", PNG_COLOR_TYPE_PALETTE, 8, false, true},
                             PngCase{"interlaced_rgb8", PNG_COLOR_TYPE_RGB, 8, true, false}}) {
        const Bytes png = writePng(c);
        const DecodedPicture whole = decodeImageData(png, "a.png");
        const DecodedPicture reduced = decodeImageData(png, "a.png", {3, 3});
        ASSERT_TRUE(whole.ok() && reduced.ok()) << c.name << reduced.result.error;
        const PictureSize size = coverSize(Width, Height, {3, 3});
        // The pixels are compared for equality, so the row-by-row path may not round differently
        // from scaleArea. The interlaced case belongs here because its rows are not complete until
        // the later passes.
        EXPECT_EQ(reduced.result.image.pixels, scaleArea(whole.result.image, size.width, size.height).pixels)
            << c.name;
        EXPECT_EQ(reduced.fullWidth, Width);
        EXPECT_EQ(reduced.fullHeight, Height);
    }
}

} // namespace
} // namespace slidora::imaging::test
