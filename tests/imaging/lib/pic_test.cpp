// The PIC format: a baseline JFIF stream with scaled example tables, readable by any JPEG
// reader; and KQP files read by the JPEG stream inside them.
#include "lib/fixtures.h"

#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/piccodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace slidora::imaging::test {
namespace {

// What a stock libjpeg reads from the header of a stream.
struct StreamFacts {
    bool readable = false;
    bool jfif = false;
    // It starts as true, so a stream whose header was not read also fails the baseline check
    // instead of passing it by default.
    bool progressive = true;
    int precision = 0;
    int hSampling = 0, vSampling = 0;
    std::array<unsigned, 64> luminance{}, chrominance{};
};

// Only the header is parsed, which is enough for the tables and sampling factors, and no pixel is
// decoded. The facts keep their defaults unless there are exactly three components, because the
// loop below needs both a luminance and a chrominance table. The standard error handler ends the
// process on a fatal error, so callers pass streams whose header is well formed.
StreamFacts readFacts(const Bytes& bytes) {
    StreamFacts facts;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK && cinfo.num_components == 3) {
        facts.readable = true;
        facts.jfif = cinfo.saw_JFIF_marker;
        // Baseline rules out arithmetic coding as well as progressive scans, so either one sets
        // this flag.
        facts.progressive = cinfo.progressive_mode || cinfo.arith_code;
        facts.precision = cinfo.data_precision;
        facts.hSampling = cinfo.comp_info[0].h_samp_factor;
        facts.vSampling = cinfo.comp_info[0].v_samp_factor;
        for (int i = 0; i < 64; ++i) {
            // libjpeg keeps quantval in natural row order rather than the zigzag order of the
            // stream, so entries 0 to 7 are the first row of the table.
            facts.luminance[i] = cinfo.quant_tbl_ptrs[0]->quantval[i];
            facts.chrominance[i] = cinfo.quant_tbl_ptrs[1]->quantval[i];
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return facts;
}

constexpr std::array<unsigned, 8> ExampleLuminanceRow0 = {16, 11, 10, 16, 24, 40, 51, 61};
constexpr std::array<unsigned, 8> ExampleChrominanceRow0 = {17, 18, 24, 47, 99, 99, 99, 99};

// A factor scales each example entry by factor / 50 and the result is held between 1 and 255.
// Factor 0 would give zeros, which no JPEG table may hold, so it ends at 1 everywhere, and factor
// 50 leaves the examples as they are.
TEST(PicTables, FactorZeroIsAllOnesAndFiftyIsTheExampleTables) {
    const Bytes finest = encodePic(makePhotoLike(32, 32), 0, 0, 0);
    const StreamFacts f0 = readFacts(finest);
    ASSERT_TRUE(f0.readable);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(f0.luminance[i], 1u);
        EXPECT_EQ(f0.chrominance[i], 1u);
    }
    const StreamFacts f50 = readFacts(encodePic(makePhotoLike(32, 32), 50, 50, 0));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f50.luminance[i], ExampleLuminanceRow0[i]);
        EXPECT_EQ(f50.chrominance[i], ExampleChrominanceRow0[i]);
    }
    EXPECT_EQ(f50.luminance[63], 99u);
    // At 255 the last entry would be 99 × 255 / 50 = 504.9, too large for an 8-bit table, while
    // the first is 81.6 and so shows the rounding.
    const StreamFacts f255 = readFacts(encodePic(makePhotoLike(32, 32), 255, 255, 0));
    EXPECT_EQ(f255.luminance[63], 255u); // clamped to what baseline allows
    EXPECT_EQ(f255.luminance[0], 82u);   // 16 × 255 / 50, rounded
}

// Growth here means never shrinking: neighbouring factors may share a value, because small entries
// round alike and both ends are clamped. The loop stops at 254 since each step also looks at f +
// 1. Factors outside 0 to 255 must act like the nearest end.
TEST(PicTables, EveryEntryGrowsWithTheFactor) {
    for (const bool chroma : {false, true})
        for (int f = 0; f < 255; ++f) {
            const auto a = picQuantTable(chroma, f), b = picQuantTable(chroma, f + 1);
            for (int i = 0; i < 64; ++i) ASSERT_LE(a[i], b[i]) << f << " " << i;
        }
    EXPECT_EQ(picQuantTable(false, -5), picQuantTable(false, 0));
    EXPECT_EQ(picQuantTable(true, 999), picQuantTable(true, 255));
}

// Each factor is varied while the other stays at 30, so a change in size comes from one table
// alone. The comparison is strict, and the SIZE_MAX start lets the first size pass.
TEST(PicSize, FallsAsEitherFactorGrows) {
    const Image photo = makePhotoLike(160, 120);
    const int factors[] = {0, 4, 8, 16, 30, 50, 90, 160, 255};
    std::size_t lumPrevious = SIZE_MAX, chromPrevious = SIZE_MAX;
    for (const int f : factors) {
        const std::size_t lum = encodePic(photo, f, 30, 2).size();
        const std::size_t chrom = encodePic(photo, 30, f, 2).size();
        EXPECT_LT(lum, lumPrevious) << "luminance factor " << f;
        EXPECT_LT(chrom, chromPrevious) << "chrominance factor " << f;
        lumPrevious = lum;
        chromPrevious = chrom;
    }
}

// The index is what encodePic takes; h and v are the luminance sampling factors that the header
// must then show.
struct SamplingCase {
    int index, h, v;
};

class PicSampling : public testing::TestWithParam<SamplingCase> {};

