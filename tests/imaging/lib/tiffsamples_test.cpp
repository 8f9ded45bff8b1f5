// TIFF kinds that photographers and scanners write and libtiff's RGBA reader refuses or
// misreads: 12- to 32-bit grey, integer and floating-point grey and RGB, 16-bit CMYK and
// CIE L*a*b*. Each file is written with libtiff at test time, four quadrants of known samples.
#include "lib/fixtures.h"

#include "imaging/codecs/imagedecoder.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

namespace slidora::imaging::test {
namespace {

// One TIFF to write and the picture it has to decode to. writeTiff turns the fields into tags,
// packRow turns the quadrants into sample data, and the test compares the decoded pixels with
// `expected`. The cases fill this aggregate by position, so a new field belongs at the end with a
// default; anywhere else it would shift the values of the existing rows.
struct SampleCase {
    // Also becomes the suffix of the test's name, so it has to be unique and hold only letters,
    // digits and underscores.
    const char* name;
    std::uint16_t photometric;
    std::uint16_t bits;
    std::uint16_t format;
    std::uint16_t samples;
    // Each vector needs `samples` entries, an alpha sample included, because packRow indexes it up
    // to that count.
    std::array<std::vector<double>, 4> quadrants; ///< stored samples: TL, TR, BL, BR
    // Colours as 0xAARRGGBB in the same quadrant order. Floating-point grey outside 0 to 1 is
    // expected to be stretched over its own range: with samples -100, 155, 28 and -36 the range is
    // 255 wide, so 28 becomes 128 and -36 becomes 64.
    std::array<std::uint32_t, 4> expected;
    // Passed to closeColour; alpha has to match exactly whatever this says. lab8 allows 8, since
    // its stored a* and b* are whole units, 67 standing for 67.20.
    int tolerance = 1;
    bool separatePlanes = false;
    bool tiled = false;
    std::uint16_t compression = COMPRESSION_LZW;
    std::uint16_t extraSample = 0; ///< 0, or the kind of the sample after the colours
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a dump
// of the struct's bytes.
void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

// Not a multiple of the 16-pixel tiles or the 5-row strips, so the last ones are partial.
constexpr std::uint32_t Width = 20, Height = 12, Tile = 16, RowsPerStrip = 5;

// Index into both `quadrants` and `expected`, so the writer and the check agree on where the
// borders lie. They run at x = 10 and y = 6: pixel (12, 3) gives 1 and (3, 7) gives 2.
int quadrantAt(std::uint32_t x, std::uint32_t y) {
    return (y < Height / 2 ? 0 : 2) + (x < Width / 2 ? 0 : 1);
}

// Depths that putSample copies as whole bytes; the others go through its bit packer.
bool byteAligned(int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64; }

// The bit pattern of `v` as a float of 1 sign, `exponentBits` and `mantissaBits` bits; the
// tests only store 0 and powers of two.
std::uint32_t smallFloatBits(double v, int exponentBits, int mantissaBits) {
    // Zero has no exponent for ilogb to return; its pattern is all zero bits.
    if (v == 0) return 0;
    // 15 for the 5 exponent bits of a 16-bit float, 63 for the 7 bits of a 24-bit one.
    const int bias = (1 << (exponentBits - 1)) - 1;
    // A power of two has an empty mantissa, so the exponent is all there is to store: 0.5 as a
    // 16-bit float is (-1 + 15) << 10 = 0x3800. The sign is not stored either, so a negative value
    // would come out positive.
    return std::uint32_t(std::ilogb(v) + bias) << mantissaBits;
}

// Returns the sample's pattern in the low `bits` bits with the rest zero, which both ways of
// writing in putSample rely on.
std::uint64_t storedBits(double v, const SampleCase& c) {
    if (c.format == SAMPLEFORMAT_IEEEFP) {
        if (c.bits == 16) return smallFloatBits(v, 5, 10);
        if (c.bits == 24) return smallFloatBits(v, 7, 16);
        if (c.bits == 32) return std::bit_cast<std::uint32_t>(float(v));
        return std::bit_cast<std::uint64_t>(v);
    }
    // Going through a signed integer gives negative samples their two's complement form, and the
    // mask cuts it to the sample's depth: -128 at 8 bits becomes 0x80. 64 bits need their own mask
    // because shifting a 64-bit value by 64 is undefined.
    return std::uint64_t(std::int64_t(v)) & (c.bits == 64 ? ~0ull : (1ull << c.bits) - 1);
}

// Appends one sample in libtiff's in-memory form: native byte order for whole bytes, other
// depths packed most significant bit first.
void putSample(std::vector<std::uint8_t>& out, std::size_t& bitPosition, double v, const SampleCase& c) {
    const std::uint64_t value = storedBits(v, c);
    if (!byteAligned(c.bits)) {
        // `bitPosition` runs on from sample to sample, so a sample can start in the middle of a
        // byte. Two 12-bit samples of 2048 (0x800) fill three bytes: 80 08 00.
        for (int bit = c.bits - 1; bit >= 0; --bit, ++bitPosition) {
            // A new byte starts only on a byte boundary; it is zeroed, so just the one bits need
            // setting.
            if (bitPosition % 8 == 0) out.push_back(0);
            if (value >> bit & 1) out.back() |= std::uint8_t(0x80 >> (bitPosition % 8));
        }
        return;
    }
    std::uint8_t bytes[8];
    std::memcpy(bytes, &value, 8); // little-endian machines: the low bytes first
    // Takes only the low bytes that belong to the sample, three of the eight for a 24-bit one.
    out.insert(out.end(), bytes, bytes + c.bits / 8);
    bitPosition += c.bits;
}

// Columns [x0, x0 + width) of row y for one plane (all samples when contiguous).
std::vector<std::uint8_t> packRow(const SampleCase& c, std::uint32_t y, std::uint32_t x0,
                                  std::uint32_t width, int plane) {
    std::vector<std::uint8_t> row;
    // Starts at zero for each row because TIFF rows begin on a byte boundary. Twenty 3-bit pixels
    // take 60 bits, so the row is 8 bytes long and its last 4 bits stay zero.
    std::size_t bitPosition = 0;
    for (std::uint32_t x = x0; x < x0 + width; ++x) {
        // Tiles reach beyond the picture, and the clamp repeats the last column and row there: the
        // tile at x = 16 asks for columns up to 31, and those after 19 get the samples of column
        // 19.
        const std::vector<double>& pixel = c.quadrants[quadrantAt(std::min(x, Width - 1), std::min(y, Height - 1))];
        for (int s = 0; s < c.samples; ++s)
            if (!c.separatePlanes || s == plane) putSample(row, bitPosition, pixel[s], c);
    }
    return row;
}

bool writeSamples(TIFF* tif, const SampleCase& c) {
    // Separate planes take one pass over the whole picture for each sample. Contiguous data takes
    // a single pass, in which packRow ignores the plane number and writes all samples of a pixel
    // together.
    const int planes = c.separatePlanes ? c.samples : 1;
    for (int plane = 0; plane < planes; ++plane) {
        if (!c.tiled) {
            // Rows go in from top to bottom, since libtiff cannot jump about within a compressed
            // strip.
            for (std::uint32_t y = 0; y < Height; ++y)
                if (TIFFWriteScanline(tif, packRow(c, y, 0, Width, plane).data(), y, std::uint16_t(plane)) < 0)
                    return false;
            continue;
        }
        // The 20 x 12 picture needs two tiles per plane, at x = 0 and x = 16.
        for (std::uint32_t ty = 0; ty < Height; ty += Tile)
            for (std::uint32_t tx = 0; tx < Width; tx += Tile) {
                std::vector<std::uint8_t> tile;
                // Runs over all 16 rows although the picture has 12, because libtiff takes a full
                // tile from the buffer even at the edges.
                for (std::uint32_t y = ty; y < ty + Tile; ++y) {
                    const std::vector<std::uint8_t> row = packRow(c, y, tx, Tile, plane);
                    tile.insert(tile.end(), row.begin(), row.end());
                }
                if (TIFFWriteTile(tif, tile.data(), tx, ty, 0, std::uint16_t(plane)) < 0) return false;
            }
    }
    return true;
}

bool writeTiff(const std::string& path, const SampleCase& c) {
    // Closing the file writes out the last strip and the directory. That happens when this
    // function returns, so the file is complete before the caller decodes it. A failed open leaves
    // a null pointer, for which TIFFClose is not called.
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "w"), TIFFClose);
    if (!tif) return false;
    TIFF* t = tif.get();
    // All tags are set before the first sample is written, because libtiff fixes the layout of
    // strips or tiles at that point.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, Width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, Height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, c.format);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
    TIFFSetField(t, TIFFTAG_COMPRESSION, c.compression);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, c.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // The tag takes a count and an array. It comes after the samples per pixel, against which
    // libtiff checks the count.
    if (c.extraSample != 0) {
        const std::uint16_t kinds[] = {c.extraSample};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, kinds);
    }
    if (c.tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, Tile);
        TIFFSetField(t, TIFFTAG_TILELENGTH, Tile);
    } else {
        // Twelve rows make strips of 5, 5 and 2 rows.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, RowsPerStrip);
    }
    return writeSamples(t, c);
}

