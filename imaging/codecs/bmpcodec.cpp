/*
 * Decodes BMP files and bare DIBs into ARGB images, and encodes images as 24-bit DIBs or BMP
 * files. Decoding first gathers the header, masks, colour table and pixel offset into one context,
 * then either walks an RLE stream or converts stored rows one after another. BmpRowFormat builds
 * the same context from just the start of a file, so that a caller can fetch and convert rows
 * itself with the same row converter. The parsing steps return an error text, empty on success,
 * and must run in order: header, format and masks, then offset and palette, because each relies on
 * fields the previous one has checked.
 */
#include "imaging/codecs/bmpcodec.h"
#include "imaging/codecs/byteorder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

namespace slidora::imaging {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;
// readHeader copies the header into a buffer of this size, so validHeaderSize must not accept
// anything larger.
constexpr std::uint32_t MaxHeaderSize = 124; // BITMAPV5HEADER

enum Compression : std::uint32_t {
    BiRgb = 0,
    BiRle8 = 1,
    BiRle4 = 2,
    BiBitfields = 3,
    BiJpeg = 4,
    BiPng = 5,
    BiAlphaBitfields = 6,
};

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// Accepts sizes between the named header versions too, since readHeader treats absent fields as
// zero. Sizes 13 to 15 are refused: they are neither a core header nor long enough to hold the bit
// count at offset 14.
bool validHeaderSize(std::uint32_t size) {
    return size == CoreHeaderSize || (size >= 16 && size <= MaxHeaderSize);
}

/// One colour channel of a bit-field pixel, scaled to 8 bits through a small table.
class ChannelMask {
public:
    // Prepares the lookup for one mask and returns false if the mask has gaps. For 0x7C00 the
    // shift is 10 and the channel has 5 bits, so the table has 32 entries, and value 16 becomes
    // (16 * 255 + 15) / 31 = 132.
    bool set(std::uint32_t mask) {
        mMask = mask;
        // A zero mask means the channel is absent, which is valid. It has to return here because
        // countr_zero(0) is 32, and shifting a 32-bit value by that much is undefined.
        if (mask == 0)
            return true;
        const int shift = std::countr_zero(mask);
        const std::uint32_t max = mask >> shift;
        // A contiguous run moved down to bit 0 is one less than a power of two, so it shares no
        // bit with its successor. Mask 0xF0F fails: 0xF0F & 0xF10 is 0xF00. A full 32-bit mask
        // passes because the addition wraps to 0.
        if ((max & (max + 1)) != 0)
            return false; // not one contiguous run of bits
        const int bits = std::popcount(max);
        // Channels wider than 8 bits keep their top 8 bits, so the table index stays below 256.
        // Mask 0x3FF00000 has 10 bits from bit 20, giving a shift of 22 and a table that maps each
        // value to itself.
        mShift = shift + std::max(0, bits - 8);
        const int tableMax = (1 << std::min(bits, 8)) - 1;
        for (int v = 0; v <= tableMax; ++v)
            mTable[v] = std::uint8_t((v * 255 + tableMax / 2) / tableMax);
        return true;
    }
    bool present() const { return mMask != 0; }
    std::uint8_t operator()(std::uint32_t pixel) const {
        return mTable[((pixel & mMask) >> mShift) & 0xFF];
    }

private:
    std::uint32_t mMask = 0;
    int mShift = 0;
    std::array<std::uint8_t, 256> mTable{};
};

struct DibInfo {
    std::uint32_t headerSize = 0;
    bool core = false;
    int width = 0;
    // Holds the magnitude; the sign of the stored height survives in topDown.
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = BiRgb;
    // Zero stands for a full table at 8 bits per pixel or less, and for no table above that.
    std::uint32_t colorsUsed = 0;
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
    bool alphaMask = false;
    std::size_t tableStart = 0; // colour table offset from the start of the DIB
};

// Fills the size, depth, compression and raw mask fields and returns an empty string on success.
// The header size is checked against both the accepted range and the data before the copy, so the
// copy can neither overrun the buffer nor read past the DIB.
std::string readHeader(Bytes dib, DibInfo& info) {
    if (dib.size() < 4)
        return "truncated bitmap header";
    info.headerSize = le32(dib.data());
    if (!validHeaderSize(info.headerSize))
        return "unknown bitmap header size";
    if (dib.size() < info.headerSize)
        return "truncated bitmap header";
    std::array<std::uint8_t, MaxHeaderSize> h{}; // fields beyond a short header read as zero
    std::memcpy(h.data(), dib.data(), info.headerSize);
    info.core = info.headerSize == CoreHeaderSize;
    // Kept in 64 bits because negating a height of -2147483648 would overflow an int.
    std::int64_t height = 0;
    // Core headers store unsigned 16-bit sizes, so such a bitmap cannot be top-down. Compression
    // and colorsUsed keep their defaults, uncompressed and zero.
    if (info.core) {
        info.width = le16(&h[4]);
        height = le16(&h[6]);
        info.bitCount = le16(&h[10]);
    } else {
        info.width = std::int32_t(le32(&h[4]));
        height = std::int32_t(le32(&h[8]));
        info.bitCount = le16(&h[14]);
        info.compression = le32(&h[16]);
        info.colorsUsed = le32(&h[32]);
        for (int i = 0; i < 4; ++i)
            info.masks[i] = le32(&h[40 + 4 * i]);
    }
    info.topDown = height < 0;
    height = height < 0 ? -height : height;
    // Later code relies on both sizes being at least 1: rowLayout subtracts one from the height,
    // and convertBgr writes to dst[width - 1].
    if (info.width <= 0 || height <= 0)
        return "bad bitmap size";
    if (!dimensionsAllowed(info.width, height))
        return "bitmap too large";
    info.height = int(height);
    info.tableStart = info.headerSize;
    return {};
}

/// Checks bit depth against compression and reads the masks that follow a short header.
std::string readFormat(Bytes dib, DibInfo& info) {
    const int bpp = info.bitCount;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return "unsupported bit depth";
    // OS/2 2.x headers (64 bytes) reuse 3 and 4 for Huffman 1D and RLE24.
    const bool os2Header = info.headerSize == 64;
    switch (info.compression) {
    case BiRgb:
        break;
    case BiRle8:
        if (bpp != 8)
            return "RLE8 needs 8 bits per pixel";
        break;
    case BiRle4:
        if (bpp != 4)
            return "RLE4 needs 4 bits per pixel";
        break;
    case BiBitfields:
    case BiAlphaBitfields: {
        if (os2Header)
            return "unsupported bitmap compression";
        if (bpp != 16 && bpp != 32)
            return "bit fields need 16 or 32 bits per pixel";
        // A plain info header (or a shorter OS/2 one) is followed by the masks; the V2+
        // headers hold them, the alpha mask only from V3 (56 bytes) on.
        const std::size_t count = info.compression == BiAlphaBitfields ? 4 : 3;
        // Masks stored after the header push the colour table back: a 40-byte header with three
        // masks puts tableStart at 52, with four at 56. In longer headers the masks were already
        // read by readHeader, and tableStart stays at the header's end.
        if (info.headerSize <= InfoHeaderSize) {
            const std::size_t end = info.headerSize + 4 * count;
            if (dib.size() < end)
                return "truncated bit fields";
            info.masks[3] = 0;
            for (std::size_t i = 0; i < count; ++i)
                info.masks[i] = le32(dib.data() + info.headerSize + 4 * i);
            info.tableStart = end;
        }
        info.alphaMask = info.masks[3] != 0;
        break;
    }
    case BiJpeg:
    case BiPng:
        return os2Header ? "unsupported bitmap compression"
                         : "embedded JPEG/PNG bitmaps are not supported";
    default:
        return "unsupported bitmap compression";
    }
    // Without bit fields the masks are fixed, 5-5-5 for 16 bits and 8-8-8 otherwise. This
    // overwrites whatever a longer header holds in its mask fields, so an alpha mask there has no
    // effect on such a bitmap.
    if (info.compression == BiRgb || info.compression == BiRle8 || info.compression == BiRle4) {
        info.masks = bpp == 16 ? std::array<std::uint32_t, 4>{0x7C00, 0x3E0, 0x1F, 0}
                               : std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0};
        info.alphaMask = false;
    }
    return {};
}

