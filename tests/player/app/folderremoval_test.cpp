// Removing the unpacked show folder after the player: only a folder the stub made, and a path
// of any characters reaches the removal unchanged.

#include "player/app/folderremoval.h"
#include "tests/imaging/tempdir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace slidora::player {
namespace {

namespace fs = std::filesystem;

TEST(FolderRemoval, OnlyTheStubsOwnFolderFormDirectlyInTheTemporaryFolderCounts) {
    imaging::test::TempDir dir;
    const fs::path temp = dir.path("temp");
    for (const char* name : {"~1A2B3C4.TMP", "~1a2b3c4.tmp", "photos.tmp", "~1A2B3C4.TMP.bak",
                             "~1A2B3CG.TMP", "~1A2B3C.TMP"})
        fs::create_directories(temp / name);
    fs::create_directories(temp / "nested" / "~0000000.TMP");
    fs::create_directory_symlink(temp / "photos.tmp", temp / "~7777777.TMP");

    EXPECT_TRUE(isUnpackedShowFolder(temp / "~1A2B3C4.TMP", temp));
    EXPECT_TRUE(isUnpackedShowFolder(temp / "~1A2B3C4.TMP/", temp));
    for (const char* notOurs : {"~1a2b3c4.tmp", "photos.tmp", "~1A2B3C4.TMP.bak", "~1A2B3CG.TMP",
                                "~1A2B3C.TMP", "nested/~0000000.TMP", "~7777777.TMP", "~9999999.TMP"})
        EXPECT_FALSE(isUnpackedShowFolder(temp / notOurs, temp)) << notOurs;
}

TEST(FolderRemoval, TheScriptWaitsForThePlayerThenRemovesTheFolderWhateverItsPath) {
    imaging::test::TempDir dir;
    // Quotes, a dollar, backquotes, a newline and blanks in the temporary folder's path: none
    // of them may change what the script runs.
    const fs::path temp = dir.path("it's a \"temp\" $HOME `touch pwned` \n folder");
    const fs::path show = temp / "~00C0FFE.TMP";
    fs::create_directories(show);
    std::ofstream(show / "IMAGES.SLD") << "x";
    std::ofstream(temp / "keep.txt") << "x";

    // The player's process, still running when the removal starts; it ends by itself after a
    // minute, and is ended and reaped however this test leaves.
    const pid_t player = ::fork();
    ASSERT_GE(player, 0);
    if (player == 0) {
        ::alarm(60);
        ::pause();
        ::_exit(0);
    }
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{player};
    ASSERT_TRUE(scheduleFolderRemoval(show, player, temp));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(fs::exists(show / "IMAGES.SLD")) << "removed while the player still ran";

    ::kill(player, SIGTERM);
    ::waitpid(player, nullptr, 0);
    reaper.pid = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fs::exists(show) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(show));
    EXPECT_TRUE(fs::exists(temp / "keep.txt"));
    EXPECT_FALSE(fs::exists(dir.path("pwned")));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST(FolderRemoval, AFolderOfTheUsersIsNeverTouched) {
    imaging::test::TempDir dir;
    const fs::path mine = dir.path("holiday.tmp");
    fs::create_directories(mine);
    EXPECT_FALSE(scheduleFolderRemoval(mine, ::getpid(), dir.path("")));
    EXPECT_FALSE(fs::exists(mine / RemovalScriptName));
}

} // namespace
} // namespace slidora::player