// Carries no state of its own; it exists to give the parameterised test its case type.
class TiffSamples : public testing::TestWithParam<SampleCase> {};

TEST_P(TiffSamples, DecodeToTheColoursTheSamplesMean) {
    const SampleCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.path("a.tif").string();
    // Without a file there is nothing to decode, so a failed write ends the case here.
    ASSERT_TRUE(writeTiff(path, c));
    const DecodedPicture picture = decodeImageFile(path);
    ASSERT_TRUE(picture.ok()) << picture.result.error;
    const Image& image = picture.result.image;
    ASSERT_EQ(image.width, int(Width));
    ASSERT_EQ(image.height, int(Height));
    for (std::uint32_t y = 0; y < Height; ++y)
        for (std::uint32_t x = 0; x < Width; ++x) {
            // Every pixel is checked, not one per quadrant, so a slip at a tile, strip or quadrant
            // border shows up as well.
            const std::uint32_t want = c.expected[quadrantAt(x, y)], got = image.row(int(y))[x];
            // Alpha is compared on its own and exactly. In rgba_float_tiled an alpha of 0.5 has to
            // come out as 128, and the pixel with alpha 0 as 0 throughout, within the tolerance
            // for its colours.
            ASSERT_TRUE(closeColour(got, want, c.tolerance) && (got >> 24) == (want >> 24))
                << x << "," << y << std::hex << " got " << got << " want " << want;
        }
}