// The number of entries the file declares, which decides where the pixels follow. It is not capped
// at what the depth can index: an 8-bit bitmap declaring 300 colours has 300 entries to skip,
// while paletteReadCount takes 256. Above 8 bits a declared table is likewise skipped but not
// read.
std::size_t paletteEntryCount(const DibInfo& info) {
    if (info.bitCount > 8)
        return info.colorsUsed;
    const std::size_t full = std::size_t(1) << info.bitCount;
    return info.colorsUsed == 0 || info.core ? full : info.colorsUsed;
}

using Palette = std::array<std::uint32_t, 256>;

// Core headers use blue, green, red triples; the other headers add a fourth byte, which
// readPalette ignores.
std::size_t paletteEntryBytes(const DibInfo& info) {
    return info.core ? 3 : 4;
}

/// How many colour table entries are read from [tableStart, tableEnd).
std::size_t paletteReadCount(const DibInfo& info, std::size_t tableEnd) {
    if (info.bitCount > 8)
        return 0;
    // The cap keeps the count within the 256 entries of Palette.
    const std::size_t count = std::min(paletteEntryCount(info), std::size_t(1) << info.bitCount);
    // Counts whole entries that fit, so a partial last one is dropped: 10 bytes of 4-byte entries
    // give 2. tableEnd must not lie before tableStart, or the unsigned subtraction would wrap.
    return std::min(count, (tableEnd - info.tableStart) / paletteEntryBytes(info));
}

