// TIFF decoding: colour models, depths, compressions, tiles, alpha and the orientation tag.
#include "lib/fixtures.h"

#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/scale.h"
#include "imaging/codecs/tiffcodec.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <memory>

namespace slidora::imaging::test {
namespace {

// Names how the samples are laid out in the file. Rgb8 and YCbCrJpeg are both handed to libtiff as
// plain RGB rows and differ only in their tags.
enum class Model { Rgb8, Rgb16, Grey8, Palette8, RgbaUnassociated, RgbaAssociated, YCbCrJpeg };

// Orientation is the TIFF tag value from 1 to 8. The default of 16 rows splits the 24-row picture
// into strips of 16 and 8 rows, and a value of Height makes it one strip. JPEG compression wants
// strips that are a multiple of the block height, which is 16 when the chroma is halved
// vertically, so a smaller default could break that case.
struct TiffCase {
    const char* name;
    Model model;
    int compression;
    bool tiled;
    int orientation;
    int rowsPerStrip = 16;
};

void PrintTo(const TiffCase& c, std::ostream* os) { *os << c.name; }

// Neither side is a multiple of the 16-pixel tile, so the last tile column and the last tile row
// are each half filled. The sides also differ, which makes a turned picture recognisable by its
// size.
constexpr int Width = 40, Height = 24;
constexpr std::uint8_t Greys[4] = {0, 85, 170, 255};

// The picture a case stores: quadrants, grey levels for grey, half-transparent green for alpha.
Image storedPicture(Model model) {
    Image image = makeQuadrants(Width, Height);
    for (std::uint32_t& p : image.pixels) {
        // The index is taken before the pixel is changed, since it depends on the pure quadrant
        // colours; whatever is not red, green or blue counts as the white quadrant, 3.
        const int q = p == Red ? 0 : p == Green ? 1 : p == Blue ? 2 : 3;
        if (model == Model::Grey8) p = argb(Greys[q], Greys[q], Greys[q]);
        if ((model == Model::RgbaUnassociated || model == Model::RgbaAssociated) && q == 1)
            p = argb(0, 200, 0, 128);
    }
    return image;
}

// Works only on the four unaltered quadrant colours: anything else, such as the half-transparent
// green, would be taken for white and give 3.
int quadrantIndex(std::uint32_t p) {
    return p == Red ? 0 : p == Green ? 1 : p == Blue ? 2 : 3;
}

// One stored sample row of `image` in the layout of `model`.
std::vector<std::uint8_t> packRow(const Image& image, int y, Model model) {
    std::vector<std::uint8_t> row;
    for (int x = 0; x < image.width; ++x) {
        const std::uint32_t p = image.row(y)[x];
        // Narrowing to 8 bits keeps the lowest byte of each shift, so no masks are needed.
        const std::uint8_t a = p >> 24, r = p >> 16, g = p >> 8, b = p;
        switch (model) {
        case Model::Grey8: row.push_back(r); break;
        case Model::Palette8: row.push_back(std::uint8_t(quadrantIndex(p))); break;
        case Model::Rgb16:
            for (std::uint8_t v : {r, g, b}) row.insert(row.end(), {v, v}); // v × 257, either order
            break;
        case Model::RgbaUnassociated: row.insert(row.end(), {r, g, b, a}); break;
        // Associated alpha stores colours already multiplied by alpha: the green of 200 at alpha
        // 128 is stored as 200 × 128 / 255 = 100. Dividing it back gives about 199, which is why
        // the test allows a small difference.
        case Model::RgbaAssociated:
            row.insert(row.end(), {std::uint8_t(r * a / 255), std::uint8_t(g * a / 255),
                                   std::uint8_t(b * a / 255), a});
            break;
        default: row.insert(row.end(), {r, g, b});
        }
    }
    return row;
}

// The compression must be set before this is called, because the JPEG colour mode is a setting of
// the JPEG codec and is known to libtiff only once that codec is chosen.
void setModelTags(TIFF* tif, Model model) {
    const bool alpha = model == Model::RgbaUnassociated || model == Model::RgbaAssociated;
    const int samples = model == Model::Grey8 || model == Model::Palette8 ? 1 : alpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, model == Model::Rgb16 ? 16 : 8);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (alpha) {
        // The fourth sample needs this tag to count as alpha, and its value tells a reader whether
        // the colours are already multiplied.
        std::uint16_t extra = model == Model::RgbaAssociated ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (model == Model::Grey8) TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    else if (model == Model::Palette8) {
        // libtiff reads 256 entries from each array for 8-bit samples, though the picture uses
        // four; static storage makes the rest zero.
        static std::uint16_t r[256], g[256], b[256];
        const std::uint32_t colours[4] = {Red, Green, Blue, White};
        for (int i = 0; i < 4; ++i) {
            // Colour map entries are 16 bits wide, and × 257 spreads 0 to 255 over the whole
            // range, so 255 becomes 65535.
            r[i] = std::uint16_t((colours[i] >> 16 & 0xFF) * 257);
            g[i] = std::uint16_t((colours[i] >> 8 & 0xFF) * 257);
            b[i] = std::uint16_t((colours[i] & 0xFF) * 257);
        }
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        TIFFSetField(tif, TIFFTAG_COLORMAP, r, g, b);
    } else if (model == Model::YCbCrJpeg) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        // With this mode libtiff takes RGB rows and converts them to YCbCr itself, so packRow
        // needs no colour conversion.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    } else TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
}

// TIFFClose writes the directory that makes the file readable, so the file is complete only once
// the pointer goes out of scope on return. A false result means that the file could not be opened
// or a row or tile could not be written.
bool writeTiff(const std::string& path, const TiffCase& c) {
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "w"), TIFFClose);
    if (!tif) return false;
    const Image image = storedPicture(c.model);
    TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, Width);
    TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, Height);
    // Has to come before setModelTags, which for YCbCr sets a tag that belongs to the JPEG codec.
    TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, c.compression);
    setModelTags(tif.get(), c.model);
    TIFFSetField(tif.get(), TIFFTAG_ORIENTATION, c.orientation);
    if (!c.tiled) {
        TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
        for (int y = 0; y < Height; ++y) {
            std::vector<std::uint8_t> row = packRow(image, y, c.model);
            if (TIFFWriteScanline(tif.get(), row.data(), std::uint32_t(y), 0) < 0) return false;
        }
        return true;
    }
    constexpr int Tile = 16;
    TIFFSetField(tif.get(), TIFFTAG_TILEWIDTH, Tile);
    TIFFSetField(tif.get(), TIFFTAG_TILELENGTH, Tile);
    // Derived from a packed row, so it follows the model: an RGB row of 120 bytes over 40 pixels
    // gives 3.
    const std::size_t pixelBytes = packRow(image, 0, c.model).size() / Width;
    for (int ty = 0; ty < Height; ty += Tile)
        for (int tx = 0; tx < Width; tx += Tile) {
            // libtiff expects a full tile even at the edges, so the buffer starts as zeros and
            // only the part inside the picture is filled. The tile at x 32, y 16 takes 8 pixels
            // from each of rows 16 to 23, and the rest stays zero.
            std::vector<std::uint8_t> tile(Tile * Tile * pixelBytes, 0);
            for (int y = ty; y < std::min(Height, ty + Tile); ++y) {
                const std::vector<std::uint8_t> row = packRow(image, y, c.model);
                const int n = std::min(Width, tx + Tile) - tx;
                // The source starts at the tile's left edge within the picture row, while the
                // target advances by whole tile rows, which keeps a narrow edge tile aligned.
                std::copy_n(row.begin() + tx * pixelBytes, n * pixelBytes,
                            tile.begin() + (y - ty) * Tile * pixelBytes);
            }
            if (TIFFWriteTile(tif.get(), tile.data(), std::uint32_t(tx), std::uint32_t(ty), 0, 0) < 0)
                return false;
        }
    return true;
}

