// HEIF (HEIC), AVIF and WebP, the formats phones save photos in: colours, alpha and sizes,
// reduced decoding (WebP's scaler, HEIF thumbnails), the orientation each format stores, the
// AVIF clean aperture, detection by content and name, and damaged or oversized input.
//
// ImageMagick writes the plain files. It writes neither alpha nor irot/imir nor thumbnails
// into HEIF containers, so those files are written with libheif and libavif themselves.
#include "lib/fixtures.h"

#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/scale.h"

#include <gtest/gtest.h>

#include <avif/avif.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

// libheif 1.15's HEVC encoder (x265) leaks a small block for every picture it codes. Only the
// fixtures here code HEVC, so that leak is not the decoder's to report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libx265.so\n";
}

namespace slidora::imaging::test {
namespace {

using namespace std::string_literals;

enum class Format { Heic, Avif, Webp };

std::string extensionOf(Format format) {
    switch (format) {
    case Format::Heic:
        return "heic";
    case Format::Avif:
        return "avif";
    case Format::Webp:
        return "webp";
    }
    return {};
}

ImageFormat imageFormatOf(Format format) {
    switch (format) {
    case Format::Heic:
        return ImageFormat::Heif;
    case Format::Avif:
        return ImageFormat::Avif;
    case Format::Webp:
        return ImageFormat::Webp;
    }
    return ImageFormat::Unknown;
}

void PrintTo(Format format, std::ostream* os) {
    *os << extensionOf(format);
}

// --- Writers.

// Whether this ImageMagick was built with a writer for the format ("HEIC* HEIC rw+ ...").
bool magickWrites(Format format) {
    std::string list;
    if (!runCommand("convert -list format 2>/dev/null", &list))
        return false;
    std::string name = extensionOf(format);
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string listed, module, mode;
        fields >> listed >> module >> mode;
        if (listed == name || listed == name + "*")
            return mode.find('w') != std::string::npos;
    }
    return false;
}

#define SKIP_UNLESS_MAGICK_WRITES(format)                                                          \
    if (!magickWrites(format))                                                                     \
    GTEST_SKIP() << "ImageMagick cannot write " << extensionOf(format) << " here"

// A PAM file keeps the alpha channel, and ImageMagick reads it without any delegate.
Bytes pamOf(const Image& image) {
    const std::string header = "P7\nWIDTH " + std::to_string(image.width) + "\nHEIGHT " +
                               std::to_string(image.height) +
                               "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    Bytes out(header.begin(), header.end());
    for (const std::uint32_t p : image.pixels)
        out.insert(out.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p),
                               std::uint8_t(p >> 24)});
    return out;
}

// `input` (named so ImageMagick knows what it is) converted to `format`; empty on failure.
Bytes magickConvert(const Bytes& input, const std::string& inputName, Format format,
                    const std::string& options) {
    TempDir dir;
    writeFile(dir.path(inputName), input);
    const std::string out = dir.path("out." + extensionOf(format)).string();
    if (!runCommand("convert " + dir.path(inputName).string() + " " + options + " " + out +
                    " 2>&1"))
        return {};
    return readFile(out);
}

Bytes magickConvert(const Image& image, Format format, const std::string& options) {
    return magickConvert(pamOf(image), "in.pam", format, options);
}

// The EXIF block (from "Exif\0\0" on) carrying the orientation `tag`.
Bytes exifBlock(int tag) {
    const Bytes app1 = withExifOrientation({0xFF, 0xD8}, tag); // SOI, APP1 marker, length, block
    return Bytes(app1.begin() + 6, app1.end());
}