/// Reads the colour table in [tableStart, tableEnd); missing entries stay opaque black.
Palette readPalette(Bytes dib, const DibInfo& info, std::size_t tableEnd) {
    Palette palette;
    // Filling all 256 entries lets convertRow and RleDecoder look up an index of up to 8 bits
    // without checking it against the table's real length.
    palette.fill(0xFF000000u);
    const std::size_t entry = paletteEntryBytes(info);
    const std::size_t count = paletteReadCount(info, tableEnd);
    const std::uint8_t* p = dib.data() + info.tableStart;
    for (std::size_t i = 0; i < count; ++i, p += entry)
        palette[i] = argb(p[2], p[1], p[0]);
    return palette;
}

// Where the pixels start when they directly follow the colour table. The product is taken in 64
// bits because colorsUsed comes straight from the file and may be close to 2^32.
std::uint64_t naturalPixelOffset(const DibInfo& info) {
    return info.tableStart + std::uint64_t(paletteEntryCount(info)) * paletteEntryBytes(info);
}

// If every alpha is zero, the channel is taken as unused and the picture made opaque; a single
// non-zero alpha leaves all pixels as they are. The decision needs the whole image, so it cannot
// be made row by row.
void opaqueIfAlphaUnused(Image& image) {
    for (std::uint32_t px : image.pixels)
        if (px >> 24)
            return;
    for (std::uint32_t& px : image.pixels)
        px |= 0xFF000000u;
}

/// Rows of uncompressed pixels: each padded to 4 bytes, the last one possibly not.
struct RowLayout {
    std::uint64_t rowBytes = 0;
    std::uint64_t stride = 0;
    std::uint64_t total = 0; ///< bytes every row needs
};

// A row of 3 pixels at 24 bits has 72 bits, so rowBytes is 9 and stride is 12. Two such rows need
// 12 + 9 = 21 bytes, as the last one may lack its padding.
RowLayout rowLayout(const DibInfo& info) {
    const std::uint64_t rowBits = std::uint64_t(info.width) * info.bitCount;
    RowLayout layout;
    layout.rowBytes = (rowBits + 7) / 8;
    layout.stride = (rowBits + 31) / 32 * 4;
    layout.total = layout.stride * (info.height - 1) + layout.rowBytes;
    return layout;
}

} // namespace

namespace detail {

/// Everything that turns the stored pixels of one bitmap into ARGB.
struct DibPixelFormat {
    DibInfo info;
    std::uint64_t dibStart = 0;    ///< where the DIB starts in its file
    std::uint64_t pixelOffset = 0; ///< where the pixels start in the DIB
    Palette palette;
    // Lookup form of info.masks, in the same order: red, green, blue, alpha. readPixelFormat fills
    // it.
    std::array<ChannelMask, 4> masks;
};

} // namespace detail

