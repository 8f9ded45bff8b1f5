#pragma once
// The layout both record files share (show documents and slide lists): 15 bytes of magic
// text, a signed 32-bit record count, a signed 32-bit record size, then the records back to
// back. Only the format code of this folder uses it.

#include "model/sliderecord.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slidora::recordfile {

constexpr std::size_t MagicSize = 15;
constexpr std::size_t HeaderSize = 23;
/// Readers recognise a file by this word anywhere in its first 15 bytes; the version text
/// around it differs between the two formats and is not examined.
inline constexpr std::string_view MagicWord = "TOLVANE";

struct Header {
    std::int32_t count = 0;
    std::int32_t recordSize = 0;
};

/// Whether the first bytes of a file (up to 15 are examined) contain the magic word.
bool hasMagicWord(std::span<const std::uint8_t> bytes);

/// The count and record size, or nothing when `bytes` ends before the header does.
std::optional<Header> readHeader(std::span<const std::uint8_t> bytes);

/// Copies the whole records that follow the header, at most `maxRecords`.
std::vector<TSlideRecord> readRecords(std::span<const std::uint8_t> bytes, std::size_t maxRecords);

/// The file image: `magic` (exactly 15 bytes), the count, 824, then the records.
std::vector<std::uint8_t> serialize(std::string_view magic, std::span<const TSlideRecord> records);

struct FilePrefix {
    bool ok = false;
    std::vector<std::uint8_t> bytes; ///< at most the requested number of bytes
    std::string message;             ///< why the file could not be read, when !ok
};

/// Reads the first `maxBytes` bytes of a file (fewer when it is shorter). A reader bounds
/// what it takes from disk this way, whatever the header claims.
FilePrefix readFilePrefix(const std::filesystem::path& path, std::size_t maxBytes);

} // namespace slidora::recordfile
