// Bundles made from the real stub at test time are run in a sandbox with its own TMPDIR: the
// stub unpacks into a new private ~XXXXXXX.TMP folder there and starts the member named like
// the bundle, letter case ignored (or the first member, for a renamed bundle), in that folder
// and with the bundle's arguments, and removes the folder when the player has ended. Damaged
// bundles end with a message and a failure status, and leave nothing behind.

#include "stubtestsupport.h"

#include "platform/stub/bundleunpacker.h"
#include "platform/stub/bundlewriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <functional>

namespace slidora::stub::test {
namespace {

using lha::test::readFile;
using lha::test::writeFile;
namespace fs = std::filesystem;

// --- a good bundle ------------------------------------------------------------------------

class StubStartsPlayer : public ::testing::TestWithParam<std::string> {};

TEST_P(StubStartsPlayer, UnpacksIntoPrivateFolderAndStartsMemberNamedLikeBundle) {
    const std::string bundleName = GetParam();
    const std::string playerName = lha::upperCaseAscii(bundleName);
    StubSandbox sandbox;
    Bytes player = standInPlayer();
    // The folder is gone when the stub ends: the stand-in keeps a copy of it, modes and all.
    const std::string copy = "cp -a . \"$SLIDORA_STUB_RECORD.copy\"\n";
    player.insert(player.end() - 7, copy.begin(), copy.end()); // before "exit 7\n"
    const std::vector<std::pair<std::string, Bytes>> contents = {
        {playerName, player},
        {"IMAGES.DAT", lha::test::randomBytes(70000, 3)},
        {"IMW32D30.DLL", lha::test::repeated(lha::test::bytesOf("library"), 9000)},
        {"IMAGES.SLD", lha::test::sampleText(40000)},
    };
    std::vector<BundleMember> members;
    for (const auto& [name, bytes] : contents)
        members.push_back({sandbox.source("source-" + name, bytes), name});
    const fs::path bundle = sandbox.bundleFolder() / bundleName;
    const BundleWriteResult written = writeSelfExtractingBundle(stubProgram(), bundle, members);
    ASSERT_TRUE(written.ok) << written.message;

    const std::vector<std::string> arguments = {"first", "with space", "", "--flag"};
    const RunResult run = sandbox.run(bundle, arguments);

    EXPECT_EQ(run.exitCode, StandInExitCode) << run.standardError; // the player's own status
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{}) << "left behind";
    const fs::path folder = sandbox.recordFile().string() + ".copy";
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(listFolder(folder),
              (std::vector<std::string>{"IMAGES.DAT", "IMAGES.SLD", "IMW32D30.DLL", playerName}));
    for (const auto& [name, bytes] : contents) {
        EXPECT_EQ(readFile(folder / name), bytes) << name;
        EXPECT_EQ(modeOf(folder / name) & 0100, name == playerName ? 0100u : 0u) << name;
    }

