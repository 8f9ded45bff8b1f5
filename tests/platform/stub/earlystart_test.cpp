// A player that carries the hand-over mark is started as soon as its program is out and the
// loader has found its libraries, while the rest of the show is still being written; it waits
// for the stub's word (one byte on SLIDORA_UNPACK_FD) before it looks at the show, and hears
// the pipe close without it when unpacking fails. The members are written side by side on
// worker threads; whatever their number, the folder holds the same files, a damaged member is
// named, and nothing is left behind.

#include "stubtestsupport.h"

#include "platform/lha/lhaarchivereader.h"
#include "platform/stub/bundleunpacker.h"
#include "platform/stub/bundlewriter.h"
#include "platform/stub/playerhandover.h"
#include "platform/stub/sharedlibrarycheck.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace slidora::stub::test {
namespace {

namespace fs = std::filesystem;
using lha::test::readFile;

/// A stand-in player that waits for the stub's word. It records the size of IMAGES.DAT when it
/// starts (".before"), the word (".word"), and, given the word, a copy of the folder (".copy");
/// it exits 7 after the word and 0 without it.
Bytes waitingPlayer() {
    return lha::test::bytesOf("#!/bin/sh\n"
                              "# " SLIDORA_PLAYER_HANDOVER_MARK "\n"
                              "if [ -f IMAGES.DAT ]; then wc -c < IMAGES.DAT; else echo 0; fi"
                              " > \"$SLIDORA_STUB_RECORD.before\"\n"
                              "word=$(head -c 1 <&\"$SLIDORA_UNPACK_FD\")\n"
                              "printf '%s\\n' \"$word\" > \"$SLIDORA_STUB_RECORD.word\"\n"
                              "[ \"$word\" = Y ] || exit 0\n"
                              "cp -a . \"$SLIDORA_STUB_RECORD.copy\"\n"
                              "exit 7\n");
}

std::string firstLine(const fs::path& path) {
    const std::vector<std::string> lines = readLines(path);
    return lines.empty() ? std::string() : lines.front();
}

TEST(EarlyStart, TheMarkIsFoundInAProgramsBytes) {
    EXPECT_TRUE(awaitsHandOver(waitingPlayer()));
    EXPECT_FALSE(awaitsHandOver(standInPlayer()));
    EXPECT_FALSE(awaitsHandOver({}));
    EXPECT_TRUE(awaitsHandOver(readFile(SLIDORA_AWAITING_ABSENT_PROGRAM)));
    EXPECT_FALSE(awaitsHandOver(readFile(SLIDORA_NEEDS_ABSENT_PROGRAM)));
}

// The player's side: the descriptor comes out of the environment, and the word is one byte.
TEST(EarlyStart, ThePlayerTakesTheDescriptorAndWaitsForTheWord) {
    ::unsetenv(UnpackFdVariable);
    EXPECT_EQ(takeHandOverDescriptor(), std::nullopt);
    for (const char* bad : {"", "x", "12x", "-4", "1"}) {
        ::setenv(UnpackFdVariable, bad, 1);
        EXPECT_EQ(takeHandOverDescriptor(), std::nullopt) << bad;
        EXPECT_EQ(std::getenv(UnpackFdVariable), nullptr) << "left for what the player starts";
    }

    struct Case {
        const char* label;
        std::string written; ///< then the write end is closed
        bool quit = false;   ///< the player was asked to quit meanwhile
        bool unpacked;
    };
    for (const Case& c : {Case{"word", "Y", false, true}, Case{"closed", "", false, false},
                          Case{"other byte", "N", false, false},
                          Case{"quit first", "", true, false}}) {
        int ends[2];
        int quit[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::pipe(quit), 0);
        ::setenv(UnpackFdVariable, std::to_string(ends[0]).c_str(), 1);
        const std::optional<int> fd = takeHandOverDescriptor();
        ASSERT_EQ(fd, ends[0]) << c.label;
        EXPECT_EQ(::fcntl(*fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << c.label;
        if (!c.written.empty()) {
            ASSERT_EQ(::write(ends[1], c.written.data(), c.written.size()), 1);
        }
        if (c.quit) {
            ASSERT_EQ(::write(quit[1], "q", 1), 1);
        } else {
            ::close(ends[1]);
        }
        EXPECT_EQ(awaitUnpacked(*fd, quit[0]), c.unpacked) << c.label;
        EXPECT_EQ(::fcntl(*fd, F_GETFD), -1) << c.label << ": the descriptor stays open";
        if (c.quit)
            ::close(ends[1]);
        ::close(quit[0]);
        ::close(quit[1]);
    }
}

// The waiting player starts before the image data is out (it is large, and written beside the
// player) and finds every file whole once it has the word.
TEST(EarlyStart, AWaitingPlayerStartsBeforeTheImageDataIsOutAndFindsAllOnceToldSo) {
    StubSandbox sandbox;
    const std::vector<std::pair<std::string, Bytes>> contents = {
        {"SHOW.EXE", waitingPlayer()},
        {"IMW32D30.DLL", lha::test::repeated(lha::test::bytesOf("library"), 9000)},
        {"IMAGES.DAT", lha::test::randomBytes(64u << 20, 11)},
        {"BELL.WAV", lha::test::sampleText(70000)},
        {"IMAGES.SLD", lha::test::sampleText(3000)},
    };
    Bytes archive;
    for (const auto& [name, bytes] : contents)
        archive = join({archive, storedMember(name, bytes)});
    const fs::path bundle = sandbox.bundleFolder() / "show.exe";
    writeProgram(bundle, join({stubBytes(), archive}));

    const RunResult run = sandbox.run(bundle);

    EXPECT_EQ(run.exitCode, 7) << run.standardError;
    EXPECT_EQ(firstLine(sandbox.recordFile().string() + ".word"), "Y");
    const std::string before = firstLine(sandbox.recordFile().string() + ".before");
    EXPECT_LT(std::atoll(before.c_str()), 64ll << 20)
        << "the player started only once the image data was out";
    const fs::path copy = sandbox.recordFile().string() + ".copy";
    for (const auto& [name, bytes] : contents) {
        EXPECT_EQ(readFile(copy / name), bytes) << name;
    }
    EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{}) << "left behind";
}

// A damage found after the player started: it hears no word and ends, the user hears what
// is wrong, and nothing stays.
TEST(EarlyStart, ADamagedMemberFoundAfterTheStartEndsThePlayerAndLeavesNothing) {
    StubSandbox sandbox;
    const Bytes player = storedMember("SHOW.EXE", waitingPlayer());
    Bytes archive = join({player, storedMember("IMAGES.DAT", lha::test::randomBytes(48u << 20, 12)),
                          storedMember("IMAGES.SLD", lha::test::sampleText(300))});
    const std::size_t offset = player.size(); // IMAGES.DAT's header
    archive[offset + archive[offset]] ^= 0x5A; // the CRC's low byte, after the name
    lha::test::fixHeaderChecksum(archive, offset);
    const fs::path bundle = sandbox.bundleFolder() / "show.exe";
    writeProgram(bundle, join({stubBytes(), archive}));

    const RunResult run = sandbox.run(bundle);

    EXPECT_GT(run.exitCode, 0) << run.standardError;
    EXPECT_NE(run.standardError.find("\"IMAGES.DAT\": CRC mismatch"), std::string::npos)
        << run.standardError;
    // Started (as it almost always is, long before 48 MB are checked): it heard no word.
    if (fs::exists(sandbox.recordFile().string() + ".word")) {
        EXPECT_EQ(firstLine(sandbox.recordFile().string() + ".word"), "");
    }
    EXPECT_FALSE(fs::exists(sandbox.recordFile().string() + ".copy"));
    EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{}) << "left behind";
}

// The library check still comes first: a waiting player whose libraries are missing is never
// started, and the message names them.
TEST(EarlyStart, AWaitingPlayerWhoseLibrariesAreMissingIsNotStarted) {
    StubSandbox sandbox;
    const fs::path bundle = sandbox.bundleFolder() / "SHOW.EXE";
    const std::vector<BundleMember> members = {
        {SLIDORA_AWAITING_ABSENT_PROGRAM, "SHOW.EXE"},
        {sandbox.source("IMAGES.DAT", lha::test::randomBytes(8u << 20, 13)), "IMAGES.DAT"},
        {sandbox.source("IMAGES.SLD", lha::test::bytesOf("TOLVANE rev1.01")), "IMAGES.SLD"}};
    ASSERT_TRUE(writeSelfExtractingBundle(stubProgram(), bundle, members).ok);

    const RunResult run = sandbox.run(bundle);

    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.standardError.find("lacks"), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("libstub_test_absent_library.so"), std::string::npos)
        << run.standardError;
    EXPECT_EQ(run.standardError.find("could not start"), std::string::npos) << run.standardError;
    EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{});
}

