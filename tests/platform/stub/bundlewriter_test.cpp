// Writing a bundle: the stub copied byte for byte, then an LHA archive of the given files that
// our reader and the independent lhasa read back; the run bit set; an existing target replaced
// only by a complete bundle, and no partial file left when writing fails.

#include "stubtestsupport.h"
#include "tempdir.h"

#include "platform/lha/lhaarchivereader.h"
#include "platform/stub/bundleunpacker.h"
#include "platform/stub/bundlewriter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>

namespace slidora::stub::test {
namespace {

using imaging::test::TempDir;
using lha::test::bytesOf;
using lha::test::readFile;
using lha::test::writeFile;
namespace fs = std::filesystem;

/// The members of the archive after the stub in `bundle`.
std::vector<lha::LhaMember> archiveMembers(const Bytes& bundle) {
    // gtest's ASSERT macros need a function returning void, so this helper can only record a
    // failure and go on. Callers therefore check the number of members before they index the
    // result.
    const BundleArchive located = locateBundleArchive(bundle);
    EXPECT_TRUE(located.ok) << located.message;
    const lha::LhaArchiveRead read = lha::readLhaArchive(located.archive);
    EXPECT_TRUE(read.ok) << read.message;
    return read.members;
}

// One run covers the whole successful path: three members are asked for, one of which has no
// source file, and the target already exists.
TEST(BundleWriter, CopiesStubAppendsMembersAndSetsRunBit) {
    TempDir dir;
    const Bytes player = standInPlayer();
    const Bytes text = lha::test::sampleText(60000);
    writeFile(dir.path("player"), player);
    writeFile(dir.path("images.sld"), text);
    // Written and then removed, so the path lies in a folder that exists while the file itself is
    // certainly absent.
    writeFile(dir.path("missing-later"), text);
    fs::remove(dir.path("missing-later"));
    const fs::path target = dir.path("Show.exe");
    // The old target gets mode 0644 below, so a run bit found at the end must have been set by the
    // writer and not inherited from a file that was already executable.
    writeFile(target, bytesOf("an older bundle"));
    ::chmod(target.c_str(), 0644);

    const std::vector<BundleMember> members = {
        {dir.path("player"), "Show.exe"},
        {dir.path("images.sld"), ""}, // stored under its own name
        {dir.path("missing-later"), "GONE.WAV"},
    };
    const BundleWriteResult result = writeSelfExtractingBundle(stubProgram(), target, members);

    // A missing source does not fail the bundle as a whole. It shows only in that member's own
    // result, which is why both levels are checked.
    ASSERT_TRUE(result.ok) << result.message;
    // There is one result per requested member, in request order and including the skipped one:
    // three here, against two members in the archive read back below.
    ASSERT_EQ(result.members.size(), 3u);
    EXPECT_TRUE(result.members[0].ok && result.members[1].ok);
    EXPECT_FALSE(result.members[2].ok); // skipped, as the editor's archive component does
    EXPECT_NE(result.members[2].message.find("missing-later"), std::string::npos);

    const Bytes bundle = readFile(target);
    const Bytes stub = stubBytes();
    // The comparison below reads stub.size() bytes from the bundle, so a shorter bundle has to end
    // the test first.
    ASSERT_GT(bundle.size(), stub.size());
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), bundle.begin()));
    const std::vector<lha::LhaMember> read = archiveMembers(bundle);
    ASSERT_EQ(read.size(), 2u);
    // Stored names are upper case whether given or taken from the source: "Show.exe" becomes
    // SHOW.EXE, and the empty name for images.sld becomes IMAGES.SLD.
    EXPECT_EQ(read[0].header.name, "SHOW.EXE");
    EXPECT_EQ(read[0].data, player);
    EXPECT_EQ(read[1].header.name, "IMAGES.SLD");
    EXPECT_EQ(read[1].header.method, lha::MethodLh5);
    EXPECT_EQ(read[1].data, text);

    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IXUSR, 0u);
    EXPECT_EQ(listFolder(dir.path("")),
              (std::vector<std::string>{"Show.exe", "images.sld", "player"})); // no leftovers
}

