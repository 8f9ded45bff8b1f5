/*
 * Converts TIFF samples that libtiff's RGBA reader does not take into ARGB pixels. readLayout
 * turns the tags into a SampleLayout that the later steps share; needsSampleReader uses it to
 * choose the reader, readSampledPicture to do the work. The picture is read in bands, a strip or a
 * row of tiles high: forEachBand has readBand decode the blocks, and unpackBlock spreads their
 * samples, as floats, into one interleaved Band. pixelOf then maps each pixel through a
 * SampleRange to 8 bits. Floating-point pictures may be read twice, since floatRange can need the
 * data's extremes before conversion starts.
 */
#include "imaging/codecs/tiffsamples.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace slidora::imaging::tiffdetail {

namespace {

enum class ColourModel { Grey, InvertedGrey, Rgb, Cmyk, Lab };

// Filled in by readLayout and only read after that. Extra samples beyond alpha still count in
// `samples`, so they take up room in a Band although pixelOf ignores them.
struct SampleLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bits = 8;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    std::uint16_t samples = 1;
    bool separatePlanes = false;
    ColourModel model = ColourModel::Grey;
    int colourSamples = 1;
    bool alpha = false;         ///< the sample after the colour ones is alpha
    bool premultiplied = false; ///< ... and the colours are premultiplied by it
    bool tiled = false;
    std::uint32_t bandWidth = 0;  ///< a tile's width, or the picture's for strips
    std::uint32_t bandHeight = 0; ///< a tile's height, or the rows per strip

    // planes() times samplesInPlane() equals `samples`: RGB in separate planes gives 3 × 1,
    // contiguous RGB 1 × 3. readBand decodes every block once per plane.
    int planes() const { return separatePlanes ? samples : 1; }
    int samplesInPlane() const { return separatePlanes ? 1 : samples; }
};

// Returns nothing for models not converted here, such as palette or YCbCr, and for files with too
// few samples for their model; needsSampleReader then answers false and the RGBA reader gets the
// file.
std::optional<ColourModel> colourModel(std::uint16_t photometric, std::uint16_t samples, TIFF* tif) {
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK: return ColourModel::Grey;
    case PHOTOMETRIC_MINISWHITE: return ColourModel::InvertedGrey;
    case PHOTOMETRIC_RGB: return samples >= 3 ? std::optional(ColourModel::Rgb) : std::nullopt;
    case PHOTOMETRIC_CIELAB: return samples >= 3 ? std::optional(ColourModel::Lab) : std::nullopt;
    case PHOTOMETRIC_SEPARATED: {
        std::uint16_t inks = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inks);
        return inks == INKSET_CMYK && samples >= 4 ? std::optional(ColourModel::Cmyk) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

int colourSamplesOf(ColourModel model) {
    switch (model) {
    case ColourModel::Grey:
    case ColourModel::InvertedGrey: return 1;
    case ColourModel::Rgb:
    case ColourModel::Lab: return 3;
    case ColourModel::Cmyk: return 4;
    }
    return 1;
}

// Any integer depth up to 32 bits; floating point in half, 24-bit, single and double precision.
bool supportedSamples(std::uint16_t bits, std::uint16_t format) {
    switch (format) {
    case SAMPLEFORMAT_UINT: return bits >= 1 && bits <= 32;
    case SAMPLEFORMAT_INT: return bits >= 2 && bits <= 32;
    case SAMPLEFORMAT_IEEEFP: return bits == 16 || bits == 24 || bits == 32 || bits == 64;
    default: return false;
    }
}

// Needs colourSamples to be set already. Only the first extra sample is considered, and without an
// ExtraSamples tag the surplus samples are not taken for alpha.
void readAlpha(TIFF* tif, SampleLayout& layout) {
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    if (layout.samples <= layout.colourSamples ||
        !TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0)
        return;
    layout.alpha = kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA;
    layout.premultiplied = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
}

std::optional<SampleLayout> readLayout(TIFF* tif) {
    SampleLayout l;
    std::uint16_t photometric = 0, planar = PLANARCONFIG_CONTIG;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return std::nullopt;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    // The sample count must have been read by now, because the model is refused when the file has
    // fewer samples than it needs.
    const std::optional<ColourModel> model = colourModel(photometric, l.samples, tif);
    // A missing size tag leaves its field at 0 and is refused here too. The non-zero height is
    // also what makes the clamp of bandHeight below valid.
    if (!model || !supportedSamples(l.bits, l.format) || l.width == 0 || l.height == 0)
        return std::nullopt;
    l.model = *model;
    l.colourSamples = colourSamplesOf(l.model);
    // L*a*b* is stored as unsigned L* and signed a*, b* at 8 or 16 bits.
    if (l.model == ColourModel::Lab && !(l.format == SAMPLEFORMAT_UINT && (l.bits == 8 || l.bits == 16)))
        return std::nullopt;
    // With a single sample both arrangements are the same, so it is treated as contiguous.
    l.separatePlanes = planar == PLANARCONFIG_SEPARATE && l.samples > 1;
    readAlpha(tif, l);
    l.tiled = TIFFIsTiled(tif);
    if (l.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &l.bandWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &l.bandHeight);
        // forEachBand and readBand advance by these sizes, so a zero would keep their loops from
        // ending.
        if (l.bandWidth == 0 || l.bandHeight == 0) return std::nullopt;
    } else {
        l.bandWidth = l.width;
        l.bandHeight = l.height;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &l.bandHeight);
        // libtiff's default for a missing RowsPerStrip is a huge number meaning one strip for
        // everything; the clamp turns it into the picture's height.
        l.bandHeight = std::clamp<std::uint32_t>(l.bandHeight, 1, l.height);
    }
    return l;
}