namespace {

using PixelContext = detail::DibPixelFormat;

/// Blue, green and red bytes. Every pixel but the last is read as a little-endian word,
/// whose top byte (the next pixel's blue) the opaque alpha replaces: one load per pixel.
/// The last may end the data, so it is read byte by byte.
void convertBgr(const std::uint8_t* src, std::uint32_t* dst, int width) {
    for (int x = 0; x + 1 < width; ++x, src += 3)
        dst[x] = le32(src) | 0xFF000000u;
    dst[width - 1] = argb(src[2], src[1], src[0]);
}

// Converts one stored row, the same way for whole images and for BmpRowFormat. src must hold
// rowBytes bytes and dst must have room for width pixels; nothing is checked here.
void convertRow(const std::uint8_t* src, std::uint32_t* dst, const PixelContext& ctx) {
    const int width = ctx.info.width;
    const int bpp = ctx.info.bitCount;
    if (bpp == 8) {
        for (int x = 0; x < width; ++x)
            dst[x] = ctx.palette[src[x]];
    } else if (bpp < 8) {
        const unsigned valueMask = (1u << bpp) - 1;
        for (int x = 0; x < width; ++x) {
            const std::size_t bit = std::size_t(x) * bpp;
            // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 3 gives bit
            // 12, so byte 1 is shifted by 8 - 4 - 4 = 0 and yields its low half; x = 2 yields the
            // high half.
            const unsigned index = (src[bit / 8] >> (8 - bpp - bit % 8)) & valueMask;
            dst[x] = ctx.palette[index];
        }
    } else if (bpp == 24) {
        convertBgr(src, dst, width);
    } else if (bpp == 32 &&
               ctx.info.masks == std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0}) {
        // These masks already match the ARGB layout and include no alpha, so the unused top byte
        // is simply replaced: 0x00112233 becomes 0xFF112233.
        for (int x = 0; x < width; ++x)
            dst[x] = le32(src + 4 * x) | 0xFF000000u;
    } else {
        const auto& m = ctx.masks;
        // An absent channel reads as 0, which for alpha would make the picture invisible, so 255
        // is used instead.
        const bool alpha = m[3].present();
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = bpp == 16 ? le16(src + 2 * x) : le32(src + 4 * x);
            dst[x] = argb(m[0](v), m[1](v), m[2](v), alpha ? m[3](v) : 255);
        }
    }
}

DecodeResult decodeUncompressed(Bytes pixels, const PixelContext& ctx) {
    const DibInfo& info = ctx.info;
    const RowLayout layout = rowLayout(info);
    // This one check covers every row read in the loop below, and it comes before the image is
    // allocated.
    if (pixels.size() < layout.total)
        return DecodeResult::failure("truncated bitmap pixels");
    DecodeResult result;
    result.image = Image(info.width, info.height);
    for (int y = 0; y < info.height; ++y) {
        // Stored rows run from the bottom up unless topDown is set: with a height of 3, stored row
        // 0 lands in image row 2.
        const int target = info.topDown ? y : info.height - 1 - y;
        convertRow(pixels.data() + layout.stride * y, result.image.row(target), ctx);
    }
    if (ctx.masks[3].present())
        opaqueIfAlphaUnused(result.image);
    return result;
}

/// Walks an RLE8 or RLE4 stream. Pixels it never writes stay transparent black.
class RleDecoder {
public:
    RleDecoder(const PixelContext& ctx, Image& image)
        : mCtx(ctx), mImage(image), mFour(ctx.info.compression == BiRle4) {}