// One fault for the parameterized test below. The stub and target are functions because the cases
// are built before any test has its temporary folder; each test calls them with its own folder,
// where they may also create the files the fault needs.
struct WriteFailure {
    std::string label;
    std::function<fs::path(const TempDir&)> stub; ///< the stub to use
    std::function<fs::path(const TempDir&)> target;
    std::vector<std::string> memberNames; ///< of one source file, "data.bin"
    std::string message;                  ///< part of the expected message
};

// gtest finds this by argument-dependent lookup and uses it to print the parameter; without it the
// struct would appear as a dump of its raw bytes.
void PrintTo(const WriteFailure& c, std::ostream* os) {
    *os << c.label;
}

fs::path realStub(const TempDir&) {
    return stubProgram();
}
fs::path targetBeside(const TempDir& dir) {
    return dir.path("show.exe");
}

class BundleWriterFails : public ::testing::TestWithParam<WriteFailure> {};

TEST_P(BundleWriterFails, LeavesTargetAsItWasAndNoPartialFile) {
    const WriteFailure& c = GetParam();
    TempDir dir;
    writeFile(dir.path("data.bin"), bytesOf("slide data"));
    writeFile(dir.path("show.exe"), bytesOf("an older bundle"));
    // Both functions run before the folder is listed, since they may create slidora1.dat or "show
    // folder". Called later, their own files would count as left behind.
    const fs::path stub = c.stub(dir);
    const fs::path target = c.target(dir);
    const std::vector<std::string> before = listFolder(dir.path(""));
    std::vector<BundleMember> members;
    // All members share one source file, so only their names differ. "bell.wav" and "BELL.WAV"
    // thus collide purely because stored names are upper case.
    for (const std::string& name : c.memberNames)
        members.push_back({dir.path("data.bin"), name});

    const BundleWriteResult result = writeSelfExtractingBundle(stub, target, members);

    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
    // Checked in every case, including those whose target is another path, where show.exe must
    // simply stay untouched.
    EXPECT_EQ(readFile(dir.path("show.exe")), bytesOf("an older bundle"));
    const std::vector<std::string> after = listFolder(dir.path(""));
    // True when each name in the second listing is also in the first, so any new file fails the
    // test. std::includes needs both lists sorted.
    EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()))
        << "a file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BundleWriterFails,
    ::testing::Values(WriteFailure{"MissingStub",
                                   [](const TempDir& d) { return d.path("slidora1.dat"); },
                                   targetBeside,
                                   {"SHOW.EXE"},
                                   "slidora1.dat"},
                      WriteFailure{"StubWithBytesAfterImage",
                                   [](const TempDir& d) {
                                       // A single extra byte is enough to be refused, and it gives
                                       // the count in the expected message, "1 bytes after its
                                       // program image".
                                       Bytes stub = stubBytes();
                                       stub.push_back(0);
                                       writeFile(d.path("slidora1.dat"), stub);
                                       return d.path("slidora1.dat");
                                   },
                                   targetBeside,
                                   {"SHOW.EXE"},
                                   "1 bytes after its program image"},
                      WriteFailure{"StubNotAProgram",
                                   [](const TempDir& d) {
                                       writeFile(d.path("slidora1.dat"), bytesOf("text"));
                                       return d.path("slidora1.dat");
                                   },
                                   targetBeside,
                                   {"SHOW.EXE"},
                                   "not an ELF program"},
                      WriteFailure{
                          "TargetFolderMissing",
                          realStub,
                          [](const TempDir& d) { return d.path("no such folder") / "show.exe"; },
                          {"SHOW.EXE"},
                          "cannot create"},
                      WriteFailure{"TargetIsAFolder",
                                   realStub,
                                   [](const TempDir& d) {
                                       fs::create_directories(d.path("show folder"));
                                       return d.path("show folder");
                                   },
                                   {"SHOW.EXE"},
                                   "cannot replace"},
                      WriteFailure{"TwoMembersOfOneName",
                                   realStub,
                                   targetBeside,
                                   {"bell.wav", "BELL.WAV"},
                                   "two members would be named BELL.WAV"}),
    [](const ::testing::TestParamInfo<WriteFailure>& info) { return info.param.label; });