class TiffVariants : public testing::TestWithParam<TiffCase> {};

TEST_P(TiffVariants, DecodesUprightWithTheStoredColours) {
    const TiffCase c = GetParam();
    TempDir dir;
    const std::string path = dir.path("a.tif").string();
    ASSERT_TRUE(writeTiff(path, c));
    const DecodedPicture picture = decodeImageFile(path);
    ASSERT_TRUE(picture.ok()) << picture.result.error;
    EXPECT_EQ(picture.format, ImageFormat::Tiff);
    // Orientations 5 to 8 exchange rows and columns, so the 40 × 24 picture must come out as 24 ×
    // 40.
    const bool turned = c.orientation >= 5;
    ASSERT_EQ(picture.result.image.width, turned ? Height : Width);
    ASSERT_EQ(picture.result.image.height, turned ? Width : Height);
    const Image stored = storedPicture(c.model);
    const std::vector<std::uint32_t> storedCorners = cornerColours(stored);
    // These are pure quadrant colours in the places where the orientation puts them; they name
    // quadrants and are not yet the values a grey or alpha model stores.
    const std::vector<std::uint32_t> upright = uprightCorners(c.orientation);
    const std::vector<std::uint32_t> got = cornerColours(picture.result.image);
    const bool lossy = c.model == Model::YCbCrJpeg;
    const bool alpha = c.model == Model::RgbaAssociated || c.model == Model::RgbaUnassociated;
    for (int i = 0; i < 4; ++i) {
        // Map the quadrant colour expected upright back to what that quadrant stores.
        const std::uint32_t want = storedCorners[quadrantIndex(upright[i])];
        // JPEG may shift colours noticeably and alpha costs a little rounding; the remaining
        // models are stored without loss and must match exactly.
        if (lossy || alpha) EXPECT_TRUE(closeColour(got[i], want, lossy ? 40 : 2)) << i << std::hex << " " << got[i];
        else EXPECT_EQ(got[i], want) << i;
    }
}