// SIGTERM while the player waits: the player goes, the stub removes everything and ends as
// the signal would have ended it.
TEST(EarlyStart, ASignalWhileThePlayerWaitsLeavesNothing) {
    StubSandbox sandbox;
    const fs::path bundle = sandbox.bundleFolder() / "show.exe";
    writeProgram(bundle, join({stubBytes(), storedMember("SHOW.EXE", waitingPlayer()),
                               storedMember("IMAGES.DAT", lha::test::randomBytes(96u << 20, 14)),
                               storedMember("IMAGES.SLD", lha::test::sampleText(300))}));
    bool sent = false;
    RunOptions options;
    options.whileRunning = [&](pid_t pid) {
        if (!sent && fs::exists(sandbox.recordFile().string() + ".before")) {
            ::kill(pid, SIGTERM);
            sent = true;
        }
    };

    const RunResult run = sandbox.run(bundle, {}, options);

    EXPECT_FALSE(run.timedOut);
    if (sent) { // else the show was out before the player had started: nothing to test
        EXPECT_EQ(run.signal, SIGTERM) << run.standardError;
    }
    EXPECT_FALSE(fs::exists(sandbox.recordFile().string() + ".copy"));
    EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{});
}

// --- the unpacking itself ------------------------------------------------------------------

Bytes showArchive() {
    return join({lha::test::makeArchive({{"SHOW.EXE", lha::test::sampleText(50000)},
                                         {"IMW32D30.DLL", lha::test::randomBytes(30000, 1)},
                                         {"IMAGES.DAT", lha::test::randomBytes(900000, 2)},
                                         {"A.WAV", lha::test::sampleText(400000)},
                                         {"B.WAV", lha::test::repeated(lha::test::bytesOf("ab"), 300000)},
                                         {"EMPTY.TXT", {}},
                                         {"IMAGES.SLD", lha::test::sampleText(2000)}})});
}

