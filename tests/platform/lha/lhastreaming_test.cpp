// Members are decoded a chunk at a time into the caller's sink, so that a member's claimed
// size never decides how much memory is taken: a few hundred bytes that expand to hundreds of
// megabytes pass through a window of a few dozen kilobytes.

#include "lhatestsupport.h"

#include "platform/lha/lhaarchivereader.h"

#include <gtest/gtest.h>

namespace slidora::lha::test {
namespace {

TEST(LhaStreaming, ABombPassesThroughTheSinkInBoundedChunks) {
    constexpr std::uint32_t Size = 256u << 20;
    const Bytes archive = lh5ZeroBomb("BOMB.BIN", Size);
    ASSERT_LT(archive.size(), 200u);
    LhaArchiveReader reader(archive);
    LhaMemberHeader header;
    ASSERT_EQ(reader.nextHeader(header), LhaReadStatus::Member) << reader.error();
    EXPECT_EQ(header.originalSize, Size);

    std::uint64_t total = 0;
    std::size_t largestChunk = 0;
    bool allZero = true;
    const LhaReadStatus status = reader.readData([&](std::span<const std::uint8_t> chunk) {
        total += chunk.size();
        largestChunk = std::max(largestChunk, chunk.size());
        allZero = allZero && chunk.front() == 0 && chunk.back() == 0;
        return true;
    });
    ASSERT_EQ(status, LhaReadStatus::Member) << reader.error();
    EXPECT_EQ(total, Size);
    EXPECT_LE(largestChunk, Lh5Decoder::ChunkSize);
    EXPECT_TRUE(allZero);
    EXPECT_EQ(reader.nextHeader(header), LhaReadStatus::End);
}

TEST(LhaStreaming, ChunksJoinToTheMemberAcrossMatchesThatSpanThem) {
    // Text repeats within the 8 KiB dictionary, so matches reach back across chunk borders.
    const Bytes text = sampleText(3 * Lh5Decoder::ChunkSize + 12345);
    const Bytes archive = makeArchive({{"A.TXT", text}, {"B.BIN", randomBytes(70000, 5)}});
    LhaArchiveReader reader(archive);
    LhaMemberHeader header;
    ASSERT_EQ(reader.nextHeader(header), LhaReadStatus::Member);
    ASSERT_EQ(header.method, MethodLh5);
    Bytes joined;
    ASSERT_EQ(reader.readData([&](std::span<const std::uint8_t> chunk) {
        joined.insert(joined.end(), chunk.begin(), chunk.end());
        return true;
    }),
              LhaReadStatus::Member)
        << reader.error();
    EXPECT_EQ(joined, text);
    // The next member's data can be passed over unread.
    ASSERT_EQ(reader.nextHeader(header), LhaReadStatus::Member);
    EXPECT_EQ(header.name, "B.BIN");
    EXPECT_EQ(reader.skipData(), LhaReadStatus::Member);
    EXPECT_EQ(reader.nextHeader(header), LhaReadStatus::End);
}

TEST(LhaStreaming, ASinkThatRefusesStopsReading) {
    for (const LhaMethod method : {LhaMethod::Lh5, LhaMethod::Stored}) {
        LhaWriterOptions options;
        options.method = method;
        const Bytes archive = makeArchive({{"A.TXT", sampleText(300000)}}, options);
        LhaArchiveReader reader(archive);
        LhaMemberHeader header;
        ASSERT_EQ(reader.nextHeader(header), LhaReadStatus::Member);
        int chunks = 0;
        EXPECT_EQ(reader.readData([&](std::span<const std::uint8_t>) { return ++chunks < 2; }),
                  LhaReadStatus::Error);
        EXPECT_EQ(chunks, 2);
        EXPECT_NE(reader.error().find("\"A.TXT\": stopped"), std::string::npos) << reader.error();
    }
}

} // namespace
} // namespace slidora::lha::test