// An unsigned field of `bits` bits starting `bit` bits into the row, most significant first.
std::uint32_t packedField(const std::uint8_t* row, std::size_t bit, int bits) {
    // A field of up to 32 bits can touch five bytes, which is why the window has 64 bits. For the
    // second 12-bit sample, bit is 12: bytes 1 and 2 are gathered, `below` is 24 - 24 = 0, and the
    // mask keeps the low 12 bits. For the first, bytes 0 and 1 are gathered and 4 bits are shifted
    // off.
    std::uint64_t window = 0;
    const std::size_t first = bit / 8, last = (bit + bits - 1) / 8;
    for (std::size_t at = first; at <= last; ++at) window = window << 8 | row[at];
    const int below = int((last + 1) * 8 - (bit + bits));
    return std::uint32_t((window >> below) & ((std::uint64_t(1) << bits) - 1));
}

// Any size other than 2 or 3 is read as four bytes. The copies go through memcpy because a
// sample's address need not be aligned for the wider type.
std::uint32_t nativeField(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    if (bytes == 3) {
        // libtiff has put the three bytes in the machine's order.
        const std::uint8_t b[3] = {p[0], p[1], p[2]};
        v = std::endian::native == std::endian::little ? b[0] | b[1] << 8 | std::uint32_t(b[2]) << 16
                                                       : b[2] | b[1] << 8 | std::uint32_t(b[0]) << 16;
        return v;
    }
    if (bytes == 2) {
        std::uint16_t w;
        std::memcpy(&w, p, 2);
        return w;
    }
    std::memcpy(&v, p, 4);
    return v;
}

// A float of 1 sign, `exponentBits` exponent and `mantissaBits` mantissa bits (half precision
// and the 24-bit kind some scanners and renderers write).
double smallFloat(std::uint32_t v, int exponentBits, int mantissaBits) {
    const std::uint32_t mantissa = v & ((1u << mantissaBits) - 1);
    const std::uint32_t exponent = (v >> mantissaBits) & ((1u << exponentBits) - 1);
    const double sign = (v >> (mantissaBits + exponentBits)) & 1 ? -1 : 1;
    // For half precision the bias is 15. The value 0x3C00 has exponent 15 and mantissa 0, so the
    // last line computes 1024 × 2^(15 - 15 - 10) = 1.0.
    const int bias = (1 << (exponentBits - 1)) - 1;
    if (exponent == (1u << exponentBits) - 1)
        return mantissa ? std::numeric_limits<double>::quiet_NaN() : sign * std::numeric_limits<double>::infinity();
    // Subnormal numbers have no implied leading one and use the exponent of the smallest normal
    // number; a half-precision mantissa of 1 gives 2^-24.
    if (exponent == 0) return sign * std::ldexp(double(mantissa), 1 - bias - mantissaBits);
    return sign * std::ldexp(double(mantissa | (1u << mantissaBits)), int(exponent) - bias - mantissaBits);
}

double signExtended(std::uint32_t v, int bits) {
    // Two's complement at any width: for 8 bits half is 128, so 255 becomes 255 - 256 = -1. The
    // 64-bit type leaves room for 2 × half when bits is 32.
    const std::int64_t value = v, half = std::int64_t(1) << (bits - 1);
    return double(value >= half ? value - 2 * half : value);
}