// 75 × 45 is a multiple of neither 8 nor 16, so the last blocks in both directions are only partly
// covered by the picture. The stream is lossy, hence a limit on the mean difference rather than
// equality.
TEST_P(PicSampling, IsBaselineJfifWithTheSamplingAndDecodesBack) {
    const SamplingCase c = GetParam();
    const Image photo = makePhotoLike(75, 45);
    const Bytes pic = encodePic(photo, 8, 10, c.index);
    const StreamFacts facts = readFacts(pic);
    ASSERT_TRUE(facts.readable);
    EXPECT_TRUE(facts.jfif);
    EXPECT_FALSE(facts.progressive);
    EXPECT_EQ(facts.precision, 8);
    EXPECT_EQ(facts.hSampling, c.h);
    EXPECT_EQ(facts.vSampling, c.v);
    const DecodedPicture back = decodeImageData(pic, "slide.pic");
    ASSERT_TRUE(back.ok()) << back.result.error;
    // The bytes are an ordinary JFIF stream, yet the decoder must report Pic and not a plain JPEG.
    EXPECT_EQ(back.format, ImageFormat::Pic);
    EXPECT_LT(meanDifference(back.result.image, photo), 6.0);
}

// Index 7 is expected to give the same 2 × 2 sampling as index 2.
INSTANTIATE_TEST_SUITE_P(Modes, PicSampling,
                         testing::Values(SamplingCase{0, 1, 1}, SamplingCase{1, 2, 1},
                                         SamplingCase{2, 2, 2}, SamplingCase{7, 2, 2}));

TEST(PicFile, OpensInImageMagick) {
    if (!haveTool("identify")) GTEST_SKIP() << "ImageMagick identify not installed";
    TempDir dir;
    const std::string path = dir.path("slide.pic").string();
    ASSERT_TRUE(savePic(makePhotoLike(75, 45), path, 24, 28, 1).ok());
    std::string output;
    // The jpeg: prefix makes ImageMagick use its JPEG reader whatever the file extension says.
    ASSERT_TRUE(runCommand("identify -format '%m %w %h' jpeg:" + path, &output));
    EXPECT_EQ(output, "JPEG 75 45");
}

TEST(PicFile, SaveWritesTheEncodedBytesAndReportsFailures) {
    TempDir dir;
    const Image photo = makePhotoLike(20, 10);
    const std::string path = dir.path("a.pic").string();
    // An older, shorter file is already in place, so the save has to replace it completely and not
    // merely create a new one.
    writeFile(path, {1, 2, 3});
    ASSERT_TRUE(savePic(photo, path, 20, 22, 1).ok());
    EXPECT_EQ(readFile(path), encodePic(photo, 20, 22, 1));
    // No file with the .part suffix may be left beside the target after a successful save.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    const PicSaveResult missingFolder = savePic(photo, dir.path("none/a.pic").string(), 20, 22, 1);
    EXPECT_FALSE(missingFolder.ok());
    // An empty image must be refused without leaving a file behind.
    EXPECT_FALSE(savePic(Image(), dir.path("b.pic").string(), 20, 22, 1).ok());
    EXPECT_FALSE(std::filesystem::exists(dir.path("b.pic")));
}

// The hidden colour is nearly white, so any leak of it past the zero alpha would show clearly.
// Factor 0 in both tables and sampling index 0 keep the loss small enough for a tolerance of 3.
TEST(PicEncode, TransparentPixelsBecomeBlack) {
    Image image(16, 16, argb(250, 250, 250, 0));
    const DecodedPicture back = decodeImageData(encodePic(image, 0, 0, 0), "a.pic");
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(closeColour(back.result.image.row(8)[8], 0xFF000000u, 3));
}

// The false start sits at 8 + 100 = 108 and the real stream at 108 + 6 + 40 = 154. The search is
// expected to report 108 first, so it accepts a start by its opening bytes alone, and the decoder
// has to move on to the next one when that fails.
TEST(Kqp, DecodesTheJpegStreamInsideSkippingFalseStarts) {
    const Image photo = makePhotoLike(48, 32);
    Bytes kqp = {'K', 'Q', 'P', 0, 1, 0, 0, 0};
    kqp.insert(kqp.end(), 100, 0x55);
    kqp.insert(kqp.end(), {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02}); // a start that leads nowhere
    kqp.insert(kqp.end(), 40, 0x00);
    const std::size_t streamAt = kqp.size();
    const Bytes jpeg = encodeTestJpeg(photo);
    kqp.insert(kqp.end(), jpeg.begin(), jpeg.end());
    kqp.insert(kqp.end(), 16, 0xAA); // trailing bytes after EOI
    EXPECT_EQ(findEmbeddedJpeg(kqp, 0), 108u);
    EXPECT_EQ(findEmbeddedJpeg(kqp, 109), streamAt);
    // The contents decide the format: the extension in either case, an unrelated one and no name
    // at all must give the same result.
    for (const char* name : {"photo.kqp", "photo.KQP", "photo.dat", ""}) {
        const DecodedPicture picture = decodeImageData(kqp, name, {24, 16});
        ASSERT_TRUE(picture.ok()) << name << ": " << picture.result.error;
        EXPECT_EQ(picture.format, ImageFormat::Kqp) << name;
        EXPECT_EQ(picture.fullWidth, 48);
        EXPECT_EQ(picture.result.image.width, 24);
    }
    // Without a start of a JPEG anywhere, decoding has to fail and not return an empty picture as
    // a success.
    const Bytes none(300, 0x11);
    EXPECT_FALSE(decodeKqp(none).ok());
}

} // namespace
} // namespace slidora::imaging::test