// The storage cases stay upright and the orientation cases all use Rgb8, so a failure points to
// one cause. Orientations 7 and 8 also combine turning with tiles and with compression.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TiffVariants,
    testing::Values(TiffCase{"rgb8", Model::Rgb8, COMPRESSION_NONE, false, 1},
                    TiffCase{"rgb8_lzw", Model::Rgb8, COMPRESSION_LZW, false, 1},
                    TiffCase{"rgb8_deflate_tiled", Model::Rgb8, COMPRESSION_ADOBE_DEFLATE, true, 1},
                    TiffCase{"rgb16_packbits", Model::Rgb16, COMPRESSION_PACKBITS, false, 1},
                    TiffCase{"grey8", Model::Grey8, COMPRESSION_NONE, false, 1},
                    TiffCase{"palette8", Model::Palette8, COMPRESSION_LZW, false, 1},
                    TiffCase{"rgba_unassociated", Model::RgbaUnassociated, COMPRESSION_NONE, false, 1},
                    TiffCase{"rgba_associated_tiled", Model::RgbaAssociated, COMPRESSION_NONE, true, 1},
                    TiffCase{"ycbcr_jpeg", Model::YCbCrJpeg, COMPRESSION_JPEG, false, 1},
                    TiffCase{"orientation2", Model::Rgb8, COMPRESSION_NONE, false, 2},
                    TiffCase{"orientation3", Model::Rgb8, COMPRESSION_NONE, false, 3},
                    TiffCase{"orientation4", Model::Rgb8, COMPRESSION_NONE, false, 4},
                    TiffCase{"orientation5", Model::Rgb8, COMPRESSION_NONE, false, 5},
                    TiffCase{"orientation6", Model::Rgb8, COMPRESSION_NONE, false, 6},
                    TiffCase{"orientation7_tiled", Model::Rgb8, COMPRESSION_NONE, true, 7},
                    TiffCase{"orientation8", Model::Rgb8, COMPRESSION_LZW, false, 8}),
    [](const testing::TestParamInfo<TiffCase>& info) { return std::string(info.param.name); });

