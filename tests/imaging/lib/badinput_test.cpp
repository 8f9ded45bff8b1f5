// Bad input: truncation, dimension bombs, garbage. Every case must end in a decode error (or,
// for a JPEG or PNG file cut short, the part it holds with a notice), without a crash, a hang
// or a huge allocation.
#include "lib/fixtures.h"

#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/piccodec.h"

#include <gtest/gtest.h>

#include <tiffio.h>
#include <zlib.h>

#include <memory>
#include <random>

namespace slidora::imaging::test {
namespace {

// Writes the picture as an RGB TIFF through libtiff and returns the file's bytes. The file lives
// in a temporary directory, as libtiff is given a path here and not a buffer.
Bytes tiffOf(const Image& image) {
    TempDir dir;
    const std::string path = dir.path("a.tif").string();
    {
        // TIFFClose is the deleter, so the end of this block completes the file. Reading it back
        // inside the block could miss data that libtiff has not written yet.
        std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "w"), TIFFClose);
        TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, image.width);
        TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, image.height);
        TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, 4);
        for (int y = 0; y < image.height; ++y) {
            std::vector<std::uint8_t> row;
            for (int x = 0; x < image.width; ++x) {
                const std::uint32_t p = image.row(y)[x];
                // Unpacks a pixel into the byte order the TIFF expects: 0xFF204080 becomes 0x20,
                // 0x40, 0x80, and the alpha byte is dropped.
                row.insert(row.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
            }
            TIFFWriteScanline(tif.get(), row.data(), std::uint32_t(y), 0);
        }
    }
    return readFile(path);
}

Bytes pngOf(const Image& image, bool interlaced) {
    TempDir dir;
    writeFile(dir.path("a.jpg"), encodePic(image, 0, 0, 0));
    const std::string options = interlaced ? " -interlace PNG " : " ";
    // The conversion is left to ImageMagick. If the command fails, the empty result tells the
    // caller to skip the case instead of failing it.
    if (!runCommand("convert " + dir.path("a.jpg").string() + options + dir.path("a.png").string()))
        return {};
    return readFile(dir.path("a.png"));
}

enum class Kind { Jpeg, ProgressiveJpeg, Pic, Png, InterlacedPng, Tiff };

Bytes validFile(Kind kind) {
    const Image photo = makePhotoLike(64, 48);
    switch (kind) {
    case Kind::Jpeg: return encodeTestJpeg(photo);
    case Kind::ProgressiveJpeg: return encodeTestJpeg(photo, false, true);
    case Kind::Pic: return encodePic(photo, 20, 22, 2);
    case Kind::Png: return pngOf(photo, false);
    case Kind::InterlacedPng: return pngOf(photo, true);
    case Kind::Tiff: return tiffOf(photo);
    }
    return {};
}

// Each case pairs a kind of file with the share of its bytes that is kept.
class Truncated : public testing::TestWithParam<std::tuple<Kind, double>> {};

