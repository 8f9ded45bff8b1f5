#pragma once
// Reads an LHA archive of level-0 members ("-lh5-" and "-lh0-") from a byte buffer, member
// by member, checking every header field, the compressed data and the CRC. Anything that is
// not a well-formed member is refused with a message; the reader never reads outside the
// buffer and never produces a member larger than the caller's limit. The self-extracting
// stub unpacks bundles through it.
//
// The reader does not own the buffer; the buffer must outlive it. Not thread-safe.

#include "platform/lha/lh5decoder.h"
#include "platform/lha/lhamemberheader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace slidora::lha {

struct LhaReadOptions {
    /// Members whose original size is larger are refused before anything is allocated.
    std::uint32_t maxMemberSize = 256u << 20;
    /// Refuse members whose names could leave the folder being unpacked into
    /// (see isSafeMemberName()).
    bool requireSafeNames = true;
};

struct LhaMember {
    LhaMemberHeader header;
    std::vector<std::uint8_t> data; ///< the original bytes, checked against the CRC
};

enum class LhaReadStatus {
    Member, ///< a member was read
    End,    ///< the archive ended (end of the buffer or the end-of-archive byte 0)
    Error,  ///< see error(); every later call returns Error too
};

class LhaArchiveReader {
public:
    explicit LhaArchiveReader(std::span<const std::uint8_t> archive, LhaReadOptions options = {});

    /// Reads the next member into `member`.
    LhaReadStatus next(LhaMember& member);

    /// Reads and checks the next member's header only; its data follows with readData() or
    /// skipData(), one of which must come before the next call.
    LhaReadStatus nextHeader(LhaMemberHeader& header);
    /// Decodes the data of the member nextHeader() returned, handing it to `sink` in chunks
    /// (memory stays bounded whatever the member's size), and checks its CRC at the end. A
    /// sink that returns false stops reading with the error "<name>: stopped".
    LhaReadStatus readData(const Lh5ChunkSink& sink);
    /// Passes over the data of the member nextHeader() returned without decoding it.
    LhaReadStatus skipData();
    const std::string& error() const { return mError; }
    /// Offset in the buffer of the next member's header.
    std::size_t offset() const { return mOffset; }
    /// Goes on at the header at `offset`, which offset() gave for member number `memberIndex`
    /// (from 0) of an earlier pass: so members can be read each by a reader of its own.
    void seek(std::size_t offset, std::size_t memberIndex);

private:
    LhaReadStatus fail(std::string message);
    std::string checkHeader(const LhaMemberHeader& header, std::size_t dataOffset) const;

    std::span<const std::uint8_t> mArchive;
    LhaReadOptions mOptions;
    std::size_t mOffset = 0;
    std::size_t mMemberIndex = 0;
    LhaMemberHeader mHeader;      ///< of the member whose data comes next
    std::size_t mDataOffset = 0;  ///< where that member's data starts
    bool mHeaderRead = false;
    std::string mError;
};

struct LhaArchiveRead {
    bool ok = false;
    std::vector<LhaMember> members; ///< the members read before an error
    std::string message;            ///< empty when ok
};

/// Reads every member of `archive`.
LhaArchiveRead readLhaArchive(std::span<const std::uint8_t> archive, LhaReadOptions options = {});

} // namespace slidora::lha
