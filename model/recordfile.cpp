/*
 * Converts between slide records and their file layout: a text field of MagicSize bytes, two
 * little-endian 32-bit integers, then the records back to back. Loading starts with
 * readFilePrefix, which reads at most a given number of bytes; the parsing functions then work on
 * a span in memory. They check lengths first, so truncated input gives no header or fewer records
 * instead of a read past the end.
 */
#include "model/recordfile.h"

#include "model/filesink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace slidora::recordfile {

namespace {

std::int32_t readInt32Le(const std::uint8_t* p) {
    // Assembled unsigned so a high top byte cannot overflow a signed shift; the bytes 38 03 00 00
    // give 0x338, which is 824.
    const std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                            std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(v);
}

void appendInt32Le(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

/// Opens a regular file for reading. Opened without waiting, so a named pipe or a device
/// given as the file cannot hold the caller up before it is seen for what it is.
FilePtr openRegularFile(const std::filesystem::path& path, std::string& problem) {
#ifdef _WIN32
    FilePtr file(openFile(path, "rb"));
    if (!file) problem = std::strerror(errno);
    return file;
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    // Checking the open descriptor rather than the path ensures that the file examined is the one
    // read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        problem = S_ISDIR(status.st_mode) ? "it is a folder" : "not a regular file";
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FilePtr file(::fdopen(fd, "rb"));
    if (!file) {
        // A failed fdopen leaves the descriptor to be closed here, and the error text is taken
        // first because close may change errno.
        problem = std::strerror(errno);
        ::close(fd);
    }
    return file;
#endif
}

} // namespace

bool hasMagicWord(std::span<const std::uint8_t> bytes) {
    // span::first must not be asked for more bytes than exist, hence the minimum.
    const auto first = bytes.first(std::min(bytes.size(), MagicSize));
    const std::string_view text(reinterpret_cast<const char*>(first.data()), first.size());
    return text.find(MagicWord) != std::string_view::npos;
}

std::optional<Header> readHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < HeaderSize) return std::nullopt;
    // The values are returned as stored, even if negative, and the magic text is not checked here.
    return Header{readInt32Le(bytes.data() + MagicSize), readInt32Le(bytes.data() + MagicSize + 4)};
}

std::vector<TSlideRecord> readRecords(std::span<const std::uint8_t> bytes, std::size_t maxRecords) {
    // The sizes are unsigned, so subtracting from a shorter input would wrap to a huge count.
    const std::size_t available = bytes.size() > HeaderSize ? bytes.size() - HeaderSize : 0;
    // The division drops an incomplete last record: with 824-byte records, 2000 bytes give 2 and
    // the remaining 352 are ignored.
    const std::size_t n = std::min(available / SlideRecordSize, maxRecords);
    std::vector<TSlideRecord> records(n);
    if (n > 0) std::memcpy(records.data(), bytes.data() + HeaderSize, n * SlideRecordSize);
    return records;
}

std::vector<std::uint8_t> serialize(std::string_view magic, std::span<const TSlideRecord> records) {
    std::vector<std::uint8_t> out;
    out.reserve(HeaderSize + records.size() * SlideRecordSize);
    out.insert(out.end(), magic.begin(), magic.end());
    // Pads a short magic with spaces and cuts a long one, so the count always starts at offset
    // MagicSize.
    out.resize(MagicSize, ' ');
    appendInt32Le(out, static_cast<std::int32_t>(records.size()));
    appendInt32Le(out, static_cast<std::int32_t>(SlideRecordSize));
    const auto* raw = reinterpret_cast<const std::uint8_t*>(records.data());
    out.insert(out.end(), raw, raw + records.size_bytes());
    return out;
}

FilePrefix readFilePrefix(const std::filesystem::path& path, std::size_t maxBytes) {
    FilePrefix result;
    std::string problem;
    FilePtr file = openRegularFile(path, problem);
    if (!file) {
        result.message = "cannot open " + path.string() + ": " + problem;
        return result;
    }
    result.bytes.resize(maxBytes);
    const std::size_t got = std::fread(result.bytes.data(), 1, maxBytes, file.get());
    // A short count alone may just mean the end of the file; only the stream's error flag marks a
    // failure.
    if (std::ferror(file.get())) {
        result.bytes.clear();
        result.message = "cannot read " + path.string() + ": " + std::strerror(errno);
        return result;
    }
    result.bytes.resize(got);
    result.ok = true;
    return result;
}

} // namespace slidora::recordfile