struct HeifContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HeifImageRelease {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct HeifHandleRelease {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct HeifEncoderRelease {
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
};
struct HeifOptionsFree {
    void operator()(heif_encoding_options* o) const { heif_encoding_options_free(o); }
};
using HeifPicture = std::unique_ptr<heif_image, HeifImageRelease>;

HeifPicture heifPictureOf(const Image& image) {
    heif_image* raw = nullptr;
    heif_image_create(image.width, image.height, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                      &raw);
    HeifPicture out(raw);
    heif_image_add_plane(raw, heif_channel_interleaved, image.width, image.height, 8);
    int stride = 0;
    std::uint8_t* rows = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.row(y)[x];
            std::uint8_t* s = rows + std::size_t(stride) * y + std::size_t(x) * 4;
            s[0] = std::uint8_t(p >> 16), s[1] = std::uint8_t(p >> 8), s[2] = std::uint8_t(p);
            s[3] = std::uint8_t(p >> 24);
        }
    return out;
}

heif_error appendTo(heif_context*, const void* data, std::size_t size, void* bytes) {
    const auto* from = static_cast<const std::uint8_t*>(data);
    static_cast<Bytes*>(bytes)->insert(static_cast<Bytes*>(bytes)->end(), from, from + size);
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

struct Thumbnail {
    Image source; // libheif scales it to fit the box
    int box;
};

// `image` as HEIC (alpha included), tagged with orientation `tag` both as irot/imir and in an
// EXIF block, as phones do, with the given thumbnails. Empty when libheif cannot write HEVC.
// (Only HEVC: libheif 1.15 codes an AV1 picture with a quarter turn at the wrong size.)
Bytes heicWithLibheif(const Image& image, int tag, const std::vector<Thumbnail>& thumbnails = {}) {
    std::unique_ptr<heif_context, HeifContextFree> context(heif_context_alloc());
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)
            .code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_encoder, HeifEncoderRelease> encoder(rawEncoder);
    heif_encoder_set_lossy_quality(encoder.get(), 90);
    std::unique_ptr<heif_encoding_options, HeifOptionsFree> options(heif_encoding_options_alloc());
    options->image_orientation = heif_orientation(tag);
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_encode_image(context.get(), heifPictureOf(image).get(), encoder.get(),
                                  options.get(), &rawHandle)
            .code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, HeifHandleRelease> primary(rawHandle);
    const Bytes exif = exifBlock(tag);
    heif_context_add_exif_metadata(context.get(), primary.get(), exif.data(), int(exif.size()));
    for (const Thumbnail& t : thumbnails) {
        heif_image_handle* rawThumbnail = nullptr;
        if (heif_context_encode_thumbnail(context.get(), heifPictureOf(t.source).get(),
                                          primary.get(), encoder.get(), options.get(), t.box,
                                          &rawThumbnail)
                .code != heif_error_Ok)
            return {};
        heif_image_handle_release(rawThumbnail);
    }
    Bytes out;
    heif_writer writer{1, appendTo};
    if (heif_context_write(context.get(), &writer, &out).code != heif_error_Ok)
        return {};
    return out;
}

struct AvifImageDestroy {
    void operator()(avifImage* i) const { avifImageDestroy(i); }
};
struct AvifEncoderDestroy {
    void operator()(avifEncoder* e) const { avifEncoderDestroy(e); }
};

struct AvifOptions {
    int depth = 8;
    int tag = 1;                        ///< EXIF orientation, which libavif turns into irot/imir
    const avifCropRect* crop = nullptr; ///< stored as a clean aperture
    /// 4:2:0, with a clean aperture of 47 × 23 from (1, 1), which splits chroma samples
    bool oddCrop = false;
};

// The clean aperture of the 47 × 23 pixels from (1, 1) of a w × h picture: its size, and its
// centre's offset from the picture's centre in halves.
avifCleanApertureBox oddAperture(std::uint32_t w, std::uint32_t h) {
    avifCleanApertureBox clap{};
    clap.widthN = 47;
    clap.widthD = 1;
    clap.heightN = 23;
    clap.heightD = 1;
    clap.horizOffN = std::uint32_t(2 * 1 + 47 - int(w));
    clap.horizOffD = 2;
    clap.vertOffN = std::uint32_t(2 * 1 + 23 - int(h));
    clap.vertOffD = 2;
    return clap;
}

// `image` as AVIF (4:4:4, alpha included) written by libavif. Empty when it cannot encode.
Bytes avifWithLibavif(const Image& image, const AvifOptions& options = {}) {
    if (!avifCodecName(AVIF_CODEC_CHOICE_AUTO, AVIF_CODEC_FLAG_CAN_ENCODE))
        return {};
    const std::uint32_t w = std::uint32_t(image.width), h = std::uint32_t(image.height);
    std::unique_ptr<avifImage, AvifImageDestroy> coded(avifImageCreate(
        w, h, std::uint32_t(options.depth), options.oddCrop ? AVIF_PIXEL_FORMAT_YUV420 : AVIF_PIXEL_FORMAT_YUV444));
    Bytes rgba;
    for (const std::uint32_t p : image.pixels)
        rgba.insert(rgba.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p),
                                 std::uint8_t(p >> 24)});
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, coded.get());
    rgb.depth = 8;
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.pixels = rgba.data();
    rgb.rowBytes = w * 4;
    if (avifImageRGBToYUV(coded.get(), &rgb) != AVIF_RESULT_OK)
        return {};
    const Bytes exif = exifBlock(options.tag);
    avifImageSetMetadataExif(coded.get(), exif.data(), exif.size());
    if (options.crop) {
        avifDiagnostics diag;
        if (!avifCleanApertureBoxConvertCropRect(&coded->clap, options.crop, w, h,
                                                 AVIF_PIXEL_FORMAT_YUV444, &diag))
            return {};
        coded->transformFlags |= AVIF_TRANSFORM_CLAP;
    }
    if (options.oddCrop) {
        coded->clap = oddAperture(w, h);
        coded->transformFlags |= AVIF_TRANSFORM_CLAP;
    }
    std::unique_ptr<avifEncoder, AvifEncoderDestroy> encoder(avifEncoderCreate());
    encoder->speed = AVIF_SPEED_FASTEST;
    avifRWData written = AVIF_DATA_EMPTY;
    if (avifEncoderWrite(encoder.get(), coded.get(), &written) != AVIF_RESULT_OK)
        return {};
    Bytes out(written.data, written.data + written.size);
    avifRWDataFree(&written);
    return out;
}

