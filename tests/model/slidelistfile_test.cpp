/*
 * Checks the slide list file from both sides: lists written and read back through disk, and header
 * variants parsed straight from memory. A table of byte images drives the parser and gives for
 * each the status and the number of whole records to expect. The writer and the reader have
 * different limits: 500 records can be written, but up to 1000 are read.
 */
#include "model/slidelistfile.h"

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

TEST(SlideList, OneBlankSlideIsHeaderAndOneRecord) {
    TempDir dir;
    const auto path = dir / "images.sld";
    auto records = patternedRecords(1);
    records[0].ImageFile.assign("BLANK");

    const FileWriteResult written = writeSlideList(path, records);
    ASSERT_TRUE(written.ok) << written.message;
    const auto bytes = readBytes(path);
    // 23 + 824 = 847: nothing follows the record when no settings are given.
    ASSERT_EQ(bytes.size(), 23u + 824u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 15), "TOLVANE rev1.01");

    const SlideListRead read = readSlideList(path);
    ASSERT_EQ(read.status, SlideListStatus::Ok) << read.message;
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_TRUE(sameBytes(read.records[0], records[0]));
    EXPECT_TRUE(read.records[0].isBlank());
}

TEST(SlideList, WriterRefusesMoreThan500Records) {
    TempDir dir;
    const FileWriteResult result = writeSlideList(dir / "images.sld", patternedRecords(501));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.empty());
    // The refusal leaves no file at all, neither a partial list nor a temporary one.
    EXPECT_TRUE(dir.fileNames().empty());
}

// The records field is the number that must come back, which for a damaged file is less than the
// header announces.
struct ListCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    SlideListStatus status;
    std::size_t records;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class SlideListParse : public ::testing::TestWithParam<ListCase> {};

TEST_P(SlideListParse, GivesStatusAndWholeRecords) {
    const ListCase& c = GetParam();
    const SlideListRead read = parseSlideList(c.bytes);
    EXPECT_EQ(read.status, c.status) << read.message;
    // damaged() is true for a cut file alone; a bad count, a bad record size or a foreign file are
    // other failures.
    EXPECT_EQ(read.damaged(), c.status == SlideListStatus::Damaged);
    ASSERT_EQ(read.records.size(), c.records);
    if (c.status != SlideListStatus::Ok) {
        EXPECT_FALSE(read.message.empty());
    }
    const auto expected = patternedRecords(static_cast<int>(c.records));
    // The records that were read must be right even when the list is damaged, so a caller can use
    // the slides before the cut.
    for (std::size_t i = 0; i < c.records; ++i)
        EXPECT_TRUE(sameBytes(read.records[i], expected[i]));
}

const std::string_view Magic = "TOLVANE rev1.01";
using S = SlideListStatus;

// fileImage takes the magic, the announced count, the announced record size, the records really
// present and, if given, extra bytes. EndsInsideARecord announces 4 but holds 2 and 823 bytes of a
// third, one byte short, so 2 come back. HeaderOnlyAnnouncing3 is damaged with no records, while
// CountZero is a valid empty list. The magic is recognised by its word, which may stand later in
// the text, and not by the exact revision.
INSTANTIATE_TEST_SUITE_P(
    Headers, SlideListParse,
    ::testing::Values(
        ListCase{"CountZero", fileImage(Magic, 0, 824, 0), S::Ok, 0},
        ListCase{"Count1000", fileImage(Magic, 1000, 824, 1000), S::Ok, 1000},
        ListCase{"Count1001", fileImage(Magic, 1001, 824, 1001), S::BadCount, 0},
        ListCase{"CountNegative", fileImage(Magic, -3, 824, 1), S::BadCount, 0},
        ListCase{"RecordSizeZero", fileImage(Magic, 1, 0, 1), S::BadRecordSize, 0},
        ListCase{"RecordSize825", fileImage(Magic, 1, 825, 2), S::BadRecordSize, 0},
        ListCase{"EndsInsideARecord", fileImage(Magic, 4, 824, 2, 823), S::Damaged, 2},
        ListCase{"HeaderOnlyAnnouncing3", fileImage(Magic, 3, 824, 0), S::Damaged, 0},
        ListCase{"ShowDocumentMagicAccepted", fileImage("TOLVANE rev1.00", 1, 824, 1), S::Ok, 1},
        ListCase{"WordLaterInTheHeader", fileImage("xx TOLVANE 2.0", 1, 824, 1), S::Ok, 1},
        ListCase{"NoWord", fileImage("SLIDES rev1.01", 1, 824, 1), S::NotSlideList, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlideList, ReaderTakesNoMoreThan1000RecordsFromDisk) {
    TempDir dir;
    auto bytes = fileImage(Magic, 1000, 824, 1000);
    // Fifty more records' worth of bytes, 41200, lie after the announced 1000. The count decides
    // where reading stops, not the end of the file.
    bytes.insert(bytes.end(), 50 * 824, 0x11); // trailing data is not read
    writeBytes(dir / "images.sld", bytes);
    const SlideListRead read = readSlideList(dir / "images.sld");
    EXPECT_EQ(read.status, S::Ok);
    EXPECT_EQ(read.records.size(), 1000u);
}

TEST(SlideList, MissingFileIsReadFailed) {
    TempDir dir;
    const SlideListRead read = readSlideList(dir / "images.sld");
    EXPECT_EQ(read.status, S::ReadFailed);
    // The message names the file, so the user can tell which one could not be read.
    EXPECT_NE(read.message.find("images.sld"), std::string::npos);
}

} // namespace
} // namespace slidora
