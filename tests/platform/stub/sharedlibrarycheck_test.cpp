// The stub asks the dynamic loader which of the player's libraries are missing, and says so.

#include "platform/stub/sharedlibrarycheck.h"
#include "platform/stub/bundlewriter.h"
#include "stubtestsupport.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace slidora::stub {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Stream buffer iterators copy the bytes raw, with no whitespace skipped. A file that cannot be
// opened gives an empty result, not an error.
Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(SharedLibraryCheck, ReadsTheLoaderAProgramNamesAndTheLibrariesItCannotFind) {
    const std::string loader = elfInterpreter(fileBytes(SLIDORA_NEEDS_ABSENT_PROGRAM));
    EXPECT_TRUE(fs::exists(loader)) << loader;
    EXPECT_EQ(elfInterpreter(test::standInPlayer()), ""); // a script
    // The first byte matches the ELF magic number but the second does not, so one matching byte
    // must not be enough.
    EXPECT_EQ(elfInterpreter(Bytes(200, 0x7f)), "");

    // Uses the loader path found above, so this check depends on the interpreter having been read
    // correctly.
    EXPECT_EQ(missingSharedLibraries(SLIDORA_NEEDS_ABSENT_PROGRAM, loader),
              std::vector<std::string>{"libstub_test_absent_library.so"});
    // Only the "not found" lines count, in the order listed: the first line has no arrow and the
    // third has a path. The last line has no newline at its end and must still be read.
    EXPECT_EQ(missingInListing("\tlinux-vdso.so.1 (0x00007ffd)\n"
                               "\tlibQt6Widgets.so.6 => not found\n"
                               "\tlibc.so.6 => /lib/x86_64-linux-gnu/libc.so.6 (0x00007f)\n"
                               "\tlibSDL2-2.0.so.0 => not found"),
              (std::vector<std::string>{"libQt6Widgets.so.6", "libSDL2-2.0.so.0"}));
    EXPECT_EQ(describeMissingLibrary("libQt6Widgets.so.6"),
              "libQt6Widgets.so.6, part of Qt 6 Widgets (Debian: libqt6widgets6)");
}

TEST(SharedLibraryCheck, ABundleWhosePlayerCannotStartNamesWhatIsMissingAndLeavesNothing) {
    imaging::test::TempDir dir;
    // A folder of its own, apart from the sources and the bundle, so that the final check for
    // emptiness sees only what the run left.
    const fs::path temp = dir.path("tmp");
    fs::create_directories(temp);
    const fs::path player = dir.path("player");
    fs::copy_file(SLIDORA_NEEDS_ABSENT_PROGRAM, player);
    const fs::path slideList = dir.path("images.sld");
    lha::test::writeFile(slideList, lha::test::bytesOf("TOLVANE rev1.01"));
    const fs::path bundle = dir.path("SHOW.EXE");
    // The first member bears the bundle's own name, which makes it the one to start, and the slide
    // list comes last.
    const BundleWriteResult written = writeSelfExtractingBundle(
        test::stubProgram(), bundle,
        std::vector<BundleMember>{{player, "SHOW.EXE"}, {slideList, "IMAGES.SLD"}});
    ASSERT_TRUE(written.ok) << written.message;

    const test::RunResult run = test::runProgram(bundle, {}, {{"TMPDIR", temp.string()}});
    // The exit status alone would not tell this failure from another, so the message must also
    // name the library.
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.standardError.find("lacks"), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("libstub_test_absent_library.so"), std::string::npos)
        << run.standardError;
    EXPECT_TRUE(test::listFolder(temp).empty());
}

} // namespace
} // namespace slidora::stub
