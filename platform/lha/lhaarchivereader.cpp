#include "platform/lha/lhaarchivereader.h"

#include "platform/lha/crc16.h"
#include "platform/lha/lh5decoder.h"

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
    if (h.packedSize > mArchive.size() - dataOffset)
        return "packed size " + std::to_string(h.packedSize) + " runs past the end of the archive";
    if (h.originalSize > mOptions.maxMemberSize)
        return "original size " + std::to_string(h.originalSize) + " exceeds the limit of " +
               std::to_string(mOptions.maxMemberSize) + " bytes";
    return {};
}

LhaReadStatus LhaArchiveReader::next(LhaMember& member) {
    if (!mError.empty())
        return LhaReadStatus::Error;
    const HeaderParse parse = parseMemberHeader(mArchive.subspan(mOffset));
    if (parse.status == HeaderParseStatus::EndOfArchive)
        return LhaReadStatus::End;
    if (parse.status == HeaderParseStatus::Malformed)
        return fail(parse.message);

    const LhaMemberHeader& h = parse.header;
    const std::size_t dataOffset = mOffset + parse.headerBytes;
    if (std::string problem = checkHeader(h, dataOffset); !problem.empty())
        return fail(problem);

    const auto packed = mArchive.subspan(dataOffset, h.packedSize);
    member.header = h;
    if (h.method == MethodStored) {
        member.data.assign(packed.begin(), packed.end());
    } else if (const Lh5DecodeResult decoded =
                   Lh5Decoder::decode(packed, h.originalSize, member.data);
               !decoded.ok) {
        return fail("\"" + h.name + "\": " + decoded.message);
    }
    if (const std::uint16_t crc = Crc16::of(member.data); crc != h.crc)
        return fail("\"" + h.name + "\": CRC mismatch (stored " + hex16(h.crc) + ", data " +
                    hex16(crc) + ")");
    mOffset = dataOffset + h.packedSize;
    ++mMemberIndex;
    return LhaReadStatus::Member;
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
            read.message = reader.error();
            return read;
        }
        read.members.push_back(std::move(member));
    }
    read.ok = true;
    return read;
}

} // namespace slidora::lha