    // Started in its folder, from the unpacked file itself (a script sees it as /dev/fd/N).
    const std::vector<std::string> record = readLines(sandbox.recordFile());
    ASSERT_EQ(record.size(), 2 + arguments.size());
    const fs::path ranIn = record[0];
    EXPECT_EQ(ranIn.parent_path(), fs::canonical(sandbox.tempFolder()));
    EXPECT_TRUE(isTempFolderName(ranIn.filename().string())) << ranIn;
    EXPECT_TRUE(record[1].starts_with("/dev/fd/")) << record[1];
    EXPECT_EQ(std::vector<std::string>(record.begin() + 2, record.end()), arguments);
    EXPECT_EQ(readLines(sandbox.recordFile().string() + ".tmpdir"),
              std::vector<std::string>{sandbox.tempFolder().string()});
    EXPECT_EQ(listFolder(sandbox.bundleFolder()), std::vector<std::string>{bundleName});
}

INSTANTIATE_TEST_SUITE_P(BundleNames, StubStartsPlayer,
                         ::testing::Values("MyShow.exe", "show.exe", "SHOW.EXE", "no extension",
                                           "Ünïcode show.exe", "my..show.exe", "show:1.exe"));

// --- damaged bundles ----------------------------------------------------------------------

struct DamageCase {
    std::string label;
    std::string bundleName;
    std::function<Bytes()> archive; ///< appended to the stub
    std::string message;            ///< part of the expected message
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.label;
}

Bytes player() {
    return storedMember("SHOW.EXE", standInPlayer());
}

/// The member every bundle ends with.
Bytes slideList() {
    return storedMember("IMAGES.SLD", lha::test::sampleText(300));
}

/// The player first, so that a later fault must remove a member already written.
Bytes goodArchive() {
    return join(
        {player(), lha::test::makeArchive({{"IMAGES.DAT", lha::test::randomBytes(5000, 9)},
                                           {"IMAGES.SLD", lha::test::sampleText(30000)}})});
}

Bytes withLastCrcFlipped() {
    const Bytes last = storedMember("IMAGES.SLD", lha::test::randomBytes(5000, 9));
    Bytes archive = join({player(), storedMember("IMAGES.DAT", lha::test::sampleText(300)), last});
    const std::size_t offset = archive.size() - last.size();
    archive[offset + archive[offset]] ^= 0x5A; // the CRC's low byte, after the name
    lha::test::fixHeaderChecksum(archive, offset);
    return archive;
}

Bytes withUnsafeMember(const std::string& name) {
    return join({player(), storedMember(name, lha::test::bytesOf("written outside")), slideList()});
}

class StubRefusesDamagedBundle : public ::testing::TestWithParam<DamageCase> {};

TEST_P(StubRefusesDamagedBundle, FailsWithMessageAndLeavesNothing) {
    const DamageCase& c = GetParam();
    StubSandbox sandbox;
    const fs::path bundle = sandbox.bundleFolder() / c.bundleName;
    writeProgram(bundle, join({stubBytes(), c.archive()}));

    const RunResult run = sandbox.run(bundle);

    EXPECT_GT(run.exitCode, 0) << "killed, or succeeded: " << run.standardError;
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find(c.bundleName + ": "), std::string::npos) << run.standardError;
    EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{});
    EXPECT_EQ(listFolder(sandbox.bundleFolder()), std::vector<std::string>{c.bundleName});
    EXPECT_FALSE(fs::exists(sandbox.recordFile())) << "the player was started";
    EXPECT_LT(run.maxResidentKb, 256 * 1024) << "the stub's memory grew with the claims";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StubRefusesDamagedBundle,
    ::testing::Values(
        DamageCase{"NoArchive", "show.exe", [] { return Bytes{}; }, "no archive"},
        DamageCase{"Truncated", "show.exe",
                   [] {
                       Bytes archive = goodArchive();
                       archive.resize(archive.size() - 700);
                       return archive;
                   },
                   "runs past the end"},
        DamageCase{"CrcMismatch", "show.exe", withLastCrcFlipped, "CRC mismatch"},
        DamageCase{"ParentFolderName", "show.exe", [] { return withUnsafeMember("../x"); },
                   "unsafe member name"},
        DamageCase{"FolderInName", "show.exe", [] { return withUnsafeMember("a/b"); },
                   "unsafe member name"},
        DamageCase{"DriveName", "show.exe", [] { return withUnsafeMember("C:X.TXT"); },
                   "unsafe member name"},
        DamageCase{"EmptyName", "show.exe", [] { return withUnsafeMember(""); },
                   "unsafe member name"},
        DamageCase{"TwoMatchingMembers", "show.exe",
                   [] {
                       return join({player(), storedMember("show.exe", standInPlayer()),
                                    slideList()});
                   },
                   "two members named SHOW.EXE"},
        DamageCase{"SameMemberTwice", "show.exe",
                   [] {
                       const Bytes data = storedMember("IMAGES.DAT", lha::test::bytesOf("data"));
                       return join({player(), data, data, slideList()});
                   },
                   "\"IMAGES.DAT\" twice"},
        DamageCase{"PlayerNotAProgram", "show.exe",
                   [] {
                       return join({storedMember("SHOW.EXE", lha::test::bytesOf("not a program\n")),
                                    slideList()});
                   },
                   "cannot start"},
        DamageCase{"CutBeforeTheSlideList", "show.exe",
                   [] {
                       return join({player(), storedMember("IMAGES.DAT", lha::test::bytesOf("x"))});
                   },
                   "ends early"},
        DamageCase{"CutBeforeTheLastSound", "show.exe",
                   [] {
                       return join({player(), slideList(),
                                    storedMember("BELL.WAV", lha::test::bytesOf("RIFF"))});
                   },
                   "ends early"},
        DamageCase{"TooManyMembers", "show.exe",
                   [] {
                       Bytes archive = player();
                       for (int i = 0; i < 4100; ++i) {
                           const Bytes member = storedMember(std::to_string(i), {});
                           archive.insert(archive.end(), member.begin(), member.end());
                       }
                       return join({archive, slideList()});
                   },
                   "more than 4096 members"},
        DamageCase{"DecompressionBomb", "show.exe",
                   [] {
                       return join({player(), lha::test::lh5ZeroBomb("IMAGES.DAT", 0x7FFFFFFF),
                                    slideList()});
                   },
                   "far more than any show"},
        DamageCase{"GarbageAfterStub", "show.exe",
                   [] { return lha::test::bytesOf("these bytes are no LHA archive"); },
                   "the archive is damaged"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.label; });


