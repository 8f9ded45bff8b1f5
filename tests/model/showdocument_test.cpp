/*
 * Checks the slide show file format in both directions: writing records to disk and reading them
 * back, and parsing byte images made in memory. A file is a 23-byte header, made of 15 magic
 * bytes, a 32-bit count and a 32-bit record size, followed by records of 824 bytes. The records
 * come from patternedRecords, which also fills gaps and string tails, so a comparison of raw bytes
 * finds any that were lost. Saves go through a FileSink, which one test replaces to simulate a
 * full disk.
 */
#include "model/showdocument.h"

#include "recordfixtures.h"
#include "tests/imaging/tempdir.h"

#include <gtest/gtest.h>

namespace slidora {
namespace {

using testing::fileImage;
using testing::patternedRecords;
using testing::readBytes;
using testing::sameBytes;
using imaging::test::TempDir;
using testing::writeBytes;

// The size is 23 + 3 * 824 = 2495.
TEST(ShowDocument, ThreeSlidesAreSavedAs2495BytesAndReadBackByteForByte) {
    TempDir dir;
    const auto path = dir / "Trip Show.SDX"; // the name keeps its letter case
    const auto records = patternedRecords(3);

    const FileWriteResult written = writeShowDocument(path, records);
    ASSERT_TRUE(written.ok) << written.message;
    EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"Trip Show.SDX"});

    const auto bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 2495u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 15), "TOLVANE rev1.00");
    // Numbers are stored low byte first: the count starts at offset 15 and the record size at 19.
    // 824 is 0x338, so its bytes are 0x38 and 0x03.
    EXPECT_EQ(bytes[15], 3);
    EXPECT_EQ(bytes[19], 824 & 0xFF);
    EXPECT_EQ(bytes[20], 824 >> 8);

    const ShowDocumentRead read = readShowDocument(path);
    ASSERT_EQ(read.status, ShowDocumentStatus::Ok) << read.message;
    ASSERT_EQ(read.records.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(sameBytes(read.records[i], records[i])) << i;
    // Writing what was read must give the same file again, header included.
    EXPECT_EQ(serializeShowDocument(read.records), bytes);
}

TEST(ShowDocument, EmptyShowIsTheHeaderAlone) {
    TempDir dir;
    ASSERT_TRUE(writeShowDocument(dir / "empty.sdx", {}).ok);
    EXPECT_EQ(readBytes(dir / "empty.sdx").size(), 23u);
    const ShowDocumentRead read = readShowDocument(dir / "empty.sdx");
    EXPECT_EQ(read.status, ShowDocumentStatus::Ok);
    EXPECT_TRUE(read.records.empty());
}

// Five records take 4143 bytes and one takes 847, so an overwrite in place without shortening
// would leave old data behind.
TEST(ShowDocument, SavingOverALongerDocumentLeavesNoOldTail) {
    TempDir dir;
    const auto path = dir / "show.sdx";
    ASSERT_TRUE(writeShowDocument(path, patternedRecords(5)).ok);
    ASSERT_TRUE(writeShowDocument(path, patternedRecords(1)).ok);
    EXPECT_EQ(readBytes(path).size(), 23u + 824u);
    EXPECT_EQ(readShowDocument(path).records.size(), 1u);
}

// 501 is the first count over the limit. The save is refused as a whole and not cut down to 500,
// and the message states the limit.
TEST(ShowDocument, MoreThan500SlidesAreNotSavedAndTheOldDocumentStays) {
    TempDir dir;
    const auto path = dir / "show.sdx";
    ASSERT_TRUE(writeShowDocument(path, patternedRecords(2)).ok);
    const auto before = readBytes(path);
    const FileWriteResult result = writeShowDocument(path, patternedRecords(501));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("500"), std::string::npos);
    EXPECT_EQ(readBytes(path), before);
}

// A sink that gives up after a number of bytes, as a full disk does.
class FullDisk : public FileSink {
public:
    explicit FullDisk(std::size_t room) : mRoom(room) {}
    bool write(std::span<const std::uint8_t> bytes) override {
        // A write that doesn't fit stores the part that does before failing, so the temporary file
        // is left partly filled. The check also keeps first() within the span.
        if (bytes.size() > mRoom) {
            FileSink::write(bytes.first(mRoom));
            setError("No space left on device");
            return false;
        }
        mRoom -= bytes.size();
        return FileSink::write(bytes);
    }

private:
    std::size_t mRoom;
};

TEST(ShowDocument, AFailedSaveKeepsTheExistingDocument) {
    TempDir dir;
    const auto path = dir / "show.sdx";
    ASSERT_TRUE(writeShowDocument(path, patternedRecords(3)).ok);
    const auto before = readBytes(path);

    // Four records need 23 + 4 * 824 = 3319 bytes, so 1000 run out however the data is split into
    // chunks.
    FullDisk disk(1000);
    const FileWriteResult result = writeShowDocument(path, patternedRecords(4), &disk);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("show.sdx"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("No space left"), std::string::npos) << result.message;
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"show.sdx"});
}

const std::string_view Magic = "TOLVANE rev1.00";
using S = ShowDocumentStatus;

