// The level-0 header of one small member, checked against bytes worked out by hand from the
// level-0 header layout.

#include "lhatestsupport.h"

#include "platform/lha/crc16.h"
#include "platform/lha/lhaarchivereader.h"

#include <gtest/gtest.h>

namespace slidora::lha::test {
namespace {

TEST(LhaMemberHeader, SmallStoredMemberMatchesHandWorkedBytes) {
    // "abc" as a.txt: too short to compress, so stored.
    //   header size 22 + 5 = 27 (0x1B)
    //   checksum: 2D+6C+68+30+2D (350) + 3 + 3 + 5C+64+6F+58 (391) + 20 + 0 + 5
    //             + 41+2E+54+58+54 (367) + 38+97 (207) = 1358 = 5*256 + 0x4E
    //   CRC-16 of "abc" (poly 0xA001 reflected, initial 0) = 0x9738, stored low byte first
    const Bytes expected = {
        0x1B, 0x4E,                        // header size, checksum
        0x2D, 0x6C, 0x68, 0x30, 0x2D,      // "-lh0-"
        0x03, 0x00, 0x00, 0x00,            // packed size
        0x03, 0x00, 0x00, 0x00,            // original size
        0x5C, 0x64, 0x6F, 0x58,            // 2024-03-15 12:34:56: time 0x645C, date 0x586F
        0x20,                              // attributes: archive
        0x00,                              // header level
        0x05, 'A',  '.',  'T',  'X',  'T', // name, upper-cased
        0x38, 0x97,                        // CRC
        'a',  'b',  'c',                   // the data
    };
    EXPECT_EQ(makeArchive({{"a.txt", bytesOf("abc")}}), expected);
}

TEST(LhaMemberHeader, CompressedMemberHeaderFields) {
    const Bytes contents = sampleText(20000);
    const Bytes archive = makeArchive({{"Notes.Txt", contents}});
    const std::size_t n = 9;
    ASSERT_GT(archive.size(), 24 + n);
    EXPECT_EQ(archive[0], 22 + n);
    EXPECT_EQ(std::string(archive.begin() + 2, archive.begin() + 7), "-lh5-");
    const auto get32 = [&](std::size_t at) {
        return archive[at] | archive[at + 1] << 8 | archive[at + 2] << 16 |
               static_cast<std::uint32_t>(archive[at + 3]) << 24;
    };
    EXPECT_EQ(get32(7), archive.size() - (24 + n)); // packed size: the rest of the archive
    EXPECT_EQ(get32(11), contents.size());
    EXPECT_EQ(get32(15), SampleDosTime);
    EXPECT_EQ(archive[19], 0x20);
    EXPECT_EQ(archive[20], 0);
    EXPECT_EQ(archive[21], n);
    EXPECT_EQ(std::string(archive.begin() + 22, archive.begin() + 22 + n), "NOTES.TXT");
    const std::uint16_t crc = Crc16::of(contents);
    EXPECT_EQ(archive[22 + n], crc & 0xFF);
    EXPECT_EQ(archive[23 + n], crc >> 8);
    unsigned sum = 0;
    for (std::size_t i = 2; i < 24 + n; ++i)
        sum += archive[i];
    EXPECT_EQ(archive[1], sum & 0xFF);
}

TEST(Crc16, MatchesTheCheckValue) {
    EXPECT_EQ(Crc16::of(bytesOf("123456789")), 0xBB3D);
    EXPECT_EQ(Crc16::of({}), 0);
    // Fed in pieces of every size, the CRC is the same.
    const Bytes data = randomBytes(1000, 9);
    for (std::size_t piece : {1u, 3u, 8u, 13u, 999u}) {
        Crc16 crc;
        for (std::size_t at = 0; at < data.size(); at += piece)
            crc.update(std::span(data).subspan(at, std::min(piece, data.size() - at)));
        EXPECT_EQ(crc.value(), Crc16::of(data)) << piece;
    }
}

/// The CRC a bit at a time, as its definition reads.
std::uint16_t bitwiseCrc(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0) {
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

// Long stretches are folded with carry-less multiplication where the processor has it, short
// ones and the rest go through tables: every length, and every split, gives the CRC.
TEST(Crc16, EveryLengthAndSplitMatchesTheDefinition) {
    const Bytes data = randomBytes(4200, 10);
    for (std::size_t n = 0; n <= data.size(); ++n)
        ASSERT_EQ(Crc16::of(std::span(data).first(n)), bitwiseCrc(std::span(data).first(n))) << n;
    for (std::size_t cut = 0; cut < data.size(); cut += 61) {
        Crc16 crc;
        crc.update(std::span(data).first(cut));
        crc.update(std::span(data).subspan(cut));
        EXPECT_EQ(crc.value(), bitwiseCrc(data)) << cut;
    }
    const Bytes zeros(100000, 0);
    EXPECT_EQ(Crc16::of(zeros), 0);
    const Bytes ones(100003, 0xFF);
    EXPECT_EQ(Crc16::of(ones), bitwiseCrc(ones));
}

TEST(LhaMemberHeader, ExtendedAreaAfterTheCrcIsSkipped) {
    // Some writers put extra bytes after the CRC of a level-0 header; the header size covers
    // them.
    Bytes archive = makeArchive({{"a.txt", bytesOf("abc")}});
    archive.insert(archive.begin() + 29, {'U', 0x11, 0x22});
    archive[0] += 3;
    fixHeaderChecksum(archive, 0);
    const LhaArchiveRead read = readLhaArchive(archive);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.members[0].data, bytesOf("abc"));
}

TEST(LhaMemberName, SafeNames) {
    for (const char* name : {"SHOW.EXE", "IMAGES.SLD", "A", "MY SONG.WAV", "X.Y.Z", "A..B",
                             "MY..SHOW.EXE", "SHOW:1.EXE", "...", "1:X"})
        EXPECT_TRUE(isSafeMemberName(name)) << name;
    for (const char* name :
         {"", ".", "..", "../X", "A/B", "/ETC", "A\\B", "C:X", "C:", "z:", "..\\X", "A\tB"})
        EXPECT_FALSE(isSafeMemberName(name)) << name;
}

} // namespace
} // namespace slidora::lha::test
