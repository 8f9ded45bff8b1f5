// The extension block after the records: a show that uses none of it is byte-identical to
// today's, settings survive a save, tags of a later version are kept, and damaged blocks are
// refused without reading past their bytes.
#include "model/showdocument.h"
#include "model/showextension.h"
#include "model/slidelistfile.h"

#include "recordfixtures.h"
#include "tests/imaging/tempdir.h"

#include <gtest/gtest.h>

namespace slidora {
namespace {

using imaging::test::TempDir;
using testing::patternedRecords;
using testing::readBytes;
using testing::sameBytes;

// Builds one sample set of show settings and sends it through the writers and readers: whole show
// documents, slide lists and the bare block. The document tests put the block behind a 23-byte
// header and N records of 824 bytes, so offsets into it start at 23 + N × 824. Hand-built and
// damaged blocks follow the same layout: magic, four bytes that begin with the version, a
// four-byte length of the entries, then the entries, each a four-letter tag, a four-byte length
// and a payload. The tests share no state; those that need a file make their own temporary
// directory.
ShowExtension motionFor(std::size_t slides) {
    ShowExtension ext;
    ext.show.transition = {TransitionKind::Crossfade, 1500};
    ext.show.panZoom = PanZoomMode::Auto;
    // Slide 0 keeps default settings at every size, so the tests also see a slide that follows the
    // show. Only with three or more slides is there one of each kind: default, own transition, own
    // frames.
    ext.slides.resize(slides);
    if (slides > 1) ext.slides[1].transition = Transition{TransitionKind::WipeLeft, 700};
    if (slides > 2)
        ext.slides[2].panZoom = PanZoom{PanZoomMode::Frames, {0.25, 0.75, 1.0}, {0.5, 0.5, 0.5}};
    return ext;
}

/// Frames compare within the stored precision (1/65535).
void expectNear(const PanZoomFrame& a, const PanZoomFrame& b) {
    // One stored step is about 0.000015, so 0.0001 leaves room for rounding but still catches a
    // wrong value.
    EXPECT_NEAR(a.centreX, b.centreX, 1e-4);
    EXPECT_NEAR(a.centreY, b.centreY, 1e-4);
    EXPECT_NEAR(a.scale, b.scale, 1e-4);
}

TEST(ShowExtension, ShowWithoutSettingsIsByteIdenticalToTodays) {
    const auto records = patternedRecords(3);
    ShowExtension none;
    // Three default entries must count as no settings at all; otherwise merely opening and saving
    // a plain show would add a block to it.
    none.slides.resize(3); // every slide follows the show, which does nothing new
    const auto bytes = serializeShowDocument(records, none);
    // 23 + 3 × 824 = 2495, so not one byte follows the last record.
    EXPECT_EQ(bytes.size(), 2495u);
    EXPECT_EQ(bytes, serializeShowDocument(records));
    EXPECT_TRUE(serializeExtensionBlock(none, 3).empty());

    const ShowDocumentRead read = parseShowDocument(bytes);
    EXPECT_EQ(read.extensionStatus, ExtensionStatus::None);
    EXPECT_TRUE(read.extension.isEmpty());
    // The reader sizes the slide list to the number of records even when there is no block, so
    // callers can index it by slide.
    EXPECT_EQ(read.extension.slides.size(), 3u);
}

TEST(ShowExtension, SettingsReopenWithTheShow) {
    TempDir dir;
    const auto records = patternedRecords(3);
    const ShowExtension ext = motionFor(3);
    ASSERT_TRUE(writeShowDocument(dir / "motion.sdx", records, ext).ok);

    const ShowDocumentRead read = readShowDocument(dir / "motion.sdx");
    ASSERT_TRUE(read.ok()) << read.message;
    // An empty message is checked apart from ok(), since a show whose block is damaged still reads
    // as ok but carries a message.
    EXPECT_TRUE(read.message.empty()) << read.message;
    EXPECT_EQ(read.extensionStatus, ExtensionStatus::Ok);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(sameBytes(read.records[i], records[i]));
    EXPECT_EQ(read.extension.show, ext.show);
    ASSERT_EQ(read.extension.slides.size(), 3u);
    EXPECT_TRUE(read.extension.slides[0].isDefault());
    // Kinds and milliseconds are whole numbers and compare exactly; the frames below are stored as
    // rounded fractions and need a tolerance.
    EXPECT_EQ(read.extension.slides[1].transition, ext.slides[1].transition);
    EXPECT_FALSE(read.extension.slides[1].panZoom);
    // The optional has to be asserted before the lines below dereference it.
    ASSERT_TRUE(read.extension.slides[2].panZoom);
    EXPECT_EQ(read.extension.slides[2].panZoom->mode, PanZoomMode::Frames);
    expectNear(read.extension.slides[2].panZoom->start, ext.slides[2].panZoom->start);
    expectNear(read.extension.slides[2].panZoom->end, ext.slides[2].panZoom->end);
    // Saved again, the file is the same.
    EXPECT_EQ(serializeShowDocument(read.records, read.extension), readBytes(dir / "motion.sdx"));
}

TEST(ShowExtension, TheDocumentedReaderStillReadsTheRecords) {
    // A reader of the documented layout takes N × 824 bytes after the header and stops.
    const auto records = patternedRecords(2);
    const auto bytes = serializeShowDocument(records, motionFor(2));
    // Strictly greater than 1671, so that at least one byte of a block follows the two records.
    ASSERT_GT(bytes.size(), 23u + 2 * 824u);
    TSlideRecord second;
    // The second record starts at byte 23 + 824 = 847, which is not aligned for the struct, so it
    // is copied out instead of being read through a cast pointer.
    std::memcpy(&second, bytes.data() + 23 + 824, 824);
    EXPECT_TRUE(sameBytes(second, records[1]));
    // The four bytes straight after the last record, 1671 to 1674, hold the block's magic: no
    // padding lies between them.
    EXPECT_EQ(std::string(bytes.begin() + 23 + 2 * 824, bytes.begin() + 27 + 2 * 824), "SLDX");
}

TEST(ShowExtension, UnknownTagsSurviveASaveInTheirOrder) {
    ShowExtension ext = motionFor(2);
    ext.unknownTags.push_back({{'N', 'E', 'X', 'T'}, {1, 2, 3}});
    // A tag with an empty payload is the edge case: its entry is just the tag and a zero length,
    // and it must not be dropped or end the reading early.
    ext.unknownTags.push_back({{'Z', 'E', 'R', 'O'}, {}});
    const auto records = patternedRecords(2);
    const ShowDocumentRead read = parseShowDocument(serializeShowDocument(records, ext));
    ASSERT_EQ(read.extension.unknownTags.size(), 2u);
    EXPECT_EQ(read.extension.unknownTags, ext.unknownTags);

    // A show that uses nothing new but came with a later version's tags keeps them too.
    ShowExtension onlyUnknown;
    // Unknown tags alone are enough to make the writer emit a block, although the show and its
    // slides are all at their defaults.
    onlyUnknown.unknownTags = ext.unknownTags;
    const auto again = parseShowDocument(serializeShowDocument(records, onlyUnknown));
    EXPECT_EQ(again.extension.unknownTags, ext.unknownTags);
    EXPECT_TRUE(again.extension.show.isDefault());
}

TEST(ShowExtension, ALaterVersionsBlockIsReadForTheTagsItKnows) {
    auto block = serializeExtensionBlock(motionFor(3), 3);
    // Byte 4 follows the four-byte magic. The reader must not refuse a block for its version
    // number; it goes by tags and lengths.
    block[4] = 7; // version 7
    const ExtensionRead read = parseExtensionBlock(block, 3);
    EXPECT_EQ(read.status, ExtensionStatus::Ok);
    EXPECT_EQ(read.extension.show, motionFor(3).show);
}

TEST(ShowExtension, LongerSlideEntriesOfALaterVersionAreRead) {
    // SLID with entries of 21 bytes (two bytes this reader does not know at each entry's end).
    std::vector<std::uint8_t> payload = {21, 0, 1, 0};
    // The entry reads: slide 1, a byte of 1 under which the transition is read back, the kind,
    // then 0xE8 0x03 = 1000 ms. The zeros fill the fields not used here, and 0xAA 0xBB are the two
    // extra bytes.
    const std::vector<std::uint8_t> entry = {1, 0, 1, std::uint8_t(TransitionKind::Iris), 0xE8, 3,
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB};
    payload.insert(payload.end(), entry.begin(), entry.end());
    std::vector<std::uint8_t> block = {'S', 'L', 'D', 'X', 2, 0, 0, 0};
    // The 8 is the tag plus its length field. The payload is 4 + 21 = 25 bytes, so the entries
    // take 33.
    const std::uint32_t entries = 8 + std::uint32_t(payload.size());
    // Shifts of 0, 8, 16 and 24 write the length low byte first, whatever the byte order of the
    // machine.
    for (int s = 0; s < 32; s += 8) block.push_back(std::uint8_t(entries >> s));
    block.insert(block.end(), {'S', 'L', 'I', 'D'});
    for (int s = 0; s < 32; s += 8) block.push_back(std::uint8_t(payload.size() >> s));
    block.insert(block.end(), payload.begin(), payload.end());

    const ExtensionRead read = parseExtensionBlock(block, 2);
    ASSERT_EQ(read.status, ExtensionStatus::Ok);
    ASSERT_TRUE(read.extension.slides[1].transition);
    EXPECT_EQ(read.extension.slides[1].transition->kind, TransitionKind::Iris);
    EXPECT_EQ(read.extension.slides[1].transition->durationMs, 1000);
}

// One way to spoil a good block. Offsets count from the block's magic, not from the start of the
// file. As 0 means "leave alone", byte 0 itself cannot be named for corruption.
struct DamagedCase {
    const char* name;
    std::size_t cutAt;          ///< bytes of the block kept (0: the whole block)
    std::size_t corruptAt = 0;  ///< byte offset in the block set to 0xFF (0: none)
    ExtensionStatus expected;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedBlock : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedBlock, IsIgnoredWholeAndTheRecordsStillRead) {
    const DamagedCase& c = GetParam();
    const auto records = patternedRecords(3);
    std::vector<std::uint8_t> bytes = serializeShowDocument(records, motionFor(3));
    const std::size_t blockStart = 23 + 3 * 824;
    // The byte is changed while the buffer still has its full length, before any cut.
    if (c.corruptAt) bytes[blockStart + c.corruptAt] = 0xFF;
    if (c.cutAt) bytes.resize(blockStart + c.cutAt);

    const ShowDocumentRead read = parseShowDocument(bytes);
    // Damage in the block must never cost the user the slides: the document is still ok and all
    // three records are there.
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.records.size(), 3u);
    EXPECT_EQ(read.extensionStatus, c.expected);
    EXPECT_EQ(read.extension.slides.size(), 3u);
    if (c.expected == ExtensionStatus::Damaged) {
        // Nothing read before the damage is kept, so a half-applied set of settings cannot appear.
        // The slide list still has three entries, all default.
        EXPECT_TRUE(read.extension.isEmpty());
        EXPECT_FALSE(read.message.empty());
    }
}

// The block header is 12 bytes, so a cut at 10 falls inside the length field, and a cut at 20
// keeps just the header and the first entry's tag and length. Byte 11 is the top byte of the
// entries' length and byte 19 that of the first entry's length, so 0xFF there announces about 4
// GB. Changing byte 1 breaks the magic: what follows is then no block at all, which is None and
// not Damaged.
INSTANTIATE_TEST_SUITE_P(
    ShowExtension, DamagedBlock,
    ::testing::Values(DamagedCase{"MagicOnly", 4, 0, ExtensionStatus::Damaged},
                      DamagedCase{"HeaderCut", 10, 0, ExtensionStatus::Damaged},
                      DamagedCase{"EntriesCut", 20, 0, ExtensionStatus::Damaged},
                      DamagedCase{"LengthTooLarge", 0, 11, ExtensionStatus::Damaged},
                      DamagedCase{"TagLengthPastTheEntries", 0, 19, ExtensionStatus::Damaged},
                      DamagedCase{"NotAMagic", 0, 1, ExtensionStatus::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowExtension, EntriesForSlidesTheShowDoesNotHaveAreDropped) {
    const auto block = serializeExtensionBlock(motionFor(3), 3);
    // The block has settings for slides 1 and 2 but is read for a show of two slides. The entry
    // for slide 2 has no place and goes, without turning the block into a damaged one.
    const ExtensionRead read = parseExtensionBlock(block, 2);
    ASSERT_EQ(read.status, ExtensionStatus::Ok);
    EXPECT_EQ(read.extension.slides.size(), 2u);
    EXPECT_TRUE(read.extension.slides[1].transition);
}

TEST(ShowExtension, OutOfRangeValuesAreKeptWithinBounds) {
    ShowExtension ext;
    ext.slides.resize(1);
    ext.slides[0].transition = Transition{TransitionKind::PushLeft, 60000};
    // Each frame is centre x, centre y, scale. The start is out of range in all three: -3 becomes
    // 0, 7 becomes 1 and a scale of 0 becomes MinPanZoomScale. In the end frame only the scale of
    // 9 changes, to 1.
    ext.slides[0].panZoom = PanZoom{PanZoomMode::Frames, {-3, 7, 0.0}, {0.5, 0.5, 9}};
    // Only the result of writing and reading together is checked, so the test does not say which
    // of the two does the limiting.
    const ExtensionRead read = parseExtensionBlock(serializeExtensionBlock(ext, 1), 1);
    ASSERT_TRUE(read.extension.slides[0].transition);
    EXPECT_EQ(read.extension.slides[0].transition->durationMs, MaxTransitionMs);
    const PanZoom& pz = *read.extension.slides[0].panZoom;
    expectNear(pz.start, {0.0, 1.0, MinPanZoomScale});
    expectNear(pz.end, {0.5, 0.5, 1.0});
}

TEST(ShowExtension, SlideListCarriesTheSameBlock) {
    TempDir dir;
    const auto records = patternedRecords(3);
    ASSERT_TRUE(writeSlideList(dir / "images.sld", records, motionFor(3)).ok);
    const SlideListRead read = readSlideList(dir / "images.sld");
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(read.extensionStatus, ExtensionStatus::Ok);
    EXPECT_EQ(read.extension.show, motionFor(3).show);
    // Slide 1 is checked as well as the show-wide settings, because the two are separate parts of
    // the extension.
    EXPECT_EQ(read.extension.slides[1].transition, motionFor(3).slides[1].transition);
    // Without settings the list is what it always was.
    EXPECT_EQ(serializeSlideList(records, ShowExtension{}).size(), 23u + 3 * 824u);
}

TEST(ShowExtension, NamesRoundTrip) {
    // Counting from 0 relies on the kinds being numbered without gaps up to TransitionKindCount; a
    // new kind is then covered without a change here.
    for (int k = 0; k < TransitionKindCount; ++k) {
        const auto kind = static_cast<TransitionKind>(k);
        EXPECT_EQ(transitionFromName(transitionName(kind)), kind);
    }
    // An unknown name gives an empty result and not some default kind, so a caller can tell a
    // typing error from a choice.
    EXPECT_FALSE(transitionFromName("dissolve"));
    EXPECT_EQ(panZoomFromName("auto"), PanZoomMode::Auto);
    EXPECT_FALSE(panZoomFromName("on"));
}

} // namespace
} // namespace slidora
