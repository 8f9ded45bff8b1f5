/*
 * Finds how many bytes at the front of a run belong to its first picture. findPictureExtent
 * chooses a walker by the leading signature, and the walker follows the format's own markers,
 * chunks or size fields. When a structure can't be followed or would run past the end, the walker
 * gives up and answers the full size. startsLikePicture is a separate check on the first bytes
 * that reads no structure. Nothing is kept between calls.
 */
#include "platform/imaginglib/pictureextent.h"

#include "imaging/codecs/byteorder.h"
#include "imaging/codecs/imagedecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace slidora::imaginglib {

namespace {

using Bytes = std::span<const std::uint8_t>;

using imaging::be16;
using imaging::be32;
using imaging::le16;
using imaging::le32;

// False when fewer bytes remain than the text has, so callers may test short data. The text is
// measured with strlen and so can't contain a zero byte.
bool startsWith(Bytes d, std::size_t at, const char* text) {
    const std::size_t length = std::strlen(text);
    return d.size() >= at + length && std::memcmp(d.data() + at, text, length) == 0;
}

// Inside a scan, FF 00 stands for a plain FF data byte, and D0 to D7 are restart markers between
// stretches of data; neither ends the scan.
bool isRestartOrStuffing(std::uint8_t code) {
    return code == 0x00 || (code >= 0xD0 && code <= 0xD7);
}

/// Skips entropy-coded data from `pos`: the offset of the next real marker's FF, or the size.
std::size_t skipEntropyCodedData(Bytes d, std::size_t pos) {
    while (pos + 1 < d.size()) {
        // The search leaves out the last byte, so there is always a byte after a found FF to read
        // as its code.
        const void* ff = std::memchr(d.data() + pos, 0xFF, d.size() - pos - 1);
        if (ff == nullptr) return d.size();
        pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - d.data());
        const std::uint8_t code = d[pos + 1];
        if (code == 0xFF)
            ++pos; // a fill byte before the marker
        else if (isRestartOrStuffing(code))
            pos += 2;
        else
            return pos;
    }
    return d.size();
}

// Walks marker by marker. After a scan the walk resumes at the next marker, so a progressive
// stream with several scans is followed through to its end.
std::size_t jpegExtent(Bytes d) {
    std::size_t pos = 2; // after SOI
    while (pos < d.size()) {
        if (d[pos] != 0xFF) return d.size(); // lost the marker chain: keep the rest
        const std::size_t markerStart = pos;
        while (pos < d.size() && d[pos] == 0xFF) ++pos;
        if (pos >= d.size()) return d.size();
        const std::uint8_t code = d[pos++];
        if (code == 0xD9) return pos;                // EOI
        if (code == 0xD8) return markerStart;        // the next picture's SOI: this one broke off
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue; // no length
        if (pos + 2 > d.size()) return d.size();
        const std::size_t length = be16(d, pos);
        // The length counts its own two bytes, so less than 2 is invalid, and adding it to `pos`
        // lands on the next marker.
        if (length < 2 || pos + length > d.size()) return d.size();
        pos += length;
        if (code == 0xDA) pos = skipEntropyCodedData(d, pos); // SOS: the scan's data follows
    }
    return d.size();
}

std::size_t pngExtent(Bytes d) {
    std::size_t pos = 8; // after the signature
    while (pos + 12 <= d.size()) {
        // A chunk is 4 bytes of length, 4 of type, the data and 4 of checksum. An IHDR at 8 with
        // 13 data bytes gives 8 + 12 + 13 = 33.
        const std::uint64_t next = pos + 12 + std::uint64_t(be32(d, pos));
        if (next > d.size()) return d.size();
        const bool end = startsWith(d, pos + 4, "IEND");
        pos = static_cast<std::size_t>(next);
        if (end) return pos;
    }
    return d.size();
}

