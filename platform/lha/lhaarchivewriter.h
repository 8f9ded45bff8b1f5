#pragma once
// Appends files to an LHA archive (level-0 headers, names upper-cased, attribute 0x20) on an
// output stream, from the stream's current position: the editor appends the archive to a file
// that already holds the self-extracting stub. Members are compressed with "-lh5-" and stored
// as "-lh0-" when that would not be smaller. Errors are returned, never thrown.
//
// The writer does not own the stream; the stream must outlive it. Not thread-safe.

#include "platform/lha/lh5encoder.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slidora::lha {

enum class LhaMethod {
    Lh5,    ///< "-lh5-", stored instead when that is not smaller
    Stored, ///< "-lh0-" always
};

struct LhaWriterOptions {
    LhaMethod method = LhaMethod::Lh5;
    Lh5EncoderOptions encoder;
};

struct LhaAppendResult {
    bool ok = false;
    std::string message;    ///< why nothing (or a damaged member) was written, when !ok
    std::string storedName; ///< the name in the header
    std::string method;     ///< "-lh5-" or "-lh0-"
    std::uint32_t originalSize = 0;
    std::uint32_t packedSize = 0;
};

class LhaArchiveWriter {
public:
    /// The largest member: its sizes must fit the header and the encoder's positions.
    static constexpr std::uint64_t MaxMemberSize = 0x7FFFFFFF;

    explicit LhaArchiveWriter(std::ostream& out, LhaWriterOptions options = {});

    /// Appends the file at `path` under its bare file name, upper-cased, with its modification
    /// time. A file that cannot be read (or is too large) is refused before anything is
    /// written, so the caller can skip it and go on.
    LhaAppendResult appendFile(const std::filesystem::path& path);

    /// Appends the files in order, as the editor's archive component does: a file that
    /// cannot be read is skipped (its result says why) and the others are still appended.
    /// One result per file.
    std::vector<LhaAppendResult> appendFiles(std::span<const std::filesystem::path> paths);

    /// Appends `contents` under `name` (a bare file name; letters a-z are upper-cased).
    LhaAppendResult appendMember(std::string_view name, std::span<const std::uint8_t> contents,
                                 std::uint32_t dosTime, std::uint8_t attributes = 0x20);

    /// Writes the end-of-archive byte 0. The stand-alone bundle's archive leaves it out,
    /// since LHA readers also stop at the end of the file.
    bool writeEndMarker();

private:
    std::ostream& mOut;
    LhaWriterOptions mOptions;
};

} // namespace slidora::lha