constexpr std::uint32_t Black = 0xFF000000u, Cyan = 0xFF00FFFFu, Magenta = 0xFFFF00FFu;
constexpr std::uint32_t Grey128 = 0xFF808080u, Grey64 = 0xFF404040u;
// The largest unsigned 16-bit and 32-bit samples; a double holds both exactly.
constexpr double Max16 = 65535, Max32 = 4294967295.0;

std::uint32_t greyLevel(double unit) {
    // `unit` has to lie between 0 and 1, or the cast to 8 bits wraps. Halves round up: 0.5 gives
    // 127.5 and so 128.
    const auto g = std::uint8_t(std::lround(unit * 255));
    return argb(g, g, g);
}

// Black, white, about half and about a quarter at any unsigned or signed integer depth.
SampleCase greyOfDepth(const char* name, std::uint16_t bits, std::uint16_t format = SAMPLEFORMAT_UINT) {
    // `top` is the distance from the darkest to the lightest sample, the same for signed and
    // unsigned: 4095 at 12 bits.
    const double levels = std::ldexp(1.0, bits), top = levels - 1;
    // Signed samples start at the most negative value, so black at 12 bits is -2048 and white is
    // -2048 + 4095 = 2047.
    const double low = format == SAMPLEFORMAT_INT ? -levels / 2 : 0;
    // Rounded down to levels the depth can store. The expected greys are worked out from these
    // rounded levels, so coarse depths need no extra tolerance: at 3 bits `half` is 3 of 7, which
    // is grey 109, and `quarter` is 1 of 7, which is grey 36.
    const double half = std::floor(top / 2), quarter = std::floor(top / 4);
    return {name, PHOTOMETRIC_MINISBLACK, bits, format, 1,
            {{{low}, {low + top}, {low + half}, {low + quarter}}},
            {Black, White, greyLevel(half / top), greyLevel(quarter / top)}};
}

