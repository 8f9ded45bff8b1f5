// Bundles made from the real stub at test time are run in a sandbox with its own TMPDIR: the
// stub unpacks into a new private ~XXXXXXX.TMP folder there and starts the member named like
// the bundle, letter case ignored, in that folder and with the bundle's arguments. Damaged
// bundles end with a message and a failure status, and leave nothing behind.

#include "stubtestsupport.h"
#include "tempdir.h"

#include "platform/stub/bundlewriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

namespace slidora::stub::test {
namespace {

using imaging::test::TempDir;
using lha::test::readFile;
using lha::test::writeFile;
namespace fs = std::filesystem;

std::vector<std::string> readLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// "~", seven upper-case hexadecimal digits, ".TMP".
bool isTempFolderName(const std::string& name) {
    return name.size() == 12 && name.front() == '~' && name.ends_with(".TMP") &&
           name.find_first_not_of("0123456789ABCDEF", 1) == 8;
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class StubSandbox {
public:
    StubSandbox() {
        fs::create_directories(tempFolder());
        fs::create_directories(bundleFolder());
        fs::create_directories(mDir.path("sources"));
    }
    fs::path tempFolder() const { return mDir.path("tmp"); }
    fs::path bundleFolder() const { return mDir.path("out"); }
    fs::path recordFile() const { return mDir.path("record.txt"); }
    fs::path source(const std::string& name, const Bytes& contents) const {
        const fs::path path = mDir.path("sources") / name;
        writeFile(path, contents);
        return path;
    }
    RunResult run(const fs::path& bundle, const std::vector<std::string>& arguments = {}) const {
        return runProgram(
            bundle, arguments,
            {{"TMPDIR", tempFolder().string()}, {"SLIDORA_STUB_RECORD", recordFile().string()}});
    }

private:
    TempDir mDir;
};

// --- a good bundle ------------------------------------------------------------------------

class StubStartsPlayer : public ::testing::TestWithParam<std::string> {};

TEST_P(StubStartsPlayer, UnpacksIntoPrivateFolderAndStartsMemberNamedLikeBundle) {
    const std::string bundleName = GetParam();
    const std::string playerName = lha::upperCaseAscii(bundleName);
    StubSandbox sandbox;
    const std::vector<std::pair<std::string, Bytes>> contents = {
        {playerName, standInPlayer()},
        {"IMAGES.SLD", lha::test::sampleText(40000)},
        {"IMAGES.DAT", lha::test::randomBytes(70000, 3)},
        {"IMW32D30.DLL", lha::test::repeated(lha::test::bytesOf("library"), 9000)},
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
    const std::vector<std::string> created = listFolder(sandbox.tempFolder());
    ASSERT_EQ(created.size(), 1u);
    EXPECT_TRUE(isTempFolderName(created[0])) << created[0];
    const fs::path folder = sandbox.tempFolder() / created[0];
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(listFolder(folder),
              (std::vector<std::string>{"IMAGES.DAT", "IMAGES.SLD", "IMW32D30.DLL", playerName}));
    for (const auto& [name, bytes] : contents) {
        EXPECT_EQ(readFile(folder / name), bytes) << name;
        EXPECT_EQ(modeOf(folder / name) & 0100, name == playerName ? 0100u : 0u) << name;
    }

    std::vector<std::string> expected = {fs::canonical(folder).string(),
                                         (folder / playerName).string()};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(readLines(sandbox.recordFile()), expected);
    EXPECT_EQ(listFolder(sandbox.bundleFolder()), std::vector<std::string>{bundleName});
}

INSTANTIATE_TEST_SUITE_P(BundleNames, StubStartsPlayer,
                         ::testing::Values("MyShow.exe", "show.exe", "SHOW.EXE", "no extension",
                                           "Ünïcode show.exe"));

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

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

Bytes player() {
    return storedMember("SHOW.EXE", standInPlayer());
}

/// The player first, so that a later fault must remove a member already written.
Bytes goodArchive() {
    return join(
        {player(), lha::test::makeArchive({{"IMAGES.SLD", lha::test::sampleText(30000)},
                                           {"IMAGES.DAT", lha::test::randomBytes(5000, 9)}})});
}

Bytes withLastCrcFlipped() {
    const Bytes last = storedMember("IMAGES.DAT", lha::test::randomBytes(5000, 9));
    Bytes archive = join({player(), storedMember("IMAGES.SLD", lha::test::sampleText(300)), last});
    const std::size_t offset = archive.size() - last.size();
    archive[offset + archive[offset]] ^= 0x5A; // the CRC's low byte, after the name
    lha::test::fixHeaderChecksum(archive, offset);
    return archive;
}

Bytes withUnsafeMember(const std::string& name) {
    return join({player(), storedMember(name, lha::test::bytesOf("written outside"))});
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
        DamageCase{"NoMatchingMember", "Other.exe", goodArchive, "no member named OTHER.EXE"},
        DamageCase{"TwoMatchingMembers", "show.exe",
                   [] {
                       return join({player(), storedMember("show.exe", standInPlayer())});
                   },
                   "two members named SHOW.EXE"},
        DamageCase{"SameMemberTwice", "show.exe",
                   [] {
                       const Bytes data = storedMember("IMAGES.DAT", lha::test::bytesOf("data"));
                       return join({player(), data, data});
                   },
                   "\"IMAGES.DAT\" twice"},
        DamageCase{"PlayerNotAProgram", "show.exe",
                   [] { return storedMember("SHOW.EXE", lha::test::bytesOf("not a program\n")); },
                   "cannot start"},
        DamageCase{"GarbageAfterStub", "show.exe",
                   [] { return lha::test::bytesOf("these bytes are no LHA archive"); },
                   "the archive is damaged"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.label; });

} // namespace
} // namespace slidora::stub::test