    // Returns true when the stream ends acceptably and false when it is cut short. Each turn reads
    // a byte pair: a non-zero first byte is a run, and a zero makes the second byte an escape code
    // or a literal length. Data left after the last row is ignored.
    bool run(Bytes data) {
        const std::size_t n = data.size();
        std::size_t p = 0;
        while (mY < mImage.height) {
            if (p + 2 > n)
                return reachedEnd();
            const std::uint8_t count = data[p], value = data[p + 1];
            p += 2;
            if (count > 0) {
                // Pixels beyond the right edge are dropped instead of wrapping to the next row. In
                // RLE4 the two halves of the value alternate: count 5 with value 0x12 writes 1, 2,
                // 1, 2, 1.
                for (int i = 0; i < count && mX + i < mImage.width; ++i)
                    put(mX + i, mFour ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
                mX += count;
            } else if (value == 0) {
                mX = 0;
                ++mY;
            } else if (value == 1) {
                // An explicit end marker is accepted even if rows remain unwritten.
                return true;
            } else if (value == 2) {
                if (p + 2 > n)
                    return false;
                // A delta skips pixels without writing them. It may move past the last row, but
                // the loop condition is tested again before anything is drawn.
                mX += data[p];
                mY += data[p + 1];
                p += 2;
            } else {
                // RLE4 packs two pixels in a byte, rounded up: 5 pixels take 3 bytes, then one
                // byte of padding. The size check must precede literal(), which does not check its
                // source.
                const std::size_t bytes = mFour ? (value + 1) / 2 : value;
                if (p + bytes > n)
                    return false;
                literal(data.data() + p, value);
                // If the padding byte is missing at the end of the data, p ends one past it; the
                // test at the top of the loop catches that before the next read.
                p += bytes + (bytes & 1); // literal runs are padded to 16 bits
            }
        }
        return true;
    }

private:
    // Lets a stream without an end marker pass, provided the last row has been covered to its full
    // width.
    bool reachedEnd() const {
        return mY >= mImage.height || (mY == mImage.height - 1 && mX >= mImage.width);
    }
    void literal(const std::uint8_t* src, int count) {
        for (int i = 0; i < count && mX + i < mImage.width; ++i)
            put(mX + i, mFour ? (i % 2 == 0 ? src[i / 2] >> 4 : src[i / 2] & 15) : src[i]);
        mX += count;
    }
    // Callers clip x to the width, and run() keeps mY below the height while drawing, so the row
    // and column are in range.
    void put(std::int64_t x, unsigned index) {
        const int row = mCtx.info.topDown ? int(mY) : mImage.height - 1 - int(mY);
        mImage.row(row)[x] = mCtx.palette[index];
    }

    const PixelContext& mCtx;
    Image& mImage;
    bool mFour;
    // Runs keep adding to the position even beyond the right edge, and a stream need not contain
    // line ends; 64 bits leave room for that sum.
    std::int64_t mX = 0;
    std::int64_t mY = 0;
};

DecodeResult decodeRle(Bytes pixels, const PixelContext& ctx) {
    DecodeResult result;
    result.image = Image(ctx.info.width, ctx.info.height, 0);
    // A cut stream fails the whole picture, although some of its pixels may already have been
    // drawn.
    if (!RleDecoder(ctx, result.image).run(pixels))
        return DecodeResult::failure("truncated RLE bitmap data");
    return result;
}

bool isRle(const DibInfo& info) {
    return info.compression == BiRle8 || info.compression == BiRle4;
}

/// Reads the headers, colour table and masks of a DIB of `dibSize` bytes, of which `dib`
/// holds all or (for reading rows from a file) the start; what lies beyond `dib` is never
/// read, and a table reaching past it is an error. `pixelOffset` is the file header's offset
/// (relative to the DIB), if any.
std::string readPixelFormat(Bytes dib, std::uint64_t dibSize,
                            std::optional<std::uint64_t> pixelOffset, PixelContext& ctx) {
    DibInfo& info = ctx.info;
    if (std::string error = readHeader(dib, info); !error.empty())
        return error;
    if (std::string error = readFormat(dib, info); !error.empty())
        return error;
    // The file header's offset wins only if it lies past the header and masks and before the end
    // of the DIB; otherwise the pixels are taken to follow the table. An 8-bit bitmap with a
    // 40-byte header and a full table then starts them at 40 + 256 * 4 = 1064.
    std::uint64_t offset = naturalPixelOffset(info);
    if (pixelOffset && *pixelOffset >= info.tableStart && *pixelOffset < dibSize)
        offset = *pixelOffset;
    // An offset equal to dibSize passes and leaves no pixel bytes, which the later size checks or
    // the RLE reader must deal with. The bound also lets callers subtract the offset from the size
    // without wrapping.
    if (offset > dibSize)
        return "truncated bitmap colour table";
    // Pixels that start inside the colour table overlap it: readers take the whole table as
    // declared (as far as the file holds it) and the pixels from where the header says.
    const std::uint64_t declaredEnd = std::min(naturalPixelOffset(info), dibSize);
    // With an offset of 60 and a declared table ending at 1064, the table is still read up to
    // 1064. If the offset lies beyond the table instead, the declared count keeps the gap from
    // being read as colours.
    const std::size_t tableEnd = std::size_t(std::max({offset, declaredEnd, std::uint64_t(info.tableStart)}));
    const std::size_t tableBytes = paletteReadCount(info, tableEnd) * paletteEntryBytes(info);
    // Matters when dib is just the start of a file: the table may fit in dibSize and yet reach
    // past the bytes at hand.
    if (info.tableStart + tableBytes > dib.size())
        return "truncated bitmap colour table";
    ctx.palette = readPalette(dib, info, tableEnd);
    ctx.pixelOffset = offset;
    // Only masks taken from the file can fail here, since the defaults set by readFormat are
    // contiguous.
    for (int i = 0; i < 4; ++i)
        if (!ctx.masks[i].set(info.masks[i]))
            return "bad bitmap colour masks";
    return {};
}

/// Decodes a DIB; `pixelOffset` is the file header's offset (relative to the DIB), if any.
DecodeResult decodeDibAt(Bytes dib, std::optional<std::uint64_t> pixelOffset) {
    PixelContext ctx;
    if (std::string error = readPixelFormat(dib, dib.size(), pixelOffset, ctx); !error.empty())
        return DecodeResult::failure(std::move(error));
    const Bytes pixels = dib.subspan(std::size_t(ctx.pixelOffset));
    if (isRle(ctx.info))
        return decodeRle(pixels, ctx);
    return decodeUncompressed(pixels, ctx);
}

} // namespace