// --- Checks.

// Quadrants with the white one half transparent, so alpha and channel order both show.
Image translucentQuadrants(int width, int height) {
    Image image = makeQuadrants(width, height);
    for (std::uint32_t& p : image.pixels)
        if (p == White)
            p = 0x80FFFFFFu;
    return image;
}

Image filled(int width, int height, std::uint32_t colour) {
    return Image(width, height, colour);
}

void expectCorners(const Image& image, const std::vector<std::uint32_t>& want, int tolerance = 40) {
    const std::vector<std::uint32_t> got = cornerColours(image);
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(closeColour(got[i], want[i], tolerance))
            << "corner " << i << ": got " << std::hex << got[i] << ", want " << want[i];
}

// The decoded size is coverSize() of the upright full size: these decoders reduce exactly.
void expectSize(const DecodedPicture& picture, int fullWidth, int fullHeight,
                const DecodeRequest& request) {
    EXPECT_EQ(picture.fullWidth, fullWidth);
    EXPECT_EQ(picture.fullHeight, fullHeight);
    const PictureSize want = coverSize(fullWidth, fullHeight, request);
    EXPECT_EQ(picture.result.image.width, want.width) << "cover " << request.coverWidth;
    EXPECT_EQ(picture.result.image.height, want.height) << "cover " << request.coverWidth;
}

enum class Writer { Magick, Libheif, Libavif8, Libavif10 };