// One sample as stored; libtiff has already put 16-, 24-, 32- and 64-bit samples in native
// byte order, while other depths stay packed most significant bit first.
double rawSample(const std::uint8_t* row, std::size_t index, const SampleLayout& l) {
    const bool isSigned = l.format == SAMPLEFORMAT_INT, isFloat = l.format == SAMPLEFORMAT_IEEEFP;
    // Only floating point comes with 64 bits (see supportedSamples), so no format check is needed.
    if (l.bits == 64) {
        double d;
        std::memcpy(&d, row + index * 8, 8);
        return d;
    }
    const bool whole = l.bits == 8 || l.bits == 16 || l.bits == 24 || l.bits == 32;
    const std::uint32_t v = !whole        ? packedField(row, index * l.bits, l.bits)
                            : l.bits == 8 ? row[index]
                                          : nativeField(row + index * (l.bits / 8), l.bits / 8);
    if (isFloat) {
        if (l.bits == 32) {
            float f;
            // The field already holds the float's bits in native order, so they are copied and not
            // converted as a number.
            std::memcpy(&f, &v, 4);
            return f;
        }
        return l.bits == 16 ? smallFloat(v, 5, 10) : smallFloat(v, 7, 16);
    }
    return isSigned ? signExtended(v, l.bits) : double(v);
}

/// Rows [first, first + count) of the picture, every sample of a pixel together as stored.
struct Band {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::vector<float> samples; ///< count × width × samples per pixel
};

// Rounds up to whole bytes, since each row starts on a byte: five 12-bit samples are 60 bits and
// take 8 bytes.
std::size_t packedBytes(std::uint64_t samples, int bits) {
    return std::size_t((samples * bits + 7) / 8);
}

// Unpacks one strip or tile of one plane into the band.
void unpackBlock(const std::uint8_t* block, std::uint32_t x0, int plane, const SampleLayout& l, Band& band) {
    // The row stride follows the block's full width, even where a tile sticks out past the
    // picture's right edge.
    const std::size_t rowBytes = packedBytes(std::uint64_t(l.bandWidth) * l.samplesInPlane(), l.bits);
    // Drops the padding columns of the last tile in a row; rows below the picture are left out
    // through band.count.
    const std::uint32_t columns = std::min(l.bandWidth, l.width - x0);
    for (std::uint32_t r = 0; r < band.count; ++r) {
        const std::uint8_t* row = block + rowBytes * r;
        // Bands are interleaved whatever the file's arrangement: a contiguous block fills all
        // samples of its pixels, while a separate plane fills only its own slot, so the planes
        // combine as they are read.
        float* out = band.samples.data() + (std::size_t(r) * l.width + x0) * l.samples;
        for (std::uint32_t x = 0; x < columns; ++x)
            for (int s = 0; s < l.samplesInPlane(); ++s)
                out[std::size_t(x) * l.samples + (l.separatePlanes ? plane : s)] =
                    float(rawSample(row, std::size_t(x) * l.samplesInPlane() + s, l));
    }
}

bool readBand(TIFF* tif, const SampleLayout& l, std::vector<std::uint8_t>& block, Band& band) {
    const tmsize_t blockBytes = l.tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    if (blockBytes <= 0) return false;
    block.resize(std::size_t(blockBytes));
    for (int plane = 0; plane < l.planes(); ++plane) {
        // A strip is as wide as the picture, so this loop runs once for strips.
        for (std::uint32_t x0 = 0; x0 < l.width; x0 += l.bandWidth) {
            const tmsize_t got =
                l.tiled ? TIFFReadTile(tif, block.data(), x0, band.first, 0, std::uint16_t(plane))
                        : TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, band.first, std::uint16_t(plane)),
                                               block.data(), blockBytes);
            // Counts only the band's real rows, because the last strip may be shorter than the
            // rest. A strip that decodes to fewer bytes is a failure, so no leftovers from the
            // previous block in the shared buffer are unpacked as picture.
            const std::size_t needed = packedBytes(std::uint64_t(l.bandWidth) * l.samplesInPlane(), l.bits) * band.count;
            if (got < 0 || (!l.tiled && std::size_t(got) < needed)) return false;
            unpackBlock(block.data(), x0, plane, l, band);
        }
    }
    return true;
}

// Calls `use` on every band of rows, top to bottom.
bool forEachBand(TIFF* tif, const SampleLayout& l, const std::function<void(const Band&)>& use) {
    // Both buffers are reused from band to band, so `use` must not keep references into the Band
    // after it returns.
    std::vector<std::uint8_t> block;
    Band band;
    for (std::uint32_t y = 0; y < l.height; y += l.bandHeight) {
        band.first = y;
        band.count = std::min(l.bandHeight, l.height - y);
        band.samples.assign(std::size_t(band.count) * l.width * l.samples, 0.0f);
        if (!readBand(tif, l, block, band)) return false;
        use(band);
    }
    return true;
}

