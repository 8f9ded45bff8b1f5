#pragma once
// The level-0 header of an LHA member (LHarc format), as the stand-alone bundle stores it:
//
//   offset size field
//   0      1    header size: 22 + n, the bytes from offset 2 through the CRC
//   1      1    header checksum: sum modulo 256 of those bytes
//   2      5    method "-lh5-" or "-lh0-"
//   7      4    packed size (little-endian, as every integer here)
//   11     4    original size
//   15     4    MS-DOS time stamp (time low, date high)
//   19     1    attributes (0x20, the archive bit)
//   20     1    header level 0
//   21     1    name length n
//   22     n    name: a bare file name, upper-cased
//   22+n   2    CRC-16 of the original data
//
// The member's packed data follows. A header-size byte of 0 ends the archive.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slidora::lha {

inline constexpr std::string_view MethodLh5 = "-lh5-";
inline constexpr std::string_view MethodStored = "-lh0-";
constexpr std::uint8_t ArchiveAttribute = 0x20;
constexpr std::size_t Level0FixedSize = 24; ///< header bytes besides the name
/// The header-size byte holds at most 255 = 22 + n.
constexpr std::size_t MaxMemberNameLength = 255 - 22;

struct LhaMemberHeader {
    std::string method; ///< five characters, e.g. "-lh5-"
    std::uint32_t packedSize = 0;
    std::uint32_t originalSize = 0;
    std::uint32_t dosTime = 0;
    std::uint8_t attributes = ArchiveAttribute;
    std::string name; ///< stored bytes, not interpreted
    std::uint16_t crc = 0;
};

/// The level-0 header bytes of `header` (method of five characters, name of at most
/// MaxMemberNameLength bytes).
std::vector<std::uint8_t> serializeMemberHeader(const LhaMemberHeader& header);

enum class HeaderParseStatus {
    Member,       ///< a header was read
    EndOfArchive, ///< no bytes left, or the end-of-archive byte 0
    Malformed,    ///< see message
};

struct HeaderParse {
    HeaderParseStatus status = HeaderParseStatus::Malformed;
    LhaMemberHeader header;
    std::size_t headerBytes = 0; ///< where the packed data starts, from the header's first byte
    std::string message;
};

/// Reads the header at the start of `bytes`: size, checksum, level 0 and the name length are
/// checked; the method and the sizes are left to the caller.
HeaderParse parseMemberHeader(std::span<const std::uint8_t> bytes);

/// The name a file is stored under: its bare file name, letters a-z upper-cased.
std::string storedMemberName(const std::filesystem::path& path);
std::string upperCaseAscii(std::string_view text);

/// Whether a stored name may be used as a file name in the folder being unpacked into:
/// not empty, not "." or "..", without '/', '\\' or control characters, and not starting with a
/// drive ("C:"). Other dots and colons are ordinary characters of Linux file names
/// ("MY..SHOW.EXE", "SHOW:1.EXE").
bool isSafeMemberName(std::string_view name);

} // namespace slidora::lha