// A disk that fills up while the bundle is written (here: the file size limit) leaves neither
// a partial bundle nor the temporary file.
TEST(BundleWriter, WriteErrorMidwayRemovesPartialFile) {
    TempDir dir;
    // Random bytes hardly compress, so the archive stays close to 200000 bytes and is sure to pass
    // the limit set below.
    writeFile(dir.path("images.dat"), lha::test::randomBytes(200000, 8));
    writeFile(dir.path("show.exe"), bytesOf("an older bundle"));
    const std::vector<BundleMember> members = {{dir.path("images.dat"), ""}};
    const std::uintmax_t stubSize = fs::file_size(stubProgram());

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which the writer can report. This must come before the limit is
    // lowered.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Room for the stub and 100000 bytes more: the copy of the stub fits, and writing fails about
    // halfway through the 200000 bytes of data. Only the soft limit changes, so the process may
    // raise it again.
    limited.rlim_cur = static_cast<rlim_t>(stubSize + 100000);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit holds for every file this process writes, so it is lifted right after the call,
    // before any check can end the test early.
    const BundleWriteResult result =
        writeSelfExtractingBundle(stubProgram(), dir.path("show.exe"), members);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("cannot write"), std::string::npos) << result.message;
    EXPECT_EQ(readFile(dir.path("show.exe")), bytesOf("an older bundle"));
    EXPECT_EQ(listFolder(dir.path("")), (std::vector<std::string>{"images.dat", "show.exe"}));
}

// lhasa reads the archive part of a bundle (cut off after the stub) as a plain LHA file. (It
// does not look for an archive after an ELF program, so the whole bundle is not an archive to
// it.) It lists upper-case names in lower case.
TEST(BundleWriter, LhasaTestsTheArchivePart) {
    if (std::string(SLIDORA_LHASA_PROGRAM).empty())
        GTEST_SKIP() << "lhasa is not installed";
    TempDir dir;
    writeFile(dir.path("images.sld"), lha::test::sampleText(30000));
    writeFile(dir.path("images.dat"), lha::test::randomBytes(20000, 2));
    const std::vector<BundleMember> members = {{dir.path("images.sld"), ""},
                                               {dir.path("images.dat"), ""}};
    const fs::path bundle = dir.path("show.exe");
    ASSERT_TRUE(writeSelfExtractingBundle(stubProgram(), bundle, members).ok);
    const Bytes bytes = readFile(bundle);
    const BundleArchive located = locateBundleArchive(bytes);
    ASSERT_TRUE(located.ok) << located.message;
    // The archive gets a file of its own because lhasa is handed a path and must find the first
    // member header at its start.
    writeFile(dir.path("archive.lzh"), Bytes(located.archive.begin(), located.archive.end()));

    const lha::test::CommandResult tested =
        lha::test::runCommand(lha::test::shellQuote(SLIDORA_LHASA_PROGRAM) + " t " +
                              lha::test::shellQuote(dir.path("archive.lzh").string()));
    EXPECT_EQ(tested.exitCode, 0) << tested.output;
    EXPECT_NE(tested.output.find("images.sld\t- Tested"), std::string::npos) << tested.output;
    EXPECT_NE(tested.output.find("images.dat\t- Tested"), std::string::npos) << tested.output;
}

} // namespace
} // namespace slidora::stub::test
