// The show folder as the player reads it: names in any letter case, the sounds a slide may
// play, and the image offsets a slide may name.

#include "player/app/showfolder.h"
#include "tests/imaging/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace slidora::player {
namespace {

// The stream is a temporary, destroyed at the end of the statement, so the file is written and
// closed before the caller looks it up.
void touch(const std::filesystem::path& file, std::string_view contents = "x") {
    std::ofstream(file, std::ios::binary) << contents;
}

TEST(ShowFolder, NamesAreFoundInAnyLetterCaseButNeverOutsideTheFolder) {
    imaging::test::TempDir dir;
    const std::filesystem::path folder = dir.path("");
    touch(dir.path("IMAGES.SLD"));
    touch(dir.path("Song.WAV"));
    std::filesystem::create_directory(dir.path("images.dat")); // a folder is not the file
    touch(dir.path("outside.wav"));

    EXPECT_EQ(findInFolder(folder, "images.sld"), dir.path("IMAGES.SLD"));
    EXPECT_EQ(findInFolder(folder, "song.wav"), dir.path("Song.WAV"));
    EXPECT_FALSE(findInFolder(folder, "images.dat"));
    // The folder sub is never created: looking in a missing folder must answer nothing, not throw.
    EXPECT_FALSE(findInFolder(dir.path("sub"), "outside.wav"));
    // A song.wav does lie in the folder, but a name with a separator is refused as a whole, and
    // dots or an empty name stand for no file.
    for (const char* escaping : {"../outside.wav", "sub/song.wav", "..", ".", ""})
        EXPECT_FALSE(findInFolder(folder, escaping)) << escaping;
}

TEST(ShowFolder, ASlidePlaysOnlyABareNameThatIsInTheFolder) {
    imaging::test::TempDir dir;
    const std::filesystem::path folder = dir.path("");
    touch(dir.path("BELL.WAV"));
    const std::string elsewhere = (dir.path("BELL.WAV")).string(); // the building machine's path
    EXPECT_EQ(slideSound(folder, "bell.wav"), dir.path("BELL.WAV"));
    EXPECT_FALSE(slideSound(folder, "   "));
    EXPECT_FALSE(slideSound(folder, ""));
    EXPECT_FALSE(slideSound(folder, "missing.wav"));
    // This full path leads to a file that exists in this very folder and is still refused, since a
    // slide may give a bare name alone.
    EXPECT_FALSE(slideSound(folder, elsewhere));
    EXPECT_FALSE(slideSound(folder, "C:\\sounds\\bell.wav"));
}

TEST(ShowFolder, ImageOffsetsAreDecimalAndInsideTheData) {
    struct Case {
        const char* stored;
        std::optional<std::int32_t> offset;
    };
    // The data is 1500 bytes long, so 1499 is the last offset accepted.
    const Case cases[] = {
        {"0", 0},           {"1499", 1499},       {"1500", std::nullopt}, // at the end
        {"BLANK", std::nullopt}, {"blank", std::nullopt}, {"", std::nullopt},
        {"-1", std::nullopt},    {"+5", std::nullopt},    {" 5", std::nullopt},
        {"12a", std::nullopt},   {"99999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(imageOffset(c.stored, 1500), c.offset) << c.stored;
    // A size of 2^32 takes the data's end out of play, leaving the largest std::int32_t as the
    // limit: 2147483647 passes, one more does not.
    EXPECT_EQ(imageOffset("2147483647", 1ull << 32), 2147483647);
    EXPECT_FALSE(imageOffset("2147483648", 1ull << 32));
}

} // namespace
} // namespace slidora::player
