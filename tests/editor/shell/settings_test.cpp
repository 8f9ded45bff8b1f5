/*
 * Checks how the editor's settings are read from and written to a key and text store, and how the
 * start folders are chosen. Reading must cope with missing, odd or overlong text, so most tests
 * put raw strings into the in-memory store and look at the resulting Settings. Writing is checked
 * through the store's log, which also shows the order of the calls. The last test works on real
 * folders and changes the current directory of the whole process.
 */
#include "editor/shell/settings.h"
#include "tests/support/memorysettingsstore.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace slidora {
namespace {

using test::MemorySettingsStore;

TEST(Settings, MissingValuesTakeTheirDefaults) {
    MemorySettingsStore store;
    // The second argument is the folder used for both images and slides when the store names none.
    const Settings s = readSettings(store, "/home/u/Pictures");
    EXPECT_EQ(s.imageFolder, "/home/u/Pictures");
    EXPECT_EQ(s.slideFolder, "/home/u/Pictures");
    EXPECT_EQ(s.defaultDelay, 5);
    EXPECT_TRUE(s.holdSlideForAudio);
    EXPECT_FALSE(s.showTextOnEachSlide);
    EXPECT_TRUE(s.showSlideControls);
    EXPECT_TRUE(s.loopSlideShow);
    EXPECT_FALSE(s.hideEditor);
}

struct DelayCase {
    const char* stored;
    int expected;
};

// Googletest finds this by the argument's type, so it has to stay in the same namespace as
// DelayCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DelayCase& c, std::ostream* os) { *os << '"' << c.stored << '"'; }

class DefaultDelayText : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DefaultDelayText, IsReadAsDecimalOrHexCutToEightBits) {
    MemorySettingsStore store;
    store.values["DEFAULT DELAY"] = GetParam().stored;
    EXPECT_EQ(readSettings(store, "/").defaultDelay, GetParam().expected);
}

// Numbers keep their low eight bits: 300 is 0x12C, which leaves 0x2C or 44; 256 leaves 0 and -1
// leaves 255. Text without a readable number, including a bare "0x", gives the default of 5.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultDelayText,
                         ::testing::Values(DelayCase{"12", 12}, DelayCase{"300", 44},
                                           DelayCase{"0x0A", 10}, DelayCase{"0X1f", 31},
                                           DelayCase{"256", 0}, DelayCase{"-1", 255},
                                           DelayCase{"ten", 5}, DelayCase{"", 5},
                                           DelayCase{"0x", 5}));

TEST(Settings, BooleansAreZeroOrOneAndUnreadableTextKeepsTheDefault) {
    MemorySettingsStore store;
    store.values["HOLD SLIDE FOR AUDIO"] = "0";
    store.values["SHOW TEXT ON EACH SLIDE"] = "1";
    // Neither number nor hex, so the default of true stays; "0x1" below is read as a number and
    // turns its setting on.
    store.values["LOOP SLIDE SHOW"] = "yes";
    store.values["HIDE EDITOR"] = "0x1";
    const Settings s = readSettings(store, "/");
    EXPECT_FALSE(s.holdSlideForAudio);
    EXPECT_TRUE(s.showTextOnEachSlide);
    EXPECT_TRUE(s.loopSlideShow);
    EXPECT_TRUE(s.hideEditor);
}

TEST(Settings, FoldersAreCutTo255Characters) {
    MemorySettingsStore store;
    store.values["IMAGE DIRECTORY"] = "/" + QString(300, 'a');
    // The stored text has 301 characters, the slash included, and the slash counts towards the
    // 255.
    EXPECT_EQ(readSettings(store, "/").imageFolder.size(), 255);
}

TEST(Settings, WritingRemovesAndWritesEachValueInOrderAsStrings) {
    MemorySettingsStore store;
    // Fields not set here keep the values a new Settings starts with, which is where the 1, 1, 1
    // and 0 for audio, controls, loop and hideEditor in the expected log come from.
    Settings s;
    s.imageFolder = "/pics";
    s.slideFolder = "/shows";
    s.defaultDelay = 44;
    s.showTextOnEachSlide = true;
    writeSettings(store, s);
    const QStringList expected = {
        "remove IMAGE DIRECTORY",         "write IMAGE DIRECTORY=/pics",
        "remove SLIDE DIRECTORY",         "write SLIDE DIRECTORY=/shows",
        "remove DEFAULT DELAY",           "write DEFAULT DELAY=44",
        "remove HOLD SLIDE FOR AUDIO",    "write HOLD SLIDE FOR AUDIO=1",
        "remove SHOW TEXT ON EACH SLIDE", "write SHOW TEXT ON EACH SLIDE=1",
        "remove SHOW SLIDE CONTROLS",     "write SHOW SLIDE CONTROLS=1",
        "remove LOOP SLIDE SHOW",         "write LOOP SLIDE SHOW=1",
        "remove HIDE EDITOR",             "write HIDE EDITOR=0",
        "sync"};
    // The whole log is compared, so a changed order, a missing remove or a second sync fails too.
    EXPECT_EQ(store.log, expected);
    EXPECT_EQ(readSettings(store, "/").defaultDelay, 44);
}

TEST(Settings, FoldersThatCannotBeEnteredFallBackToTheProgramFolder) {
    QTemporaryDir images, program;
    Settings s;
    s.slideFolder = "/no/such/folder";
    s.imageFolder = images.path();
    enterStartFolders(s, program.path());
    EXPECT_EQ(s.slideFolder, program.path());
    EXPECT_EQ(s.imageFolder, images.path());
    // The image folder ends up as the current directory. Canonical paths are compared because the
    // temporary folder may be reached through a symbolic link.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(images.path()).canonicalPath());

    s.imageFolder = "/no/such/folder";
    enterStartFolders(s, program.path());
    EXPECT_EQ(s.imageFolder, program.path());
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(program.path()).canonicalPath());
    // Leaves the temporary folder before it is deleted at the end of the test; otherwise later
    // tests would start in a directory that no longer exists.
    QDir::setCurrent(QDir::tempPath());
}

} // namespace
} // namespace slidora