// --- renamed bundles --------------------------------------------------------------------

// Recipients rename files: a bundle whose name no member bears starts its first member, the
// player the exporter always writes first.
TEST(StubRenamedBundle, StartsTheFirstMember) {
    for (const std::string name : {"show (1).exe", "Holiday.exe"}) {
        StubSandbox sandbox;
        const fs::path bundle = sandbox.bundleFolder() / name;
        writeProgram(bundle, join({stubBytes(), goodArchive()}));
        const RunResult run = sandbox.run(bundle, {"--argument"});
        EXPECT_EQ(run.exitCode, StandInExitCode) << name << ": " << run.standardError;
        const std::vector<std::string> record = readLines(sandbox.recordFile());
        ASSERT_EQ(record.size(), 3u) << name;
        EXPECT_EQ(record[2], "--argument");
        EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{}) << name;
    }
}

// --- another user at work -------------------------------------------------------------

// Between unpacking and starting, the folder is moved away and another of the same name, with
// another program in it, takes its place: the stub starts nothing.
TEST(StubAgainstIntruders, AReplacedFolderIsNeverStartedFrom) {
    StubSandbox sandbox;
    const fs::path bundle = sandbox.bundleFolder() / "show.exe";
    writeProgram(bundle, join({readFile(SLIDORA_SWAPPING_STUB_PROGRAM), goodArchive()}));

    const RunResult run = sandbox.run(bundle);

    EXPECT_GT(run.exitCode, 0) << run.standardError;
    EXPECT_NE(run.standardError.find("was replaced"), std::string::npos) << run.standardError;
    EXPECT_FALSE(fs::exists(sandbox.recordFile().string() + ".intruder")) << "the intruder ran";
    EXPECT_FALSE(fs::exists(sandbox.recordFile())) << "the player ran from a replaced folder";
    // The moved folder was emptied through its descriptor; the intruder's own is left alone.
    for (const std::string& name : listFolder(sandbox.tempFolder())) {
        if (name.ends_with(".moved")) {
            EXPECT_EQ(listFolder(sandbox.tempFolder() / name), std::vector<std::string>{});
        }
    }
}

struct ParentCase {
    const char* label;
    fs::perms mode;
    bool accepted;
};

void PrintTo(const ParentCase& c, std::ostream* os) {
    *os << c.label;
}

class StubTemporaryParent : public ::testing::TestWithParam<ParentCase> {};

// A temporary folder that others may write to is only safe with the sticky bit, which keeps
// them from renaming what is not theirs.
TEST_P(StubTemporaryParent, IsUsedOnlyWhenNoOtherUserCanSwapFoldersInIt) {
    const ParentCase& c = GetParam();
    StubSandbox sandbox;
    fs::permissions(sandbox.tempFolder(), c.mode);
    const fs::path bundle = sandbox.bundleFolder() / "show.exe";
    writeProgram(bundle, join({stubBytes(), goodArchive()}));

    const RunResult run = sandbox.run(bundle);

    if (c.accepted) {
        EXPECT_EQ(run.exitCode, StandInExitCode) << run.standardError;
    } else {
        EXPECT_GT(run.exitCode, 0);
        EXPECT_NE(run.standardError.find("sticky bit"), std::string::npos) << run.standardError;
        EXPECT_NE(run.standardError.find("set TMPDIR"), std::string::npos) << run.standardError;
        EXPECT_FALSE(fs::exists(sandbox.recordFile()));
    }
    EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StubTemporaryParent,
    ::testing::Values(ParentCase{"Private", fs::perms::owner_all, true},
                      ParentCase{"SharedWithStickyBit", fs::perms::all | fs::perms::sticky_bit,
                                 true},
                      ParentCase{"SharedWithoutStickyBit", fs::perms::all, false},
                      ParentCase{"OthersWriteWithoutStickyBit",
                                 fs::perms::owner_all | fs::perms::others_all, false}),
    [](const ::testing::TestParamInfo<ParentCase>& info) { return info.param.label; });

