/*
 * Turns files or byte buffers into LHA members and appends them to the caller's stream, a level-0
 * header first and the member's data after it. appendFiles runs appendFile for each path;
 * appendFile loads the whole file and hands it to appendMember, which finishes its checks and the
 * compression before the first byte goes out. The header comes first and carries the packed size
 * and the CRC, so a member is held in memory rather than streamed.
 */
#include "platform/lha/lhaarchivewriter.h"

#include "platform/lha/crc16.h"
#include "platform/lha/dostime.h"
#include "platform/lha/lhamemberheader.h"

#include <fstream>
#include <system_error>

namespace slidora::lha {

namespace {

bool writeBytes(std::ostream& out, std::span<const std::uint8_t> bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

struct FileContents {
    std::vector<std::uint8_t> bytes;
    std::string error;
};

// The size on disk is compared with maxSize before the buffer is allocated. Callers tell failure
// by a non-empty error, not by empty bytes, since an empty file is a valid result.
FileContents readWholeFile(const std::filesystem::path& path, std::uint64_t maxSize) {
    FileContents file;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        file.error = "cannot read " + path.string() + ": " + ec.message();
        return file;
    }
    if (size > maxSize) {
        file.error = "file too large for an archive member: " + path.string();
        return file;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        file.error = "cannot open " + path.string();
        return file;
    }
    file.bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(file.bytes.data()), static_cast<std::streamsize>(size));
    // A short read means the file shrank after file_size(); a byte left over means it grew. Either
    // way the contents may be a mix of two states, so they are refused.
    if (static_cast<std::uint64_t>(in.gcount()) != size ||
        in.peek() != std::char_traits<char>::eof()) {
        file.error = "file changed while being read: " + path.string();
        file.bytes.clear();
    }
    return file;
}

} // namespace

LhaArchiveWriter::LhaArchiveWriter(std::ostream& out, LhaWriterOptions options)
    : mOut(out), mOptions(options) {}

LhaAppendResult LhaArchiveWriter::appendFile(const std::filesystem::path& path) {
    std::error_code ec;
    // Taken before the contents, so a file modified in between gets a stamp older than its data,
    // not newer.
    const auto modified = std::filesystem::last_write_time(path, ec);
    if (ec) {
        LhaAppendResult result;
        result.message = "cannot read " + path.string() + ": " + ec.message();
        return result;
    }
    FileContents file = readWholeFile(path, MaxMemberSize);
    if (!file.error.empty()) {
        LhaAppendResult result;
        result.message = std::move(file.error);
        return result;
    }
    return appendMember(path.filename().string(), file.bytes, dosTimeFromFileTime(modified));
}

std::vector<LhaAppendResult>
LhaArchiveWriter::appendFiles(std::span<const std::filesystem::path> paths) {
    std::vector<LhaAppendResult> results;
    results.reserve(paths.size());
    for (const auto& path : paths)
        results.push_back(appendFile(path));
    return results;
}

LhaAppendResult LhaArchiveWriter::appendMember(std::string_view name,
                                               std::span<const std::uint8_t> contents,
                                               std::uint32_t dosTime, std::uint8_t attributes) {
    LhaAppendResult result;
    result.storedName = upperCaseAscii(name);
    // The upper-cased name is checked because those are the bytes stored. serializeMemberHeader()
    // only asserts the length, so the limit has to be enforced here.
    if (!isSafeMemberName(result.storedName) || result.storedName.size() > MaxMemberNameLength) {
        result.message = "not a bare file name of at most 233 bytes: " + std::string(name);
        return result;
    }
    if (contents.size() > MaxMemberSize) {
        result.message = "file too large for an archive member: " + std::string(name);
        return result;
    }
    std::optional<std::vector<std::uint8_t>> packed;
    if (mOptions.method == LhaMethod::Lh5)
        packed = Lh5Encoder(mOptions.encoder).encode(contents, contents.size());

    LhaMemberHeader header;
    header.method = packed ? MethodLh5 : MethodStored;
    header.packedSize = static_cast<std::uint32_t>(packed ? packed->size() : contents.size());
    header.originalSize = static_cast<std::uint32_t>(contents.size());
    header.dosTime = dosTime;
    header.attributes = attributes;
    header.name = result.storedName;
    // The CRC covers the original bytes, not the packed ones, so it is the same for both methods.
    header.crc = Crc16::of(contents);

    result.method = header.method;
    result.originalSize = header.originalSize;
    result.packedSize = header.packedSize;
    // The data is not attempted when the header fails. A failure here can leave part of a member
    // in the stream, with the method and sizes already set in the result.
    if (!writeBytes(mOut, serializeMemberHeader(header)) ||
        !writeBytes(mOut, packed ? std::span<const std::uint8_t>(*packed) : contents)) {
        result.message = "cannot write the archive";
        return result;
    }
    result.ok = true;
    return result;
}

bool LhaArchiveWriter::writeEndMarker() {
    mOut.put('\0');
    return mOut.good();
}

} // namespace slidora::lha