DecodeResult decodeBmp(std::span<const std::uint8_t> data) {
    if (data.size() < FileHeaderSize || data[0] != 'B' || data[1] != 'M')
        return DecodeResult::failure("not a BMP file");
    const std::uint32_t offBits = le32(data.data() + 10);
    std::optional<std::uint64_t> offset;
    // Turns an offset from the file's start into one from the DIB's start, so 54 becomes 40.
    // Values below 14 would wrap around; they are dropped, and the pixels are then located from
    // the header and table.
    if (offBits >= FileHeaderSize)
        offset = offBits - FileHeaderSize;
    return decodeDibAt(data.subspan(FileHeaderSize), offset);
}

// Takes either form. A bare DIB cannot begin with "BM", as those bytes would make its header size
// at least 0x4D42, far above MaxHeaderSize.
DecodeResult decodeDib(std::span<const std::uint8_t> data) {
    if (data.size() >= FileHeaderSize + 4 && data[0] == 'B' && data[1] == 'M' &&
        validHeaderSize(le32(data.data() + FileHeaderSize)))
        return decodeBmp(data);
    return decodeDibAt(data, std::nullopt);
}

// Prepares row-by-row reading from the first bytes of a file, whose full length is fileSize. Gives
// nothing for a damaged bitmap, for one whose header or table reaches beyond head, and for formats
// that need more than one row at a time; the error text is dropped. Data without "BM" is taken as
// a bare DIB starting at offset 0.
std::optional<BmpRowFormat> BmpRowFormat::read(std::span<const std::uint8_t> head,
                                               std::uint64_t fileSize) {
    // Together with the FileHeaderSize test below, this keeps fileSize - dibStart from wrapping.
    if (head.size() > fileSize)
        return std::nullopt;
    auto ctx = std::make_unique<PixelContext>();
    Bytes dib = head;
    std::optional<std::uint64_t> pixelOffset;
    if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') {
        if (head.size() < FileHeaderSize)
            return std::nullopt;
        if (const std::uint32_t offBits = le32(head.data() + 10); offBits >= FileHeaderSize)
            pixelOffset = offBits - FileHeaderSize;
        dib = head.subspan(FileHeaderSize);
        ctx->dibStart = FileHeaderSize;
    }
    const std::uint64_t dibSize = fileSize - ctx->dibStart;
    if (!readPixelFormat(dib, dibSize, pixelOffset, *ctx).empty())
        return std::nullopt;
    // RLE needs the stream from its start; alpha needs every pixel before it is trusted.
    if (isRle(ctx->info) || ctx->masks[3].present())
        return std::nullopt;
    // Once this holds, every row lies inside the file: row y starts at pixelOffset() + stride() *
    // y, and rowBytes() bytes can be read from there.
    if (dibSize - ctx->pixelOffset < rowLayout(ctx->info).total)
        return std::nullopt;
    return BmpRowFormat(std::move(ctx));
}