// --- nothing stays on disk --------------------------------------------------------------

// A relative TMPDIR is resolved once, where the stub was started, and handed to the player
// as an absolute path: the player and the stub agree on the folder, and it goes.
TEST(StubCleanUp, ARelativeTemporaryFolderLeavesNothing) {
    StubSandbox sandbox;
    const fs::path bundle = sandbox.bundleFolder() / "show.exe";
    writeProgram(bundle, join({stubBytes(), goodArchive()}));
    RunOptions options;
    options.workingFolder = sandbox.root();

    const RunResult run = runProgram(
        bundle, {}, {{"TMPDIR", "tmp"}, {"SLIDORA_STUB_RECORD", sandbox.recordFile().string()}},
        options);

    EXPECT_EQ(run.exitCode, StandInExitCode) << run.standardError;
    EXPECT_EQ(readLines(sandbox.recordFile().string() + ".tmpdir"),
              std::vector<std::string>{(sandbox.root() / "tmp").lexically_normal().string()});
    EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{});
}

// SIGTERM (a session that ends) while a large show unpacks: the stub removes what it wrote
// and ends as the signal would have ended it.
TEST(StubCleanUp, ASignalWhileUnpackingLeavesNothing) {
    StubSandbox sandbox;
    const fs::path bundle = sandbox.bundleFolder() / "show.exe";
    writeProgram(bundle, join({stubBytes(), player(),
                               storedMember("IMAGES.DAT", lha::test::randomBytes(96u << 20, 4)),
                               slideList()}));
    bool sent = false;
    RunOptions options;
    options.whileRunning = [&](pid_t pid) {
        if (!sent && !listFolder(sandbox.tempFolder()).empty()) {
            ::kill(pid, SIGTERM);
            sent = true;
        }
    };

    const RunResult run = sandbox.run(bundle, {}, options);

    ASSERT_TRUE(sent);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.signal, SIGTERM) << run.standardError;
    EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{});
}

// A player that cannot start (the loader cannot find a library: exit status 127 and its
// message) leaves no folder, and the reason is shown on the desktop, not only on a terminal
// nobody sees.
TEST(StubCleanUp, APlayerThatCannotStartLeavesNothingAndTellsTheDesktop) {
    StubSandbox sandbox;
    const fs::path tools = sandbox.root() / "tools";
    fs::create_directories(tools);
    const fs::path noticeRecord = sandbox.root() / "notice.txt";
    writeProgram(tools / "notify-send",
                 lha::test::bytesOf("#!/bin/sh\nprintf '%s\\n' \"$@\" > " +
                                    noticeRecord.string() + "\n"));
    const std::string loaderMessage =
        "SHOW.EXE: error while loading shared libraries: libgone.so.1: cannot open shared "
        "object file";
    const fs::path bundle = sandbox.bundleFolder() / "show.exe";
    writeProgram(bundle, join({stubBytes(), storedMember("SHOW.EXE", failingPlayer(loaderMessage, 127)),
                               slideList()}));

    const RunResult run = runProgram(
        bundle, {},
        {{"TMPDIR", sandbox.tempFolder().string()},
         {"PATH", tools.string() + ":/usr/bin:/bin"},
         {"DISPLAY", ":77"}});

    EXPECT_EQ(run.exitCode, 127);
    EXPECT_NE(run.standardError.find(loaderMessage), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("could not start"), std::string::npos) << run.standardError;
    const std::vector<std::string> notice = readLines(noticeRecord);
    std::string shown;
    for (const std::string& line : notice)
        shown += line + "\n";
    EXPECT_NE(shown.find("could not start"), std::string::npos) << shown;
    EXPECT_NE(shown.find("libgone.so.1"), std::string::npos) << shown;
    EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{});
}

// The free space is checked before anything is written.
TEST(StubUnpack, RefusesAShowLargerThanTheFreeSpace) {
    StubSandbox sandbox;
    const Bytes bundle = join({stubBytes(), goodArchive()});
    UnpackOptions options;
    options.freeSpace = [](const fs::path&) -> std::int64_t { return 1 << 20; };
    const UnpackedBundle unpacked = unpackBundle(bundle, "show.exe", sandbox.tempFolder(), options);
    EXPECT_FALSE(unpacked.folder);
    EXPECT_NE(unpacked.message.find("free"), std::string::npos) << unpacked.message;
    EXPECT_NE(unpacked.message.find("TMPDIR"), std::string::npos) << unpacked.message;
    EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{});
}

} // namespace
} // namespace slidora::stub::test
