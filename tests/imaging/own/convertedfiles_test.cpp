// Files written by an independent writer (ImageMagick) in every layout it offers, decoded by
// our codecs and compared pixel by pixel with the picture they were made from; then every
// truncation of each file.

#include "imaging/codecs/bmpcodec.h"
#include "imaging/codecs/pcxcodec.h"
#include "imaging/codecs/tgacodec.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <map>

namespace slidora::imaging::test {
namespace {

using Decoder = DecodeResult (*)(std::span<const std::uint8_t>);

struct ConvertCase {
    const char* name;
    Pattern pattern;
    const char* options;
    const char* format;
    Decoder decode;
    int tolerance = 0;
};

void PrintTo(const ConvertCase& c, std::ostream* os) {
    *os << c.name;
}

// Odd sizes so that row padding and right-to-left bugs show.
constexpr int Width = 37;
constexpr int Height = 23;

// clang-format off
const ConvertCase Cases[] = {
    {"bmp3_24bit", Pattern::TrueColour, "-type TrueColor", "BMP3", decodeBmp},
    {"bmp3_8bit_palette", Pattern::Colours40, "-type Palette", "BMP3", decodeBmp},
    {"bmp3_rle8", Pattern::Colours40, "-type Palette -compress RLE", "BMP3", decodeBmp},
    {"bmp3_4bit_palette", Pattern::Colours16, "-type Palette", "BMP3", decodeBmp},
    {"bmp3_1bit", Pattern::Mono, "-type Bilevel", "BMP3", decodeBmp},
    {"bmp2_core_4bit", Pattern::Colours16, "-type Palette", "BMP2", decodeBmp},
    {"bmp2_core_24bit", Pattern::TrueColour, "-type TrueColor", "BMP2", decodeBmp},
    {"bmp5_32bit_alpha", Pattern::Alpha, "", "BMP", decodeBmp},
    {"bmp5_565", Pattern::TrueColour, "-define bmp:subtype=RGB565", "BMP", decodeBmp, 8},
    {"bmp5_555", Pattern::TrueColour, "-define bmp:subtype=RGB555", "BMP", decodeBmp, 8},
    {"bmp3_as_dib", Pattern::TrueColour, "-type TrueColor", "BMP3", decodeDib},
    {"tga_24bit_bottom_up", Pattern::TrueColour, "-type TrueColor", "TGA", decodeTga},
    {"tga_24bit_top_down", Pattern::TrueColour, "-type TrueColor -orient TopLeft", "TGA",
     decodeTga},
    {"tga_rle24", Pattern::TrueColour, "-type TrueColor -compress RLE", "TGA", decodeTga},
    {"tga_32bit_alpha", Pattern::Alpha, "", "TGA", decodeTga},
    {"tga_rle32_alpha_top_down", Pattern::Alpha, "-compress RLE -orient TopLeft", "TGA", decodeTga},
    {"tga_colour_mapped", Pattern::Colours40, "-type Palette", "TGA", decodeTga},
    {"tga_rle_colour_mapped", Pattern::Colours40, "-type Palette -compress RLE", "TGA", decodeTga},
    {"tga_grey", Pattern::Grey, "-type Grayscale", "TGA", decodeTga},
    {"tga_rle_grey", Pattern::Grey, "-type Grayscale -compress RLE", "TGA", decodeTga},
    {"pcx_24bit", Pattern::TrueColour, "-type TrueColor", "PCX", decodePcx},
    {"pcx_32bit_alpha", Pattern::Alpha, "-type TrueColorAlpha", "PCX", decodePcx},
    {"pcx_8bit_palette", Pattern::Colours40, "-type Palette", "PCX", decodePcx},
    // No 1-bit PCX from ImageMagick 6: it stores those bits inverted against its own header
    // palette (netpbm's pcxtoppm reads them as we do); the hand-built cases cover 1 bit.
};
// clang-format on

/// ImageMagick 6 stores TGA rows top row first while its header keeps the default bottom-left
/// origin, so the file shows the picture upside down (netpbm's tgatoppm reads it so too).
/// A 1 × 2 probe, read byte by byte, tells whether this convert does that; the bottom-left
/// cases then flip the picture first, so that the file shows the source picture.
bool tgaWriterStoresTopRowFirst() {
    static const bool reversed = [] {
        TempDir dir;
        Image probe(1, 2);
        probe.pixels = {0xFFFF0000, 0xFF0000FF}; // red above blue
        const std::vector<std::uint8_t> file = convertPicture(dir, probe, "-type TrueColor", "TGA");
        const bool bottomLeft =
            file.size() >= 24 && file[2] == 2 && file[16] == 24 && (file[17] & 0x30) == 0;
        return bottomLeft && file[18 + file[0] + 2] == 0xFF; // first stored pixel red
    }();
    return reversed;
}

class ConvertedFile : public ::testing::TestWithParam<ConvertCase> {
protected:
    void SetUp() override {
        if (!haveConvert())
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        const ConvertCase& c = GetParam();
        mPicture = makePattern(c.pattern, Width, Height);
        mFile = convertedFile(c);
        ASSERT_FALSE(mFile.empty()) << "convert failed";
    }

    /// Each case's file is made once and shared by its tests (convert is slow to start).
    std::vector<std::uint8_t> convertedFile(const ConvertCase& c) {
        static std::map<std::string, std::vector<std::uint8_t>> files;
        auto& file = files[c.name];
        if (file.empty()) {
            std::string options = c.options;
            if (std::string(c.format) == "TGA" && options.find("TopLeft") == std::string::npos &&
                tgaWriterStoresTopRowFirst())
                options += " -flip";
            TempDir dir;
            file = convertPicture(dir, mPicture, options, c.format);
        }
        return file;
    }

    Image mPicture;
    std::vector<std::uint8_t> mFile;
};

TEST_P(ConvertedFile, DecodesToTheSourcePicture) {
    const DecodeResult result = GetParam().decode(mFile);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_TRUE(samePicture(mPicture, result.image, GetParam().tolerance));
}

// A cut file may lose trailing metadata and still decode, but it must never decode to a
// different picture, read out of bounds (the sanitizer builds check that) or fail to end.
TEST_P(ConvertedFile, TruncatedFileFailsOrDecodesWhole) {
    const DecodeResult whole = GetParam().decode(mFile);
    ASSERT_TRUE(whole.ok()) << whole.error;
    int decodedPrefixes = 0;
    for (std::size_t size = 0; size < mFile.size(); ++size) {
        const DecodeResult cut = GetParam().decode(std::span(mFile.data(), size));
        if (!cut.ok()) {
            EXPECT_FALSE(cut.error.empty()) << "size " << size;
            continue;
        }
        ++decodedPrefixes;
        ASSERT_TRUE(samePicture(whole.image, cut.image)) << "cut to " << size << " bytes";
    }
    // Only a few trailing bytes (end markers, a TGA footer) may be optional.
    EXPECT_LE(decodedPrefixes, 26);
}

INSTANTIATE_TEST_SUITE_P(Codecs, ConvertedFile, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace slidora::imaging::test
