/*
 * Reads a picture's size and compression name from the front of a JPEG or PNG without touching its
 * pixels. readPictureHeader picks the reader by signature, and a header that can't be read leaves
 * sizeKnown false. The JPEG reader collects frame size and orientation in one walk and swaps the
 * sides only afterwards, so the two segments may come in either order.
 */
#include "platform/imaginglib/pictureheader.h"

#include "imaging/codecs/byteorder.h"
#include "imaging/codecs/orientation.h"

#include <cstring>
#include <utility>

namespace slidora::imaginglib {

namespace {

using Bytes = std::span<const std::uint8_t>;

using imaging::be16;

// C4, C8 and CC lie in the same range but don't start a frame.
bool isStartOfFrame(std::uint8_t code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// The low three bits ignore the entropy coder: C2 and CA both give 2.
std::string jpegProcessName(std::uint8_t code) {
    switch (code & 0x07) {
    case 0: return "Baseline DCT";
    case 1: return "Extended DCT";
    case 2: return "Progressive DCT";
    default: return "Lossless";
    }
}

/// Walks the segments before the first scan for the frame header and the EXIF orientation.
PictureHeader readJpegHeader(Bytes d) {
    using imaging::Orientation;
    PictureHeader header;
    Orientation orientation = Orientation::TopLeft;
    std::size_t pos = 2;
    while (pos + 4 <= d.size() && d[pos] == 0xFF) {
        const std::uint8_t code = d[pos + 1];
        if (code == 0xFF) { ++pos; continue; }
        if (code == 0xDA || code == 0xD9) break;
        const std::size_t length = be16(d, pos + 2);
        if (length < 2 || pos + 2 + length > d.size()) break;
        const Bytes payload = d.subspan(pos + 4, length - 2);
        if (code == 0xE1 && payload.size() >= 6 && std::memcmp(payload.data(), "Exif\0\0", 6) == 0)
            orientation = imaging::exifOrientation(payload);
        // Byte 0 is the sample precision, followed by two bytes each of height and width, hence at
        // least 5.
        if (isStartOfFrame(code) && payload.size() >= 5) {
            header.height = be16(payload, 1);
            header.width = be16(payload, 3);
            header.sizeKnown = header.width > 0 && header.height > 0;
            header.compression = jpegProcessName(code);
        }
        // The length counts itself but not the marker, so a length of 17 moves on by 19.
        pos += 2 + length;
    }
    if (header.sizeKnown && imaging::orientationSwapsAxes(orientation))
        std::swap(header.width, header.height);
    return header;
}

PictureHeader readPngHeader(Bytes d) {
    PictureHeader header;
    header.compression = "Deflate";
    // 8 signature bytes, 8 of chunk length and type, then 4 for each side make 24.
    if (d.size() < 24 || std::memcmp(d.data() + 12, "IHDR", 4) != 0) return header;
    // Dropping the top bit keeps the value from turning negative as an int.
    const auto be31 = [&](std::size_t at) { return int(imaging::be32(d, at) & 0x7FFFFFFF); };
    header.width = be31(16);
    header.height = be31(20);
    header.sizeKnown = header.width > 0 && header.height > 0;
    return header;
}

} // namespace

PictureHeader readPictureHeader(std::span<const std::uint8_t> data) {
    static constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return readJpegHeader(data);
    if (data.size() >= 8 && std::memcmp(data.data(), PngSignature, 8) == 0)
        return readPngHeader(data);
    return {};
}

} // namespace slidora::imaginglib
