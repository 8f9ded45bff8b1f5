// Archives written by LhaArchiveWriter are listed, tested and extracted byte-identical by
// independent LHA readers: Debian's lhasa and jlha (jlha-utils); and an archive written by jlha
// is read by LhaArchiveReader. Each case skips when its tool is not installed.

#include "lhatestsupport.h"
#include "tempdir.h"

#include "platform/lha/lhaarchivereader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace slidora::lha::test {
namespace {

using imaging::test::TempDir;

// Packs one set of sample members into an archive and runs each installed outside reader on it,
// once per command: list, test and extract. The archive and the expected contents are made once
// for the suite and shared by its tests, which only read them. A reader passes by its exit code
// and its output, and extraction also by comparing the files. The last test goes the other way and
// reads an archive that jlha made.
struct ToolCase {
    std::string label;
    std::string program; ///< empty when not installed
    std::string list;    ///< command letters
    std::string test;
    std::string extract;
};

void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.label;
}

// The first 2 MB of a program binary (headers, code, tables): every test program encodes the
// members again, and the whole binary takes seconds under the sanitizers.
Bytes programStart() {
    Bytes program = readFile(SLIDORA_SAMPLE_PROGRAM);
    program.resize(std::min<std::size_t>(program.size(), 2u << 20));
    return program;
}

// The sizes and contents aim at different parts of the format: nothing at all, a single byte,
// text, noise, one long run, a short period, and a block repeated every 8192 bytes.
std::vector<NamedContents> sampleMembers() {
    std::vector<NamedContents> members = {
        {"empty.txt", {}},
        {"one.bin", {0x7F}},
        {"text.txt", sampleText(200000)},
        {"random.bin", randomBytes(100000, 21)},
        {"same.bin", Bytes(1 << 20, 0xAA)},
        {"abc.bin", repeated(bytesOf("abc"), 50000)},
        {"window.bin", repeated(randomBytes(8192, 4), 5 * 8192)},
        {"program", programStart()},
    };
    // The photo is an extra: without the convert program the other members are still tested. Its
    // mixed-case name also exercises the comparisons that ignore case.
    if (!std::string(SLIDORA_CONVERT_PROGRAM).empty()) {
        TempDir dir;
        const auto jpeg = dir.path("photo.jpg");
        runCommand(shellQuote(SLIDORA_CONVERT_PROGRAM) +
                   " -size 640x480 plasma:fractal -quality 90 " + shellQuote(jpeg.string()));
        members.push_back({"Photo.JPG", readFile(jpeg)});
    }
    return members;
}

class ExternalLhaTool : public ::testing::TestWithParam<ToolCase> {
protected:
    // GoogleTest calls this once before the suite's first test, so the costly packing is not
    // repeated for each reader and command. It runs even if every reader is missing, because
    // skipping happens later, in SetUp.
    static void SetUpTestSuite() {
        sMembers = new std::vector<NamedContents>(sampleMembers());
        sDir = new TempDir;
        writeFile(sDir->path("show.lzh"), makeArchive(*sMembers));
    }
    static void TearDownTestSuite() {
        delete sMembers;
        delete sDir;
    }
    // A skip here also keeps the test body from running, so no test tries to start an empty
    // program name.
    void SetUp() override {
        if (GetParam().program.empty())
            GTEST_SKIP() << GetParam().label << " is not installed";
    }
    // The reader extracts into its current directory, so the command changes there first, and &&
    // stops it if that fails. The archive is given by its path in the shared directory because it
    // does not lie in the work directory.
    CommandResult run(const std::string& letters, const std::filesystem::path& workDir) const {
        return runCommand("cd " + shellQuote(workDir.string()) + " && " +
                          shellQuote(GetParam().program) + " " + letters + " " +
                          shellQuote(sDir->path("show.lzh").string()));
    }
    // jlha reports faults on its output but exits with 0.
    static bool reportsFault(const std::string& output) {
        // "rror" matches both "Error" and "error".
        for (const char* word : {"SEVERE", "Exception", "CRC", "rror"})
            if (output.find(word) != std::string::npos)
                return true;
        return false;
    }

