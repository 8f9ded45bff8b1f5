// PCX layouts ImageMagick does not write (bit planes, 2 and 4-bit, raw encoding, grey without
// palette), line padding, runs across lines, the window origin, bad headers and bombs.

#include "imaging/codecs/pcxcodec.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace slidora::imaging::test {
namespace {

// Pixels are written 0xAARRGGBB, so the top byte FF makes each of these colours opaque.
constexpr std::uint32_t Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF;
constexpr std::uint32_t White = 0xFFFFFFFF, Black = 0xFF000000;

// Valid for k from 0 to 15. Red rises by 16 per step while green falls by 16, so no two entries
// are equal and swapped channels show up: headerColour(3) is (48, 207, 3).
std::uint32_t headerColour(int k) {
    return argb(std::uint8_t(k * 16), std::uint8_t(255 - k * 16), std::uint8_t(k));
}

// The defaults describe a 1 × 1 picture with one 8-bit plane, and each test overrides just the
// fields it is about. Designated initialisers must follow the declaration order, so moving a
// member breaks the cases below. xmax and ymax are inclusive: the width is xmax - xmin + 1.
// bytesPerLine counts the bytes of one plane, padding included.
struct PcxFields {
    int version = 5;
    int encoding = 1;
    int bits = 8;
    int xmin = 0;
    int ymin = 0;
    int xmax = 0;
    int ymax = 0;
    int planes = 1;
    int bytesPerLine = 2;
    int paletteInfo = 1;
    bool headerPalette = true; ///< the 16 headerColour()s, else all zero
};

// Writes the fixed 128-byte header with no consistency checks, which is how the refusal cases get
// their contradictory fields.
ByteBuilder pcxHeader(const PcxFields& f) {
    ByteBuilder b;
    b.u8(0x0A).u8(f.version).u8(f.encoding).u8(f.bits);
    b.u16(f.xmin).u16(f.ymin).u16(f.xmax).u16(f.ymax).u16(72).u16(72);
    for (int k = 0; k < 16; ++k) {
        // A blank palette still takes its 48 bytes, so the fields after it keep their offsets.
        const std::uint32_t c = f.headerPalette ? headerColour(k) : 0;
        b.u8((c >> 16) & 0xFF).u8((c >> 8) & 0xFF).u8(c & 0xFF);
    }
    // The first 64 bytes end with the palette; this line adds 10 bytes of fields and 54 zeros for
    // the other 64. Pixel data appended by a test must start at offset 128.
    b.u8(0).u8(f.planes).u16(f.bytesPerLine).u16(f.paletteInfo).u16(0).u16(0).zeros(54);
    return b;
}

// Pixels are given row by row from the top left. There must be no more than width × height of
// them, since std::copy does not check the target's size.
Image picture(int width, int height, const std::vector<std::uint32_t>& pixels) {
    Image image(width, height);
    std::copy(pixels.begin(), pixels.end(), image.pixels.begin());
    return image;
}

// A failed decode is recorded with its message, but the function still returns the image, so the
// caller's comparison runs too. An ASSERT could not be used here because it returns void.
Image decoded(const ByteBuilder& file) {
    const DecodeResult result = decodePcx(file.bytes);
    EXPECT_TRUE(result.ok()) << result.error;
    return result.image;
}

// The expected list also fixes the picture's height, as the test divides its length by the width
// taken from the fields.
struct LayoutCase {
    const char* name;
    PcxFields fields;
    std::vector<std::uint8_t> pixels; // raw scan lines (encoding 0)
    std::vector<std::uint32_t> expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// Eight pixels with indices 0..7 (x = index), stored as bit planes: plane p holds bit p.
const std::vector<std::uint8_t> PlanarIndices = {0x55, 0x33, 0x0F, 0x00};

// clang-format off
const LayoutCase LayoutCases[] = {
    {"ega_planes_header_palette",
     {.encoding = 0, .bits = 1, .xmax = 7, .planes = 4, .bytesPerLine = 1},
     PlanarIndices,
     {headerColour(0), headerColour(1), headerColour(2), headerColour(3), headerColour(4),
      headerColour(5), headerColour(6), headerColour(7)}},
    {"ega_planes_version3_default_colours",
     {.version = 3, .encoding = 0, .bits = 1, .xmax = 7, .planes = 4, .bytesPerLine = 1},
     PlanarIndices,
     {Black, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA}},
    {"mono_blank_palette_is_black_and_white",
     {.encoding = 0, .bits = 1, .xmax = 3, .bytesPerLine = 1, .headerPalette = false},
     {0xA0},
     {White, Black, White, Black}},
    {"mono_header_colours", {.encoding = 0, .bits = 1, .xmax = 3, .bytesPerLine = 1}, {0x50},
     {headerColour(0), headerColour(1), headerColour(0), headerColour(1)}},
    // Versions 0 and 3 say the header holds no palette, whatever bytes are there.
    {"mono_version3_ignores_header_colours",
     {.version = 3, .encoding = 0, .bits = 1, .xmax = 3, .bytesPerLine = 1}, {0x50},
     {Black, White, Black, White}},
    {"mono_version0_ignores_header_colours",
     {.version = 0, .encoding = 0, .bits = 1, .xmax = 3, .bytesPerLine = 1}, {0x50},
     {Black, White, Black, White}},
    {"ega_planes_version0_default_colours",
     {.version = 0, .encoding = 0, .bits = 1, .xmax = 7, .planes = 4, .bytesPerLine = 1},
     PlanarIndices,
     {Black, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA}},
    {"four_bit_packed", {.encoding = 0, .bits = 4, .xmax = 2, .bytesPerLine = 2}, {0x3F, 0x10},
     {headerColour(3), headerColour(15), headerColour(1)}},
    {"two_bit_packed", {.encoding = 0, .bits = 2, .xmax = 4, .bytesPerLine = 2}, {0x1B, 0x80},
     {headerColour(0), headerColour(1), headerColour(2), headerColour(3), headerColour(2)}},
    {"grey_without_palette", {.encoding = 0, .xmax = 2, .bytesPerLine = 4, .paletteInfo = 2},
     {0x00, 0x80, 0xFF, 0x77},
     {Black, 0xFF808080, White}},
    {"raw_rgb_planes_with_padding_and_window",
     {.encoding = 0, .xmin = 10, .ymin = 5, .xmax = 11, .ymax = 6, .planes = 3, .bytesPerLine = 4},
     {0xFF, 0x00, 9, 9, 0x00, 0xFF, 9, 9, 0x00, 0x00, 9, 9,  // red, green
      0x00, 0xFF, 9, 9, 0x00, 0xFF, 9, 9, 0xFF, 0xFF, 9, 9}, // blue, white
     {Red, Green, Blue, White}},
};
// clang-format on

class PcxLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PcxLayout, DecodesRawScanLines) {
    ByteBuilder file = pcxHeader(GetParam().fields);
    // The bytes go in as they are, so a case in this table must set encoding to 0.
    file.bytes.insert(file.bytes.end(), GetParam().pixels.begin(), GetParam().pixels.end());
    const Image image = decoded(file);
    const auto& expected = GetParam().expected;
    // The window with xmin 10 and xmax 11 is 2 pixels wide; its four expected colours then make 4
    // / 2 = 2 rows.
    const int width = GetParam().fields.xmax - GetParam().fields.xmin + 1;
    EXPECT_TRUE(samePicture(picture(width, int(expected.size()) / width, expected), image));
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Pcx, PcxLayout, ::testing::ValuesIn(LayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Appends the marker byte and 256 RGB triples, 769 bytes in all, to the builder it is given. Entry
// i is (i, 255 - i, i / 2), so index 5 gives (5, 250, 2) and index 0xFE gives (254, 1, 127).
ByteBuilder& vgaPalette(ByteBuilder& b) {
    b.u8(0x0C);
    for (int i = 0; i < 256; ++i)
        b.u8(i).u8(255 - i).u8(i / 2);
    return b;
}

TEST(PcxDecoder, RunsCrossLinesAndZeroRunsAreEmpty) {
    // 3 × 2 RGB with 4 bytes per plane line: one run of 12 covers the whole first line.
    ByteBuilder file = pcxHeader({.xmax = 2, .ymax = 1, .planes = 3, .bytesPerLine = 4});
    // A byte with both top bits set carries a run length in its low six bits: 0xCC is 12, three
    // planes of 4 bytes. 0xC0 is a run of zero, so its 0x55 must be consumed without being stored;
    // otherwise the second line would shift by one byte.
    file.raw({0xCC, 0xFF, 0xC0, 0x55}); // 12 × 0xFF, an empty run
    // Eight bytes of 0x10 fill the red and green plane lines and four of 0x20 fill the blue one,
    // which gives 0xFF101020. The fourth byte of every plane line is padding outside the 3-pixel
    // width.
    file.raw({0xC8, 0x10, 0xC4, 0x20}); // second line: R and G planes, B plane
    EXPECT_TRUE(samePicture(
        picture(3, 2, {White, White, White, 0xFF101020, 0xFF101020, 0xFF101020}), decoded(file)));
}

TEST(PcxDecoder, FindsTheVgaPaletteAtTheEndOrAfterThePixels) {
    ByteBuilder atEnd = pcxHeader({.xmax = 1, .bytesPerLine = 2});
    // Index 5 can stand as a literal. 0xFE has both top bits set and would read as a run length,
    // so it is written as a run of one.
    atEnd.raw({0x05, 0xC1, 0xFE});
    EXPECT_TRUE(samePicture(picture(2, 1, {argb(5, 250, 2), argb(0xFE, 1, 0x7F)}),
                            decoded(vgaPalette(atEnd))));

    ByteBuilder followedByJunk = pcxHeader({.xmax = 1, .bytesPerLine = 2});
    followedByJunk.raw({0x05, 0xC1, 0xFE});
    // The seven extra bytes move the marker away from its place 769 bytes before the end, so the
    // palette can only be found by continuing from where the pixel data stopped.
    vgaPalette(followedByJunk).raw({1, 2, 3, 4, 5, 6, 7});
    EXPECT_TRUE(samePicture(picture(2, 1, {argb(5, 250, 2), argb(0xFE, 1, 0x7F)}),
                            decoded(followedByJunk)));
}

struct BadPcx {
    const char* name;
    ByteBuilder file;
};

void PrintTo(const BadPcx& c, std::ostream* os) {
    *os << c.name;
}

// Takes the builder by value, so the caller's copy stays unchanged. The count matters in the cut
// cases: raw_cut needs 4 lines of 4 bytes and gets 15.
ByteBuilder padded(ByteBuilder b, std::size_t count) {
    b.zeros(count);
    return b;
}

// The first byte is the sole difference from a padded default header.
ByteBuilder notPcx() {
    ByteBuilder b = padded(pcxHeader({}), 16);
    b.bytes[0] = 0x0B;
    return b;
}

// clang-format off
const BadPcx BadPcxs[] = {
    {"wrong_manufacturer", notPcx()},
    {"short_header", ByteBuilder().u8(0x0A).zeros(100)},
    {"unknown_version", padded(pcxHeader({.version = 9}), 16)},
    {"unknown_encoding", padded(pcxHeader({.encoding = 2}), 16)},
    {"two_planes_of_8_bits", padded(pcxHeader({.planes = 2}), 16)},
    {"window_backwards", padded(pcxHeader({.xmin = 5, .xmax = 4}), 16)},
    {"dimension_bomb",
     padded(pcxHeader({.xmax = 59999, .ymax = 59999, .bytesPerLine = 60000}), 64)},
    {"rle_bomb",
     padded(pcxHeader({.xmax = 29999, .ymax = 5999, .planes = 3, .bytesPerLine = 30000}), 4096)},
    {"bytes_per_line_too_small", padded(pcxHeader({.xmax = 9, .bytesPerLine = 8}), 1024)},
    {"stream_cut", padded(pcxHeader({.xmax = 3, .ymax = 3, .planes = 3, .bytesPerLine = 4}), 10)},
    {"raw_cut", padded(pcxHeader({.encoding = 0, .xmax = 3, .ymax = 3, .bytesPerLine = 4}), 15)},
    {"palette_missing", padded(pcxHeader({.xmax = 1, .bytesPerLine = 2}), 2)},
};
// clang-format on

class PcxRefuses : public ::testing::TestWithParam<BadPcx> {};

// A refusal must also carry a message. In rle_bomb the header asks for 30000 × 6000 × 3 = 540
// million bytes, while 4096 bytes of two-byte runs, at most 63 each, could yield only 129,024.
TEST_P(PcxRefuses, BadHeadersAndBombs) {
    const DecodeResult result = decodePcx(GetParam().file.bytes);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.empty());
}

INSTANTIATE_TEST_SUITE_P(Pcx, PcxRefuses, ::testing::ValuesIn(BadPcxs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace slidora::imaging::test