/// Maps stored values to 0..1.
struct SampleRange {
    double low = 0;
    double high = 1;
    double toUnit(double v) const {
        if (!(v >= low)) return 0; // NaN included
        // The upper clip matters for integers too: a float holds 24 significant bits, so the
        // 32-bit maximum 4294967295 is stored as 4294967296, just above `high`. An empty range
        // gives 0 instead of a division by zero.
        return high > low ? std::min(1.0, (v - low) / (high - low)) : 0;
    }
};

SampleRange integerRange(const SampleLayout& l) {
    // Computed as a double because 2^32 does not fit in an int. Eight bits give 0 to 255 unsigned
    // and -128 to 127 signed.
    const double levels = std::ldexp(1.0, l.bits);
    if (l.format == SAMPLEFORMAT_INT) return {-levels / 2, levels / 2 - 1};
    return {0, levels - 1};
}

// Floating-point pictures have no fixed range: the tags say it, or the data in a first pass.
std::optional<SampleRange> floatRange(TIFF* tif, const SampleLayout& l) {
    double low = 0, high = 0;
    if (TIFFGetField(tif, TIFFTAG_SMINSAMPLEVALUE, &low) && TIFFGetField(tif, TIFFTAG_SMAXSAMPLEVALUE, &high) &&
        high > low)
        return SampleRange{low, high};
    // The tag queries may have written to these, so they start afresh, inverted so that the first
    // finite value replaces both.
    low = std::numeric_limits<double>::infinity();
    high = -low;
    const bool read = forEachBand(tif, l, [&](const Band& band) {
        for (std::size_t i = 0; i < band.samples.size(); ++i) {
            // Alpha has its own 0 to 1 scale and must not stretch the colours' range. In RGBA data
            // this skips indices 3, 7, 11 and so on.
            if (l.alpha && int(i % l.samples) == l.colourSamples) continue;
            const float v = band.samples[i];
            if (!std::isfinite(v)) continue;
            low = std::min(low, double(v));
            high = std::max(high, double(v));
        }
    });
    if (!read) return std::nullopt;
    // Data already within 0 to 1 is kept as it is: values from 0.2 to 0.7 are not stretched. With
    // no finite value at all, low and high are still infinity and minus infinity, which also ends
    // up here.
    if (low >= 0 && high <= 1) return SampleRange{0, 1};
    // A constant picture outside 0 to 1 gets a range one unit wide, so a picture of nothing but 5
    // uses 5 to 6.
    return high > low ? SampleRange{low, high} : SampleRange{low, low + 1};
}

std::uint8_t to8(double unit) {
    return std::uint8_t(std::lround(std::clamp(unit, 0.0, 1.0) * 255));
}

