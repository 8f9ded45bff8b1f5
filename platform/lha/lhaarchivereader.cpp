/*
 * Walks an archive member by member, checking headers before any data is touched and the CRC while
 * data is delivered. nextHeader parses a header at mOffset and sets mHeaderRead; readData or
 * skipData must follow, and either one moves mOffset past the data. The first failure is kept in
 * mError and blocks these calls until seek clears it. next joins both steps for one member in
 * memory, and readLhaArchive repeats it until the end.
 */
#include "platform/lha/lhaarchivereader.h"

#include "platform/lha/crc16.h"
#include "platform/lha/lh5decoder.h"

#include <algorithm>
#include <cstdio>

namespace slidora::lha {

namespace {

std::string hex16(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

} // namespace

LhaArchiveReader::LhaArchiveReader(std::span<const std::uint8_t> archive, LhaReadOptions options)
    : mArchive(archive), mOptions(options) {}

LhaReadStatus LhaArchiveReader::fail(std::string message) {
    // The index counts from 0, the message from 1. Storing a text that is not empty is also what
    // puts the reader into its failed state.
    mError = "member " + std::to_string(mMemberIndex + 1) + " at offset " +
             std::to_string(mOffset) + ": " + message;
    return LhaReadStatus::Error;
}

std::string LhaArchiveReader::checkHeader(const LhaMemberHeader& h, std::size_t dataOffset) const {
    if (h.method != MethodLh5 && h.method != MethodStored)
        return "unsupported method \"" + h.method + "\"";
    if (mOptions.requireSafeNames && !isSafeMemberName(h.name))
        return "unsafe member name \"" + h.name + "\"";
    if (h.method == MethodStored && h.packedSize != h.originalSize)
        return "packed size " + std::to_string(h.packedSize) + " differs from original size " +
               std::to_string(h.originalSize) + " in a stored member";
    // Comparing with the bytes left, instead of adding the packed size to the offset, cannot
    // overflow. It relies on dataOffset not lying past the end of the archive.
    if (h.packedSize > mArchive.size() - dataOffset)
        return "packed size " + std::to_string(h.packedSize) + " runs past the end of the archive";
    if (h.originalSize > mOptions.maxMemberSize)
        return "original size " + std::to_string(h.originalSize) + " exceeds the limit of " +
               std::to_string(mOptions.maxMemberSize) + " bytes";
    return {};
}

LhaReadStatus LhaArchiveReader::nextHeader(LhaMemberHeader& header) {
    if (!mError.empty())
        return LhaReadStatus::Error;
    if (mHeaderRead)
        return fail("the previous member's data was not read");
    const HeaderParse parse = parseMemberHeader(mArchive.subspan(mOffset));
    if (parse.status == HeaderParseStatus::EndOfArchive)
        return LhaReadStatus::End;
    if (parse.status == HeaderParseStatus::Malformed)
        return fail(parse.message);

    const std::size_t dataOffset = mOffset + parse.headerBytes;
    if (std::string problem = checkHeader(parse.header, dataOffset); !problem.empty())
        return fail(problem);
    // The state changes only once the header has passed all checks, so a refused header leaves the
    // caller's header untouched.
    mHeader = parse.header;
    mDataOffset = dataOffset;
    mHeaderRead = true;
    header = mHeader;
    return LhaReadStatus::Member;
}

LhaReadStatus LhaArchiveReader::readData(const Lh5ChunkSink& sink) {
    if (!mError.empty())
        return LhaReadStatus::Error;
    if (!mHeaderRead)
        return fail("no member header was read");
    const LhaMemberHeader& h = mHeader;
    const auto packed = mArchive.subspan(mDataOffset, h.packedSize);
    Crc16 crc;
    // Both methods deliver through this wrapper, so the CRC covers exactly the bytes the sink is
    // given.
    const Lh5ChunkSink checked = [&crc, &sink](std::span<const std::uint8_t> chunk) {
        crc.update(chunk);
        return sink(chunk);
    };
    if (h.method == MethodStored) {
        // Stored data goes out in chunks of the decoder's size: 600000 bytes become two chunks of
        // 262144 and one of 75712. An empty member calls the sink not at all.
        for (std::size_t at = 0; at < packed.size(); at += Lh5Decoder::ChunkSize)
            if (!checked(packed.subspan(at, std::min(Lh5Decoder::ChunkSize, packed.size() - at))))
                return fail("\"" + h.name + "\": stopped");
    } else if (const Lh5DecodeResult decoded = Lh5Decoder::decode(packed, h.originalSize, checked);
               !decoded.ok) {
        return fail("\"" + h.name + "\": " + decoded.message);
    }
    // The sum is known only after the sink has received everything, so a caller must not rely on
    // the delivered bytes until this call returns Member.
    if (crc.value() != h.crc)
        return fail("\"" + h.name + "\": CRC mismatch (stored " + hex16(h.crc) + ", data " +
                    hex16(crc.value()) + ")");
    return skipData();
}

// Also the way to go on after an error. The member index serves just to number members in
// messages, so it need not match the offset for reading to work.
void LhaArchiveReader::seek(std::size_t offset, std::size_t memberIndex) {
    mOffset = std::min(offset, mArchive.size());
    mMemberIndex = memberIndex;
    mHeaderRead = false;
    mError.clear();
}

LhaReadStatus LhaArchiveReader::skipData() {
    if (!mError.empty())
        return LhaReadStatus::Error;
    if (!mHeaderRead)
        return fail("no member header was read");
    // The data is passed over without being decoded or compared with its CRC.
    mOffset = mDataOffset + mHeader.packedSize;
    mHeaderRead = false;
    ++mMemberIndex;
    return LhaReadStatus::Member;
}

LhaReadStatus LhaArchiveReader::next(LhaMember& member) {
    const LhaReadStatus status = nextHeader(member.header);
    if (status != LhaReadStatus::Member)
        return status;
    member.data.clear();
    // The original size is only the header's claim, so at most 1 MiB is reserved up front; a
    // larger member grows the vector as bytes arrive.
    member.data.reserve(std::min<std::size_t>(member.header.originalSize, 1 << 20));
    return readData([&member](std::span<const std::uint8_t> chunk) {
        member.data.insert(member.data.end(), chunk.begin(), chunk.end());
        return true;
    });
}

LhaArchiveRead readLhaArchive(std::span<const std::uint8_t> archive, LhaReadOptions options) {
    LhaArchiveRead read;
    LhaArchiveReader reader(archive, options);
    for (;;) {
        LhaMember member;
        const LhaReadStatus status = reader.next(member);
        if (status == LhaReadStatus::End)
            break;
        if (status == LhaReadStatus::Error) {
            // Members read before the failure stay in the result next to the message.
            read.message = reader.error();
            return read;
        }
        read.members.push_back(std::move(member));
    }
    read.ok = true;
    return read;
}

} // namespace slidora::lha
