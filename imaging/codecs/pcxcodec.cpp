#include "imaging/codecs/pcxcodec.h"
#include "imaging/codecs/byteorder.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace slidora::imaging {

namespace {

using Bytes = std::span<const std::uint8_t>;
using Palette = std::array<std::uint32_t, 256>;

constexpr std::size_t HeaderSize = 128;
constexpr std::size_t VgaPaletteSize = 769; // 0x0C marker + 256 RGB entries
constexpr std::uint8_t VgaPaletteMarker = 0x0C;
constexpr int GreyPaletteInfo = 2;

constexpr std::array<std::uint32_t, 16> EgaColours = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};

struct PcxHeader {
    int version = 0;
    int encoding = 0;
    int bitsPerPixel = 0;
    int planes = 0;
    int bytesPerLine = 0;
    int paletteInfo = 0;
    int width = 0;
    int height = 0;
    const std::uint8_t* palette16 = nullptr;

    std::uint64_t lineBytes() const { return std::uint64_t(planes) * bytesPerLine; }
    bool vga() const { return bitsPerPixel == 8 && planes == 1; }
    bool trueColour() const { return bitsPerPixel == 8 && planes >= 3; }
};

PcxHeader readHeader(Bytes d) {
    PcxHeader h;
    h.version = d[1];
    h.encoding = d[2];
    h.bitsPerPixel = d[3];
    h.width = int(le16(&d[8])) - int(le16(&d[4])) + 1;
    h.height = int(le16(&d[10])) - int(le16(&d[6])) + 1;
    h.palette16 = &d[16];
    h.planes = d[65];
    h.bytesPerLine = le16(&d[66]);
    h.paletteInfo = le16(&d[68]);
    return h;
}

bool supportedLayout(int bits, int planes) {
    switch (bits) {
    case 1:
        return planes >= 1 && planes <= 4;
    case 2:
    case 4:
        return planes == 1;
    case 8:
        return planes == 1 || planes == 3 || planes == 4;
    default:
        return false;
    }
}

std::string checkHeader(const PcxHeader& h) {
    if (h.version > 5)
        return "unknown PCX version";
    if (h.encoding > 1)
        return "unknown PCX encoding";
    if (!supportedLayout(h.bitsPerPixel, h.planes))
        return "unsupported PCX pixel layout";
    if (h.width <= 0 || h.height <= 0)
        return "bad PCX window";
    if (!dimensionsAllowed(h.width, h.height))
        return "PCX picture too large";
    if (std::uint64_t(h.bytesPerLine) * 8 < std::uint64_t(h.width) * h.bitsPerPixel)
        return "PCX bytes per line too small";
    return {};
}

// Versions 0 (Paintbrush 2.5) and 3 (2.8 without palette) carry no palette in the header:
// readers show them in the fixed EGA colours, or in black and white when monochrome.
bool headerHasPalette(const PcxHeader& h) {
    return h.version != 0 && h.version != 3;
}

