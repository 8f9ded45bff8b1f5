/*
 * Turns a TGA file held in memory into top-down, left-to-right ARGB pixels, and judges whether
 * bytes plausibly are a TGA at all. Both entry points parse and check the 18-byte header first,
 * since everything after it relies on the ranges checked there. Decoding then settles whether
 * alpha counts, builds a reader that maps stored bytes to colours, refuses data too short for the
 * announced size, and only then allocates. Pixels are read in file order, flipped into place and
 * last have their alpha put right. Failures come back as messages in the result.
 */
#include "imaging/codecs/tgacodec.h"
#include "imaging/codecs/byteorder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace slidora::imaging {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t HeaderSize = 18;
constexpr std::size_t FooterSize = 26;
// Smallest extension area accepted; its last byte, at offset 494, is the one alphaUse() reads.
constexpr std::size_t ExtensionAreaSize = 495;
constexpr char FooterSignature[] = "TRUEVISION-XFILE.";

// Values of baseType(): the run-length types 9, 10 and 11 fall on the same three once bit 3 is
// masked off.
enum ImageType { ColourMapped = 1, TrueColour = 2, Grey = 3 };


struct TgaHeader {
    int idLength = 0;
    int mapType = 0;
    int imageType = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int descriptor = 0;

    int baseType() const { return imageType & 7; }
    bool rle() const { return (imageType & 8) != 0; }
    int attributeBits() const { return descriptor & 0x0F; }
    bool topDown() const { return (descriptor & 0x20) != 0; }
    bool rightToLeft() const { return (descriptor & 0x10) != 0; }
    // A map is counted whenever one is present, even for true-colour pictures that never use it,
    // so that pixelOffset() skips it. Entries take whole bytes: 256 entries of 15 bits are 512
    // bytes.
    std::size_t mapBytes() const {
        return mapType == 1 ? std::size_t(mapLength) * ((mapEntryBits + 7) / 8) : 0;
    }
    std::size_t pixelOffset() const { return HeaderSize + idLength + mapBytes(); }
};

// The caller must have checked that HeaderSize bytes are there. Multi-byte fields are
// little-endian; bytes 8 to 11 are not read.
TgaHeader readHeader(Bytes d) {
    TgaHeader h;
    h.idLength = d[0];
    h.mapType = d[1];
    h.imageType = d[2];
    h.mapFirst = le16(&d[3]);
    h.mapLength = le16(&d[5]);
    h.mapEntryBits = d[7];
    h.width = le16(&d[12]);
    h.height = le16(&d[14]);
    h.depth = d[16];
    h.descriptor = d[17];
    return h;
}

bool validEntryBits(int bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Gives an error message, or an empty string when the header can be decoded.
std::string checkHeader(const TgaHeader& h) {
    // The types are listed in full because baseType() keeps only three bits: type 17 would
    // otherwise pass for type 1.
    if (h.imageType != 1 && h.imageType != 2 && h.imageType != 3 && h.imageType != 9 &&
        h.imageType != 10 && h.imageType != 11)
        return "unsupported TGA image type";
    if (h.mapType > 1)
        return "bad TGA colour map type";
    switch (h.baseType()) {
    case ColourMapped:
        if (h.mapType != 1 || h.mapLength == 0 || !validEntryBits(h.mapEntryBits))
            return "bad TGA colour map";
        if (h.depth != 8 && h.depth != 16)
            return "unsupported TGA index depth";
        break;
    case TrueColour:
        if (!validEntryBits(h.depth))
            return "unsupported TGA pixel depth";
        break;
    default:
        if (h.depth != 8 && h.depth != 16)
            return "unsupported TGA grey depth";
        break;
    }
    if (h.width == 0 || h.height == 0)
        return "bad TGA size";
    if (!dimensionsAllowed(h.width, h.height))
        return "TGA picture too large";
    return {};
}

enum class AlphaUse { None, Straight, Premultiplied };

/// Attribute bits announce alpha, and so does a fourth byte in true-colour pixels: many
/// writers leave the bits at 0 (a fourth byte that is all 0 means opaque, see finishAlpha). A
/// TGA 2.0 extension area may still call it unused.
AlphaUse alphaUse(Bytes d, const TgaHeader& h) {
    const bool fourBytePixels = h.baseType() == TrueColour && h.depth == 32;
    if (h.attributeBits() == 0 && !fourBytePixels)
        return AlphaUse::None;
    if (d.size() < HeaderSize + FooterSize)
        return AlphaUse::Straight;
    const std::uint8_t* footer = d.data() + d.size() - FooterSize;
    // The compared size includes the terminating zero: 17 characters and the zero fill the 18
    // bytes after the footer's first eight.
    if (std::memcmp(footer + 8, FooterSignature, sizeof FooterSignature) != 0)
        return AlphaUse::Straight;
    const std::uint32_t ext = le32(footer);
    // The order matters: once the offset is known to lie before the footer, the subtraction cannot
    // wrap, and the length field is read only when the whole area fits.
    if (ext < HeaderSize || ext > d.size() - FooterSize ||
        d.size() - FooterSize - ext < ExtensionAreaSize || le16(&d[ext]) < ExtensionAreaSize)
        return AlphaUse::Straight;
    switch (d[ext + 494]) {
    case 3:
        return AlphaUse::Straight;
    case 4:
        return AlphaUse::Premultiplied;
    default:
        return AlphaUse::None;
    }
}

/// Turns the bytes of one stored value (pixel or colour-map entry) into ARGB.
class ValueReader {
public:
    ValueReader(int bits, bool grey, bool alpha) : mBits(bits), mGrey(grey), mAlpha(alpha) {}
    int bytes() const { return (mBits + 7) / 8; }
    std::uint32_t operator()(const std::uint8_t* p) const {
        if (mGrey)
            return argb(p[0], p[0], p[0], mBits == 16 && mAlpha ? p[1] : 255);
        switch (mBits) {
        case 15:
        case 16: {
            const unsigned v = le16(p);
            // Repeats the top bits in the low ones so the full range is reached: 31 becomes 248 |
            // 7 = 255, and 16 becomes 128 | 4 = 132.
            const auto five = [](unsigned c) { return std::uint8_t((c << 3) | (c >> 2)); };
            const bool alphaBit = mBits == 16 && mAlpha;
            return argb(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31),
                        alphaBit ? ((v & 0x8000) ? 255 : 0) : 255);
        }
        case 24:
            return argb(p[2], p[1], p[0]);
        default:
            return argb(p[2], p[1], p[0], mAlpha ? p[3] : 255);
        }
    }

private:
    int mBits;
    bool mGrey;
    bool mAlpha;
};

