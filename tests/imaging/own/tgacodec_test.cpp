// TGA layouts ImageMagick does not write (right-to-left rows, colour maps with a first
// index, 15/16-bit values, extension areas, packets across rows), bad headers and bombs, and
// the content sniffing heuristics.

#include "imaging/codecs/tgacodec.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace slidora::imaging::test {
namespace {

// Pixels are 0xAARRGGBB. A TGA file stores the bytes in the opposite order, which u32() produces
// directly and bgr() produces without alpha.
constexpr std::uint32_t Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF;
constexpr std::uint32_t White = 0xFFFFFFFF, Black = 0xFF000000;

// The defaults describe a 1 × 1 raw true-colour picture of 24 bits. Types 1, 2 and 3 are mapped,
// true colour and grey; adding 8 makes them run length encoded. The descriptor's low four bits
// count attribute bits, 0x10 means right to left and 0x20 top to bottom. Initialisers must keep
// the member order.
struct TgaFields {
    int idLength = 0;
    int mapType = 0;
    int type = 2;
    int mapFirst = 0;
    int mapLength = 0;
    int mapBits = 0;
    int width = 1;
    int height = 1;
    int depth = 24;
    int descriptor = 0;
};

// The fixed part is 18 bytes, followed at once by idLength zero bytes. A colour map or pixels
// appended by a test therefore start at 18 + idLength.
ByteBuilder tgaHeader(const TgaFields& f) {
    ByteBuilder b;
    b.u8(f.idLength).u8(f.mapType).u8(f.type).u16(f.mapFirst).u16(f.mapLength).u8(f.mapBits);
    b.u16(0).u16(0).u16(f.width).u16(f.height).u8(f.depth).u8(f.descriptor);
    b.zeros(f.idLength);
    return b;
}

// Drops the alpha byte and stores Red as 00 00 FF. It returns the builder, so calls can be nested,
// the innermost writing first.
ByteBuilder& bgr(ByteBuilder& b, std::uint32_t colour) {
    return b.u8(colour & 0xFF).u8((colour >> 8) & 0xFF).u8((colour >> 16) & 0xFF);
}

// Pixels are listed in display order from the top left, whatever order the file stores them in,
// and must not outnumber width × height.
Image picture(int width, int height, const std::vector<std::uint32_t>& pixels) {
    Image image(width, height);
    std::copy(pixels.begin(), pixels.end(), image.pixels.begin());
    return image;
}

// The check does not stop the test: on failure the message is recorded and the returned image is
// still compared.
Image decoded(const ByteBuilder& file) {
    const DecodeResult result = decodeTga(file.bytes);
    EXPECT_TRUE(result.ok()) << result.error;
    return result.image;
}

struct OriginCase {
    int descriptor;
    std::vector<std::uint32_t> expected;
};

class TgaOrigin : public ::testing::TestWithParam<OriginCase> {};

// The stored order is fixed at red, green, blue, white, and only the descriptor changes. With 0x00
// the first row stored is the bottom one, so red and green end up below blue and white. With 0x10
// the rows also run right to left, which puts red in the bottom right corner.
TEST_P(TgaOrigin, DescriptorBitsPlaceTheFirstStoredPixel) {
    ByteBuilder file = tgaHeader({.width = 2, .height = 2, .descriptor = GetParam().descriptor});
    for (std::uint32_t c : {Red, Green, Blue, White})
        bgr(file, c);
    EXPECT_TRUE(samePicture(picture(2, 2, GetParam().expected), decoded(file)));
}

INSTANTIATE_TEST_SUITE_P(Tga, TgaOrigin,
                         ::testing::Values(OriginCase{0x00, {Blue, White, Red, Green}},
                                           OriginCase{0x20, {Red, Green, Blue, White}},
                                           OriginCase{0x10, {White, Blue, Green, Red}},
                                           OriginCase{0x30, {Green, Red, White, Blue}}));

// The two expected colours belong to indices 10 and 11. Entries of 15 and 16 bits are
// little-endian: 00 7C is 0x7C00, five full red bits with the top bit clear. That is opaque red in
// bits15, but 0x00FF0000 in bits16_alpha_bit, where the descriptor declares one attribute bit.
struct MapCase {
    const char* name;
    int entryBits;
    int descriptor;
    std::vector<std::uint8_t> entryBytes; // two entries
    std::uint32_t expected[2];
};

void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.name;
}

class TgaColourMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(TgaColourMap, EntriesStartAtTheFirstIndex) {
    const MapCase& c = GetParam();
    // The three ID bytes move the colour map to offset 21, so a decoder that ignores the ID length
    // reads wrong entries.
    ByteBuilder file = tgaHeader({.idLength = 3,
                                  .mapType = 1,
                                  .type = 1,
                                  .mapFirst = 10,
                                  .mapLength = 2,
                                  .mapBits = c.entryBits,
                                  .width = 4,
                                  .depth = 8,
                                  .descriptor = 0x20 | c.descriptor});
    file.bytes.insert(file.bytes.end(), c.entryBytes.begin(), c.entryBytes.end());
    // Only 10 and 11 lie in the map. Index 12 is past its end and 3 is before its first entry;
    // both must come out black rather than fail or read outside the map.
    file.raw({10, 11, 12, 3});
    EXPECT_TRUE(
        samePicture(picture(4, 1, {c.expected[0], c.expected[1], Black, Black}), decoded(file)));
}

// clang-format off
const MapCase MapCases[] = {
    {"bits24", 24, 0, {0, 0xFF, 0, 0xFF, 0, 0}, {Green, Blue}},
    {"bits32_alpha", 32, 8, {0, 0, 0xFF, 0x80, 0xFF, 0, 0, 0xFF}, {0x80FF0000, Blue}},
    {"bits32_no_attribute_bits", 32, 0, {0, 0, 0xFF, 0x80, 0xFF, 0, 0, 0}, {Red, Blue}},
    {"bits15", 15, 0, {0x00, 0x7C, 0x1F, 0x80}, {Red, Blue}},
    {"bits16_alpha_bit", 16, 1, {0x00, 0x7C, 0x1F, 0x80}, {0x00FF0000, Blue}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Tga, TgaColourMap, ::testing::ValuesIn(MapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 0x7C00 is red with the top bit clear and 0x801F is blue with it set. Blue is opaque either way,
// so only the first pixel changes with the declaration.
TEST(TgaDecoder, SixteenBitPixelsUseTheAlphaBitOnlyWhenDeclared) {
    for (int attributes : {0, 1}) {
        ByteBuilder file = tgaHeader({.width = 2, .depth = 16, .descriptor = attributes});
        file.u16(0x7C00).u16(0x801F);
        const std::uint32_t first = attributes ? 0x00FF0000 : Red;
        EXPECT_TRUE(samePicture(picture(2, 1, {first, Blue}), decoded(file))) << attributes;
    }
}

TEST(TgaDecoder, GreyWithAlpha) {
    ByteBuilder file = tgaHeader({.type = 3, .width = 2, .depth = 16, .descriptor = 8});
    // Each pixel is a grey byte followed by its alpha: 80 FF gives 0xFF808080 and FF 40 gives
    // 0x40FFFFFF.
    file.raw({0x80, 0xFF, 0xFF, 0x40});
    EXPECT_TRUE(samePicture(picture(2, 1, {0xFF808080, 0x40FFFFFF}), decoded(file)));
}

TEST(TgaDecoder, RlePacketsMayRunAcrossRows) {
    ByteBuilder run = tgaHeader({.type = 10, .width = 3, .height = 2, .descriptor = 0x20});
    // A packet stores its count minus one in the low seven bits, and the top bit marks a run. So
    // 0x80 | 3 is a run of four and the plain 1 below announces two raw pixels, six in all for 3 ×
    // 2.
    bgr(run.u8(0x80 | 3), Red);       // four red: the first row and one of the second
    bgr(bgr(run.u8(1), Green), Blue); // two raw pixels end the second row
    EXPECT_TRUE(samePicture(picture(3, 2, {Red, Red, Red, Red, Green, Blue}), decoded(run)));
}

/// A 32-bit picture with attribute bits 8, a TGA 2.0 extension area declaring the alpha
/// type, and the footer pointing at it.
ByteBuilder withExtensionArea(int alphaType, std::uint32_t pixel) {
    // 0x28 combines top-to-bottom rows with eight attribute bits.
    ByteBuilder file = tgaHeader({.depth = 32, .descriptor = 0x28});
    file.u32(pixel);
    // Must be taken before the area is written, since the footer stores this offset: 18 header
    // bytes plus one 4-byte pixel make 22.
    const auto extension = std::uint32_t(file.bytes.size());
    // The area is 495 bytes: its own size in two, 492 zeros, and the alpha type as the very last
    // byte.
    file.u16(495).zeros(492).u8(alphaType);
    // The footer starts here and must be the file's last 26 bytes: two 4-byte offsets, the second
    // zero for no developer area, then 18 bytes of signature.
    file.u32(extension).u32(0);
    for (char ch : std::string("TRUEVISION-XFILE."))
        file.u8(ch);
    // The loop over the string leaves out its terminating zero, which is part of the signature.
    file.u8(0);
    return file;
}

// The descriptor declares eight attribute bits in all four files, so the alpha type alone makes
// the difference. In the premultiplied case red 0x40 is divided by alpha 0x80: 64 × 255 / 128 is
// 127.5, rounded to 0x80.
TEST(TgaDecoder, ExtensionAreaDecidesWhatTheAttributeBitsMean) {
    EXPECT_EQ(decoded(withExtensionArea(3, 0x80FF0000)).pixels[0], 0x80FF0000u); // straight
    EXPECT_EQ(decoded(withExtensionArea(0, 0x80FF0000)).pixels[0], Red);         // no alpha
    EXPECT_EQ(decoded(withExtensionArea(2, 0x80FF0000)).pixels[0], Red);         // undefined
    EXPECT_EQ(decoded(withExtensionArea(4, 0x80400000)).pixels[0], 0x80800000u); // premultiplied
}

// Many writers leave the attribute bits at 0 in 32-bit pictures with alpha, stored or run
// length encoded.
TEST(TgaDecoder, FourthByteOfTrueColourIsAlphaWithoutAttributeBits) {
    for (int type : {2, 10}) {
        ByteBuilder file = tgaHeader({.type = type, .width = 3, .depth = 32, .descriptor = 0x20});
        // The encoded form is a raw packet of two pixels and then a run of one, so alpha is
        // checked through both packet kinds. The middle pixel must stay fully transparent, because
        // other pixels have nonzero alpha.
        if (type == 10) file.u8(0x01).u32(0x80FF0000).u32(0x00000000).u8(0x80).u32(0xFF0000FF);
        else file.u32(0x80FF0000).u32(0x00000000).u32(0xFF0000FF);
        EXPECT_TRUE(samePicture(picture(3, 1, {0x80FF0000, 0, Blue}), decoded(file))) << type;
    }
}

// Here the descriptor does declare eight alpha bits, yet both pixels have alpha 0. Taken literally
// the picture would be invisible, so the colours are expected as opaque.
TEST(TgaDecoder, AlphaThatIsAllZeroMeansOpaque) {
    ByteBuilder file = tgaHeader({.width = 2, .depth = 32, .descriptor = 8});
    file.u32(0x00FF0000).u32(0x000000FF);
    EXPECT_TRUE(samePicture(picture(2, 1, {Red, Blue}), decoded(file)));
}

// The table of these cases serves both the decoder's refusals and the sniffing test, which picks
// out exceptions by name.
struct BadTga {
    const char* name;
    ByteBuilder file;
};

void PrintTo(const BadTga& c, std::ostream* os) {
    *os << c.name;
}

// Shortens a copy of the file. id_past_the_end announces 200 ID bytes, needing 218 with the
// header, but keeps only 30.
ByteBuilder cut(ByteBuilder b, std::size_t size) {
    b.bytes.resize(size);
    return b;
}

ByteBuilder padded(ByteBuilder b, std::size_t count) {
    b.zeros(count);
    return b;
}

// clang-format off
const BadTga BadTgas[] = {
    {"short_header", ByteBuilder().zeros(17)},
    {"no_image_data", padded(tgaHeader({.type = 0}), 16)},
    {"huffman_type", padded(tgaHeader({.type = 32}), 16)},
    {"mapped_without_map", padded(tgaHeader({.type = 1, .depth = 8}), 16)},
    {"odd_depth", padded(tgaHeader({.depth = 12}), 16)},
    {"zero_width", padded(tgaHeader({.width = 0}), 16)},
    {"dimension_bomb", padded(tgaHeader({.width = 65535, .height = 65535}), 64)},
    {"rle_bomb", padded(tgaHeader({.type = 10, .width = 20000, .height = 9000}), 100)},
    {"raw_bomb", padded(tgaHeader({.width = 20000, .height = 9000}), 100)},
    {"pixels_cut", padded(tgaHeader({.width = 4, .height = 4}), 47)},
    {"colour_map_cut", padded(tgaHeader({.mapType = 1, .type = 1, .mapLength = 256,
                                         .mapBits = 24, .depth = 8}), 100)},
    {"id_past_the_end", cut(tgaHeader({.idLength = 200}), 30)},
};
// clang-format on

class TgaRefuses : public ::testing::TestWithParam<BadTga> {};

// The counts are chosen against what the header demands. pixels_cut has 47 of 4 × 4 × 3 = 48
// bytes, and colour_map_cut has 100 of 256 × 3 = 768. In rle_bomb 100 bytes hold at most 25 run
// packets of 128 pixels, 3200 against 180 million.
TEST_P(TgaRefuses, BadHeadersAndBombs) {
    const DecodeResult result = decodeTga(GetParam().file.bytes);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.empty());
}

INSTANTIATE_TEST_SUITE_P(Tga, TgaRefuses, ::testing::ValuesIn(BadTgas),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TgaSniffing, AcceptsConsistentHeadersOnly) {
    EXPECT_TRUE(looksLikeTga(padded(tgaHeader({.width = 4, .height = 4}), 48).bytes));
    // The map takes 16 × 3 = 48 of the 60 bytes, leaving 12 for encoded pixels.
    EXPECT_TRUE(looksLikeTga(
        padded(tgaHeader({.mapType = 1, .type = 9, .mapLength = 16, .mapBits = 24, .depth = 8}), 60)
            .bytes));
    EXPECT_TRUE(looksLikeTga(padded(tgaHeader({.type = 11, .depth = 8}), 4).bytes));

    // Cut pixels and the bombs are left out, as nothing is required of the sniffer for them. A new
    // entry in BadTgas is checked here too unless its name contains "bomb", so the names matter.
    for (const BadTga& bad : BadTgas)
        if (std::string(bad.name) != "pixels_cut" &&
            std::string(bad.name).find("bomb") == std::string::npos) {
            EXPECT_FALSE(looksLikeTga(bad.file.bytes)) << bad.name;
        }
    // The explicit length of 18, a full TGA header, keeps the embedded zero bytes; without it the
    // first string would end after three characters.
    const std::string notTga[] = {
        std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0(\0\0\0", 18),
        std::string("\x0A\x05\x01\x08\0\0\0\0\x04\0\x02\0\0\0\0\0\0\0", 18),
        std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0", 18),
        std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01", 18),
        "Plain text, not a picture at all.",
    };
    for (const std::string& text : notTga)
        EXPECT_FALSE(looksLikeTga(
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
            << text;
    // Interleaving bits and alpha beyond 8 bits are never written in practice.
    EXPECT_FALSE(
        looksLikeTga(padded(tgaHeader({.width = 4, .height = 4, .descriptor = 0x40}), 48).bytes));
    // A 32-bit pixel has only eight bits left beside its 24 colour bits, so nine attribute bits
    // cannot fit.
    EXPECT_FALSE(looksLikeTga(padded(tgaHeader({.depth = 32, .descriptor = 9}), 48).bytes));
}

} // namespace
} // namespace slidora::imaging::test