// A cut file is refused, or shows what it holds and says it is incomplete; it never passes
// for a whole picture it is not.
TEST_P(Truncated, IsRefusedOrSaysItIsIncomplete) {
    const auto [kind, keep] = GetParam();
    const Bytes whole = validFile(kind);
    if (whole.empty()) GTEST_SKIP() << "ImageMagick convert not installed";
    const DecodedPicture full = decodeImageData(whole, "a");
    ASSERT_TRUE(full.ok());
    // The length is rounded down: a file of 1001 bytes cut to 0.3 keeps 300.
    const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(double(whole.size()) * keep));
    for (const DecodeRequest request : {DecodeRequest{}, DecodeRequest{16, 16}}) {
        const DecodedPicture picture = decodeImageData(cut, "a", request);
        if (!picture.ok()) {
            EXPECT_FALSE(picture.result.error.empty());
            continue;
        }
        if (picture.result.notice.empty()) {
            // Without a notice the cut may only have cost bytes that do not matter to the picture,
            // so the result has to match the whole file's, decoded with the same request, exactly.
            EXPECT_EQ(meanDifference(picture.result.image,
                                     decodeImageData(whole, "a", request).result.image), 0.0)
                << cut.size() << " of " << whole.size();
        }
        // The full size describes the file and not the decoded result, so it must be the same for
        // the reduced request of 16 by 16 and for a picture that is only partly there.
        EXPECT_EQ(picture.fullWidth, full.fullWidth);
        EXPECT_EQ(picture.fullHeight, full.fullHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, Truncated,
                         testing::Combine(testing::Values(Kind::Jpeg, Kind::ProgressiveJpeg,
                                                          Kind::Pic, Kind::Png,
                                                          Kind::InterlacedPng, Kind::Tiff),
                                          testing::Values(0.02, 0.3, 0.7, 0.97)));

// Four bands of colour, top to bottom, so the part read and the part missing are told apart;
// with noise, so that the picture data outweighs the file's headers.
Image horizontalStripes(int width, int height) {
    Image image(width, height);
    // The fixed seed gives the same picture, and so the same file sizes and cut points, on each
    // run.
    std::minstd_rand noise(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto n = std::uint8_t(noise() % 64);
            // The row picks the band: with 512 rows, row 130 gives 130 * 4 / 512 = 1, an odd band
            // and so bluish; even bands are reddish. The noise is at most 63, so 0x20 + n stays
            // below 0x60 and 0xC0 - n above 0x80, and no channel overflows.
            image.row(y)[x] = y * 4 / height % 2 ? argb(0x20 + n, 0x40, 0xC0 - n) : argb(0xC0 - n, 0x40 + n, 0x20);
        }
    return image;
}

// An interrupted download: the top of the picture is as in the whole file, the bottom is
// grey, and the decoder says the file is incomplete, whole or reduced.
TEST(CutShort, SequentialFilesShowTheirTopAndGreyBelow) {
    const Image picture = horizontalStripes(256, 512);
    Bytes png;
    {
        TempDir dir;
        writeFile(dir.path("a.jpg"), encodeTestJpeg(picture));
        if (runCommand("convert " + dir.path("a.jpg").string() + " PNG24:" + dir.path("a.png").string()))
            png = readFile(dir.path("a.png"));
    }
    for (const auto& [name, file] : {std::pair{"a.jpg", encodeTestJpeg(picture)}, std::pair{"a.png", png}}) {
        // Without ImageMagick the PNG is empty; it is left out and the JPEG is still tested.
        if (file.empty()) continue;
        const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(file.size() * 6 / 10));
        for (const DecodeRequest request : {DecodeRequest{}, DecodeRequest{64, 128}}) {
            const DecodedPicture decoded = decodeImageData(cut, name, request);
            ASSERT_TRUE(decoded.ok()) << name << ": " << decoded.result.error;
            EXPECT_NE(decoded.result.notice.find("incomplete"), std::string::npos) << decoded.result.notice;
            const Image& image = decoded.result.image;
            const Image whole = decodeImageData(file, name, request).result.image;
            ASSERT_EQ(image.width, whole.width);
            ASSERT_EQ(image.height, whole.height);
            // These rows lie in the top three eighths, well above where a file cut at six tenths
            // of its bytes runs out. For 512 rows they are 2, 128 and 192; reduced to 128 rows,
            // they are 2, 32 and 48.
            for (const int y : {2, image.height / 4, image.height * 3 / 8})
                EXPECT_TRUE(closeColour(image.row(y)[2], whole.row(y)[2], 2))
                    << name << " row " << y << std::hex << ": " << image.row(y)[2] << " for " << whole.row(y)[2];
            // The last row lies beyond the cut, so it must hold exactly the fill colour, with no
            // tolerance.
            EXPECT_EQ(image.row(image.height - 1)[2], MissingPartFill) << name << std::hex << " " << image.row(image.height - 1)[2];
        }
    }
}