// Orientation 6 turns the picture, so both the reported full size and the reduced size must
// describe the upright picture and not the stored rows.
TEST(Tiff, ReducedRequestScalesAndKeepsTheFullSize) {
    TempDir dir;
    const std::string path = dir.path("a.tif").string();
    ASSERT_TRUE(writeTiff(path, {"rgb8", Model::Rgb8, COMPRESSION_NONE, false, 6}));
    const DecodedPicture picture = decodeImageFile(path, {12, 12});
    ASSERT_TRUE(picture.ok()) << picture.result.error;
    EXPECT_EQ(picture.fullWidth, Height);
    EXPECT_EQ(picture.fullHeight, Width);
    EXPECT_EQ(picture.result.image.width, 12);  // 24 × 40 covering 12 × 12
    EXPECT_EQ(picture.result.image.height, 20);
}

// Strips and tile rows stream through the RGBA reader into the area filter, and a single
// strip of plain samples a scanline at a time; the result must be what scaling the whole
// upright picture gives, turned or not, with or without alpha, with either filter.
TEST(Tiff, ReducedDecodeEqualsScalingTheWholePicture) {
    // The one-strip cases set rowsPerStrip to Height; the others have several strips or tiles. The
    // grey case adds a turn to the single strip, so that reading by scanline is also tried with an
    // orientation.
    for (const TiffCase& c : {TiffCase{"rgb8_lzw", Model::Rgb8, COMPRESSION_LZW, false, 1},
                              TiffCase{"orientation6", Model::Rgb8, COMPRESSION_NONE, false, 6},
                              TiffCase{"orientation7_tiled", Model::Rgb8, COMPRESSION_NONE, true, 7},
                              TiffCase{"rgba_associated_tiled", Model::RgbaAssociated, COMPRESSION_NONE, true, 1},
                              TiffCase{"ycbcr_jpeg", Model::YCbCrJpeg, COMPRESSION_JPEG, false, 1},
                              TiffCase{"rgb8_lzw_one_strip", Model::Rgb8, COMPRESSION_LZW, false, 1, Height},
                              TiffCase{"grey8_one_strip_turned", Model::Grey8, COMPRESSION_LZW, false, 6, Height},
                              TiffCase{"palette8_one_strip", Model::Palette8, COMPRESSION_LZW, false, 1, Height}}) {
        for (const ShrinkFilter filter : {ShrinkFilter::Area, ShrinkFilter::Smooth}) {
            TempDir dir;
            const std::string path = dir.path("a.tif").string();
            ASSERT_TRUE(writeTiff(path, c)) << c.name;
            const DecodedPicture whole = decodeImageFile(path);
            // The box is not square, so it matters that it is applied to the upright picture. For
            // the 24 × 40 result of orientation 6 the width rules, as 7 / 24 is more than 5 / 40;
            // measured against the stored 40 × 24 the height would rule and give another size.
            const DecodedPicture reduced = decodeImageFile(path, {7, 5, filter});
            ASSERT_TRUE(whole.ok() && reduced.ok()) << c.name << reduced.result.error;
            const Image& full = whole.result.image;
            const PictureSize size = coverSize(full.width, full.height, {7, 5});
            // Equality of the pixels leaves no room for rounding differences between the streamed
            // and the whole-picture path.
            EXPECT_EQ(reduced.result.image.pixels, scaleArea(full, size.width, size.height, filter).pixels)
                << c.name;
            EXPECT_EQ(reduced.fullWidth, full.width);
            EXPECT_EQ(reduced.fullHeight, full.height);
        }
    }
}

// Where the entry of `tag` in the first directory of a little-endian TIFF keeps its value.
std::size_t entryValueAt(const Bytes& file, std::uint16_t tag) {
    const auto u16 = [&](std::size_t at) { return unsigned(file[at] | file[at + 1] << 8); };
    // Bytes 4 to 7 of the header hold the offset of the first directory, lowest byte first.
    const std::size_t directory = file[4] | file[5] << 8 | file[6] << 16 | std::size_t(file[7]) << 24;
    for (unsigned i = 0, count = u16(directory); i < count; ++i)
        if (u16(directory + 2 + 12 * i) == tag) return directory + 2 + 12 * i + 8;
    // Zero can stand for a missing tag because offset 0 belongs to the file header and never to an
    // entry.
    return 0;
}

