// The properties dialog's fields against the slide record, without a window: caption lines,
// colour packing, style bits, and writing back only what changed.
#include "editor/browser/slideproperties.h"
#include "slideshow/text/recordtext.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace slidora {
namespace {

struct CaptionCase {
    const char* name;
    QString boxText;
    std::string stored;
};

class CaptionStoring : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionStoring, EveryLineIsFollowedByOneSpaceAndTheWholeIsCutTo255Bytes) {
    const std::string stored = captionBytes(captionLines(GetParam().boxText));
    EXPECT_EQ(stored, GetParam().stored);
    EXPECT_LE(stored.size(), 255u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CaptionStoring,
    ::testing::Values(
        CaptionCase{"empty_box_stores_nothing", "", ""},
        CaptionCase{"one_line_gains_a_space", "Summer", "Summer "},
        CaptionCase{"two_lines_become_one", "Summer\n2001", "Summer 2001 "},
        CaptionCase{"sun_and_set_make_eight_characters", "Sun\nset", "Sun set "},
        CaptionCase{"final_line_break_starts_no_line", "abc\n", "abc "},
        CaptionCase{"empty_middle_line_is_a_line", "a\n\nb", "a  b "},
        CaptionCase{"256_characters_are_cut_to_255", QString(256, 'x'), std::string(255, 'x')},
        CaptionCase{"255_characters_lose_only_the_added_space", QString(255, 'y'),
                    std::string(255, 'y')},
        // 254 ASCII bytes and a two-byte letter do not fit: the letter goes whole.
        CaptionCase{"no_half_character", QString(254, 'z') + QChar(0xE9), std::string(254, 'z')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptionColour, IsStoredAs00BBGGRR) {
    EXPECT_EQ(colourToRecord(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(colourToRecord(QColor(Qt::red)), 0x0000FF);
    EXPECT_EQ(captionColour(0x563412), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(captionColour(0xFF0000), QColor(Qt::blue));
    // A system colour of the original platform (its window text colour) shows as black.
    EXPECT_EQ(captionColour(std::int32_t(0x80000008u)), QColor(Qt::black));
}

class StyleBits : public ::testing::TestWithParam<int> {};

TEST_P(StyleBits, SurviveTheCaptionBoxFont) {
    CaptionFont caption{"DejaVu Sans", 10, std::uint8_t(GetParam()), 0};
    const QFont font = toQFont(caption);
    EXPECT_EQ(styleBitsOf(font), GetParam());
    EXPECT_EQ(captionFontOf(font, 0, 8), caption);
}

INSTANTIATE_TEST_SUITE_P(AllSixteen, StyleBits, ::testing::Range(0, 16));

TEST(CaptionFontSize, ADamagedSizeIsShownWithinReachButKept) {
    EXPECT_EQ(toQFont({"x", 100000, 0, 0}).pointSize(), 144);
    EXPECT_EQ(toQFont({"x", -3, 0, 0}).pointSize(), 8);
    // Qt gives no point size for a pixel-sized font: the stored size stays.
    QFont pixels("x");
    pixels.setPixelSize(20);
    EXPECT_EQ(captionFontOf(pixels, 0, 12).pointSize, 12);
}

/// A record as a show from the original platform may hold it: Windows-1252 text, a system
/// colour, a caption without the trailing space, odd bytes in gaps and string tails.
TSlideRecord unusualRecord() {
    TSlideRecord r{};
    std::memset(&r, 0xA5, sizeof r);
    r.ImageFile.assign("C:\\Photos\\Caf\xE9.JPG");
    r.AudioFile.assign("  /sounds/Clip.WAV ");
    r.DelaySeconds = 7;
    r.UseAudioTime = 2;
    r.ShowText = 1;
    r.TextFontName.assign("MS Sans Serif");
    r.TextFontColor = std::int32_t(0x80000008u);
    r.TextFontSize = 8;
    r.TextFontStyle = 0x30;
    r.CaptionText.assign("Caf\xE9\xA0"
                         "au lait");
    return r;
}

TEST(WritingFields, UnchangedFieldsKeepTheirBytes) {
    const TSlideRecord original = unusualRecord();
    TSlideRecord record = original;
    const SlideFields loaded = fieldsFromRecord(record);
    EXPECT_EQ(loaded.caption, QString::fromUtf8("Caf\u00E9\u00A0au lait"));
    EXPECT_EQ(loaded.audioFile, "/sounds/Clip.WAV");
    EXPECT_EQ(loaded.imageFile.left(10), "C:\\Photos\\");
    writeFields(loaded, loaded, record);
    EXPECT_EQ(std::memcmp(&record, &original, sizeof record), 0);
}

TEST(WritingFields, ChangedFieldsAreWrittenAndCut) {
    TSlideRecord record = unusualRecord();
    const SlideFields loaded = fieldsFromRecord(record);
    SlideFields edited = loaded;
    edited.delaySeconds = 255;
    edited.useAudioTime = false;
    edited.audioFile = " /sounds/Other Clip.flac  ";
    edited.caption = "Summer\n2001";
    // 31 ASCII bytes and a two-byte letter: the letter does not fit in 32.
    edited.font = {QString(31, 'F') + QChar(0xE9), 12, FontBold | FontStrikeOut, 0x0000FF};
    writeFields(edited, loaded, record);
    EXPECT_EQ(record.DelaySeconds, 255);
    EXPECT_EQ(record.UseAudioTime, 0);
    EXPECT_EQ(record.ShowText, 1);
    EXPECT_EQ(record.AudioFile.str(), "/sounds/Other Clip.flac");
    EXPECT_EQ(record.CaptionText.str(), "Summer 2001 ");
    EXPECT_EQ(record.TextFontName.str(), std::string(31, 'F'));
    EXPECT_EQ(record.TextFontSize, 12);
    EXPECT_EQ(record.TextFontStyle, FontBold | FontStrikeOut);
    EXPECT_EQ(record.TextFontColor, 0x0000FF);
    EXPECT_EQ(record.ImageFile.str(), "C:\\Photos\\Caf\xE9.JPG");
}

TEST(WritingFields, TheStoredCaptionReadsBackAsTheBoxShowedIt) {
    TSlideRecord record = newSlideRecord("/a.png", {});
    SlideFields loaded = fieldsFromRecord(record);
    SlideFields edited = loaded;
    edited.caption = "Summer\n2001";
    writeFields(edited, loaded, record);
    // Opened again and confirmed unchanged, the caption does not grow.
    EXPECT_EQ(fieldsFromRecord(record).caption, "Summer 2001");
}

TEST(SoundFiles, AreKnownByTheirExtensionInAnyLetterCase) {
    for (const char* name : {"a.wav", "/x/B.WAV", "c.Flac", "d.ogg", "e.OGA", "f.opus", "g.Mp3"})
        EXPECT_TRUE(isSoundFileName(name)) << name;
    for (const char* name : {"a.txt", "wav", "/x.wav/readme", "b.wav.bak", ""})
        EXPECT_FALSE(isSoundFileName(name)) << name;
    EXPECT_TRUE(soundFileFilter().contains("*.opus"));
}

TEST(SoundFiles, APathLongerThan255BytesDoesNotFitARecord) {
    EXPECT_TRUE(pathFitsRecord("/" + QString(254, 'a')));
    EXPECT_FALSE(pathFitsRecord("/" + QString(255, 'a')));
    EXPECT_TRUE(pathFitsRecord("  /" + QString(254, 'a') + "  ")) << "stored trimmed";
}

} // namespace
} // namespace slidora