TEST(ParallelUnpack, TheFolderHoldsTheSameFilesWhateverTheNumberOfWorkers) {
    const Bytes bundle = join({stubBytes(), showArchive()});
    const lha::LhaArchiveRead expected = lha::readLhaArchive(showArchive());
    ASSERT_TRUE(expected.ok);
    for (int workers : {1, 2, 3, 8}) {
        StubSandbox sandbox;
        UnpackOptions options;
        options.workers = workers;
        const UnpackedBundle unpacked = unpackBundle(bundle, "show.exe", sandbox.tempFolder(), options);
        ASSERT_TRUE(unpacked.folder) << unpacked.message;
        EXPECT_EQ(unpacked.programName, "SHOW.EXE");
        EXPECT_EQ(unpacked.members, (std::vector<std::string>{"SHOW.EXE", "IMW32D30.DLL", "IMAGES.DAT",
                                                               "A.WAV", "B.WAV", "EMPTY.TXT",
                                                               "IMAGES.SLD"}));
        for (const lha::LhaMember& member : expected.members) {
            EXPECT_EQ(readFile(unpacked.folder->path() / member.header.name), member.data)
                << member.header.name << " with " << workers << " workers";
        }
        EXPECT_EQ(modeOf(unpacked.folder->path() / "SHOW.EXE") & 0100, 0100u);
    }
}