BmpRowFormat::BmpRowFormat(std::unique_ptr<const detail::DibPixelFormat> format)
    : mFormat(std::move(format)) {}
// The destructor and moves are defined here, where DibPixelFormat is complete, because unique_ptr
// needs the full type to delete it.
BmpRowFormat::~BmpRowFormat() = default;
BmpRowFormat::BmpRowFormat(BmpRowFormat&&) noexcept = default;
BmpRowFormat& BmpRowFormat::operator=(BmpRowFormat&&) noexcept = default;

int BmpRowFormat::width() const {
    return mFormat->info.width;
}
int BmpRowFormat::height() const {
    return mFormat->info.height;
}
// Rows are handed out in stored order, so when this is false the caller must place stored row y at
// height() - 1 - y.
bool BmpRowFormat::topDown() const {
    return mFormat->info.topDown;
}
// Counted from the start of the file, not of the DIB.
std::uint64_t BmpRowFormat::pixelOffset() const {
    return mFormat->dibStart + mFormat->pixelOffset;
}
std::size_t BmpRowFormat::stride() const {
    return std::size_t(rowLayout(mFormat->info).stride);
}
// Can be smaller than stride(). Reading a full stride for the last row could run past the end of
// the file.
std::size_t BmpRowFormat::rowBytes() const {
    return std::size_t(rowLayout(mFormat->info).rowBytes);
}
void BmpRowFormat::convertRow(const std::uint8_t* stored, std::uint32_t* pixels) const {
    // The qualified name selects the free function; inside this class the plain name would find
    // this member instead.
    imaging::convertRow(stored, pixels, *mFormat);
}

// Writes a 40-byte header followed directly by 24-bit rows. Alpha is discarded without blending,
// and an unusable image gives an empty vector.
std::vector<std::uint8_t> encodePackedDib(const Image& image) {
    // The pixel count must match the dimensions, or the row loop below would read outside the
    // buffer.
    if (image.isNull() || !dimensionsAllowed(image.width, image.height) ||
        image.pixels.size() != std::size_t(image.width) * image.height)
        return {};
    // Rounds a row up to a multiple of 4: a width of 5 needs 15 bytes and takes 16.
    const std::size_t stride = (std::size_t(image.width) * 3 + 3) & ~std::size_t(3);
    const std::size_t pixelBytes = stride * image.height;
    // Zero filling supplies the row padding and the header fields not set below, among them the
    // number of colours.
    std::vector<std::uint8_t> out(InfoHeaderSize + pixelBytes, 0);
    std::uint8_t* h = out.data();
    put32(h, InfoHeaderSize);
    put32(h + 4, std::uint32_t(image.width));
    put32(h + 8, std::uint32_t(image.height)); // positive: bottom-up rows
    put16(h + 12, 1);
    put16(h + 14, 24);
    put32(h + 16, BiRgb);
    put32(h + 20, std::uint32_t(pixelBytes));
    // The field counts pixels per metre: 72 / 0.0254 is about 2835.
    put32(h + 24, 2835); // 72 dots per inch
    put32(h + 28, 2835);
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* dst = out.data() + InfoHeaderSize + stride * (image.height - 1 - y);
        for (const std::uint32_t px : std::span(image.row(y), std::size_t(image.width))) {
            *dst++ = std::uint8_t(px);
            *dst++ = std::uint8_t(px >> 8);
            *dst++ = std::uint8_t(px >> 16);
        }
    }
    return out;
}

// Puts a 14-byte file header in front of the packed DIB; an empty result from the encoder is
// passed on as empty.
std::vector<std::uint8_t> encodeBmpFile(const Image& image) {
    std::vector<std::uint8_t> dib = encodePackedDib(image);
    if (dib.empty())
        return {};
    std::vector<std::uint8_t> out(FileHeaderSize + dib.size(), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out.data() + 2, std::uint32_t(out.size()));
    // The pixels start at 14 + 40 = 54, as a 24-bit bitmap from encodePackedDib has no colour
    // table.
    put32(out.data() + 10, std::uint32_t(FileHeaderSize + InfoHeaderSize));
    std::copy(dib.begin(), dib.end(), out.begin() + FileHeaderSize);
    return out;
}

} // namespace slidora::imaging
