// Archives that are not well formed are refused with a message naming the fault: never a
// crash, never a member that differs from what was packed.

#include "lhatestsupport.h"

#include "platform/lha/bitwriter.h"
#include "platform/lha/crc16.h"
#include "platform/lha/lhaarchivereader.h"

#include <gtest/gtest.h>

#include <functional>

namespace slidora::lha::test {
namespace {

constexpr std::size_t NameLengthOffset = 21;

void put32(Bytes& archive, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        archive[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint32_t get32(const Bytes& archive, std::size_t at) {
    return archive[at] | archive[at + 1] << 8 | archive[at + 2] << 16 |
           static_cast<std::uint32_t>(archive[at + 3]) << 24;
}

/// One member with a header written field by field around `packed`.
Bytes memberArchive(std::string_view method, const Bytes& packed, std::uint32_t originalSize,
                    std::uint16_t crc, std::string name = "X.BIN") {
    LhaMemberHeader header;
    header.method = std::string(method);
    header.packedSize = static_cast<std::uint32_t>(packed.size());
    header.originalSize = originalSize;
    header.dosTime = SampleDosTime;
    header.name = std::move(name);
    header.crc = crc;
    Bytes archive = serializeMemberHeader(header);
    archive.insert(archive.end(), packed.begin(), packed.end());
    return archive;
}

/// Bits of a hand-made "-lh5-" stream.
Bytes lh5Bits(const std::function<void(BitWriter&)>& write) {
    Bytes bytes;
    BitWriter bits(bytes);
    write(bits);
    bits.flush();
    return bytes;
}

const Bytes& compressedSample() {
    static const Bytes text = sampleText(30000);
    return text;
}
/// A compressed member (X.TXT) followed by a stored one (R.BIN).
Bytes validArchive() {
    return makeArchive({{"x.txt", compressedSample()}, {"r.bin", randomBytes(300, 2)}});
}
constexpr std::size_t FirstDataOffset = 24 + 5;

Bytes withHeaderEdit(const std::function<void(Bytes&)>& edit) {
    Bytes archive = validArchive();
    edit(archive);
    fixHeaderChecksum(archive, 0);
    return archive;
}

struct RefusalCase {
    std::string label;
    std::function<Bytes()> make;
    std::string expected; ///< part of the message
    std::uint32_t maxMemberSize = 256u << 20;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.label;
}

const RefusalCase refusalCases[] = {
    {"TruncatedHeader",
     [] {
         Bytes a = validArchive();
         a.resize(10);
         return a;
     },
     "truncated member header"},
    {"HeaderSizeByteOnly", [] { return Bytes{0x1B}; }, "truncated member header"},
    {"BadHeaderChecksum",
     [] {
         Bytes a = validArchive();
         a[1] ^= 0x5A;
         return a;
     },
     "bad member header checksum"},
    {"UnknownMethod", [] { return withHeaderEdit([](Bytes& a) { a[5] = '9'; }); },
     "unsupported method \"-lh9-\""},
    {"DirectoryMethod", [] { return withHeaderEdit([](Bytes& a) { a[5] = 'd'; }); },
     "unsupported method"},
    {"HeaderLevelOne", [] { return withHeaderEdit([](Bytes& a) { a[20] = 1; }); },
     "unsupported header level 1"},
    {"HeaderTooShort", [] { return withHeaderEdit([](Bytes& a) { a[0] = 12; }); },
     "member header too short"},
    {"NameRunsPastTheHeader",
     [] { return withHeaderEdit([](Bytes& a) { a[NameLengthOffset] = 40; }); },
     "member name runs past the header"},
    {"PackedSizeBeyondTheEnd",
     [] { return withHeaderEdit([](Bytes& a) { put32(a, 7, get32(a, 7) + 100000); }); },
     "runs past the end of the archive"},
    {"DataCutShort",
     [] {
         Bytes a = validArchive();
         a.resize(FirstDataOffset + get32(a, 7) / 2);
         return a;
     },
     "runs past the end of the archive"},
    {"PackedSizeTooSmall",
     [] { return withHeaderEdit([](Bytes& a) { put32(a, 7, get32(a, 7) / 2); }); },
     "packed data ends early"},
    {"OriginalSizeTooLarge",
     [] { return withHeaderEdit([](Bytes& a) { put32(a, 11, get32(a, 11) + 50000); }); },
     "packed data ends early"},
    {"OriginalSizeTooSmall",
     [] { return withHeaderEdit([](Bytes& a) { put32(a, 11, get32(a, 11) - 10); }); },
     "CRC mismatch"},
    {"OriginalSizeOverTheCallersLimit", [] { return validArchive(); },
     "original size 30000 exceeds the limit of 20000 bytes", 20000},
    {"StoredSizesDisagree",
     [] { return memberArchive(MethodStored, bytesOf("abcd"), 5, Crc16::of(bytesOf("abcd"))); },
     "differs from original size"},
    {"StoredDataChanged",
     [] {
         Bytes a = memberArchive(MethodStored, bytesOf("abcd"), 4, Crc16::of(bytesOf("abcd")));
         a.back() ^= 1;
         return a;
     },
     "CRC mismatch"},
    {"CompressedCrcWrong",
     [] { return withHeaderEdit([](Bytes& a) { a[FirstDataOffset - 2] ^= 0x40; }); },
     "CRC mismatch"},
    {"OversubscribedPreTree",
     [] {
         return memberArchive(MethodLh5, lh5Bits([](BitWriter& b) {
                                  b.put(16, 1);
                                  b.put(5, 3); // three lengths
                                  for (int i = 0; i < 3; ++i)
                                      b.put(3, 1); // all of 1 bit
                                  b.put(2, 0);
                              }),
                              1, 0);
     },
     "bad pre-tree table (incomplete or oversubscribed code)"},
    {"CodeLongerThanSixteenBits",
     [] {
         return memberArchive(MethodLh5, lh5Bits([](BitWriter& b) {
                                  b.put(16, 1);
                                  b.put(5, 1);
                                  b.put(3, 7);      // 7, then one more per 1 bit:
                                  b.put(10, 0x3FF); // 17
                                  b.put(1, 0);
                              }),
                              1, 0);
     },
     "code longer than 16 bits"},
    {"IncompleteLiteralTable",
     [] {
         return memberArchive(MethodLh5, lh5Bits([](BitWriter& b) {
                                  b.put(16, 1);
                                  b.put(5, 0); // pre-tree: only symbol 3 (length 1)
                                  b.put(5, 3);
                                  b.put(9, 1); // one literal/length code of length 1
                              }),
                              1, 0);
     },
     "bad literal/length table (incomplete or oversubscribed code)"},
    {"SymbolOutOfRange",
     [] {
         return memberArchive(MethodLh5, lh5Bits([](BitWriter& b) {
                                  b.put(16, 1);
                                  b.put(5, 0);
                                  b.put(5, 0);
                                  b.put(9, 0);
                                  b.put(9, 511); // only symbol: beyond the 510 of the alphabet
                              }),
                              1, 0);
     },
     "bad literal/length table (symbol out of range)"},
    {"PositionSymbolOutOfRange",
     [] {
         return memberArchive(MethodLh5, lh5Bits([](BitWriter& b) {
                                  b.put(16, 1);
                                  b.put(5, 0);
                                  b.put(5, 0);
                                  b.put(9, 0);
                                  b.put(9, 'A');
                                  b.put(4, 0);
                                  b.put(4, 15);
                              }),
                              1, 0);
     },
     "bad position table (symbol out of range)"},
    {"MatchBeforeTheStart",
     [] {
         return memberArchive(MethodLh5, lh5Bits([](BitWriter& b) {
                                  b.put(16, 1);
                                  b.put(5, 0);
                                  b.put(5, 0);
                                  b.put(9, 0);
                                  b.put(9, 256); // only symbol: a match of 3 bytes
                                  b.put(4, 0);
                                  b.put(4, 0); // at distance 1
                              }),
                              3, 0);
     },
     "bad match (refers before the start of the data)"},
    {"EmptyBlock",
     [] { return memberArchive(MethodLh5, lh5Bits([](BitWriter& b) { b.put(16, 0); }), 1, 0); },
     "bad block (no symbols)"},
    {"TablesWithoutData",
     [] {
         // One block of 65535 symbols, each the literal 'A' in no bits: 65535 bytes from six
         // bytes of data, then nothing for the rest of the claimed size.
         return memberArchive(MethodLh5, lh5Bits([](BitWriter& b) {
                                  b.put(16, 0xFFFF);
                                  b.put(5, 0);
                                  b.put(5, 0);
                                  b.put(9, 0);
                                  b.put(9, 'A');
                                  b.put(4, 0);
                                  b.put(4, 0);
                              }),
                              1000000, 0);
     },
     "packed data ends early"},
    {"ParentFolderName",
     [] {
         return memberArchive(MethodStored, bytesOf("x"), 1, Crc16::of(bytesOf("x")), "..\\EVIL");
     },
     "unsafe member name"},
    {"SlashInName",
     [] { return memberArchive(MethodStored, bytesOf("x"), 1, Crc16::of(bytesOf("x")), "A/B"); },
     "unsafe member name"},
    {"AbsoluteName",
     [] { return memberArchive(MethodStored, bytesOf("x"), 1, Crc16::of(bytesOf("x")), "/ETC"); },
     "unsafe member name"},
    {"DriveName",
     [] { return memberArchive(MethodStored, bytesOf("x"), 1, Crc16::of(bytesOf("x")), "C:X"); },
     "unsafe member name"},
    {"EmptyName",
     [] { return memberArchive(MethodStored, bytesOf("x"), 1, Crc16::of(bytesOf("x")), ""); },
     "unsafe member name"},
};

class LhaRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LhaRefusal, IsRefusedWithAMessage) {
    LhaReadOptions options;
    options.maxMemberSize = GetParam().maxMemberSize;
    const Bytes archive = GetParam().make();
    const LhaArchiveRead read = readLhaArchive(archive, options);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.message.find(GetParam().expected), std::string::npos) << read.message;
    EXPECT_TRUE(read.members.empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, LhaRefusal, ::testing::ValuesIn(refusalCases),
                         [](const auto& info) { return info.param.label; });

TEST(LhaRefusal, MembersBeforeTheFaultAreReadAndTheErrorStays) {
    Bytes archive = validArchive();
    archive.back() ^= 0x01; // damage the second, stored member
    LhaArchiveReader reader(archive);
    LhaMember member;
    ASSERT_EQ(reader.next(member), LhaReadStatus::Member) << reader.error();
    EXPECT_TRUE(member.data == compressedSample());
    EXPECT_EQ(reader.next(member), LhaReadStatus::Error);
    EXPECT_NE(reader.error().find("member 2"), std::string::npos) << reader.error();
    EXPECT_NE(reader.error().find("\"R.BIN\": CRC mismatch"), std::string::npos) << reader.error();
    EXPECT_EQ(reader.next(member), LhaReadStatus::Error);
}

TEST(LhaRefusal, UnsafeNamesPassWhenTheCallerAllowsThem) {
    LhaReadOptions options;
    options.requireSafeNames = false;
    const LhaArchiveRead read = readLhaArchive(
        memberArchive(MethodStored, bytesOf("x"), 1, Crc16::of(bytesOf("x")), "A/B"), options);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.members[0].header.name, "A/B");
}

TEST(LhaRefusal, EveryTruncationIsRefusedOrEndsAtAMemberBorder) {
    const Bytes archive = validArchive();
    const std::size_t firstEnd = FirstDataOffset + get32(archive, 7);
    for (std::size_t cut = 0; cut < archive.size(); ++cut) {
        const LhaArchiveRead read = readLhaArchive(std::span(archive).first(cut));
        if (cut == 0 || cut == firstEnd)
            EXPECT_TRUE(read.ok) << cut;
        else
            EXPECT_FALSE(read.ok) << cut;
    }
}

TEST(LhaRefusal, EveryFlippedBitOfCompressedDataIsCaught) {
    // The CRC (or a table check) catches a flipped bit anywhere in the data.
    const Bytes base = makeArchive({{"x.txt", sampleText(3000)}});
    for (std::size_t at = 24 + 5; at < base.size(); ++at) {
        for (int bit = 0; bit < 8; bit += 3) {
            Bytes damaged = base;
            damaged[at] ^= static_cast<std::uint8_t>(1 << bit);
            const LhaArchiveRead read = readLhaArchive(damaged);
            if (read.ok) {
                ASSERT_EQ(read.members.size(), 1u);
                EXPECT_TRUE(read.members[0].data == sampleText(3000)) << at << ":" << bit;
            }
        }
    }
}

} // namespace
} // namespace slidora::lha::test