/// Maps stored pixels to colours: directly, or through the colour map for index pixels.
class PixelReader {
public:
    // Reads the whole colour map up front, so the caller must have checked that pixelOffset() lies
    // within the data. The header is kept by reference and must outlive the reader.
    PixelReader(const TgaHeader& h, Bytes data, bool alpha)
        : mHeader(h), mDirect(h.depth, h.baseType() == Grey, alpha) {
        if (h.baseType() != ColourMapped)
            return;
        const ValueReader entry(h.mapEntryBits, false, alpha);
        const std::uint8_t* p = data.data() + HeaderSize + h.idLength;
        mMap.resize(h.mapLength);
        for (auto& colour : mMap) {
            colour = entry(p);
            p += entry.bytes();
        }
    }
    int bytes() const { return (mHeader.depth + 7) / 8; }
    std::uint32_t operator()(const std::uint8_t* p) const {
        // An empty map means direct pixels: checkHeader() refuses a colour-mapped picture with no
        // entries.
        if (mMap.empty())
            return mDirect(p);
        const unsigned index = mHeader.depth == 8 ? p[0] : le16(p);
        // With a first index of 16, index 20 takes slot 4. An index below the first wraps to a
        // huge slot here, but the comparison below rejects it; indices outside the map become
        // opaque black.
        const unsigned slot = index - unsigned(mHeader.mapFirst);
        return index >= unsigned(mHeader.mapFirst) && slot < mMap.size() ? mMap[slot] : 0xFF000000u;
    }

private:
    const TgaHeader& mHeader;
    ValueReader mDirect;
    std::vector<std::uint32_t> mMap;
};

bool readRaw(Bytes src, const PixelReader& read, PixelBuffer& out) {
    const std::size_t step = read.bytes();
    // Dividing avoids an overflowing product. Bytes beyond the last pixel are ignored.
    if (src.size() / step < out.size())
        return false;
    const std::uint8_t* p = src.data();
    for (auto& px : out) {
        px = read(p);
        p += step;
    }
    return true;
}

/// RLE packets form one stream over the whole picture, so packets crossing rows work.
bool readRle(Bytes src, const PixelReader& read, PixelBuffer& out) {
    const std::size_t step = read.bytes(), n = src.size(), total = out.size();
    std::size_t p = 0, i = 0;
    while (i < total) {
        if (p >= n)
            return false;
        const std::uint8_t head = src[p++];
        // The low seven bits hold the count less one: 0x83 repeats one value four times, 0x03 is
        // followed by four values. A packet running past the picture's end is cut to the pixels
        // left, so it cannot write outside the buffer.
        const std::size_t count = std::min<std::size_t>((head & 0x7F) + 1, total - i);
        if (head & 0x80) {
            if (n - p < step)
                return false;
            std::fill_n(out.begin() + i, count, read(&src[p]));
            p += step;
        } else {
            if ((n - p) / step < count)
                return false;
            for (std::size_t k = 0; k < count; ++k, p += step)
                out[i + k] = read(&src[p]);
        }
        i += count;
    }
    return true;
}

