/*
 * Pins down the slide record as it lies in memory and on disk: default values, byte offsets, and
 * how its length-prefixed strings cut and keep text. Changing an offset or a string rule here
 * would change the files that are written. The last tests cover the step from caption lines to
 * stored text and from stored bytes to displayable UTF-8.
 */
#include "model/sliderecord.h"

#include <gtest/gtest.h>

#include <string>

namespace slidora {
namespace {

TEST(SlideRecord, NewImageSlideTakesTheDefaults) {
    const SlideDefaults d{12, false, true};
    const TSlideRecord r = newSlideRecord("/pics/a.jpg", d);
    EXPECT_EQ(r.ImageFile.str(), "/pics/a.jpg");
    EXPECT_TRUE(r.AudioFile.empty());
    EXPECT_EQ(r.DelaySeconds, 12);
    EXPECT_EQ(r.UseAudioTime, 0);
    EXPECT_EQ(r.ShowText, 1);
    EXPECT_EQ(r.TextFontName.str(), "MS Sans Serif");
    EXPECT_EQ(r.TextFontSize, 8);
    EXPECT_EQ(r.TextFontColor, 0);
    EXPECT_EQ(r.TextFontStyle, 0);
    EXPECT_TRUE(r.CaptionText.empty());
    EXPECT_FALSE(r.isBlank());
    EXPECT_TRUE(newSlideRecord(BlankImage, d).isBlank());
}

TEST(SlideRecord, FieldsLieAtTheirStoredOffsets) {
    TSlideRecord r{};
    r.ImageFile.assign("ab");
    r.DelaySeconds = 7;
    r.TextFontColor = 0x00112233;
    r.CaptionText.assign("x");
    // Each string starts with a length byte: ImageFile has its length 2 at byte 2 and its text
    // from byte 3. Numbers are stored low byte first, so the colour 0x00112233 has 0x33 at 556 and
    // 0x00 at 559. The caption's length is at 568, which leaves 255 bytes of text up to the
    // record's end at 824.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[3], 'a');
    EXPECT_EQ(bytes[514], 7);
    EXPECT_EQ(bytes[556], 0x33);
    EXPECT_EQ(bytes[559], 0x00);
    EXPECT_EQ(bytes[568], 1);
    EXPECT_EQ(bytes[569], 'x');
}

struct CutCase {
    std::string text;
    std::size_t capacity;
    std::string expected;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.text.size() << " bytes into " << c.capacity;
}

class PStringCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(PStringCut, CutsToCapacityWithoutSplittingCharacters) {
    const auto& c = GetParam();
    std::string got;
    // The capacity is a template argument and cannot come from the case at run time, hence the two
    // branches. Every capacity other than 32 is run as 255, so a case with a third size needs its
    // own branch.
    if (c.capacity == 32) {
        PString<32> s{};
        s.assign(c.text);
        got = s.str();
    } else {
        PString<255> s{};
        s.assign(c.text);
        got = s.str();
    }
    EXPECT_EQ(got, c.expected);
}

// With 31 letters and a two-byte character the text has 33 bytes; a plain cut at 32 would leave
// half the character, so it is dropped whole and 31 remain. Likewise 254 + 3 = 257 bytes give 254,
// not 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, PStringCut,
    ::testing::Values(CutCase{"Arial", 32, "Arial"},
                      CutCase{std::string(40, 'F'), 32, std::string(32, 'F')},
                      CutCase{std::string(31, 'a') + "\xC3\xA9", 32, std::string(31, 'a')},
                      CutCase{std::string(300, 'p'), 255, std::string(255, 'p')},
                      CutCase{std::string(254, 'p') + "\xE2\x82\xAC", 255, std::string(254, 'p')},
                      // Bytes that are not UTF-8 are cut one by one.
                      CutCase{std::string(31, 'a') + "\xE9\xE9", 32,
                              std::string(31, 'a') + "\xE9"}));

TEST(SlideRecord, ShorterValueKeepsTheOldTail) {
    PString<32> s{};
    s.assign("Courier New");
    s.assign("Arial");
    EXPECT_EQ(s.str(), "Arial");
    // Only the length byte and the first five bytes are overwritten; "er New" is left from
    // "Courier New". Comparing records byte by byte therefore also sees such remains, although
    // str() does not.
    EXPECT_EQ(std::string(s.bytes, 11), "Arialer New");
}

TEST(SlideRecord, CaptionFromLinesEndsEachLineWithASpace) {
    const std::string lines[] = {"Sun", "set"};
    // The space is added after the last line too, and "Sun", "set" do not run together into one
    // word.
    EXPECT_EQ(captionFromLines(lines, 2), "Sun set ");
    const std::string longLine[] = {std::string(300, 'c')};
    // 300 letters and the space make 301 bytes, cut to the 255 that a caption can hold.
    EXPECT_EQ(captionFromLines(longLine, 1).size(), 255u);
}

TEST(SlideRecord, StoredTextIsShownAsUtf8OrWindows1252) {
    EXPECT_EQ(recordTextToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    // A lone 0xE9 at the end is not valid UTF-8, so the text is taken as Windows-1252, where it is
    // é. The line above is valid UTF-8 and must pass unchanged, not be converted a second time.
    EXPECT_EQ(recordTextToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(recordTextToUtf8("\x80"), "\xE2\x82\xAC");
}

} // namespace
} // namespace slidora