struct ColourCase {
    const char* name;
    Format format;
    Writer writer;
    const char* magickOptions;
    int width;
    int height;
    int tolerance;
    bool keepsAlpha;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class ModernColours : public testing::TestWithParam<ColourCase> {};

TEST_P(ModernColours, DecodesColoursAlphaAndSizeByContent) {
    const ColourCase c = GetParam();
    const Image stored = translucentQuadrants(c.width, c.height);
    Bytes file;
    switch (c.writer) {
    case Writer::Magick:
        SKIP_UNLESS_MAGICK_WRITES(c.format);
        file = magickConvert(stored, c.format, c.magickOptions);
        break;
    case Writer::Libheif:
        file = heicWithLibheif(stored, 1);
        break;
    case Writer::Libavif8:
        file = avifWithLibavif(stored);
        break;
    case Writer::Libavif10:
        file = avifWithLibavif(stored, {.depth = 10});
        break;
    }
    if (file.empty() && c.writer != Writer::Magick)
        GTEST_SKIP() << "no encoder for " << c.name;
    ASSERT_FALSE(file.empty());
    // No extension: the content alone must tell the format.
    const DecodedPicture picture = decodeImageData(file, "picture");
    ASSERT_TRUE(picture.ok()) << picture.result.error;
    EXPECT_EQ(picture.format, imageFormatOf(c.format));
    expectSize(picture, c.width, c.height, {});
    const Image expected = c.keepsAlpha ? stored : makeQuadrants(c.width, c.height);
    expectCorners(picture.result.image, cornerColours(expected), c.tolerance);
}

// Odd sizes make the HEIF writers crop 4:2:0 pictures with a clean aperture or a grid.
INSTANTIATE_TEST_SUITE_P(
    Formats, ModernColours,
    testing::Values(
        ColourCase{"webp_lossy", Format::Webp, Writer::Magick, "-quality 90", 64, 48, 40, true},
        ColourCase{"webp_lossless", Format::Webp, Writer::Magick, "-define webp:lossless=true", 37,
                   23, 0, true},
        ColourCase{"heic", Format::Heic, Writer::Magick, "-quality 90", 64, 48, 40, false},
        ColourCase{"heic_odd_size", Format::Heic, Writer::Magick, "-quality 90", 37, 23, 40, false},
        ColourCase{"heic_alpha", Format::Heic, Writer::Libheif, "", 64, 48, 40, true},
        ColourCase{"avif", Format::Avif, Writer::Magick, "-quality 90", 64, 48, 40, false},
        ColourCase{"avif_odd_size", Format::Avif, Writer::Magick, "-quality 90", 37, 23, 40, false},
        ColourCase{"avif_alpha", Format::Avif, Writer::Libavif8, "", 64, 48, 40, true},
        ColourCase{"avif_10bit_alpha", Format::Avif, Writer::Libavif10, "", 37, 23, 40, true}),
    [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

class ModernFormat : public testing::TestWithParam<Format> {};

TEST_P(ModernFormat, ReducedDecodeCoversTheBoxAndMatchesTheWholePicture) {
    SKIP_UNLESS_MAGICK_WRITES(GetParam());
    const Bytes file = magickConvert(makePhotoLike(300, 200), GetParam(), "-quality 92");
    ASSERT_FALSE(file.empty());
    const DecodeRequest request{40, 30};
    const DecodedPicture whole = decodeImageData(file, "photo");
    const DecodedPicture reduced = decodeImageData(file, "photo", request);
    ASSERT_TRUE(whole.ok()) << whole.result.error;
    ASSERT_TRUE(reduced.ok()) << reduced.result.error;
    expectSize(reduced, 300, 200, request);
    const Image& image = reduced.result.image;
    EXPECT_GE(image.width, request.coverWidth);
    EXPECT_GE(image.height, request.coverHeight);
    EXPECT_LT(meanDifference(image, scaleArea(whole.result.image, image.width, image.height)), 4.0);
}

TEST_P(ModernFormat, TruncatedOrDamagedFilesAreErrors) {
    SKIP_UNLESS_MAGICK_WRITES(GetParam());
    const Bytes file = magickConvert(makePhotoLike(64, 48), GetParam(), "-quality 90");
    ASSERT_GT(file.size(), 64u);
    Bytes smashedHeader = file; // the first chunk (WebP) or the box after `ftyp` (HEIF, AVIF)
    std::fill(smashedHeader.begin() + 12, smashedHeader.begin() + 40, 0xFF);
    const std::vector<std::pair<const char*, Bytes>> damaged = {
        {"header only", Bytes(file.begin(), file.begin() + 20)},
        {"first half", Bytes(file.begin(), file.begin() + std::ptrdiff_t(file.size() / 2))},
        {"last bytes missing", Bytes(file.begin(), file.end() - 16)},
        {"smashed header", smashedHeader},
    };
    for (const auto& [what, bytes] : damaged) {
        const DecodedPicture picture = decodeImageData(bytes, "damaged." + extensionOf(GetParam()));
        EXPECT_FALSE(picture.ok()) << what;
        EXPECT_FALSE(picture.result.error.empty()) << what;
    }
}

// Patches every `ispe` box (the size of a HEIF item: the picture, or the tiles of its grid)
// to claim width × height.
bool claimSize(Bytes& file, std::uint32_t width, std::uint32_t height) {
    static constexpr char Ispe[] = {'i', 's', 'p', 'e'};
    bool patched = false;
    for (auto at = file.begin();
         (at = std::search(at, file.end(), std::begin(Ispe), std::end(Ispe))) != file.end(); ++at) {
        if (file.end() - at < 16)
            break;
        for (int i = 0; i < 4; ++i) {
            at[8 + i] = std::uint8_t(width >> (24 - 8 * i));
            at[12 + i] = std::uint8_t(height >> (24 - 8 * i));
        }
        patched = true;
    }
    return patched;
}

// A lossless WebP header claiming the largest canvas the format allows, with no picture data.
Bytes hugeLosslessWebp() {
    const std::uint32_t side = 16383, bits = (side - 1) | (side - 1) << 14; // no alpha, version 0
    Bytes out = {'R',
                 'I',
                 'F',
                 'F',
                 26,
                 0,
                 0,
                 0,
                 'W',
                 'E',
                 'B',
                 'P',
                 'V',
                 'P',
                 '8',
                 'L',
                 14,
                 0,
                 0,
                 0,
                 0x2F,
                 std::uint8_t(bits),
                 std::uint8_t(bits >> 8),
                 std::uint8_t(bits >> 16),
                 std::uint8_t(bits >> 24)};
    out.resize(34, 0);
    return out;
}

TEST_P(ModernFormat, OversizedPicturesAreRefusedBeforeDecoding) {
    Bytes file;
    if (GetParam() == Format::Webp) {
        file = hugeLosslessWebp();
    } else {
        SKIP_UNLESS_MAGICK_WRITES(GetParam());
        file = magickConvert(makeQuadrants(64, 48), GetParam(), "-quality 90");
        // 225 million pixels: each side within MaxImageDimension, the area beyond MaxImagePixels
        // (and within what libavif allows by default, so only our limits refuse it).
        ASSERT_TRUE(claimSize(file, 15000, 15000));
    }
    const DecodedPicture picture = decodeImageData(file, "huge." + extensionOf(GetParam()));
    EXPECT_FALSE(picture.ok());
    EXPECT_NE(picture.result.error.find("too large"), std::string::npos) << picture.result.error;
}

INSTANTIATE_TEST_SUITE_P(Formats, ModernFormat,
                         testing::Values(Format::Heic, Format::Avif, Format::Webp),
                         [](const testing::TestParamInfo<Format>& info) {
                             return extensionOf(info.param);
                         });

// The stored picture tagged with each orientation must come out upright, whole and reduced
// (a reduced WebP is scaled by libwebp in the stored axes, before it is turned).
class ModernOrientation : public testing::TestWithParam<std::tuple<Format, int>> {};

TEST_P(ModernOrientation, ComesOutUpright) {
    const auto [format, tag] = GetParam();
    const Image stored = makeQuadrants(64, 48);
    Bytes file;
    switch (format) {
    case Format::Webp:
        SKIP_UNLESS_MAGICK_WRITES(format);
        // ImageMagick carries the JPEG's EXIF block over into the WebP EXIF chunk.
        file = magickConvert(withExifOrientation(encodeTestJpeg(stored), tag), "in.jpg", format,
                             "-quality 95");
        break;
    case Format::Heic:
        file = heicWithLibheif(stored, tag);
        break;
    case Format::Avif:
        file = avifWithLibavif(stored, {.tag = tag});
        break;
    }
    if (file.empty())
        GTEST_SKIP() << "cannot write " << extensionOf(format) << " here";
    const bool swapped = tag >= 5;
    for (const DecodeRequest& request : {DecodeRequest{}, DecodeRequest{24, 12}}) {
        const DecodedPicture picture = decodeImageData(file, "turned", request);
        ASSERT_TRUE(picture.ok()) << picture.result.error;
        EXPECT_EQ(picture.format, imageFormatOf(format));
        expectSize(picture, swapped ? 48 : 64, swapped ? 64 : 48, request);
        expectCorners(picture.result.image, uprightCorners(tag));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTag, ModernOrientation,
                         testing::Combine(testing::Values(Format::Heic, Format::Avif, Format::Webp),
                                          testing::Range(1, 9)),
                         [](const testing::TestParamInfo<std::tuple<Format, int>>& info) {
                             return extensionOf(std::get<0>(info.param)) + "_tag" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The clean aperture is cut from the stored picture before it is turned: here the top left
// 48 × 24, two thirds red and one third green.
TEST(AvifCleanAperture, IsCroppedBeforeTheTurn) {
    const avifCropRect crop{0, 0, 48, 24};
    struct Case {
        int tag;
        int width, height;
        std::vector<std::uint32_t> corners;
    };
    for (const Case& c :
         {Case{1, 48, 24, {Red, Green, Red, Green}}, Case{6, 24, 48, {Red, Red, Green, Green}}}) {
        const Bytes file = avifWithLibavif(makeQuadrants(64, 48), {.tag = c.tag, .crop = &crop});
        if (file.empty())
            GTEST_SKIP() << "libavif cannot encode here";
        const DecodedPicture picture = decodeImageData(file, "cropped.avif");
        ASSERT_TRUE(picture.ok()) << picture.result.error;
        expectSize(picture, c.width, c.height, {});
        expectCorners(picture.result.image, c.corners);
    }
}

// A crop whose left edge splits the 2 × 2 chroma samples of a 4:2:0 picture: libavif declines
// to turn such a clean aperture into a crop, yet it is a crop all the same.
TEST(AvifCleanAperture, OddCropOfSubsampledPictureIsCropped) {
    const Bytes file = avifWithLibavif(makeQuadrants(64, 48), {.oddCrop = true});
    if (file.empty())
        GTEST_SKIP() << "libavif cannot encode here";
    const DecodedPicture picture = decodeImageData(file, "cropped.avif");
    ASSERT_TRUE(picture.ok()) << picture.result.error;
    expectSize(picture, 47, 23, {});
    expectCorners(picture.result.image, {Red, Green, Red, Green});
}

// The `len` big-endian bytes at `at`.
std::uint64_t beAt(const Bytes& b, std::size_t at, int len) {
    std::uint64_t v = 0;
    for (int i = 0; i < len; ++i) v = v << 8 | b[at + i];
    return v;
}

void putBe(Bytes& b, std::size_t at, int len, std::uint64_t v) {
    for (int i = len - 1; i >= 0; --i, v >>= 8) b[at + i] = std::uint8_t(v);
}

// Where the box of `type` starts among the boxes in [from, to); npos when it is not there.
std::size_t findBox(const Bytes& b, std::size_t from, std::size_t to, const char* type) {
    for (std::size_t at = from; at + 8 <= to;) {
        const std::size_t size = beAt(b, at, 4);
        if (std::memcmp(&b[at + 4], type, 4) == 0) return at;
        if (size < 8) break;
        at += size;
    }
    return std::string::npos;
}

// `file` with a second, empty `ipma` box after the first: the extents' file offsets in `iloc`
// (version 0 with 4-byte offsets, as libavif writes it) move on by the box's size. Empty
// when the file is laid out otherwise.
Bytes withDuplicatedIpma(Bytes file) {
    const std::size_t meta = findBox(file, 0, file.size(), "meta");
    if (meta == std::string::npos) return {};
    const std::size_t metaEnd = meta + beAt(file, meta, 4);
    const std::size_t iloc = findBox(file, meta + 12, metaEnd, "iloc");
    const std::size_t iprp = findBox(file, meta + 12, metaEnd, "iprp");
    if (iloc == std::string::npos || iprp == std::string::npos || file[iloc + 8] != 0 ||
        file[iloc + 12] >> 4 != 4 || file[iloc + 13] >> 4 != 0)
        return {};
    const Bytes emptyIpma = {0, 0, 0, 16, 'i', 'p', 'm', 'a', 0, 0, 0, 0, 0, 0, 0, 0};
    const std::size_t lengthSize = file[iloc + 12] & 0x0F, items = beAt(file, iloc + 14, 2);
    for (std::size_t item = 0, at = iloc + 16; item < items; ++item) {
        const std::size_t extents = beAt(file, at + 4, 2);
        at += 6;
        for (std::size_t e = 0; e < extents; ++e, at += 4 + lengthSize)
            putBe(file, at, 4, beAt(file, at, 4) + emptyIpma.size());
    }
    const std::size_t iprpEnd = iprp + beAt(file, iprp, 4);
    putBe(file, iprp, 4, beAt(file, iprp, 4) + emptyIpma.size());
    putBe(file, meta, 4, beAt(file, meta, 4) + emptyIpma.size());
    file.insert(file.begin() + std::ptrdiff_t(iprpEnd), emptyIpma.begin(), emptyIpma.end());
    return file;
}

// libavif refuses a second ipma box; libheif reads the file, whatever its name says.
TEST(AvifFallback, WhatLibavifRefusesLibheifReads) {
    const Bytes file = withDuplicatedIpma(avifWithLibavif(makeQuadrants(64, 48)));
    if (file.empty())
        GTEST_SKIP() << "libavif cannot encode here";
    for (const char* name : {"photo.avif", "photo.jpg", "photo"}) {
        const DecodedPicture picture = decodeImageData(file, name);
        ASSERT_TRUE(picture.ok()) << name << ": " << picture.result.error;
        expectSize(picture, 64, 48, {});
        expectCorners(picture.result.image, uprightCorners(1));
    }
}

// The smallest thumbnail that covers the box stands in for the picture; when none does, the
// picture itself is decoded. The thumbnails are drawn in colours of their own to tell them apart.
TEST(HeifThumbnails, TheSmallestCoveringThumbnailStandsInForThePicture) {
    const Bytes file = heicWithLibheif(
        makeQuadrants(256, 192), 1, {{filled(256, 192, Green), 64}, {filled(256, 192, Blue), 128}});
    if (file.empty())
        GTEST_SKIP() << "libheif cannot write HEIC here";
    struct Case {
        DecodeRequest request;
        std::vector<std::uint32_t> corners;
    };
    const std::vector<Case> cases = {
        {{32, 24}, {Green, Green, Green, Green}}, // 64 × 48 covers
        {{64, 48}, {Green, Green, Green, Green}}, // exactly
        {{100, 75}, {Blue, Blue, Blue, Blue}},    // 128 × 96 covers
        {{200, 150}, {Red, Green, Blue, White}},  // none does
        {{}, {Red, Green, Blue, White}},          // the whole picture asked for
    };
    for (const Case& c : cases) {
        const DecodedPicture picture = decodeImageData(file, "thumbs.heic", c.request);
        ASSERT_TRUE(picture.ok()) << picture.result.error;
        expectSize(picture, 256, 192, c.request);
        expectCorners(picture.result.image, c.corners);
    }
}

TEST(WebpAnimation, TheFirstFrameIsThePicture) {
    SKIP_UNLESS_MAGICK_WRITES(Format::Webp);
    TempDir dir;
    writeFile(dir.path("a.pam"), pamOf(makeQuadrants(40, 30)));
    writeFile(dir.path("b.pam"), pamOf(filled(40, 30, Blue)));
    const std::string out = dir.path("anim.webp").string();
    ASSERT_TRUE(runCommand("convert -delay 10 " + dir.path("a.pam").string() + " " +
                           dir.path("b.pam").string() + " -quality 95 " + out));
    const Bytes file = readFile(out);
    for (const DecodeRequest& request : {DecodeRequest{}, DecodeRequest{8, 6}}) {
        const DecodedPicture picture = decodeImageData(file, "anim.webp", request);
        ASSERT_TRUE(picture.ok()) << picture.result.error;
        expectSize(picture, 40, 30, request);
        expectCorners(picture.result.image, uprightCorners(1));
    }
}

// --- Detection by content, then by name.

Bytes ftyp(const std::string& major, const std::vector<std::string>& compatible) {
    const std::size_t size = 16 + 4 * compatible.size();
    Bytes out = {0, 0, 0, std::uint8_t(size), 'f', 't', 'y', 'p'};
    out.insert(out.end(), major.begin(), major.end());
    out.insert(out.end(), {0, 0, 0, 0});
    for (const std::string& brand : compatible)
        out.insert(out.end(), brand.begin(), brand.end());
    return out;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

struct DetectCase {
    const char* name;
    Bytes head;
    const char* fileName;
    ImageFormat expected;
};

void PrintTo(const DetectCase& c, std::ostream* os) {
    *os << c.name;
}

class ModernDetection : public testing::TestWithParam<DetectCase> {};

TEST_P(ModernDetection, TellsTheFormat) {
    const DetectCase& c = GetParam();
    EXPECT_EQ(detectFormat(c.head, c.fileName), c.expected);
}

const Bytes ShortFtyp = {0, 0, 0, 8, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0};
const Bytes JpegStart = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};

INSTANTIATE_TEST_SUITE_P(
    Brands, ModernDetection,
    testing::Values(
        DetectCase{"heic_major", ftyp("heic", {"mif1", "heic"}), "x", ImageFormat::Heif},
        DetectCase{"avif_major", ftyp("avif", {"mif1", "avif", "miaf"}), "x", ImageFormat::Avif},
        DetectCase{"avis_major", ftyp("avis", {"msf1", "avis"}), "x", ImageFormat::Avif},
        DetectCase{"generic_listing_avif", ftyp("mif1", {"mif1", "avif"}), "x", ImageFormat::Avif},
        DetectCase{"generic_listing_heic", ftyp("mif1", {"heic", "mif1"}), "x", ImageFormat::Heif},
        DetectCase{"generic_alone", ftyp("msf1", {"iso8"}), "x", ImageFormat::Heif},
        DetectCase{"heix_after_mp4", ftyp("isom", {"mp41", "heix"}), "x", ImageFormat::Heif},
        DetectCase{"mp4_video", ftyp("isom", {"iso2", "mp41"}), "x", ImageFormat::Unknown},
        DetectCase{"brand_beyond_the_box", concat(ftyp("isom", {"mp41"}), text("avif")), "x",
                   ImageFormat::Unknown},
        DetectCase{"ftyp_box_too_short", ShortFtyp, "x", ImageFormat::Unknown},
        DetectCase{"heic_holding_a_jpeg", concat(ftyp("heic", {"mif1"}), JpegStart), "x",
                   ImageFormat::Heif},
        DetectCase{"content_over_name", ftyp("avif", {"avif"}), "x.heic", ImageFormat::Avif},
        DetectCase{"webp", text("RIFF\x20\0\0\0WEBPVP8 "s), "x", ImageFormat::Webp},
        DetectCase{"riff_wave", text("RIFF\x20\0\0\0WAVEfmt "s), "x", ImageFormat::Unknown},
        DetectCase{"name_heic", text("not a picture at all"), "IMG_0001.HEIC", ImageFormat::Heif},
        DetectCase{"name_heif", text("not a picture at all"), "a.heif", ImageFormat::Heif},
        DetectCase{"name_avif", text("not a picture at all"), "a.avif", ImageFormat::Avif},
        DetectCase{"name_webp", text("not a picture at all"), "a.webp", ImageFormat::Webp}),
    [](const testing::TestParamInfo<DetectCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace slidora::imaging::test
