// BMP and DIB layouts ImageMagick does not write (top-down rows, hand-picked bit fields, RLE
// codes), malformed headers and size bombs, and the 24-bit encoder.

#include "imaging/codecs/bmpcodec.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace slidora::imaging::test {
namespace {

// Checks the BMP decoders on bitmaps built byte by byte and the 24-bit encoder on generated
// patterns. The builders append a DIB in storage order (info header, masks or palette, then
// pixels), and withFileHeader wraps it, so one set of bytes can go to decodeDib bare and to
// decodeBmp as a file. Expected pictures are written top row first as 0xAARRGGBB, while the stored
// rows run bottom-up unless the height is negative. Two parameterised tables cover bit-field
// layouts and refused input; the encoder tests read their output back through the same decoders
// and through ImageMagick.
constexpr std::uint32_t Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF;
constexpr std::uint32_t White = 0xFFFFFFFF, Black = 0xFF000000, Clear = 0;

/// A header of `size` bytes (40, 108 or 124) with the usual fields; the rest zero.
ByteBuilder infoHeader(std::uint32_t size, int width, int height, int bpp,
                       std::uint32_t compression = 0, std::uint32_t colorsUsed = 0) {
    // `size` must be at least 40: the padding below is an unsigned `size - 40`, which would wrap
    // to a huge count. A negative height is stored as its two's complement, so -2 becomes
    // 0xFFFFFFFE, the mark of a top-down bitmap.
    ByteBuilder b;
    b.u32(size).u32(std::uint32_t(width)).u32(std::uint32_t(height)).u16(1).u16(bpp);
    b.u32(compression).u32(0).u32(2835).u32(2835).u32(colorsUsed).u32(0);
    b.zeros(size - 40);
    return b;
}

// Overwrites the zeroed mask fields of a V4 or V5 header in place, low byte first. The writes are
// unchecked, so the header must already hold 40 + 4 bytes per mask; four masks fill bytes 40 to
// 55.
void setMasks(ByteBuilder& header, const std::vector<std::uint32_t>& masks) {
    std::size_t at = 40;
    for (std::uint32_t m : masks)
        for (int i = 0; i < 4; ++i)
            header.bytes[at++] = std::uint8_t(m >> (8 * i));
}

/// Puts a file header in front of a DIB whose pixels start `pixelOffset` bytes into it.
std::vector<std::uint8_t> withFileHeader(const ByteBuilder& dib, std::uint32_t pixelOffset) {
    // The offset field counts from the start of the file, so the 14 bytes of this header are
    // added: pixels 40 bytes into the DIB are recorded as 54.
    ByteBuilder file;
    file.raw({'B', 'M'}).u32(std::uint32_t(14 + dib.bytes.size())).u32(0).u32(14 + pixelOffset);
    file.bytes.insert(file.bytes.end(), dib.bytes.begin(), dib.bytes.end());
    return file.bytes;
}

// Palette entries are stored blue, green, red and a zero byte. The alpha of `colours` is dropped,
// so Red is written as 00 00 FF 00 and the decoder has to supply the opacity.
void appendPalette(ByteBuilder& b, std::initializer_list<std::uint32_t> colours) {
    for (std::uint32_t c : colours)
        b.u8(c & 0xFF).u8((c >> 8) & 0xFF).u8((c >> 16) & 0xFF).u8(0);
}

// Pixels are listed row by row from the top. The list must not exceed width × height, because
// std::copy does not check the target's size.
Image picture(int width, int height, std::initializer_list<std::uint32_t> pixels) {
    Image image(width, height);
    std::copy(pixels.begin(), pixels.end(), image.pixels.begin());
    return image;
}

TEST(BmpDecoder, RowOrderFollowsTheSignOfTheHeight) {
    // Two 24-bit rows of two pixels: stored first red/green, then blue/white (padded to 8).
    const auto rows = {0x00u, 0x00u, 0xFFu, 0x00u, 0xFFu, 0x00u, 0u, 0u,
                       0xFFu, 0x00u, 0x00u, 0xFFu, 0xFFu, 0xFFu, 0u, 0u};
    // Both bitmaps carry identical pixel bytes and differ in nothing but the sign of the height,
    // so a swapped result can come from row order alone.
    ByteBuilder topDown = infoHeader(40, 2, -2, 24);
    topDown.raw(rows);
    ByteBuilder bottomUp = infoHeader(40, 2, 2, 24);
    bottomUp.raw(rows);

    const DecodeResult down = decodeBmp(withFileHeader(topDown, 40));
    ASSERT_TRUE(down.ok()) << down.error;
    EXPECT_TRUE(samePicture(picture(2, 2, {Red, Green, Blue, White}), down.image));
    const DecodeResult up = decodeBmp(withFileHeader(bottomUp, 40));
    ASSERT_TRUE(up.ok()) << up.error;
    EXPECT_TRUE(samePicture(picture(2, 2, {Blue, White, Red, Green}), up.image));
}

// One row of two pixels and the masks that interpret it. A five-bit field at its maximum must
// widen to 255: 0x03FF read as 5-5-5 has green 31 and blue 31 and gives 0xFF00FFFF.
struct BitFieldCase {
    const char* name;
    std::uint32_t headerSize;
    int bpp;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks; // in the header (V4+) or after it (40)
    // Raw stored values, written as 16 or 32 bits depending on `bpp`.
    std::uint32_t pixels[2];
    std::uint32_t expected[2];
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of dumping the struct's bytes.
void PrintTo(const BitFieldCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const BitFieldCase BitFieldCases[] = {
    {"rgb32_ignores_high_byte", 40, 32, 0, {}, {0x12FF0000, 0x80000000}, {Red, Black}},
    {"bitfields32_swapped", 40, 32, 3, {0xFF, 0xFF00, 0xFF0000}, {0xFF, 0xFF0000}, {Red, Blue}},
    {"v4_bitfields32_alpha", 108, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
     {0x80FF0000, 0x000000FF}, {0x80FF0000, 0x000000FF}},
    {"v4_alpha_all_zero_is_opaque", 108, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
     {0x00FF0000, 0x000000FF}, {Red, Blue}},
    {"v4_rgb32_alpha_mask_ignored", 108, 32, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
     {0x00FF0000, 0x400000FF}, {Red, Blue}},
    {"alphabitfields32", 40, 32, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
     {0x40FF0000, 0xFF00FF00}, {0x40FF0000, Green}},
    {"rgb16_is_555", 40, 16, 0, {}, {0x7C00, 0x03FF}, {Red, 0xFF00FFFF}},
    {"bitfields16_565", 40, 16, 3, {0xF800, 0x07E0, 0x001F}, {0xF800, 0x07E0}, {Red, Green}},
    {"v5_16bit_alpha_bit", 124, 16, 3, {0x7C00, 0x03E0, 0x001F, 0x8000},
     {0x801F, 0x7C00}, {Blue, 0x00FF0000}},
};
// clang-format on

class BmpBitFields : public ::testing::TestWithParam<BitFieldCase> {};

TEST_P(BmpBitFields, MasksDecideColoursAndAlpha) {
    const BitFieldCase& c = GetParam();
    ByteBuilder dib = infoHeader(c.headerSize, 2, 1, c.bpp, c.compression);
    if (c.headerSize > 40)
        setMasks(dib, c.masks);
    else
        for (std::uint32_t m : c.masks)
            dib.u32(m);
    // Taken after the masks are placed, since masks behind a 40-byte header push the pixels back:
    // three masks give 52, four give 56, while a V4 header with its masks inside stays at 108.
    const std::uint32_t offset = std::uint32_t(dib.bytes.size());
    // Two 16-bit pixels fill exactly four bytes, so the row needs no padding at either depth.
    for (std::uint32_t px : c.pixels)
        c.bpp == 16 ? dib.u16(px) : dib.u32(px);

    const DecodeResult result = decodeBmp(withFileHeader(dib, offset));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_TRUE(samePicture(picture(2, 1, {c.expected[0], c.expected[1]}), result.image));
    // A packed DIB has no offset field, so here the decoder must work out from the header and
    // masks where the pixels start, and must reach the same picture.
    const DecodeResult packed = decodeDib(dib.bytes);
    ASSERT_TRUE(packed.ok()) << packed.error;
    EXPECT_TRUE(samePicture(result.image, packed.image));
}

// The case name becomes part of the test name, so it must be unique within the table and use
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bmp, BmpBitFields, ::testing::ValuesIn(BitFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpDecoder, Rle8CodesPlacePixelsAndLeaveSkippedOnesClear) {
    ByteBuilder dib = infoHeader(40, 6, 4, 8, 1, 4);
    appendPalette(dib, {Black, Red, Green, Blue});
    const auto offset = std::uint32_t(dib.bytes.size());
    // Rows are coded from the bottom up, so this line fills the last row of the expected picture.
    // The literal's three bytes are padded to an even count before the end-of-line code 0, 0.
    dib.raw({3, 1, 0, 3, 2, 3, 2, 0, 0, 0}); // 3 red, literal green blue green (+pad), EOL
    // After two blues the position is x = 2 in the second row; the delta moves it to x = 3 in the
    // third, where the green lands. The pixels passed over stay transparent instead of taking
    // palette entry 0, which is Black.
    dib.raw({2, 3, 0, 2, 1, 1, 1, 2, 0, 0}); // 2 blue, delta (+1, +1), 1 green, EOL
    dib.raw({6, 1, 0, 1});                   // 6 red, end of bitmap

    const DecodeResult result = decodeBmp(withFileHeader(dib, offset));
    ASSERT_TRUE(result.ok()) << result.error;
    // clang-format off
    const Image expected = picture(6, 4, {Red,   Red,   Red,   Red,   Red,   Red,
                                          Clear, Clear, Clear, Green, Clear, Clear,
                                          Blue,  Blue,  Clear, Clear, Clear, Clear,
                                          Red,   Red,   Red,   Green, Blue,  Green});
    // clang-format on
    EXPECT_TRUE(samePicture(expected, result.image));
}

TEST(BmpDecoder, Rle4RunsAlternateNibbles) {
    ByteBuilder dib = infoHeader(40, 6, 2, 4, 2, 4);
    appendPalette(dib, {Black, Red, Green, Blue});
    const auto offset = std::uint32_t(dib.bytes.size());
    dib.raw({5, 0x12, 0, 0});          // red green red green red, EOL
    // Three nibbles take two bytes, already an even count, so no pad byte follows as it does in
    // the 8-bit literal. The low nibble of 0x20 is unused.
    dib.raw({0, 3, 0x31, 0x20, 0, 1}); // literal blue red green, end of bitmap

    const DecodeResult result = decodeBmp(withFileHeader(dib, offset));
    ASSERT_TRUE(result.ok()) << result.error;
    // clang-format off
    const Image expected = picture(6, 2, {Blue, Red,   Green, Clear, Clear, Clear,
                                          Red,  Green, Red,   Green, Red,   Clear});
    // clang-format on
    EXPECT_TRUE(samePicture(expected, result.image));
}

TEST(BmpDecoder, PackedDibUsesColoursUsedAndBlackBeyondThePalette) {
    // Two colours used means an 8-byte table, so the pixels start at 48 rather than behind a full
    // 256-entry table of 1024 bytes. Index 5 lies outside the table and must come out black; the
    // last byte is row padding.
    ByteBuilder dib = infoHeader(40, 3, 1, 8, 0, 2);
    appendPalette(dib, {Green, Blue});
    dib.raw({1, 0, 5, 0});
    const DecodeResult result = decodeDib(dib.bytes);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_TRUE(samePicture(picture(3, 1, {Blue, Green, Black}), result.image));
}

TEST(BmpDecoder, NonsenseFileOffsetFallsBackToTheNaturalLayout) {
    ByteBuilder dib = infoHeader(40, 1, 1, 24);
    dib.raw({0, 0, 0xFF, 0});
    std::vector<std::uint8_t> file = withFileHeader(dib, 40);
    // Bytes 10 to 13 hold the pixel offset; 0xFFFFFFFF points far past the end, so the decoder
    // must take the pixels from directly behind the header.
    file[10] = file[11] = file[12] = file[13] = 0xFF;
    const DecodeResult result = decodeBmp(file);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.image.pixels[0], Red);
}

// A 4-colour 8-bit picture whose file offset points at its third palette entry: the pixels
// overlap the table, and the table still gives all four colours.
TEST(BmpDecoder, PixelOffsetInsideThePaletteKeepsTheWholePalette) {
    ByteBuilder dib = infoHeader(40, 4, 1, 8, 0, 4);
    appendPalette(dib, {Red, Green, 0x000302, 0x000103});
    // Counted from the start of the DIB, so the file stores 14 + 48 = 62. The DIB ends at byte 56,
    // which leaves 8 bytes from there, enough for the single 4-byte row.
    const std::uint32_t intoTheTable = 40 + 2 * 4;
    const DecodeResult result = decodeBmp(withFileHeader(dib, intoTheTable));
    ASSERT_TRUE(result.ok()) << result.error;
    // The pixel bytes are the third entry's 02 03 00 00: the third, the fourth, the first twice.
    EXPECT_TRUE(samePicture(picture(4, 1, {0xFF000302, 0xFF000103, Red, Red}), result.image));
}

// Holds the DIB without a file header so that the test can try the same bytes packed and as a
// file.
struct BadBmp {
    const char* name;
    ByteBuilder dib;
};

void PrintTo(const BadBmp& c, std::ostream* os) {
    *os << c.name;
}

ByteBuilder cut(ByteBuilder b, std::size_t size) {
    b.bytes.resize(size);
    return b;
}

// Zero bytes stand in for pixels. A 2 × 2 picture at 24 or 32 bits needs 16 bytes, so with 64
// present a refusal must come from the header and not from missing data.
ByteBuilder withPixels(ByteBuilder b, std::size_t count) {
    b.zeros(count);
    return b;
}

// Appends the masks where a 40-byte header expects them, directly behind it, followed by ample
// pixel data. That leaves the masks themselves, or the depth they are used with, as the reason to
// refuse.
ByteBuilder withMasks(ByteBuilder b, std::initializer_list<std::uint32_t> masks) {
    for (std::uint32_t m : masks)
        b.u32(m);
    return withPixels(b, 64);
}

// clang-format off
const BadBmp BadBmps[] = {
    {"dimension_bomb", withPixels(infoHeader(40, 60000, 60000, 24), 64)},
    {"large_but_allowed_without_data", withPixels(infoHeader(40, 30000, 6000, 24), 100)},
    {"zero_width", withPixels(infoHeader(40, 0, 5, 24), 64)},
    {"most_negative_height", withPixels(infoHeader(40, 5, int(0x80000000u), 24), 64)},
    {"header_too_large", withPixels(infoHeader(200, 2, 2, 24), 64)},
    {"truncated_header", cut(infoHeader(40, 2, 2, 24), 20)},
    {"no_pixels", infoHeader(40, 2, 2, 24)},
    {"odd_bit_depth", withPixels(infoHeader(40, 2, 2, 7), 64)},
    {"rle8_at_4_bits", withPixels(infoHeader(40, 2, 2, 4, 1), 64)},
    {"bitfields_at_24_bits", withMasks(infoHeader(40, 2, 2, 24, 3), {0xFF, 0xFF00, 0xFF0000})},
    {"split_mask", withMasks(infoHeader(40, 2, 2, 32, 3), {0xF0F0, 0xFF0000, 0xFF})},
    {"embedded_jpeg", withPixels(infoHeader(40, 2, 2, 24, 4), 64)},
    {"palette_cut_short", withPixels(infoHeader(40, 2, 2, 8, 0, 256), 10)},
    {"rle_stream_cut", infoHeader(40, 4, 4, 8, 1, 1).raw({0, 0, 0, 0, 4, 0, 0, 0})},
};
// clang-format on

class BmpRefuses : public ::testing::TestWithParam<BadBmp> {};

TEST_P(BmpRefuses, BadHeadersAndBombs) {
    const ByteBuilder& dib = GetParam().dib;
    // Checks the message rather than ok(), so a refusal without an explanation fails too.
    EXPECT_FALSE(decodeDib(dib.bytes).error.empty());
    // A file offset past the end is ignored, so the file decodes like the packed DIB.
    EXPECT_FALSE(decodeBmp(withFileHeader(dib, std::uint32_t(dib.bytes.size()))).error.empty());
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpRefuses, ::testing::ValuesIn(BadBmps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpDecoder, RefusesOtherData) {
    // The signature is right, but the data ends inside the 14-byte file header.
    const std::vector<std::uint8_t> tooShort = {'B', 'M', 0};
    EXPECT_FALSE(decodeBmp(tooShort).ok());
    EXPECT_FALSE(decodeBmp({}).ok());
    EXPECT_FALSE(decodeDib({}).ok());
    // At 16 bytes this is longer than a file header, but it does not begin with "BM".
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10,
                                           0,    0,   0,   0,   0,  0,  0,  0};
    EXPECT_FALSE(decodeBmp(png).ok());
}

class BmpEncoder : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(BmpEncoder, PackedDibAndFileRoundTrip) {
    const auto [width, height] = GetParam();
    const Image source = makePattern(Pattern::TrueColour, width, height);
    const std::vector<std::uint8_t> dib = encodePackedDib(source);
    // Rows are rounded up to a multiple of four bytes: width 37 takes 111 bytes and is stored as
    // 112.
    const std::size_t stride = (width * 3 + 3) / 4 * 4;
    // An assertion, not an expectation, because the lines below index into `dib`.
    ASSERT_EQ(dib.size(), 40 + stride * height);
    EXPECT_EQ(dib[0], 40); // the header size: no colour table follows
    EXPECT_EQ(dib[14], 24);
    // Bottom-up: the first stored pixel is the bottom-left one (BGR order).
    EXPECT_EQ(dib[40 + 2], std::uint8_t(source.row(height - 1)[0] >> 16));
    const DecodeResult fromDib = decodeDib(dib);
    ASSERT_TRUE(fromDib.ok()) << fromDib.error;
    EXPECT_TRUE(samePicture(source, fromDib.image));

