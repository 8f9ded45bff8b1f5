/*
 * Reads the orientation from an EXIF APP1 payload and turns a stored picture upright by it. The
 * parsing half strips the Exif id, learns the byte order and searches the first IFD for the tag;
 * whatever is missing, malformed or out of range ends as TopLeft, so a bad block leaves the
 * picture as stored. The other half needs only the resulting Orientation and copies pixel by pixel
 * into a second image.
 */
#include "imaging/codecs/orientation.h"

#include <algorithm>
#include <cstring>

namespace slidora::imaging {

namespace {

// Byte-order aware reads over the TIFF structure of an EXIF block; every read checks bounds.
class TiffReader {
public:
    explicit TiffReader(std::span<const std::uint8_t> bytes) : mBytes(bytes) {}

    // Must succeed before other reads: it sets the order in which u16() and u32() combine bytes,
    // the 42 here included.
    bool readByteOrder() {
        if (mBytes.size() < 8) return false;
        if (mBytes[0] == 'I' && mBytes[1] == 'I') mBigEndian = false;
        else if (mBytes[0] == 'M' && mBytes[1] == 'M') mBigEndian = true;
        else return false;
        std::uint32_t magic = 0;
        return u16(2, magic) && magic == 42;
    }
    bool u16(std::size_t at, std::uint32_t& out) const {
        // Comparing by subtraction, after ruling out at > size, cannot wrap for a huge offset as
        // at + 2 could.
        if (at > mBytes.size() || mBytes.size() - at < 2) return false;
        out = mBigEndian ? (mBytes[at] << 8 | mBytes[at + 1]) : (mBytes[at + 1] << 8 | mBytes[at]);
        return true;
    }
    bool u32(std::size_t at, std::uint32_t& out) const {
        std::uint32_t hi = 0, lo = 0;
        if (!u16(at, mBigEndian ? hi : lo) || !u16(at + 2, mBigEndian ? lo : hi)) return false;
        out = hi << 16 | lo;
        return true;
    }

private:
    std::span<const std::uint8_t> mBytes;
    bool mBigEndian = false;
};

constexpr std::uint32_t OrientationTag = 0x0112;
constexpr std::uint32_t TypeShort = 3;

int orientationInFirstIfd(const TiffReader& tiff) {
    std::uint32_t ifd = 0, count = 0;
    if (!tiff.u32(4, ifd) || !tiff.u16(ifd, count)) return 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Entries are 12 bytes each after the 2-byte count: with the IFD at 8, entry 1 starts at
        // 22.
        const std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
        std::uint32_t tag = 0, type = 0, value = 0;
        // Also ends the loop when count promises more entries than the data holds.
        if (!tiff.u16(entry, tag)) return 1;
        if (tag != OrientationTag) continue;
        // A SHORT fills the first two bytes of the value field in either byte order, hence u16()
        // at + 8.
        if (!tiff.u16(entry + 2, type) || type != TypeShort || !tiff.u16(entry + 8, value)) return 1;
        return int(value);
    }
    return 1;
}

// Where the stored pixel (x, y) of a w × h picture lands in the upright picture.
struct Target {
    int x;
    int y;
};

// For a 4 × 2 picture, RightTop sends (0, 0) to (1, 0), the top right corner of the 2 × 4 result.
Target uprightPosition(Orientation o, int x, int y, int w, int h) {
    switch (o) {
    case Orientation::TopRight: return {w - 1 - x, y};
    case Orientation::BottomRight: return {w - 1 - x, h - 1 - y};
    case Orientation::BottomLeft: return {x, h - 1 - y};
    case Orientation::LeftTop: return {y, x};
    case Orientation::RightTop: return {h - 1 - y, x};
    case Orientation::RightBottom: return {h - 1 - y, w - 1 - x};
    case Orientation::LeftBottom: return {y, w - 1 - x};
    case Orientation::TopLeft: break;
    }
    return {x, y};
}

} // namespace

Orientation orientationFromTag(int value) {
    return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::TopLeft;
}

bool orientationSwapsAxes(Orientation orientation) {
    // Relies on the enumerators having the tag's numbers, where 5 to 8 exchange width and height.
    return static_cast<int>(orientation) >= 5;
}

Image applyOrientation(Image stored, Orientation orientation) {
    if (orientation == Orientation::TopLeft || stored.isNull()) return stored;
    const int w = stored.width, h = stored.height;
    const bool swap = orientationSwapsAxes(orientation);
    Image upright(swap ? h : w, swap ? w : h);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* src = stored.row(y);
        for (int x = 0; x < w; ++x) {
            const Target t = uprightPosition(orientation, x, y, w, h);
            upright.row(t.y)[t.x] = src[x];
        }
    }
    return upright;
}

Orientation exifOrientation(std::span<const std::uint8_t> app1Payload) {
    static constexpr std::uint8_t ExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (app1Payload.size() < sizeof ExifId ||
        std::memcmp(app1Payload.data(), ExifId, sizeof ExifId) != 0)
        return Orientation::TopLeft;
    // IFD offsets count from the byte order mark, so the id is cut off first.
    TiffReader tiff(app1Payload.subspan(sizeof ExifId));
    if (!tiff.readByteOrder()) return Orientation::TopLeft;
    return orientationFromTag(orientationInFirstIfd(tiff));
}

} // namespace slidora::imaging
