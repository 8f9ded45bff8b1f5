// A reduced decode of an uncompressed bitmap file reads its rows straight into the shrink:
// the picture equals the whole decode scaled to the same size, whatever the depth, row
// order, padding or layout, while no buffer near the size of the file or the picture is
// ever allocated. Bad files fail as the whole decode fails.

#include "imaging/codecs/bmpcodec.h"
#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/scale.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>

// The largest single allocation made on this thread while a LargestAllocation is alive: the
// replaced global operator new tells whether a decode ever held a whole file or picture.
namespace {
thread_local bool gTracking = false;
thread_local std::size_t gLargest = 0;

void* allocate(std::size_t size) {
    if (gTracking)
        gLargest = std::max(gLargest, size);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace slidora::imaging::test {
namespace {

class LargestAllocation {
public:
    LargestAllocation() {
        gLargest = 0;
        gTracking = true;
    }
    ~LargestAllocation() { gTracking = false; }
    std::size_t bytes() const { return gLargest; }
};

/// Far below any whole file or full picture of the cases, well above a few rows.
constexpr std::size_t RowBuffersOnly = 128 * 1024;

struct Layout {
    int bpp = 24;              ///< 1, 4, 8 (colour table), 16 (5-6-5 bit fields), 24, 32
    bool topDown = false;      ///< negative height
    bool fileHeader = true;    ///< false: a packed DIB
    std::uint32_t gap = 0;     ///< bytes between colour table and pixels (files only)
    bool padLastRow = true;    ///< false: the file ends with the last row's pixels
    bool alphaMask = false;    ///< 32-bit alpha bit fields: not for streaming
    std::uint8_t spare = 0x5A; ///< the unused byte of 32-bit BI_RGB pixels
};

std::vector<std::uint32_t> colourTable(const Image& image, int bpp) {
    std::vector<std::uint32_t> table;
    for (std::uint32_t px : image.pixels)
        if (std::find(table.begin(), table.end(), px) == table.end())
            table.push_back(px);
    EXPECT_LE(table.size(), std::size_t(1) << bpp);
    return table;
}

std::uint32_t storedPixel(std::uint32_t px, const Layout& layout) {
    const std::uint32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    if (layout.bpp == 16)
        return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    if (layout.bpp == 32 && !layout.alphaMask)
        return (px & 0xFFFFFF) | std::uint32_t(layout.spare) << 24;
    return px;
}

void appendRow(ByteBuilder& out, const std::uint32_t* row, int width, const Layout& layout,
               const std::vector<std::uint32_t>& table) {
    const std::size_t start = out.bytes.size();
    if (layout.bpp <= 8) {
        std::vector<std::uint8_t> packed((std::size_t(width) * layout.bpp + 7) / 8, 0);
        for (int x = 0; x < width; ++x) {
            const auto index =
                unsigned(std::find(table.begin(), table.end(), row[x]) - table.begin());
            const std::size_t bit = std::size_t(x) * layout.bpp;
            packed[bit / 8] |= std::uint8_t(index << (8 - layout.bpp - bit % 8));
        }
        out.bytes.insert(out.bytes.end(), packed.begin(), packed.end());
    } else {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = storedPixel(row[x], layout);
            layout.bpp == 16 ? out.u16(v) : layout.bpp == 24 ? out.u16(v).u8(v >> 16) : out.u32(v);
        }
    }
    while ((out.bytes.size() - start) % 4)
        out.u8(0);
}

/// A BMP file (or packed DIB) of `image` with a 40-byte info header.
std::vector<std::uint8_t> writeBitmap(const Image& image, const Layout& layout) {
    const std::vector<std::uint32_t> table =
        layout.bpp <= 8 ? colourTable(image, layout.bpp) : std::vector<std::uint32_t>{};
    const std::uint32_t compression = layout.alphaMask ? 6 : layout.bpp == 16 ? 3 : 0;
    ByteBuilder dib;
    dib.u32(40).u32(std::uint32_t(image.width));
    dib.u32(std::uint32_t(layout.topDown ? -image.height : image.height)).u16(1).u16(layout.bpp);
    dib.u32(compression).u32(0).u32(2835).u32(2835).u32(std::uint32_t(table.size())).u32(0);
    if (layout.bpp == 16)
        dib.u32(0xF800).u32(0x07E0).u32(0x001F);
    if (layout.alphaMask)
        dib.u32(0xFF0000).u32(0xFF00).u32(0xFF).u32(0xFF000000);
    for (std::uint32_t c : table)
        dib.u32(c & 0xFFFFFF);
    dib.zeros(layout.gap);
    const std::size_t pixelStart = dib.bytes.size();
    for (int k = 0; k < image.height; ++k)
        appendRow(dib, image.row(layout.topDown ? k : image.height - 1 - k), image.width, layout,
                  table);
    if (!layout.padLastRow)
        dib.bytes.resize(dib.bytes.size() -
                         (4 - (std::size_t(image.width) * layout.bpp / 8) % 4) % 4);
    if (!layout.fileHeader)
        return dib.bytes;
    ByteBuilder file;
    file.raw({'B', 'M'}).u32(std::uint32_t(14 + dib.bytes.size())).u32(0);
    file.u32(std::uint32_t(14 + pixelStart));
    file.bytes.insert(file.bytes.end(), dib.bytes.begin(), dib.bytes.end());
    return file.bytes;
}

constexpr DecodeRequest TileBox{80, 70};

struct ReducedCase {
    const char* name;
    Pattern pattern;
    int width, height;
    Layout layout;
    bool streams; ///< whether the rows may be read a few at a time
};

void PrintTo(const ReducedCase& c, std::ostream* os) {
    *os << c.name;
}

class BmpReducedDecode : public ::testing::TestWithParam<ReducedCase> {};

TEST_P(BmpReducedDecode, EqualsTheWholeDecodeScaled) {
    const ReducedCase& c = GetParam();
    const std::vector<std::uint8_t> bytes =
        writeBitmap(makePattern(c.pattern, c.width, c.height), c.layout);
    TempDir dir;
    const std::string path = dir.path(c.layout.fileHeader ? "picture.bmp" : "picture.dib").string();
    writeBytes(path, bytes);

    const DecodedPicture whole = decodeImageData(bytes, path);
    ASSERT_TRUE(whole.ok()) << whole.result.error;
    const PictureSize cover = coverSize(c.width, c.height, TileBox);
    const Image expected = scaleArea(whole.result.image, cover.width, cover.height);

    LargestAllocation largest;
    const DecodedPicture reduced = decodeImageFile(path, TileBox);
    ASSERT_TRUE(reduced.ok()) << reduced.result.error;
    EXPECT_EQ(reduced.format, ImageFormat::Bmp);
    EXPECT_EQ(reduced.fullWidth, c.width);
    EXPECT_EQ(reduced.fullHeight, c.height);
    EXPECT_TRUE(samePicture(expected, reduced.result.image, 1));
    if (c.streams) {
        EXPECT_LT(largest.bytes(), RowBuffersOnly) << "file " << bytes.size() << " bytes";
    }
}

// Widths give every row padding from none to three bytes; the pictures are large enough
// that holding the file or the picture shows in the largest allocation.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Bmp, BmpReducedDecode, ::testing::Values(
    ReducedCase{"rgb24_bottom_up_odd_width", Pattern::TrueColour, 1203, 901, {24}, true},
    ReducedCase{"rgb24_top_down", Pattern::TrueColour, 1000, 750, {24, true}, true},
    ReducedCase{"rgb24_last_row_unpadded", Pattern::Grey, 1001, 600, {.padLastRow = false}, true},
    ReducedCase{"rgb32_top_down_spare_byte_ignored", Pattern::TrueColour, 1000, 750,
                {32, true}, true},
    ReducedCase{"rgb32_bottom_up", Pattern::TrueColour, 777, 700, {32}, true},
    ReducedCase{"palette8_odd_width", Pattern::Colours40, 1001, 799, {8}, true},
    ReducedCase{"palette8_top_down_gap_before_pixels", Pattern::Colours40, 1202, 901,
                {8, true, true, 100}, true},
    ReducedCase{"palette4_top_down", Pattern::Colours16, 1501, 751, {4, true}, true},
    ReducedCase{"mono_packed_dib", Pattern::Mono, 2001, 1001, {1, false, false}, true},
    ReducedCase{"bitfields565_bottom_up", Pattern::TrueColour, 1203, 901, {16}, true},
    ReducedCase{"alpha_bitfields_decoded_whole", Pattern::Alpha, 300, 200,
                {.bpp = 32, .alphaMask = true}, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct BadCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::uint8_t> headerOnly(int width, int height, std::size_t pixelBytes) {
    ByteBuilder b;
    b.raw({'B', 'M'}).u32(std::uint32_t(54 + pixelBytes)).u32(0).u32(54);
    b.u32(40).u32(std::uint32_t(width)).u32(std::uint32_t(height)).u16(1).u16(24);
    b.u32(0).u32(0).u32(2835).u32(2835).u32(0).u32(0).zeros(pixelBytes);
    return b.bytes;
}

std::vector<std::uint8_t> cutShort(std::vector<std::uint8_t> bytes, std::size_t by) {
    bytes.resize(bytes.size() - by);
    return bytes;
}

class BmpReducedRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(BmpReducedRefuses, AsTheWholeDecodeDoesWithoutLargeBuffers) {
    const BadCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.path("bad.bmp").string();
    writeBytes(path, c.bytes);
    const std::string expected = decodeImageData(c.bytes, path).result.error;
    ASSERT_FALSE(expected.empty());
    for (const DecodeRequest& request : {TileBox, DecodeRequest{}}) {
        LargestAllocation largest;
        const DecodedPicture picture = decodeImageFile(path, request);
        EXPECT_FALSE(picture.ok());
        EXPECT_EQ(picture.result.error, expected);
        EXPECT_LE(largest.bytes(), std::max(c.bytes.size(), RowBuffersOnly));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bmp, BmpReducedRefuses, ::testing::Values(
    BadCase{"pixels_cut_short",
            cutShort(writeBitmap(makePattern(Pattern::TrueColour, 1203, 901), {24}), 4000)},
    BadCase{"last_row_missing_a_pixel",
            cutShort(writeBitmap(makePattern(Pattern::Grey, 201, 100), {.padLastRow = false}), 1)},
    BadCase{"dimension_bomb", headerOnly(60000, 60000, 64)},
    BadCase{"allowed_size_without_pixels", headerOnly(20000, 10000, 100)}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
} // namespace slidora::imaging::test
