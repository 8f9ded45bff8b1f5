/*
 * Converts an LhaMemberHeader to its level-0 bytes and back, and holds the rules for member names.
 * Writing and parsing share one set of offsets, so a layout change has to suit both. The checksum
 * is filled in last when writing and verified before the fields are taken over when parsing.
 */
#include "platform/lha/lhamemberheader.h"

#include <cassert>
#include <numeric>

namespace slidora::lha {

namespace {

constexpr std::size_t MethodOffset = 2;
constexpr std::size_t PackedSizeOffset = 7;
constexpr std::size_t OriginalSizeOffset = 11;
constexpr std::size_t TimeOffset = 15;
constexpr std::size_t AttributesOffset = 19;
constexpr std::size_t LevelOffset = 20;
constexpr std::size_t NameLengthOffset = 21;
constexpr std::size_t NameOffset = 22;

// Low byte first: 0x01020304 is stored as 04 03 02 01.
void put32(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Does no bounds check; the caller must have made sure that four bytes exist at offset. Widening
// before the shift keeps a high top byte out of signed arithmetic.
std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint32_t{bytes[offset]} | std::uint32_t{bytes[offset + 1]} << 8 |
           std::uint32_t{bytes[offset + 2]} << 16 | std::uint32_t{bytes[offset + 3]} << 24;
}

// The sum is kept in unsigned and cut to its low byte at the end: 0xFF + 0x02 = 0x101 gives 0x01.
std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(std::accumulate(
        bytes.begin(), bytes.end(), 0u, [](unsigned sum, std::uint8_t b) { return sum + b; }));
}

} // namespace

std::vector<std::uint8_t> serializeMemberHeader(const LhaMemberHeader& header) {
    assert(header.method.size() == 5 && header.name.size() <= MaxMemberNameLength);
    const std::size_t n = header.name.size();
    std::vector<std::uint8_t> out(Level0FixedSize + n, 0);
    // The size byte leaves out itself and the checksum: a 12-byte name gives 34 here, while the
    // vector is 36 bytes long.
    out[0] = static_cast<std::uint8_t>(NameOffset + n);
    std::copy(header.method.begin(), header.method.end(), out.begin() + MethodOffset);
    put32(out, PackedSizeOffset, header.packedSize);
    put32(out, OriginalSizeOffset, header.originalSize);
    put32(out, TimeOffset, header.dosTime);
    out[AttributesOffset] = header.attributes;
    out[LevelOffset] = 0;
    out[NameLengthOffset] = static_cast<std::uint8_t>(n);
    std::copy(header.name.begin(), header.name.end(), out.begin() + NameOffset);
    out[NameOffset + n] = static_cast<std::uint8_t>(header.crc);
    out[NameOffset + n + 1] = static_cast<std::uint8_t>(header.crc >> 8);
    // Has to be the last write, because the sum covers everything from offset 2, the CRC included.
    out[1] = checksum(std::span(out).subspan(2));
    return out;
}

HeaderParse parseMemberHeader(std::span<const std::uint8_t> bytes) {
    HeaderParse parse;
    if (bytes.empty() || bytes[0] == 0) {
        parse.status = HeaderParseStatus::EndOfArchive;
        return parse;
    }
    const std::size_t headerSize = bytes[0];
    // Adds the two leading bytes that the size byte does not count. Together with the minimum of
    // 22 below, this guarantees at least 24 bytes, so the fixed fields can be read without further
    // checks.
    if (bytes.size() < headerSize + 2) {
        parse.message = "truncated member header";
        return parse;
    }
    if (headerSize < NameOffset) {
        parse.message = "member header too short (" + std::to_string(headerSize) + " bytes)";
        return parse;
    }
    const auto body = bytes.subspan(2, headerSize);
    if (checksum(body) != bytes[1]) {
        parse.message = "bad member header checksum";
        return parse;
    }
    if (bytes[LevelOffset] != 0) {
        parse.message = "unsupported header level " + std::to_string(bytes[LevelOffset]);
        return parse;
    }
    const std::size_t nameLength = bytes[NameLengthOffset];
    // Keeps the name and the CRC inside the header. With a size byte of 34 the longest name is 12
    // bytes, and its CRC takes offsets 34 and 35, the last two of the 36.
    if (NameOffset + nameLength > headerSize) {
        parse.message = "member name runs past the header";
        return parse;
    }
    LhaMemberHeader& h = parse.header;
    h.method.assign(bytes.begin() + MethodOffset, bytes.begin() + MethodOffset + 5);
    h.packedSize = get32(bytes, PackedSizeOffset);
    h.originalSize = get32(bytes, OriginalSizeOffset);
    h.dosTime = get32(bytes, TimeOffset);
    h.attributes = bytes[AttributesOffset];
    h.name.assign(bytes.begin() + NameOffset, bytes.begin() + NameOffset + nameLength);
    // A level-0 header may carry an extended area after the CRC; it is skipped.
    h.crc = static_cast<std::uint16_t>(bytes[NameOffset + nameLength] |
                                       bytes[NameOffset + nameLength + 1] << 8);
    parse.headerBytes = headerSize + 2;
    parse.status = HeaderParseStatus::Member;
    return parse;
}

std::string upperCaseAscii(std::string_view text) {
    std::string out(text);
    // Works on bytes without a locale, so the bytes of a UTF-8 name outside ASCII stay as they
    // are.
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string storedMemberName(const std::filesystem::path& path) {
    return upperCaseAscii(path.filename().string());
}

bool isSafeMemberName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (drive)
        return false;
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters, so names outside ASCII would be refused.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

} // namespace slidora::lha
