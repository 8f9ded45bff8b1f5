// The encoder's two shortcuts keep the stream whole: a member cut into runs encoded on several
// threads decodes as one ordinary "-lh5-" member (through our decoder and, where installed,
// lhasa and jlha), matches reach back across run borders, the bytes do not depend on the number
// of threads, and stretches that look already compressed (written as literals) sit next to
// parsed ones without a seam.

#include "lhatestsupport.h"
#include "tempdir.h"

#include "platform/lha/lh5compressibility.h"
#include "platform/lha/lh5decoder.h"
#include "platform/lha/lh5encoder.h"

#include <gtest/gtest.h>

namespace slidora::lha::test {
namespace {

using imaging::test::TempDir;

constexpr int SmallRun = 64 << 10;

/// Bytes like a JPEG's entropy-coded data: every value about as likely, nothing repeated.
Bytes photoLike(std::size_t count, std::uint32_t seed) {
    return randomBytes(count, seed);
}

/// Text and noise in turns of `turn` bytes, so that run borders fall inside both kinds.
Bytes textAndNoise(std::size_t count, std::size_t turn) {
    Bytes bytes;
    const Bytes text = sampleText(count);
    const Bytes noise = photoLike(count, 17);
    for (std::size_t at = 0; bytes.size() < count; at += turn) {
        const Bytes& source = (at / turn) % 2 == 0 ? text : noise;
        bytes.insert(bytes.end(), source.begin() + at, source.begin() + std::min(count, at + turn));
    }
    return bytes;
}

Bytes encodeWith(const Bytes& input, int runBytes, int threads) {
    Lh5EncoderOptions options;
    options.runBytes = runBytes;
    options.threads = threads;
    const auto packed = Lh5Encoder(options).encode(input);
    return packed ? *packed : Bytes{};
}

Bytes decode(const Bytes& packed, std::size_t size) {
    Bytes out;
    const Lh5DecodeResult result = Lh5Decoder::decode(packed, size, out);
    EXPECT_TRUE(result.ok) << result.message;
    return out;
}

struct RunCase {
    std::string label;
    Bytes (*make)();
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.label;
}

const RunCase runCases[] = {
    {"Text", [] { return sampleText(5 * SmallRun + 123); }},
    {"PhotoLike", [] { return photoLike(4 * SmallRun + 7, 3); }},
    // Turns that do not divide the run length put a border at every place in a stretch.
    {"TextAndNoiseInTurns", [] { return textAndNoise(6 * SmallRun, 40000); }},
    {"RandomBlockRepeatedAcrossRuns", [] { return repeated(photoLike(8192, 9), 5 * SmallRun); }},
};

class Lh5Runs : public ::testing::TestWithParam<RunCase> {};

TEST_P(Lh5Runs, RunsOnTwoThreadsDecodeAsOneMember) {
    const Bytes input = GetParam().make();
    const Bytes packed = encodeWith(input, SmallRun, 2);
    ASSERT_FALSE(packed.empty());
    EXPECT_TRUE(decode(packed, input.size()) == input);
}

TEST_P(Lh5Runs, BytesDoNotDependOnTheNumberOfThreads) {
    const Bytes input = GetParam().make();
    EXPECT_TRUE(encodeWith(input, SmallRun, 1) == encodeWith(input, SmallRun, 3));
}

INSTANTIATE_TEST_SUITE_P(Contents, Lh5Runs, ::testing::ValuesIn(runCases),
                         [](const auto& info) { return info.param.label; });

TEST(Lh5Runs, MatchesReachIntoTheRunBefore) {
    // Each run starts with a copy of the 8 KiB before it: primed, it costs a few hundred bytes
    // per run; unprimed, 8 KiB of literals per run.
    const Bytes input = repeated(photoLike(8192, 5), 8 * SmallRun);
    const Bytes packed = encodeWith(input, SmallRun, 2);
    EXPECT_LT(packed.size(), 2 * 8192u);
    EXPECT_TRUE(decode(packed, input.size()) == input);
}

TEST(Lh5Runs, CuttingIntoRunsCostsUnderATenthOfAPercent) {
    const Bytes input = textAndNoise(2 << 20, 300000);
    const Bytes whole = encodeWith(input, 1 << 30, 1);
    const Bytes cut = encodeWith(input, 1 << 20, 2);
    EXPECT_LE(static_cast<double>(cut.size()), 1.001 * static_cast<double>(whole.size()));
}

TEST(Lh5Runs, IndependentReadersTestRunsClean) {
    const std::vector<NamedContents> members = {
        {"mixed.bin", textAndNoise(5 * SmallRun, 40000)},
        {"window.bin", repeated(photoLike(8192, 6), 3 * SmallRun)},
    };
    LhaWriterOptions options;
    options.encoder.runBytes = SmallRun;
    TempDir dir;
    writeFile(dir.path("runs.lzh"), makeArchive(members, options));
    bool anyTool = false;
    for (const std::string tool : {SLIDORA_LHASA_PROGRAM, SLIDORA_JLHA_PROGRAM}) {
        if (tool.empty())
            continue;
        anyTool = true;
        const CommandResult tested =
            runCommand(shellQuote(tool) + " t " + shellQuote(dir.path("runs.lzh").string()));
        EXPECT_EQ(tested.exitCode, 0) << tool << ": " << tested.output;
        for (const char* fault : {"CRC", "rror", "Exception", "SEVERE"})
            EXPECT_EQ(tested.output.find(fault), std::string::npos)
                << tool << ": " << tested.output;
    }
    if (!anyTool)
        GTEST_SKIP() << "neither lhasa nor jlha is installed";
}

struct CompressibilityCase {
    std::string label;
    Bytes (*make)();
    bool incompressible;
};

void PrintTo(const CompressibilityCase& c, std::ostream* os) {
    *os << c.label;
}

const CompressibilityCase compressibilityCases[] = {
    {"PhotoLike", [] { return photoLike(16384, 1); }, true},
    {"Text", [] { return sampleText(16384); }, false},
    {"Zeros", [] { return Bytes(16384, 0); }, false},
    // Even byte values, but every byte repeats at 8 KiB: only a match search sees it.
    {"RandomBlockAtWindowDistance", [] { return repeated(photoLike(8192, 2), 16384); }, false},
    // A few repeated strings in a photo's worth of noise: what a JPEG header looks like.
    {"NoiseWithSomeRepeats",
     [] {
         Bytes b = photoLike(16384, 4);
         for (std::size_t at = 1000; at + 64 < b.size(); at += 1000)
             std::copy_n(b.begin(), 64, b.begin() + static_cast<std::ptrdiff_t>(at));
         return b;
     },
     false},
};

class Lh5Compressibility : public ::testing::TestWithParam<CompressibilityCase> {};

TEST_P(Lh5Compressibility, TellsCompressedDataFromTheRest) {
    const Bytes input = GetParam().make();
    EXPECT_EQ(looksIncompressible(input, 0, static_cast<std::int32_t>(input.size())),
              GetParam().incompressible);
}

INSTANTIATE_TEST_SUITE_P(Contents, Lh5Compressibility, ::testing::ValuesIn(compressibilityCases),
                         [](const auto& info) { return info.param.label; });

TEST(Lh5Compressibility, SeesRepeatsOfTheBytesBeforeTheStretch) {
    const Bytes input = repeated(photoLike(8192, 8), 2 * 8192);
    EXPECT_FALSE(looksIncompressible(input, 8192, 2 * 8192));
    EXPECT_TRUE(looksIncompressible(input, 0, 8192));
}

} // namespace
} // namespace slidora::lha::test