// Reading from bytes: what each kind of header and length gives.
struct ReadCase {
    // Serves as the test's name suffix, so it may hold only letters, digits and underscores and
    // must be unique in the list.
    const char* name;
    std::vector<std::uint8_t> bytes;
    ShowDocumentStatus status;
    // Number of whole records expected back, which may be fewer than the header announces.
    std::size_t records;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of dumping the
// case's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ShowDocumentParse : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ShowDocumentParse, GivesStatusAndWholeRecords) {
    const ReadCase& c = GetParam();
    const ShowDocumentRead read = parseShowDocument(c.bytes);
    EXPECT_EQ(read.status, c.status) << read.message;
    ASSERT_EQ(read.records.size(), c.records);
    // Nothing is asserted about the message on Ok, because a capped read succeeds and still
    // carries one.
    if (c.status != ShowDocumentStatus::Ok) {
        EXPECT_FALSE(read.message.empty());
    }
    // fileImage numbers its records from 0 as patternedRecords does, so the first ones can be
    // compared one to one.
    const auto expected = patternedRecords(static_cast<int>(c.records));
    for (std::size_t i = 0; i < c.records; ++i)
        EXPECT_TRUE(sameBytes(read.records[i], expected[i]));
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Works on its own copy. A size beyond the current one would append zeros, so callers pass a
// smaller one: fileImage without records is 23 bytes, cut here to 20 or 22.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}


// The cases fix these rules. A count above 500 is capped and is still Ok if the records are there.
// Too few bytes give Truncated with the whole records kept, so 2 records and 400 bytes yield 2. A
// negative count or a record size other than 824 yields no records. The upper-case word may stand
// anywhere within the 15 magic bytes but must end inside them: after 8 digits it just fits, after
// 9 its last letter is cut off.
INSTANTIATE_TEST_SUITE_P(
    Headers, ShowDocumentParse,
    ::testing::Values(
        ReadCase{"Announces700Holds700", fileImage(Magic, 700, 824, 700), S::Ok, 500},
        ReadCase{"Announces700Holds3", fileImage(Magic, 700, 824, 3), S::Truncated, 3},
        ReadCase{"EndsInsideARecord", fileImage(Magic, 5, 824, 2, 400), S::Truncated, 2},
        ReadCase{"HeaderOnlyAnnouncing2", fileImage(Magic, 2, 824, 0), S::Truncated, 0},
        // A file that ends inside the header is no document, not a damaged one.
        ReadCase{"EndsInsideTheHeader", cut(fileImage(Magic, 3, 824, 0), 20), S::NotShowDocument, 0},
        ReadCase{"EndsOneByteShortOfTheHeader", cut(fileImage(Magic, 3, 824, 0), 22),
                 S::NotShowDocument, 0},
        ReadCase{"TheWordAlone", bytesOf("TOLVANE"), S::NotShowDocument, 0},
        ReadCase{"BytesAfterTheRecordsAreIgnored", fileImage(Magic, 2, 824, 3), S::Ok, 2},
        ReadCase{"NegativeCount", fileImage(Magic, -1, 824, 2), S::BadCount, 0},
        ReadCase{"MostNegativeCount", fileImage(Magic, INT32_MIN, 824, 1), S::BadCount, 0},
        ReadCase{"RecordSizeZero", fileImage(Magic, 2, 0, 2), S::BadRecordSize, 0},
        ReadCase{"RecordSize823", fileImage(Magic, 2, 823, 2), S::BadRecordSize, 0},
        ReadCase{"RecordSizeDoubled", fileImage(Magic, 2, 1648, 4), S::BadRecordSize, 0},
        ReadCase{"RecordSizeNegative", fileImage(Magic, 1, -824, 1), S::BadRecordSize, 0},
        ReadCase{"OtherVersionDigits", fileImage("TOLVANE rev9.99", 1, 824, 1), S::Ok, 1},
        ReadCase{"WordAtTheEndOfTheMagic", fileImage("12345678TOLVANE", 1, 824, 1), S::Ok, 1},
        ReadCase{"WordCrossingTheMagicsEnd", fileImage("123456789TOLVAN", 1, 824, 1),
                 S::NotShowDocument, 0},
        ReadCase{"LowerCaseWord", fileImage("tolvane rev1.00", 1, 824, 1), S::NotShowDocument, 0},
        ReadCase{"EmptyFile", {}, S::NotShowDocument, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowDocument, ReaderTakesNoMoreThan500RecordsFromDisk) {
    TempDir dir;
    writeBytes(dir / "big.sdx", fileImage(Magic, 700, 824, 700));
    const ShowDocumentRead read = readShowDocument(dir / "big.sdx");
    EXPECT_EQ(read.status, S::Ok);
    // The count from the header is kept as it was, so a caller can tell that 200 of the 700 slides
    // were left out.
    EXPECT_EQ(read.announcedCount, 700);
    ASSERT_EQ(read.records.size(), 500u);
    // Index 499 is the last record taken, which shows that the first 500 are kept in order.
    EXPECT_TRUE(sameBytes(read.records[499], testing::patternedRecord(499)));
    EXPECT_NE(read.message.find("700"), std::string::npos);
}

TEST(ShowDocument, UnreadableFilesAreReportedWithTheirPath) {
    TempDir dir;
    // One path doesn't exist and the other is a folder. Both give ReadFailed and not
    // NotShowDocument, since no contents could be judged.
    for (const auto& path : {dir / "missing.sdx", dir.path()}) {
        const ShowDocumentRead read = readShowDocument(path);
        EXPECT_EQ(read.status, S::ReadFailed) << path;
        EXPECT_TRUE(read.records.empty());
        EXPECT_NE(read.message.find(path.string()), std::string::npos) << read.message;
    }
}

} // namespace
} // namespace slidora