// Overwrites two bytes in place, high byte first, and does not check the range: at + 1 has to lie
// inside the buffer. 60000 is stored as 0xEA, 0x60.
void putBigEndian16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = std::uint8_t(v >> 8);
    b[at + 1] = std::uint8_t(v);
}

void putBigEndian32(Bytes& b, std::size_t at, std::uint32_t v) {
    putBigEndian16(b, at, v >> 16);
    putBigEndian16(b, at + 2, v & 0xFFFF);
}

// Takes a real 16 by 16 JPEG and changes only the size it claims. The search starts behind the
// two-byte start marker and looks for the baseline frame header 0xFF 0xC0; after marker, length
// and precision byte, the height follows at offset 5 and the width at offset 7. The loop's bound
// keeps the last byte written, i + 8, inside the file.
Bytes jpegBomb(unsigned width, unsigned height) {
    Bytes jpeg = encodeTestJpeg(makePhotoLike(16, 16));
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            putBigEndian16(jpeg, i + 5, height);
            putBigEndian16(jpeg, i + 7, width);
            break;
        }
    return jpeg;
}

Bytes pngBomb(std::uint32_t width, std::uint32_t height) {
    // Signature, IHDR (RGB, 8 bits) with a correct CRC, a tiny IDAT, IEND.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                 0,    0,   0,   0,   0,    0,    0,    0,    8, 2, 0, 0,  0,   0,   0,   0,   0};
    putBigEndian32(png, 16, width);
    putBigEndian32(png, 20, height);
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12. It is
    // computed after both sizes are in place; with a wrong one the file could be refused for its
    // checksum and the size would go untested.
    putBigEndian32(png, 29, std::uint32_t(crc32(0, png.data() + 12, 17)));
    const Bytes tail = {0, 0, 0, 2, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0, 0, 0, 0,
                        0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    png.insert(png.end(), tail.begin(), tail.end());
    return png;
}

Bytes tiffBomb(std::uint32_t width, std::uint32_t height, std::uint16_t compression = 1) {
    // Little-endian TIFF: one IFD of nine entries, one strip of eight bytes after it.
    Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 9, 0};
    // Appends one 12-byte directory entry, low byte first: tag, type, count and value. A count of
    // 1 lets the value sit in the entry itself. TIFF wants entries in ascending order of tag, so
    // the calls below must keep theirs.
    const auto entry = [&tiff](unsigned tag, unsigned type, std::uint32_t value) {
        const std::uint32_t count = 1;
        tiff.insert(tiff.end(), {std::uint8_t(tag), std::uint8_t(tag >> 8), std::uint8_t(type), 0});
        for (std::uint32_t v : {count, value})
            tiff.insert(tiff.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
    };
    // The strip follows the 8-byte header, the 2-byte entry count, nine entries and the 4-byte
    // link to a next directory: 10 + 108 + 4 = 122. Adding an entry changes this sum and the count
    // at the start.
    const std::uint32_t dataAt = 10 + 9 * 12 + 4;
    entry(256, 4, width);
    entry(257, 4, height);
    entry(258, 3, 8);
    entry(259, 3, compression);
    entry(262, 3, 1);
    entry(273, 4, dataAt);
    entry(277, 3, 1);
    entry(278, 4, height);
    // The product is formed in 64 bits and capped, as the field holds only 32. 60000 * 60000 is
    // 3,600,000,000 and still fits. The file really holds eight bytes, far fewer than it claims.
    entry(279, 4, std::uint32_t(std::min<std::uint64_t>(std::uint64_t(width) * height, UINT32_MAX)));
    tiff.insert(tiff.end(), {0, 0, 0, 0});
    tiff.insert(tiff.end(), 8, 0x80);
    return tiff;
}

struct BombCase {
    const char* name;
    // A function and not the bytes themselves, so the file is built when its test runs and not
    // when the cases are registered.
    std::function<Bytes()> make;
    const char* says = ""; ///< part of the refusal
};

void PrintTo(const BombCase& c, std::ostream* os) { *os << c.name; }

class Bomb : public testing::TestWithParam<BombCase> {};

TEST_P(Bomb, IsRefusedFromTheHeader) {
    const Bytes bytes = GetParam().make();
    // The refusal must not depend on the size asked for: a small request does not make a huge
    // claimed picture acceptable.
    for (const DecodeRequest request : {DecodeRequest{}, DecodeRequest{80, 70}}) {
        const DecodedPicture picture = decodeImageData(bytes, GetParam().name, request);
        EXPECT_FALSE(picture.ok());
        EXPECT_FALSE(picture.result.error.empty());
        EXPECT_NE(picture.result.error.find(GetParam().says), std::string::npos)
            << picture.result.error;
    }
}

// The claimed sizes are far beyond the data behind them. At 20000 by 20000 each side is within
// what the formats can state, but the product is 400 million pixels. The unknown scheme 0x405 is
// 1029 in decimal, the number its message has to contain.
INSTANTIATE_TEST_SUITE_P(
    Headers, Bomb,
    testing::Values(BombCase{"jpeg_60000.jpg", [] { return jpegBomb(60000, 60000); }},
                    BombCase{"jpeg_20000.jpg", [] { return jpegBomb(20000, 20000); }}, // too many pixels
                    BombCase{"png_60000.png", [] { return pngBomb(60000, 60000); }},
                    BombCase{"png_20000.png", [] { return pngBomb(20000, 20000); }},
                    BombCase{"png_wide.png", [] { return pngBomb(0x7FFFFFFF, 1); }},
                    BombCase{"tiff_60000.tif", [] { return tiffBomb(60000, 60000); }},
                    BombCase{"tiff_20000.tif", [] { return tiffBomb(20000, 20000); }},
                    // No decoder for the scheme: refused before libtiff tries each row.
                    BombCase{"tiff_unknown_scheme.tif", [] { return tiffBomb(30000, 6000, 0x405); },
                             "compression scheme 1029 is not supported"}),
    [](const testing::TestParamInfo<BombCase>& info) {
        std::string name = info.param.name;
        // Test names may not contain a dot, so the extension is cut off: "png_wide.png" becomes
        // png_wide.
        return name.substr(0, name.find('.'));
    });

TEST(Garbage, NeverDecodesWhateverTheName) {
    std::mt19937 random(7);
    // Starts with an empty input, then a lone zero byte and beginnings of files that stop within
    // or right after the header, so a decoder may recognise the format but finds no picture behind
    // it.
    std::vector<Bytes> inputs = {{},
                                 {0x00},
                                 {0xFF, 0xD8, 0xFF},
                                 {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
                                 {'I', 'I', 42, 0},
                                 {'M', 'M', 0, 42, 0, 0, 0, 8},
                                 {'B', 'M'},
                                 {0x0A, 5, 1, 8}};
    for (int i = 0; i < 20; ++i) {
        // Lengths run from 0 to 599 bytes. The generator's fixed seed makes a failing input come
        // back on the next run.
        Bytes noise(std::size_t(random() % 600));
        for (auto& b : noise) b = std::uint8_t(random());
        inputs.push_back(noise);
    }
    // Each input is tried under each name, 28 inputs by 8 names, so neither a familiar extension
    // nor a missing name may turn garbage into a picture.
    for (const Bytes& input : inputs)
        for (const char* name : {"", "a.jpg", "a.png", "a.tif", "a.pic", "a.kqp", "a.bmp", "a.dib"}) {
            const DecodedPicture picture = decodeImageData(input, name, {32, 32});
            EXPECT_FALSE(picture.ok()) << name << " size " << input.size();
            EXPECT_FALSE(picture.result.error.empty());
        }
}

} // namespace
} // namespace slidora::imaging::test