double srgbFromLinear(double c) {
    // Colours outside sRGB can come in negative; they take the linear branch, so pow is not given
    // a negative base, and to8 clips them to 0.
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

double labInverse(double t) {
    constexpr double Delta = 6.0 / 29;
    // Undoes the cube root of the L*a*b* definition, with its straight segment near black. L* = 0
    // gives fy = 16/116 = 4/29 and so Y = 0; L* = 100 gives fy = 1 and Y = 1.
    return t > Delta ? t * t * t : 3 * Delta * Delta * (t - 4.0 / 29);
}

// L*a*b* over the D65 white to sRGB.
std::uint32_t argbFromLab(double l, double a, double b, std::uint8_t alpha) {
    const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    const double x = 0.95047 * labInverse(fx), y = labInverse(fy), z = 1.08883 * labInverse(fz);
    const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    const double bl = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    return argb(to8(srgbFromLinear(r)), to8(srgbFromLinear(g)), to8(srgbFromLinear(bl)), alpha);
}

// a* and b* are signed whatever SampleFormat says; 16-bit ones count in 1/256.
std::uint32_t labPixel(const float* s, const SampleLayout& l, std::uint8_t alpha) {
    // Bypasses SampleRange, as L* and the chroma scale differently. In 16 bits, L* 65535 becomes
    // 100 and a stored a* of 0xFF00 becomes -256 / 256 = -1. Floats hold 16-bit integers exactly,
    // so the casts recover the stored bits.
    const bool wide = l.bits == 16;
    const double top = wide ? 65535 : 255;
    const auto chroma = [wide](float v) {
        const double signedValue = wide ? double(std::int16_t(std::uint16_t(v))) : double(std::int8_t(std::uint8_t(v)));
        return wide ? signedValue / 256 : signedValue;
    };
    return argbFromLab(s[0] * 100 / top, chroma(s[1]), chroma(s[2]), alpha);
}

std::uint32_t pixelOf(const float* s, const SampleLayout& l, const SampleRange& range) {
    // Floating-point alpha is used directly as 0 to 1, because floatRange leaves it out of the
    // range it measures; integer alpha goes through the same range as the colours.
    const double a = l.alpha ? std::clamp(l.format == SAMPLEFORMAT_IEEEFP ? double(s[l.colourSamples])
                                                                         : range.toUnit(s[l.colourSamples]),
                                          0.0, 1.0)
                             : 1.0;
    const std::uint8_t alpha = to8(a);
    // Must come before the division by `a` below, which would otherwise meet zero.
    if (alpha == 0) return 0;
    if (l.model == ColourModel::Lab) return labPixel(s, l, alpha);
    const auto unit = [&](int i) {
        const double v = range.toUnit(s[i]);
        // Undoes premultiplication: a stored 0.25 at alpha 0.5 becomes 0.5. The limit catches
        // colours stored larger than their alpha.
        return l.premultiplied ? std::min(1.0, v / a) : v;
    };
    switch (l.model) {
    case ColourModel::Grey: {
        const std::uint8_t g = to8(unit(0));
        return argb(g, g, g, alpha);
    }
    case ColourModel::InvertedGrey: {
        const std::uint8_t g = to8(1 - unit(0));
        return argb(g, g, g, alpha);
    }
    case ColourModel::Rgb: return argb(to8(unit(0)), to8(unit(1)), to8(unit(2)), alpha);
    case ColourModel::Cmyk: {
        // Black ink scales down the light the other inks leave: cyan 0.5 with black 0.5 gives red
        // 0.5 × 0.5 = 0.25, and full black gives 0 in all three.
        const double white = 1 - unit(3);
        return argb(to8((1 - unit(0)) * white), to8((1 - unit(1)) * white), to8((1 - unit(2)) * white),
                    alpha);
    }
    case ColourModel::Lab: break;
    }
    return 0;
}

} // namespace

// libtiff's RGBA reader takes unsigned integers only: grey of 1, 2, 4 or 8 bits, RGB of 8 or
// 16 and CMYK of 8.
bool needsSampleReader(TIFF* tif) {
    const std::optional<SampleLayout> l = readLayout(tif);
    // A layout not handled here goes to the RGBA reader, which either decodes it or reports it as
    // unsupported.
    if (!l) return false;
    if (l->format != SAMPLEFORMAT_UINT) return true;
    switch (l->model) {
    case ColourModel::Lab: return true;
    case ColourModel::Grey:
    case ColourModel::InvertedGrey: return l->bits != 1 && l->bits != 2 && l->bits != 4 && l->bits != 8;
    case ColourModel::Rgb: return l->bits != 8 && l->bits != 16;
    case ColourModel::Cmyk: return l->bits != 8;
    }
    return false;
}

bool readSampledPicture(TIFF* tif, Image& image, std::string& error) {
    const std::optional<SampleLayout> l = readLayout(tif);
    if (!l) {
        error = "TIFF: this layout of samples is not supported";
        return false;
    }
    if (!dimensionsAllowed(l->width, l->height)) {
        error = "TIFF dimensions too large";
        return false;
    }
    std::optional<SampleRange> range = integerRange(*l);
    // For floating point the integer range is replaced, and an empty result means the measuring
    // pass failed to read the data.
    if (l->format == SAMPLEFORMAT_IEEEFP) range = floatRange(tif, *l);
    if (range) {
        // Allocated only once the size is accepted and the range known. If a later band fails, the
        // image is left partly filled, so callers must disregard it when false is returned.
        image = Image(int(l->width), int(l->height), 0);
        const bool read = forEachBand(tif, *l, [&](const Band& band) {
            for (std::uint32_t r = 0; r < band.count; ++r) {
                const float* s = band.samples.data() + std::size_t(r) * l->width * l->samples;
                std::uint32_t* out = image.row(int(band.first + r));
                for (std::uint32_t x = 0; x < l->width; ++x, s += l->samples) out[x] = pixelOf(s, *l, *range);
            }
        });
        if (read) return true;
    }
    // decodeTiffReduced passes the string that noteError writes to, so a message already recorded
    // during reading is kept.
    if (error.empty()) error = "TIFF: the picture data is damaged or cut short";
    return false;
}

} // namespace slidora::imaging::tiffdetail