/// Fewest bytes that can hold `pixels` pixels, to refuse size bombs before allocating.
std::uint64_t minimumPixelBytes(const TgaHeader& h, std::uint64_t pixels, int bytesPerPixel) {
    if (!h.rle())
        return pixels * bytesPerPixel;
    // At best each packet yields 128 pixels from one head byte and one value: 1000 pixels of 3
    // bytes need 8 packets, 32 bytes. This is only a lower bound, so readRle() still checks every
    // packet.
    return (pixels + 127) / 128 * (1 + bytesPerPixel);
}

void orient(Image& image, const TgaHeader& h) {
    if (h.rightToLeft())
        for (int y = 0; y < image.height; ++y)
            std::reverse(image.row(y), image.row(y) + image.width);
    // Rows are stored bottom first unless the descriptor says otherwise. Swapping stops at the
    // middle: of five rows, 0 and 4 then 1 and 3 change places, and row 2 stays.
    if (!h.topDown())
        for (int y = 0; y < image.height / 2; ++y)
            std::swap_ranges(image.row(y), image.row(y) + image.width,
                             image.row(image.height - 1 - y));
}

void finishAlpha(Image& image, AlphaUse use) {
    bool anyAlpha = false;
    for (std::uint32_t px : image.pixels)
        anyAlpha |= (px >> 24) != 0;
    // Alpha that is zero throughout is taken as unused, since the picture would otherwise be
    // invisible.
    if (!anyAlpha) {
        for (std::uint32_t& px : image.pixels)
            px |= 0xFF000000u;
        return;
    }
    if (use != AlphaUse::Premultiplied)
        return;
    for (std::uint32_t& px : image.pixels) {
        const unsigned a = px >> 24;
        // Zero alpha would divide by zero, and full alpha leaves the colour unchanged.
        if (a == 0 || a == 255)
            continue;
        const auto channel = [&](int shift) {
            // Rounded division: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap handles a
            // channel larger than its alpha, which would exceed 255.
            return std::uint8_t(std::min(255u, (((px >> shift) & 0xFF) * 255 + a / 2) / a));
        };
        px = argb(channel(16), channel(8), channel(0), std::uint8_t(a));
    }
}

} // namespace

DecodeResult decodeTga(std::span<const std::uint8_t> data) {
    if (data.size() < HeaderSize)
        return DecodeResult::failure("truncated TGA header");
    const TgaHeader h = readHeader(data);
    if (std::string error = checkHeader(h); !error.empty())
        return DecodeResult::failure(std::move(error));
    if (h.pixelOffset() > data.size())
        return DecodeResult::failure("truncated TGA colour map");
    const AlphaUse alpha = alphaUse(data, h);
    const PixelReader read(h, data, alpha != AlphaUse::None);
    const Bytes pixels = data.subspan(h.pixelOffset());
    const std::uint64_t count = std::uint64_t(h.width) * h.height;
    // Must come before the image is created, so that a tiny file announcing a huge picture costs
    // no memory.
    if (pixels.size() < minimumPixelBytes(h, count, read.bytes()))
        return DecodeResult::failure("truncated TGA pixels");
    DecodeResult result;
    result.image = Image(h.width, h.height);
    if (!(h.rle() ? readRle : readRaw)(pixels, read, result.image.pixels))
        return DecodeResult::failure("truncated TGA pixels");
    orient(result.image, h);
    if (alpha != AlphaUse::None)
        finishAlpha(result.image, alpha);
    return result;
}

// TGA has no signature at its start, so the header's plausibility decides. The tests on unused map
// fields and descriptor bits are stricter than decodeTga(), which accepts such files; the length
// of the pixel data is not checked.
bool looksLikeTga(std::span<const std::uint8_t> data) {
    if (data.size() < HeaderSize)
        return false;
    const TgaHeader h = readHeader(data);
    if (!checkHeader(h).empty())
        return false;
    if (h.mapType == 0 && h.mapEntryBits != 0 && !validEntryBits(h.mapEntryBits))
        return false;
    if (h.mapType == 1 && !validEntryBits(h.mapEntryBits))
        return false;
    if ((h.descriptor & 0xC0) != 0 || h.attributeBits() > 8)
        return false;
    return h.pixelOffset() <= data.size();
}

} // namespace slidora::imaging
