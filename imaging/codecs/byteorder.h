#pragma once
// Fields of the picture formats, little-endian (BMP, TGA, PCX headers) and big-endian (JPEG
// markers, PNG chunks, ISO-BMFF boxes), read byte by byte so that neither the host's byte
// order nor alignment matters.

#include <cstddef>
#include <cstdint>
#include <span>

namespace slidora::imaging {

inline std::uint16_t le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}

inline std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

/// The field at byte `at` of `data`; the caller has checked that it lies inside.
inline std::uint32_t le16(std::span<const std::uint8_t> data, std::size_t at) {
    return le16(data.data() + at);
}

inline std::uint32_t le32(std::span<const std::uint8_t> data, std::size_t at) {
    return le32(data.data() + at);
}

inline std::uint32_t be16(std::span<const std::uint8_t> data, std::size_t at) {
    return (std::uint32_t(data[at]) << 8) | data[at + 1];
}

inline std::uint32_t be32(std::span<const std::uint8_t> data, std::size_t at) {
    return (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
           (std::uint32_t(data[at + 2]) << 8) | data[at + 3];
}

} // namespace slidora::imaging