// L*a*b* in the file's units: L* × 255/100 (8 bits) or × 65535/100 (16 bits), a*, b* signed
// (16 bits: × 256, stored as two's complement).
std::vector<double> lab16(double l, double a, double b) {
    // `v` has to stay from -128 to just under 128 to fit 16 signed bits. -107.86 becomes -27612,
    // stored as 37924.
    const auto chroma = [](double v) { return double(std::uint16_t(std::int16_t(std::lround(v * 256)))); };
    return {std::round(l * 655.35), chroma(a), chroma(b)};
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Kinds, TiffSamples,
    testing::Values(
        SampleCase{"grey12", PHOTOMETRIC_MINISBLACK, 12, SAMPLEFORMAT_UINT, 1,
                   {{{0}, {4095}, {2048}, {1024}}}, {Black, White, Grey128, Grey64}},
        SampleCase{"grey16_tiled", PHOTOMETRIC_MINISBLACK, 16, SAMPLEFORMAT_UINT, 1,
                   {{{0}, {Max16}, {32896}, {16448}}}, {Black, White, Grey128, Grey64}, 1, false, true},
        SampleCase{"grey16_min_is_white", PHOTOMETRIC_MINISWHITE, 16, SAMPLEFORMAT_UINT, 1,
                   {{{Max16}, {0}, {32639}, {49087}}}, {Black, White, Grey128, Grey64}},
        SampleCase{"grey32", PHOTOMETRIC_MINISBLACK, 32, SAMPLEFORMAT_UINT, 1,
                   {{{0}, {Max32}, {Max32 * 128 / 255}, {Max32 * 64 / 255}}}, {Black, White, Grey128, Grey64}},
        SampleCase{"grey32_signed", PHOTOMETRIC_MINISBLACK, 32, SAMPLEFORMAT_INT, 1,
                   {{{-2147483648.0}, {2147483647.0}, {0}, {-1073741824.0}}}, {Black, White, Grey128, Grey64}},
        SampleCase{"grey_float_unit_range", PHOTOMETRIC_MINISBLACK, 32, SAMPLEFORMAT_IEEEFP, 1,
                   {{{0}, {1}, {128 / 255.0}, {64 / 255.0}}}, {Black, White, Grey128, Grey64}},
        SampleCase{"grey_float_own_range", PHOTOMETRIC_MINISBLACK, 32, SAMPLEFORMAT_IEEEFP, 1,
                   {{{-100}, {155}, {28}, {-36}}}, {Black, White, Grey128, Grey64}},
        SampleCase{"grey_double", PHOTOMETRIC_MINISBLACK, 64, SAMPLEFORMAT_IEEEFP, 1,
                   {{{0}, {1}, {128 / 255.0}, {64 / 255.0}}}, {Black, White, Grey128, Grey64}, 1, false, false,
                   COMPRESSION_ADOBE_DEFLATE},
        SampleCase{"rgb32", PHOTOMETRIC_RGB, 32, SAMPLEFORMAT_UINT, 3,
                   {{{Max32, 0, 0}, {0, Max32, 0}, {0, 0, Max32}, {Max32, Max32, Max32}}},
                   {Red, Green, Blue, White}},
        SampleCase{"rgb_float_planes", PHOTOMETRIC_RGB, 32, SAMPLEFORMAT_IEEEFP, 3,
                   {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}}, {Red, Green, Blue, White}, 1, true},
        SampleCase{"rgba_float_tiled", PHOTOMETRIC_RGB, 32, SAMPLEFORMAT_IEEEFP, 4,
                   {{{1, 0, 0, 1}, {0, 1, 0, 0.5}, {0, 0, 1, 1}, {1, 1, 1, 0}}},
                   {Red, argb(0, 255, 0, 128), Blue, 0}, 1, false, true, COMPRESSION_NONE,
                   EXTRASAMPLE_UNASSALPHA},
        SampleCase{"cmyk16", PHOTOMETRIC_SEPARATED, 16, SAMPLEFORMAT_UINT, 4,
                   {{{Max16, 0, 0, 0}, {0, Max16, 0, 0}, {0, 0, 0, Max16}, {0, 0, 0, 0}}},
                   {Cyan, Magenta, Black, White}},
        SampleCase{"cmyk16_planes", PHOTOMETRIC_SEPARATED, 16, SAMPLEFORMAT_UINT, 4,
                   {{{Max16, 0, 0, 0}, {0, Max16, 0, 0}, {0, 0, 0, Max16}, {0, 0, 0, 0}}},
                   {Cyan, Magenta, Black, White}, 1, true},
        // sRGB red is L* 53.24, a* 80.09, b* 67.20 under D65; grey 128 is L* 53.59.
        SampleCase{"lab8", PHOTOMETRIC_CIELAB, 8, SAMPLEFORMAT_UINT, 3,
                   {{{255, 0, 0}, {0, 0, 0}, {137, 0, 0}, {136, 80, 67}}}, {White, Black, Grey128, Red}, 8},
        SampleCase{"lab16", PHOTOMETRIC_CIELAB, 16, SAMPLEFORMAT_UINT, 3,
                   {{lab16(100, 0, 0), lab16(0, 0, 0), lab16(32.30, 79.19, -107.86), lab16(53.24, 80.09, 67.20)}},
                   {White, Black, Blue, Red}, 4},
        greyOfDepth("grey3", 3), greyOfDepth("grey5", 5), greyOfDepth("grey6", 6), greyOfDepth("grey7", 7),
        greyOfDepth("grey10", 10), greyOfDepth("grey14", 14), greyOfDepth("grey24", 24),
        greyOfDepth("grey8_signed", 8, SAMPLEFORMAT_INT), greyOfDepth("grey16_signed", 16, SAMPLEFORMAT_INT),
        greyOfDepth("grey12_signed", 12, SAMPLEFORMAT_INT),
        SampleCase{"rgb8_signed", PHOTOMETRIC_RGB, 8, SAMPLEFORMAT_INT, 3,
                   {{{127, -128, -128}, {-128, 127, -128}, {-128, -128, 127}, {127, 127, 127}}},
                   {Red, Green, Blue, White}},
        SampleCase{"rgb10", PHOTOMETRIC_RGB, 10, SAMPLEFORMAT_UINT, 3,
                   {{{1023, 0, 0}, {0, 1023, 0}, {0, 0, 1023}, {1023, 1023, 1023}}}, {Red, Green, Blue, White}},
        SampleCase{"rgb5_tiled", PHOTOMETRIC_RGB, 5, SAMPLEFORMAT_UINT, 3,
                   {{{31, 0, 0}, {0, 31, 0}, {0, 0, 31}, {31, 31, 31}}}, {Red, Green, Blue, White}, 1, false,
                   true},
        SampleCase{"cmyk16_signed", PHOTOMETRIC_SEPARATED, 16, SAMPLEFORMAT_INT, 4,
                   {{{32767, -32768, -32768, -32768}, {-32768, 32767, -32768, -32768},
                     {-32768, -32768, -32768, 32767}, {-32768, -32768, -32768, -32768}}},
                   {Cyan, Magenta, Black, White}},
        SampleCase{"grey_half_float", PHOTOMETRIC_MINISBLACK, 16, SAMPLEFORMAT_IEEEFP, 1,
                   {{{0}, {1}, {0.5}, {0.25}}}, {Black, White, Grey128, Grey64}},
        SampleCase{"rgb_float24", PHOTOMETRIC_RGB, 24, SAMPLEFORMAT_IEEEFP, 3,
                   {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0.5, 0.5}}}, {Red, Green, Blue, Grey128}}),
    [](const testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });
// clang-format on

// ImageMagick writes L*a*b* TIFF relative to D65: white must stay white, not pale yellow.
TEST(TiffSamples, ImageMagickLabWhiteStaysWhite) {
    // The file has to come from ImageMagick itself, so the test is skipped where the tool is
    // absent.
    if (!haveTool("convert")) GTEST_SKIP() << "ImageMagick convert not installed";
    TempDir dir;
    const std::string path = dir.path("lab.tif").string();
    ASSERT_TRUE(runCommand("convert -size 8x8 xc:white -colorspace Lab " + path));
    const DecodedPicture picture = decodeImageFile(path);
    ASSERT_TRUE(picture.ok()) << picture.result.error;
    // The picture is one flat colour, so a single pixel from the middle stands for all of it.
    EXPECT_TRUE(closeColour(picture.result.image.row(4)[4], White, 3)) << std::hex << picture.result.image.row(4)[4];
}

} // namespace
} // namespace slidora::imaging::test
