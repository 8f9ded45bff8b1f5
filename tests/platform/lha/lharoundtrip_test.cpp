// Contents written by LhaArchiveWriter come back byte for byte through LhaArchiveReader, under
// their upper-cased names, with "-lh0-" where compression would not help.

#include "lhatestsupport.h"
#include "tempdir.h"

#include "platform/lha/dostime.h"
#include "platform/lha/lhaarchivereader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace slidora::lha::test {
namespace {

using imaging::test::TempDir;

enum class Expect { Stored, Compressed, Either };

struct RoundTripCase {
    std::string label;
    Bytes (*make)();
    Expect method;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.label;
}

// Byte k appears fib(k) times, shuffled: a literal alphabet whose Huffman code is deeper than
// 16 bits until it is limited.
Bytes fibonacciBytes() {
    Bytes bytes;
    std::uint32_t a = 1, b = 1;
    for (int k = 0; k < 24; ++k) {
        bytes.insert(bytes.end(), a, static_cast<std::uint8_t>(k * 7));
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    std::uint32_t state = 1;
    for (std::size_t i = bytes.size() - 1; i > 0; --i) {
        state = state * 1103515245u + 12345u;
        std::swap(bytes[i], bytes[(state >> 8) % (i + 1)]);
    }
    return bytes;
}

Bytes mixedContents() {
    Bytes bytes = sampleText(100000);
    const Bytes noise = randomBytes(50000, 3);
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    bytes.insert(bytes.end(), 70000, 0);
    const Bytes more = sampleText(30000);
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

const RoundTripCase roundTripCases[] = {
    {"Empty", [] { return Bytes{}; }, Expect::Stored},
    {"OneByte", [] { return Bytes{0x41}; }, Expect::Stored},
    {"Tiny", [] { return bytesOf("hello hello hello world\n"); }, Expect::Either},
    {"OneMegabyteOfOneByte", [] { return Bytes(1 << 20, 0x5A); }, Expect::Compressed},
    {"ThreeBytePatternAcrossTheWindow", [] { return repeated(bytesOf("abc"), 100000); },
     Expect::Compressed},
    {"RandomBlockRepeatedAtWindowDistance",
     [] { return repeated(randomBytes(8192, 11), 4 * 8192 + 100); }, Expect::Compressed},
    {"RandomBytes", [] { return randomBytes(200000, 5); }, Expect::Stored},
    {"Text", [] { return sampleText(300000); }, Expect::Compressed},
    {"MixedTextNoiseAndZeros", mixedContents, Expect::Compressed},
    {"SkewedByteFrequencies", fibonacciBytes, Expect::Compressed},
    {"AllByteValues",
     [] {
         Bytes b(256 * 40);
         for (std::size_t i = 0; i < b.size(); ++i)
             b[i] = static_cast<std::uint8_t>(i * 37 / 40);
         return b;
     },
     Expect::Either},
};

class LhaRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(LhaRoundTrip, ComesBackByteForByte) {
    const Bytes contents = GetParam().make();
    const Bytes archive = makeArchive({{"sample.bin", contents}});
    const LhaArchiveRead read = readLhaArchive(archive);
    ASSERT_TRUE(read.ok) << read.message;
    ASSERT_EQ(read.members.size(), 1u);
    const LhaMember& member = read.members[0];
    EXPECT_EQ(member.header.name, "SAMPLE.BIN");
    EXPECT_EQ(member.header.originalSize, contents.size());
    EXPECT_TRUE(member.data == contents);
    switch (GetParam().method) {
    case Expect::Stored:
        EXPECT_EQ(member.header.method, MethodStored);
        break;
    case Expect::Compressed:
        EXPECT_EQ(member.header.method, MethodLh5);
        break;
    case Expect::Either:
        break;
    }
    if (member.header.method == MethodLh5) {
        EXPECT_LT(member.header.packedSize, contents.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Contents, LhaRoundTrip, ::testing::ValuesIn(roundTripCases),
                         [](const auto& info) { return info.param.label; });

TEST(LhaRoundTrip, RepetitiveDataShrinksToAFewBytes) {
    const Bytes archive = makeArchive({{"same.bin", Bytes(1 << 20, 0)}});
    EXPECT_LT(archive.size(), 1000u);
}

TEST(LhaRoundTrip, StoredMethodIsKeptWhenAsked) {
    LhaWriterOptions options;
    options.method = LhaMethod::Stored;
    const Bytes text = sampleText(5000);
    const LhaArchiveRead read = readLhaArchive(makeArchive({{"t.txt", text}}, options));
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.members[0].header.method, MethodStored);
    EXPECT_TRUE(read.members[0].data == text);
}

TEST(LhaRoundTrip, SeveralMembersInOrder) {
    const std::vector<NamedContents> members = {{"images.sld", sampleText(2000)},
                                                {"images.dat", randomBytes(3000, 1)},
                                                {"Show.exe", repeated(bytesOf("MZ\x90"), 40000)},
                                                {"empty", {}}};
    const LhaArchiveRead read = readLhaArchive(makeArchive(members));
    ASSERT_TRUE(read.ok) << read.message;
    ASSERT_EQ(read.members.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(read.members[i].header.name, upperCaseAscii(members[i].name));
        EXPECT_TRUE(read.members[i].data == members[i].contents) << members[i].name;
    }
}

TEST(LhaRoundTrip, EndOfArchiveByteEndsTheArchive) {
    std::ostringstream out;
    LhaArchiveWriter writer(out);
    ASSERT_TRUE(writer.appendMember("a.txt", bytesOf("abc"), SampleDosTime).ok);
    ASSERT_TRUE(writer.writeEndMarker());
    Bytes archive = bytesOf(out.str());
    EXPECT_EQ(archive.back(), 0);
    archive.push_back(0xEE); // whatever follows the end byte is not read
    const LhaArchiveRead read = readLhaArchive(archive);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.members.size(), 1u);
}

TEST(LhaArchiveWriter, AppendsAfterWhatTheStreamHolds) {
    std::ostringstream out;
    out << "STUB PROGRAM";
    LhaArchiveWriter writer(out);
    ASSERT_TRUE(writer.appendMember("x.txt", sampleText(1000), SampleDosTime).ok);
    const Bytes bundle = bytesOf(out.str());
    ASSERT_EQ(std::string(bundle.begin(), bundle.begin() + 12), "STUB PROGRAM");
    const LhaArchiveRead read = readLhaArchive(std::span(bundle).subspan(12));
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_TRUE(read.members[0].data == sampleText(1000));
}

TEST(LhaArchiveWriter, FileIsStoredUnderItsUpperCasedNameAndTime) {
    TempDir dir;
    const auto path = dir.path("Photo-1.jpeg");
    const Bytes contents = sampleText(4000);
    writeFile(path, contents);
    const auto when = std::chrono::file_clock::now() - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(path, when);

    std::ostringstream out;
    LhaArchiveWriter writer(out);
    const LhaAppendResult appended = writer.appendFile(path);
    ASSERT_TRUE(appended.ok) << appended.message;
    EXPECT_EQ(appended.storedName, "PHOTO-1.JPEG");

    const LhaArchiveRead read = readLhaArchive(bytesOf(out.str()));
    ASSERT_TRUE(read.ok) << read.message;
    const LhaMemberHeader& h = read.members[0].header;
    EXPECT_EQ(h.name, "PHOTO-1.JPEG");
    EXPECT_EQ(h.attributes, ArchiveAttribute);
    EXPECT_EQ(h.dosTime, dosTimeFromFileTime(std::filesystem::last_write_time(path)));
    EXPECT_TRUE(read.members[0].data == contents);
}

TEST(LhaArchiveWriter, MissingFileIsRefusedAndNothingIsWritten) {
    TempDir dir;
    std::ostringstream out;
    LhaArchiveWriter writer(out);
    const LhaAppendResult appended = writer.appendFile(dir.path("gone.wav"));
    EXPECT_FALSE(appended.ok);
    EXPECT_NE(appended.message.find("gone.wav"), std::string::npos);
    EXPECT_TRUE(out.str().empty());
}

TEST(LhaArchiveWriter, UnreadableFilesOfAListAreSkipped) {
    TempDir dir;
    writeFile(dir.path("player.exe"), sampleText(3000));
    writeFile(dir.path("images.dat"), randomBytes(500, 3));
    const std::vector<std::filesystem::path> paths = {
        dir.path("player.exe"), dir.path("missing.wav"), dir.path("images.dat")};
    std::ostringstream out;
    LhaArchiveWriter writer(out);
    const std::vector<LhaAppendResult> results = writer.appendFiles(paths);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].ok);
    EXPECT_FALSE(results[1].ok);
    EXPECT_TRUE(results[2].ok);
    const LhaArchiveRead read = readLhaArchive(bytesOf(out.str()));
    ASSERT_TRUE(read.ok) << read.message;
    ASSERT_EQ(read.members.size(), 2u);
    EXPECT_EQ(read.members[0].header.name, "PLAYER.EXE");
    EXPECT_EQ(read.members[1].header.name, "IMAGES.DAT");
}

TEST(LhaArchiveWriter, NamesThatAreNotBareFileNamesAreRefused) {
    std::ostringstream out;
    LhaArchiveWriter writer(out);
    for (const char* name : {"", "a/b", "..", "c:x", "a\\b"})
        EXPECT_FALSE(writer.appendMember(name, bytesOf("x"), SampleDosTime).ok) << name;
    EXPECT_FALSE(writer.appendMember(std::string(234, 'n'), bytesOf("x"), SampleDosTime).ok);
    EXPECT_TRUE(writer.appendMember(std::string(233, 'n'), bytesOf("x"), SampleDosTime).ok);
}

TEST(DosTime, ClampsToTheDosRange) {
    std::tm early{};
    early.tm_year = 70;
    early.tm_mday = 1;
    EXPECT_EQ(dosTimeFromLocalTime(early), 0x00210000u);
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 15;
    t.tm_hour = 12;
    t.tm_min = 34;
    t.tm_sec = 57;
    EXPECT_EQ(dosTimeFromLocalTime(t), SampleDosTime);
}

// Files made at test time: a JPEG by ImageMagick and a program binary.
class LhaFileRoundTrip : public ::testing::Test {
protected:
    void roundTrip(const std::filesystem::path& path) {
        std::ostringstream out;
        LhaArchiveWriter writer(out);
        const LhaAppendResult appended = writer.appendFile(path);
        ASSERT_TRUE(appended.ok) << appended.message;
        const LhaArchiveRead read = readLhaArchive(bytesOf(out.str()));
        ASSERT_TRUE(read.ok) << read.message;
        ASSERT_EQ(read.members.size(), 1u);
        EXPECT_TRUE(read.members[0].data == readFile(path));
    }
    TempDir mDir;
};

TEST_F(LhaFileRoundTrip, Jpeg) {
    if (std::string(SLIDORA_CONVERT_PROGRAM).empty())
        GTEST_SKIP() << "ImageMagick convert missing";
    const auto jpeg = mDir.path("photo.jpg");
    const std::string command = shellQuote(SLIDORA_CONVERT_PROGRAM) +
                                " -size 400x300 plasma:fractal -quality 90 " +
                                shellQuote(jpeg.string());
    ASSERT_EQ(runCommand(command).exitCode, 0);
    roundTrip(jpeg);
}

TEST_F(LhaFileRoundTrip, ProgramBinary) {
    const auto program = mDir.path("cmake");
    std::filesystem::copy_file(SLIDORA_SAMPLE_PROGRAM, program);
    roundTrip(program);
}

} // namespace
} // namespace slidora::lha::test