TEST(ParallelUnpack, MembersAskedForComeFirstAndCanBeReadAhead) {
    StubSandbox sandbox;
    const Bytes bundle = join({stubBytes(), showArchive()});
    std::string message;
    std::unique_ptr<BundleUnpacking> unpacking =
        BundleUnpacking::prepare(bundle, "show.exe", sandbox.tempFolder(), {}, message);
    ASSERT_TRUE(unpacking) << message;
    EXPECT_EQ(listFolder(unpacking->folderPath()), std::vector<std::string>{}) << "written early";
    EXPECT_EQ(unpacking->peek("IMAGES.SLD", 4096), lha::test::sampleText(2000));
    EXPECT_EQ(unpacking->peek("IMAGES.DAT", 4096), std::nullopt) << "larger than the limit";
    EXPECT_EQ(unpacking->peek("NONE", 4096), std::nullopt);
    unpacking->launch({"A.WAV", "SHOW.EXE"});
    ASSERT_TRUE(unpacking->waitFor({"A.WAV", "SHOW.EXE", "NOT A MEMBER"})) << unpacking->message();
    EXPECT_EQ(readFile(unpacking->folderPath() / "A.WAV"), lha::test::sampleText(400000));
    ASSERT_TRUE(unpacking->finish()) << unpacking->message();
    const fs::path folder = unpacking->folderPath();
    unpacking.reset();
    EXPECT_FALSE(fs::exists(folder)) << "a folder nobody took is removed";
}

TEST(ParallelUnpack, ADamagedMemberAmongOthersIsNamedAndNothingStays) {
    Bytes archive = showArchive();
    // The CRC of A.WAV, the fourth member: its header follows the first three members.
    lha::LhaArchiveReader reader(archive);
    lha::LhaMemberHeader header;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(reader.nextHeader(header), lha::LhaReadStatus::Member);
        ASSERT_EQ(reader.skipData(), lha::LhaReadStatus::Member);
    }
    const std::size_t offset = reader.offset();
    archive[offset + archive[offset]] ^= 0x21;
    lha::test::fixHeaderChecksum(archive, offset);
    const Bytes bundle = join({stubBytes(), archive});
    for (int workers : {1, 2, 8}) {
        StubSandbox sandbox;
        UnpackOptions options;
        options.workers = workers;
        const UnpackedBundle unpacked = unpackBundle(bundle, "show.exe", sandbox.tempFolder(), options);
        EXPECT_FALSE(unpacked.folder);
        EXPECT_NE(unpacked.message.find("member 4 at offset " + std::to_string(offset) +
                                        ": \"A.WAV\": CRC mismatch"),
                  std::string::npos)
            << unpacked.message;
        EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{}) << workers;
    }
}

TEST(ParallelUnpack, StoppingForAFaultElsewhereRemovesWhatWasWritten) {
    StubSandbox sandbox;
    const Bytes bundle = join({stubBytes(), showArchive()});
    std::string message;
    std::unique_ptr<BundleUnpacking> unpacking =
        BundleUnpacking::start(bundle, "show.exe", sandbox.tempFolder(), {}, message);
    ASSERT_TRUE(unpacking) << message;
    ASSERT_TRUE(unpacking->waitFor({"SHOW.EXE"}));
    unpacking->stop();
    EXPECT_FALSE(unpacking->finish());
    EXPECT_EQ(unpacking->message(), "stopped");
    unpacking.reset();
    EXPECT_EQ(listFolder(sandbox.tempFolder()), std::vector<std::string>{});
}

} // namespace
} // namespace slidora::stub::test