    // Raw pointers, because static members must be filled and released by the suite hooks and not
    // at program start and exit.
    static inline std::vector<NamedContents>* sMembers = nullptr;
    static inline TempDir* sDir = nullptr;
};

TEST_P(ExternalLhaTool, ListsEveryMember) {
    const CommandResult listed = run(GetParam().list, sDir->path(""));
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    // Both sides are put in upper case, so a reader that changes the case of names still passes.
    const std::string upper = upperCaseAscii(listed.output);
    for (const auto& m : *sMembers)
        EXPECT_NE(upper.find(upperCaseAscii(m.name)), std::string::npos) << m.name << "\n"
                                                                         << listed.output;
}

TEST_P(ExternalLhaTool, TestsTheArchiveWithoutFault) {
    const CommandResult tested = run(GetParam().test, sDir->path(""));
    EXPECT_EQ(tested.exitCode, 0) << tested.output;
    // Needed beside the exit code, which alone would let a fault found by jlha pass.
    EXPECT_FALSE(reportsFault(tested.output)) << tested.output;
}

TEST_P(ExternalLhaTool, ExtractsEveryMemberByteIdentical) {
    // A directory of its own keeps one reader's files from being taken for another's.
    TempDir out;
    const CommandResult extracted = run(GetParam().extract, out.path(""));
    ASSERT_EQ(extracted.exitCode, 0) << extracted.output;
    EXPECT_FALSE(reportsFault(extracted.output)) << extracted.output;
    for (const auto& m : *sMembers) {
        const auto file = findIgnoringCase(out.path(""), m.name);
        // Stops before an empty path is read. The contents below are compared inside EXPECT_TRUE,
        // so a mismatch prints the name and not all the bytes.
        ASSERT_FALSE(file.empty()) << m.name << " not extracted";
        EXPECT_TRUE(readFile(file) == m.contents) << m.name;
    }
}

const ToolCase toolCases[] = {
    {"lhasa", SLIDORA_LHASA_PROGRAM, "l", "t", "xq"},
    {"jlha", SLIDORA_JLHA_PROGRAM, "l", "t", "xq"},
};

// The label ends each test's name, which makes it possible to filter by reader.
INSTANTIATE_TEST_SUITE_P(Readers, ExternalLhaTool, ::testing::ValuesIn(toolCases),
                         [](const auto& info) { return info.param.label; });

TEST(ExternalLhaArchive, JlhaLevelZeroArchiveIsReadBack) {
    if (std::string(SLIDORA_JLHA_PROGRAM).empty())
        GTEST_SKIP() << "jlha is not installed";
    TempDir dir;
    const Bytes text = sampleText(150000);
    const Bytes noise = randomBytes(5000, 8);
    writeFile(dir.path("notes.txt"), text);
    writeFile(dir.path("noise.bin"), noise);
    const CommandResult made =
        runCommand("cd " + shellQuote(dir.path("").string()) + " && " +
                   shellQuote(SLIDORA_JLHA_PROGRAM) + " a0o5q made.lzh notes.txt noise.bin");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const LhaArchiveRead read = readLhaArchive(readFile(dir.path("made.lzh")));
    ASSERT_TRUE(read.ok) << read.message;
    // Has to stop the test on a wrong count, as the lines below index both members. They are
    // expected in the order given on the command line.
    ASSERT_EQ(read.members.size(), 2u);
    // Only the text is required to be compressed with this method; for the noise just the contents
    // are checked.
    EXPECT_EQ(read.members[0].header.method, MethodLh5);
    EXPECT_TRUE(read.members[0].data == text);
    EXPECT_TRUE(read.members[1].data == noise);
}

} // namespace
} // namespace slidora::lha::test