// A monochrome picture takes the header's first two colours only when it has a palette that
// was set (two different colours); writers that leave it unset or zeroed mean black and
// white, which is what common readers show (GIMP always, ImageMagick when the two are equal).
Palette headerPalette(const PcxHeader& h) {
    Palette palette;
    palette.fill(0xFF000000u);
    const std::uint8_t* p = h.palette16;
    const bool blank = std::all_of(p, p + 48, [](std::uint8_t b) { return b == 0; });
    if (h.bitsPerPixel == 1 && h.planes == 1) {
        const std::uint32_t first = argb(p[0], p[1], p[2]), second = argb(p[3], p[4], p[5]);
        const bool set = headerHasPalette(h) && first != second;
        palette[0] = set ? first : 0xFF000000u;
        palette[1] = set ? second : 0xFFFFFFFFu;
    } else if (!headerHasPalette(h) || blank) {
        std::copy(EgaColours.begin(), EgaColours.end(), palette.begin());
    } else {
        for (int i = 0; i < 16; ++i)
            palette[i] = argb(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
    }
    return palette;
}

Palette vgaPalette(const std::uint8_t* p) {
    Palette palette;
    for (auto& colour : palette) {
        colour = argb(p[0], p[1], p[2]);
        p += 3;
    }
    return palette;
}

Palette greyPalette() {
    Palette palette;
    for (int i = 0; i < 256; ++i)
        palette[i] = argb(i, i, i);
    return palette;
}

/// Yields scan-line bytes from an RLE or raw stream; a run may continue into the next line.
class ScanReader {
public:
    ScanReader(Bytes data, bool rle) : mData(data), mRle(rle) {}

    bool read(std::uint8_t* out, std::size_t count) {
        if (!mRle) {
            if (mData.size() - mPos < count)
                return false;
            std::copy_n(mData.data() + mPos, count, out);
            mPos += count;
            return true;
        }
        while (count > 0) {
            if (mRun == 0 && !nextPacket())
                return false;
            const std::size_t n = std::min<std::size_t>(mRun, count);
            std::fill_n(out, n, mValue);
            out += n;
            count -= n;
            mRun -= n;
        }
        return true;
    }
    std::size_t position() const { return mPos; }

private:
    bool nextPacket() {
        if (mPos >= mData.size())
            return false;
        const std::uint8_t b = mData[mPos++];
        if (b < 0xC0) {
            mValue = b;
            mRun = 1;
            return true;
        }
        if (mPos >= mData.size())
            return false;
        mValue = mData[mPos++];
        mRun = b & 0x3F; // a zero-length run is legal and yields nothing
        return true;
    }

    Bytes mData;
    bool mRle;
    std::size_t mPos = 0;
    std::size_t mRun = 0;
    std::uint8_t mValue = 0;
};

/// Index of pixel x in a line of bit planes (1 bit × n planes) or packed 1/2/4/8-bit values.
unsigned indexAt(const std::uint8_t* line, const PcxHeader& h, int x) {
    if (h.bitsPerPixel == 1) {
        unsigned index = 0;
        for (int p = 0; p < h.planes; ++p)
            index |= ((line[p * h.bytesPerLine + x / 8] >> (7 - x % 8)) & 1u) << p;
        return index;
    }
    const int bits = h.bitsPerPixel;
    const std::size_t bit = std::size_t(x) * bits;
    return (line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

void convertLine(const std::uint8_t* line, const PcxHeader& h, const Palette& palette,
                 std::uint32_t* dst) {
    if (h.trueColour()) {
        const std::uint8_t* r = line;
        const std::uint8_t* g = r + h.bytesPerLine;
        const std::uint8_t* b = g + h.bytesPerLine;
        const std::uint8_t* a = h.planes == 4 ? b + h.bytesPerLine : nullptr;
        for (int x = 0; x < h.width; ++x)
            dst[x] = argb(r[x], g[x], b[x], a ? a[x] : 255);
        return;
    }
    for (int x = 0; x < h.width; ++x)
        dst[x] = palette[indexAt(line, h, x)];
}

/// The 256-colour palette: at the end of the file, or else right after the pixel stream. A
/// stream that ran into the last 769 bytes has eaten them, so they are no palette.
bool findVgaPalette(Bytes data, std::size_t pixelEnd, Palette& palette) {
    const auto at = [&](std::size_t offset) {
        return offset + VgaPaletteSize <= data.size() && data[offset] == VgaPaletteMarker;
    };
    if (data.size() >= HeaderSize + VgaPaletteSize) {
        const std::size_t tail = data.size() - VgaPaletteSize;
        if (pixelEnd <= tail && at(tail)) {
            palette = vgaPalette(&data[tail + 1]);
            return true;
        }
    }
    if (at(pixelEnd)) {
        palette = vgaPalette(&data[pixelEnd + 1]);
        return true;
    }
    return false;
}

/// Bytes of pixel data the stream must at least have, to refuse size bombs early.
std::uint64_t minimumPixelBytes(const PcxHeader& h) {
    const std::uint64_t total = h.lineBytes() * h.height;
    return h.encoding == 1 ? (total + 62) / 63 : total;
}

} // namespace

DecodeResult decodePcx(std::span<const std::uint8_t> data) {
    if (data.size() < HeaderSize || data[0] != 0x0A)
        return DecodeResult::failure("not a PCX file");
    const PcxHeader h = readHeader(data);
    if (std::string error = checkHeader(h); !error.empty())
        return DecodeResult::failure(std::move(error));
    const Bytes pixels = data.subspan(HeaderSize);
    if (pixels.size() < minimumPixelBytes(h))
        return DecodeResult::failure("truncated PCX pixels");

    // 8-bit pixels are collected as indices and coloured once the palette is found.
    Palette palette = h.vga() ? Palette{} : headerPalette(h);
    for (int i = 0; h.vga() && i < 256; ++i)
        palette[i] = std::uint32_t(i);
    DecodeResult result;
    result.image = Image(h.width, h.height);
    ScanReader reader(pixels, h.encoding == 1);
    std::vector<std::uint8_t> line(h.lineBytes());
    for (int y = 0; y < h.height; ++y) {
        if (!reader.read(line.data(), line.size()))
            return DecodeResult::failure("truncated PCX pixels");
        convertLine(line.data(), h, palette, result.image.row(y));
    }
    if (h.vga()) {
        if (!findVgaPalette(data, HeaderSize + reader.position(), palette)) {
            if (h.paletteInfo != GreyPaletteInfo)
                return DecodeResult::failure("PCX palette missing");
            palette = greyPalette();
        }
        for (auto& px : result.image.pixels)
            px = palette[px & 0xFF];
    }
    if (h.planes == 4 && h.trueColour() &&
        std::none_of(result.image.pixels.begin(), result.image.pixels.end(),
                     [](std::uint32_t px) { return (px >> 24) != 0; }))
        for (auto& px : result.image.pixels)
            px |= 0xFF000000u;
    return result;
}

} // namespace slidora::imaging