// A page of black above and stripes below, bilevel, black as 1.
Bytes faxPage(int compression) {
    TempDir dir;
    const std::string path = dir.path("fax.tif").string();
    {
        // The inner block closes the file before it is read back; without it the directory would
        // not be written yet.
        std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "w"), TIFFClose);
        TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, 64);
        TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, 32);
        TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, compression);
        // One strip for the whole page means a single strip offset, which fits in the directory
        // entry itself, where a test can overwrite it.
        TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, 32);
        for (std::uint32_t y = 0; y < 32; ++y) {
            std::uint8_t row[8];
            // A set bit is black here, so the upper half is solid black, and 0x0F repeats four
            // white and four black pixels across the 64.
            std::fill_n(row, 8, y < 16 ? 0xFF : 0x0F);
            if (TIFFWriteScanline(tif.get(), row, y, 0) < 0) return {};
        }
    }
    return readFile(path);
}

// A fax coded line by line without end-of-line codes but labelled Group 3 shows as coded.
TEST(Tiff, FaxWithoutEndOfLineCodesShows) {
    Bytes file = faxPage(COMPRESSION_CCITTRLE);
    const std::size_t compression = entryValueAt(file, TIFFTAG_COMPRESSION);
    ASSERT_NE(compression, 0u);
    // Only the label changes and the coded data stays as it was. The code is below 256, so in a
    // little-endian file the first byte of the value holds all of it.
    file[compression] = COMPRESSION_CCITTFAX3;
    const DecodedPicture picture = decodeImageData(file, "fax.tif");
    ASSERT_TRUE(picture.ok()) << picture.result.error;
    const Image& image = picture.result.image;
    constexpr std::uint32_t Black = 0xFF000000u, White = 0xFFFFFFFFu;
    // The row 20 pixels at 3 and 4 lie on either side of the first change from white to black, so
    // a run that is off by one would show. The last pixel of the last row shows that decoding kept
    // in step to the end.
    EXPECT_EQ(image.row(3)[10], Black);
    EXPECT_EQ(image.row(20)[3], White);
    EXPECT_EQ(image.row(20)[4], Black);
    EXPECT_EQ(image.row(31)[63], Black);
}

// libtiff speaks of its internals ("got 18446744073709550836 bytes"); the user hears what is
// wrong with the file.
TEST(Tiff, DamagedFilesAreDescribedInPlainWords) {
    Bytes stripPastTheEnd = faxPage(COMPRESSION_CCITTRLE);
    const std::size_t offset = entryValueAt(stripPastTheEnd, TIFFTAG_STRIPOFFSETS);
    ASSERT_NE(offset, 0u);
    // Byte 3 is the highest of the little-endian offset, so the strip now claims to begin at
    // 0x7F000000 or later, far beyond the end of this small file.
    stripPastTheEnd[offset + 3] = 0x7F;
    Bytes unsupported = faxPage(COMPRESSION_NONE);
    unsupported[entryValueAt(unsupported, TIFFTAG_PHOTOMETRIC)] = PHOTOMETRIC_SEPARATED; // one ink
    // Each file must fail with the phrase that suits its cause: a strip outside the file is
    // damage, while a colour model the decoder cannot show is not supported.
    for (const auto& [file, words] : {std::pair{stripPastTheEnd, "damaged"}, std::pair{unsupported, "not supported"}}) {
        const DecodedPicture picture = decodeImageData(file, "a.tif");
        ASSERT_FALSE(picture.ok());
        const std::string& error = picture.result.error;
        EXPECT_NE(error.find(words), std::string::npos) << error;
        // These two words are typical of libtiff's own messages, so finding one would mean that
        // the library's text had reached the user.
        EXPECT_EQ(error.find("got"), std::string::npos) << error;
        EXPECT_EQ(error.find("Sorry"), std::string::npos) << error;
    }
}

} // namespace
} // namespace slidora::imaging::test
