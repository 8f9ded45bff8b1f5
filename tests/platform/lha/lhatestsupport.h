#pragma once
// Shared helpers of the LHA codec tests: sample contents, files, archives in memory and
// running the independent LHA tools.

#include "platform/lha/lhaarchivewriter.h"
#include "platform/lha/lhamemberheader.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace slidora::lha::test {

using Bytes = std::vector<std::uint8_t>;

/// 2024-03-15 12:34:56 in MS-DOS form.
constexpr std::uint32_t SampleDosTime = 0x586F645C;

Bytes bytesOf(std::string_view text);
Bytes randomBytes(std::size_t count, std::uint32_t seed);
/// English-like text of about `count` bytes (words drawn from a small vocabulary).
Bytes sampleText(std::size_t count);
/// `pattern` repeated to `count` bytes.
Bytes repeated(const Bytes& pattern, std::size_t count);

Bytes readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const Bytes& bytes);

struct NamedContents {
    std::string name;
    Bytes contents;
};

/// An archive of `members` written by LhaArchiveWriter (no end-of-archive byte).
Bytes makeArchive(const std::vector<NamedContents>& members, LhaWriterOptions options = {});

/// A valid "-lh5-" member `name` whose data is `zeros` zero bytes packed into a few bytes per
/// 16 MiB (blocks of one-symbol codes that spend no bits on a symbol): a decompression bomb.
Bytes lh5ZeroBomb(const std::string& name, std::uint32_t zeros);

/// Sets the header checksum of the header at `offset` to match its bytes.
void fixHeaderChecksum(Bytes& archive, std::size_t offset);

struct CommandResult {
    int exitCode = -1;
    std::string output; ///< standard output and error
};
/// Runs `command` through the shell.
CommandResult runCommand(const std::string& command);
/// `text` in single quotes for the shell.
std::string shellQuote(const std::string& text);

/// The file in `folder` whose name equals `name` ignoring letter case (LHA tools differ in
/// how they spell upper-case member names on extraction), or an empty path.
std::filesystem::path findIgnoringCase(const std::filesystem::path& folder, std::string_view name);

} // namespace slidora::lha::test