    const std::vector<std::uint8_t> file = encodeBmpFile(source);
    ASSERT_EQ(file.size(), 14 + dib.size());
    EXPECT_EQ(file[0], 'B');
    // Three of the four little-endian size bytes are enough here: the largest case, 37 × 23, makes
    // a file of 54 + 112 × 23 = 2630 bytes.
    EXPECT_EQ(file[2] | (file[3] << 8) | (file[4] << 16), int(file.size()));
    EXPECT_EQ(file[10], 54);
    const DecodeResult fromFile = decodeBmp(file);
    ASSERT_TRUE(fromFile.ok()) << fromFile.error;
    EXPECT_TRUE(samePicture(source, fromFile.image));
}

// A round trip cannot reveal a mistake that encoder and decoder share, so an independent reader
// judges the file as well.
TEST_P(BmpEncoder, AnotherReaderSeesTheSamePicture) {
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const auto [width, height] = GetParam();
    const Image source = makePattern(Pattern::TrueColour, width, height);
    TempDir dir;
    EXPECT_TRUE(
        samePicture(source, readWithConvert(dir, encodeBmpFile(source), "BMP", width, height)));
}

// Widths 1, 2, 3 and 4 need 1, 2, 3 and 0 padding bytes per row, which covers every possible
// padding.
INSTANTIATE_TEST_SUITE_P(Sizes, BmpEncoder,
                         ::testing::Values(std::pair(1, 1), std::pair(2, 3), std::pair(3, 2),
                                           std::pair(4, 4), std::pair(5, 7), std::pair(37, 23)));

TEST(BmpEncoder, DropsAlphaAndRefusesNullPictures) {
    // Alpha 0x40 has no place in 24 bits, so the pixel must return opaque with its colour bytes
    // unchanged, not blended or premultiplied.
    Image source(2, 1, 0x40123456);
    const DecodeResult decoded = decodeDib(encodePackedDib(source));
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.image.pixels[0], 0xFF123456u);
    // A null picture yields an empty vector, not a header without pixels.
    EXPECT_TRUE(encodePackedDib(Image()).empty());
    EXPECT_TRUE(encodeBmpFile(Image()).empty());
}

} // namespace
} // namespace slidora::imaging::test