/// The end of the pixel data a BMP header describes, or 0 when it cannot be worked out.
std::uint64_t bmpPixelDataEnd(Bytes d) {
    // Covers the fields up to the bit depth at 28; the longer header also needs the image size at
    // 34, hence the 38 below.
    if (d.size() < 30) return 0;
    const std::uint32_t pixelOffset = le32(d, 10);
    const std::uint32_t headerSize = le32(d, 14);
    std::uint64_t width = 0, height = 0, bitsPerPixel = 0, compression = 0, imageSize = 0;
    if (headerSize == 12) {
        width = le16(d, 18);
        height = le16(d, 20);
        bitsPerPixel = le16(d, 24);
    } else if (headerSize >= 40 && d.size() >= 38) {
        // Sides are signed, and a negative height marks rows stored top-down. Widening to 64 bits
        // first keeps abs defined for the smallest 32-bit value.
        width = static_cast<std::uint64_t>(std::abs(std::int64_t(std::int32_t(le32(d, 18)))));
        height = static_cast<std::uint64_t>(std::abs(std::int64_t(std::int32_t(le32(d, 22)))));
        bitsPerPixel = le16(d, 28);
        compression = le32(d, 30);
        imageSize = le32(d, 34);
    } else {
        return 0;
    }
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16 bytes, so 3
    // rows take 48.
    const std::uint64_t pixelBytes =
        uncompressed ? (width * bitsPerPixel + 31) / 32 * 4 * height : imageSize;
    return pixelBytes == 0 ? 0 : pixelOffset + pixelBytes;
}

std::size_t bmpExtent(Bytes d) {
    const std::uint64_t fileSize = d.size() >= 6 ? le32(d, 2) : 0;
    const std::uint64_t pixelEnd = bmpPixelDataEnd(d);
    // The field counts only if it lies between the pixel end and the data's size. With pixels
    // ending at 102 in longer data, a field of 104 gives 104, and a field of 0 gives 102.
    if (pixelEnd != 0 && fileSize >= pixelEnd && fileSize <= d.size())
        return static_cast<std::size_t>(fileSize);
    if (pixelEnd != 0 && pixelEnd <= d.size()) return static_cast<std::size_t>(pixelEnd);
    return d.size();
}

std::size_t riffExtent(Bytes d) {
    const std::uint64_t size = le32(d, 4);
    // The size leaves out the first 8 bytes, and an odd payload is followed by one pad byte: 25
    // gives 8 + 25 + 1 = 34.
    const std::uint64_t end = 8 + size + (size & 1);
    return end <= d.size() ? static_cast<std::size_t>(end) : d.size();
}

// The caller must have checked that 4 bytes are present at `at`.
bool isBoxType(Bytes d, std::size_t at) {
    for (std::size_t i = at; i < at + 4; ++i)
        if (d[i] < 0x20 || d[i] > 0x7E) return false;
    return true;
}

std::size_t isoBoxesExtent(Bytes d) {
    std::size_t pos = 0;
    while (pos + 8 <= d.size() && isBoxType(d, pos + 4)) {
        if (pos > 0 && startsWith(d, pos + 4, "ftyp")) return pos; // the next picture
        std::uint64_t size = be32(d, pos);
        if (size == 0) return d.size(); // the box runs to the end of the file
        // A size of 1 means the real size follows the type as 64 bits; it includes the 16 header
        // bytes.
        if (size == 1) {
            if (pos + 16 > d.size()) return d.size();
            size = (std::uint64_t(be32(d, pos + 8)) << 32) | be32(d, pos + 12);
            if (size < 16) return d.size();
        } else if (size < 8) {
            return d.size();
        }
        // Compared with what is left, because pos + size could overflow with a 64-bit size.
        if (size > d.size() - pos) return d.size();
        pos += static_cast<std::size_t>(size);
    }
    return pos == 0 ? d.size() : pos;
}

} // namespace

std::size_t findPictureExtent(std::span<const std::uint8_t> data) {
    static constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return jpegExtent(data);
    if (data.size() >= 8 && std::memcmp(data.data(), PngSignature, 8) == 0) return pngExtent(data);
    if (startsWith(data, 0, "BM")) return bmpExtent(data);
    if (startsWith(data, 0, "RIFF") && data.size() >= 12) return riffExtent(data);
    if (startsWith(data, 4, "ftyp")) return isoBoxesExtent(data);
    return data.size();
}

bool startsLikePicture(std::span<const std::uint8_t> data) {
    if (startsWith(data, 0, "KQP")) return true;
    // Only the start is looked at, so no embedded JPEG stream can be found (whose KQP answer
    // is refused here).
    constexpr std::size_t SignatureBytes = 128; // the PCX header check needs 128
    const auto head = data.first(std::min(data.size(), SignatureBytes));
    const imaging::ImageFormat format = imaging::detectFormat(head, {});
    return format != imaging::ImageFormat::Unknown && format != imaging::ImageFormat::Kqp &&
           format != imaging::ImageFormat::Tga;
}

} // namespace slidora::imaginglib
