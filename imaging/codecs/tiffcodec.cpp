#include "imaging/codecs/tiffcodec.h"

#include "imaging/codecs/orientation.h"
#include "imaging/codecs/scale.h"
#include "imaging/codecs/tiffsamples.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace slidora::imaging {

namespace {

// libtiff allocates strip and tile buffers from header values; refuse absurd ones.
constexpr tmsize_t MaxTiffAllocation = tmsize_t(1) << 30;

struct MemoryFile {
    std::span<const std::uint8_t> data;
    std::uint64_t position = 0;
    std::string error; ///< what went wrong, in words for the user
};

// libtiff's own messages speak of its internals ("Read error on strip 0; got
// 18446744073709550836 bytes"); the user hears what is wrong with the file instead.
constexpr const char* DamagedStructure = "TIFF: the file's structure is damaged";
constexpr const char* DamagedPicture = "TIFF: the picture data is damaged or cut short";

tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size) {
    auto* f = static_cast<MemoryFile*>(handle);
    if (size <= 0 || f->position >= f->data.size()) return 0;
    const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(size), f->data.size() - f->position);
    std::memcpy(buffer, f->data.data() + f->position, n);
    f->position += n;
    return tmsize_t(n);
}

tmsize_t refuseWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t seekMemory(thandle_t handle, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) base = f->position;
    else if (whence == SEEK_END) base = f->data.size();
    if (offset > UINT64_MAX - base) return toff_t(-1);
    f->position = base + offset;
    return f->position;
}

int closeMemory(thandle_t) { return 0; }
toff_t sizeOfMemory(thandle_t handle) { return static_cast<MemoryFile*>(handle)->data.size(); }
// Hands libtiff the bytes as a read-only "mapped file" (as it maps real files PROT_READ, it
// never writes there). Besides saving copies, this avoids libtiff 4.5.0 refusing unmapped
// uncompressed tiles whose size is not a multiple of 1024 bytes.
int mapMemory(thandle_t handle, void** base, toff_t* size) {
    auto* f = static_cast<MemoryFile*>(handle);
    *base = const_cast<std::uint8_t*>(f->data.data());
    *size = f->data.size();
    return 1;
}
void noUnmap(thandle_t, void*, toff_t) {}

// Only the first complaint counts; the caller puts it in words for the phase it failed in.
int noteError(TIFF*, void* user, const char*, const char*, va_list) {
    auto* f = static_cast<MemoryFile*>(user);
    if (f->error.empty()) f->error = DamagedPicture;
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
struct RgbaEnd {
    void operator()(TIFFRGBAImage* img) const { TIFFRGBAImageEnd(img); }
};

// Some of libtiff's decoders (the fax one among them) still complain through the process-wide
// handlers, which print to the terminal; every complaint that matters reaches the handle's own.
void silenceProcessWideMessages() {
    static const bool silenced = [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        return true;
    }();
    (void)silenced;
}

std::unique_ptr<TIFF, TiffCloser> openMemory(MemoryFile& file) {
    silenceProcessWideMessages();
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), MaxTiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), noteError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreWarning, &file);
    return std::unique_ptr<TIFF, TiffCloser>(
        TIFFClientOpenExt("memory", "r", &file, readMemory, refuseWrite, seekMemory, closeMemory,
                          sizeOfMemory, mapMemory, noUnmap, options.get()));
}

// The most bytes one stored byte can decode to, for the schemes with a known bound (0 where
// none is known): PackBits repeats a byte at most 128 times for two, an LZW code of at least
// 9 bits stands for at most 4096 bytes, and Deflate packs at most 1032 bytes into one.
std::uint64_t maxExpansion(std::uint16_t compression) {
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_LZW: return 4096 * 8 / 9;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    default: return 0;
    }
}

// libtiff sizes its strip buffer, and we our picture, by what the header claims; a file whose
// strips cannot hold that many bytes is refused first, so a tiny file cannot cost a gigabyte.
bool stripsCanHoldPicture(TIFF* tif, std::uint64_t fileSize) {
    std::uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const std::uint64_t ratio = maxExpansion(compression);
    if (ratio == 0) return true;
    const std::uint32_t strips = TIFFNumberOfStrips(tif);
    std::uint64_t stored = 0;
    for (std::uint32_t s = 0; s < strips; ++s) {
        const std::uint64_t offset = TIFFGetStrileOffset(tif, s);
        if (offset < fileSize) stored += std::min(TIFFGetStrileByteCount(tif, s), fileSize - offset);
    }
    std::uint64_t decoded = 0;
    if (TIFFIsTiled(tif)) {
        decoded = std::uint64_t(TIFFTileSize64(tif)) * strips;
    } else {
        std::uint32_t h = 0;
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        decoded = TIFFVStripSize64(tif, h) * (planar == PLANARCONFIG_SEPARATE ? samples : 1);
    }
    return stored >= decoded / ratio;
}

// What a reduced decode makes of the stored picture: its size in stored axes, and how.
struct StoredTarget {
    PictureSize size;
    ShrinkFilter filter = ShrinkFilter::Area;
};

// libtiff hands out premultiplied A,B,G,R bytes packed as 0xAABBGGRR.
std::uint32_t argbFromTiff(std::uint32_t abgr) {
    const unsigned a = TIFFGetA(abgr);
    unsigned r = TIFFGetR(abgr), g = TIFFGetG(abgr), b = TIFFGetB(abgr);
    if (a == 0) return 0;
    if (a < 255) {
        r = std::min(255u, (r * 255 + a / 2) / a);
        g = std::min(255u, (g * 255 + a / 2) / a);
        b = std::min(255u, (b * 255 + a / 2) / a);
    }
    return argb(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a));
}

// The rows one call of the RGBA reader decodes whole: a strip, or a row of tiles.
std::uint32_t rowsPerBlock(TIFF* tif, std::uint32_t height) {
    std::uint32_t rows = height;
    if (TIFFIsTiled(tif)) TIFFGetField(tif, TIFFTAG_TILELENGTH, &rows);
    else TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    return std::clamp<std::uint32_t>(rows, 1, height);
}

// Feeds the stored rows to the area filter a strip (or a row of tiles) at a time, so the full
// picture is never held: each call of the RGBA reader decodes exactly the blocks it returns.
bool streamStoredRows(TIFFRGBAImage& rgba, TIFF* tif, const StoredTarget& target, Image& image) {
    const std::uint32_t band = rowsPerBlock(tif, rgba.height);
    AreaRowScaler scaler(int(rgba.width), int(rgba.height), target.size.width, target.size.height,
                         AreaRowScaler::RowOrder::TopDown, rgba.alpha == 0, target.filter);
    std::vector<std::uint32_t> rows(std::size_t(rgba.width) * band);
    for (std::uint32_t y = 0; y < rgba.height; y += band) {
        const std::uint32_t count = std::min(band, rgba.height - y);
        rgba.row_offset = int(y);
        rgba.col_offset = 0;
        if (!TIFFRGBAImageGet(&rgba, rows.data(), rgba.width, count)) return false;
        for (std::uint32_t r = 0; r < count; ++r) {
            std::uint32_t* row = rows.data() + std::size_t(r) * rgba.width;
            std::transform(row, row + rgba.width, row, argbFromTiff);
            scaler.addRow(row);
        }
    }
    image = scaler.take();
    return !image.isNull();
}

// How a scanline of 8-bit samples becomes ARGB, for the layouts read a line at a time.
enum class LineLayout { Grey, InvertedGrey, Rgb };

// A picture in one strip of plain 8-bit grey or RGB samples (no alpha, no subsampling, no
// JPEG), which libtiff decodes a scanline at a time; nothing for other layouts.
std::optional<LineLayout> scanlineLayout(TIFF* tif, std::uint32_t height) {
    std::uint16_t bits = 1, format = SAMPLEFORMAT_UINT, samples = 1, planar = PLANARCONFIG_CONTIG,
                  photometric = 0, compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (TIFFIsTiled(tif) || rowsPerBlock(tif, height) < height || !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) ||
        bits != 8 || format != SAMPLEFORMAT_UINT || planar != PLANARCONFIG_CONTIG ||
        compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG)
        return std::nullopt;
    if (photometric == PHOTOMETRIC_RGB && samples == 3) return LineLayout::Rgb;
    if (photometric == PHOTOMETRIC_MINISBLACK && samples == 1) return LineLayout::Grey;
    if (photometric == PHOTOMETRIC_MINISWHITE && samples == 1) return LineLayout::InvertedGrey;
    return std::nullopt;
}

void lineToArgb(const std::uint8_t* line, std::uint32_t width, LineLayout layout, std::uint32_t* out) {
    switch (layout) {
    case LineLayout::Rgb:
        for (std::uint32_t x = 0; x < width; ++x, line += 3) out[x] = argb(line[0], line[1], line[2]);
        return;
    case LineLayout::Grey:
        for (std::uint32_t x = 0; x < width; ++x) out[x] = argb(line[x], line[x], line[x]);
        return;
    case LineLayout::InvertedGrey:
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto g = std::uint8_t(255 - line[x]);
            out[x] = argb(g, g, g);
        }
        return;
    }
}

// A reduced decode of a picture in one strip: libtiff decodes the strip a line at a time as
// the lines are asked for, and each goes straight into the area filter, so neither the
// decoded strip nor the picture is ever held whole.
bool streamScanlines(TIFF* tif, std::uint32_t width, std::uint32_t height, LineLayout layout,
                     const StoredTarget& target, Image& image) {
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    if (lineBytes < tmsize_t(width) * (layout == LineLayout::Rgb ? 3 : 1)) return false;
    AreaRowScaler scaler(int(width), int(height), target.size.width, target.size.height,
                         AreaRowScaler::RowOrder::TopDown, true, target.filter);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
    std::vector<std::uint32_t> row(width);
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0) return false;
        lineToArgb(line.data(), width, layout, row.data());
        scaler.addRow(row.data());
    }
    image = scaler.take();
    return !image.isNull();
}

std::string photometricName(std::uint16_t photometric) {
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: return "grey";
    case PHOTOMETRIC_RGB: return "RGB";
    case PHOTOMETRIC_PALETTE: return "palette";
    case PHOTOMETRIC_MASK: return "transparency mask";
    case PHOTOMETRIC_SEPARATED: return "separated (CMYK or other inks)";
    case PHOTOMETRIC_YCBCR: return "YCbCr";
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB: return "L*a*b*";
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV: return "LogLuv";
    default: return "unknown (" + std::to_string(photometric) + ")";
    }
}

// The layout of a picture neither reader takes, in the user's words.
std::string unsupportedLayout(TIFF* tif) {
    std::uint16_t bits = 1, samples = 1, photometric = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const std::string model =
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) ? photometricName(photometric) : "unstated";
    return "TIFF: pictures of " + std::to_string(samples) + " samples of " + std::to_string(bits) +
           " bits in the " + model + " colour model are not supported";
}

// Reads the stored rows top-down as they are, leaving the orientation to applyOrientation:
// libtiff's RGBA reader only flips and treats the four transposed orientations as plain.
// With a `target` (in stored axes) the rows stream into the area filter when the file is
// stored in several strips or tile rows.
bool readStoredRows(TIFF* tif, Image& image, std::string& error, std::optional<StoredTarget> target) {
    char message[1024] = {};
    TIFFRGBAImage rgba{};
    if (!TIFFRGBAImageOK(tif, message)) {
        error = unsupportedLayout(tif);
        return false;
    }
    if (!TIFFRGBAImageBegin(&rgba, tif, 1, message)) {
        error = DamagedStructure;
        return false;
    }
    std::unique_ptr<TIFFRGBAImage, RgbaEnd> end(&rgba);
    rgba.req_orientation = ORIENTATION_TOPLEFT;
    rgba.orientation = ORIENTATION_TOPLEFT;
    if (!dimensionsAllowed(rgba.width, rgba.height)) {
        error = "TIFF dimensions too large";
        return false;
    }
    if (target && rowsPerBlock(tif, rgba.height) < rgba.height) {
        if (streamStoredRows(rgba, tif, *target, image)) return true;
        if (error.empty()) error = DamagedPicture;
        return false;
    }
    if (const std::optional<LineLayout> layout = scanlineLayout(tif, rgba.height); target && layout) {
        if (streamScanlines(tif, rgba.width, rgba.height, *layout, *target, image)) return true;
        if (error.empty()) error = DamagedPicture;
        return false;
    }
    image = Image(int(rgba.width), int(rgba.height), 0);
    if (!TIFFRGBAImageGet(&rgba, image.pixels.data(), rgba.width, rgba.height)) {
        if (error.empty()) error = DamagedPicture;
        return false;
    }
    std::transform(image.pixels.begin(), image.pixels.end(), image.pixels.begin(), argbFromTiff);
    return true;
}

// The size to reduce the stored picture to, in stored axes; nothing when the whole is needed.
std::optional<StoredTarget> storedTarget(std::uint32_t w, std::uint32_t h, Orientation orientation,
                                         const DecodeRequest& request) {
    const bool swap = orientationSwapsAxes(orientation);
    const int uprightW = int(swap ? h : w), uprightH = int(swap ? w : h);
    const PictureSize upright = coverSize(uprightW, uprightH, request);
    if (upright.width == uprightW && upright.height == uprightH) return std::nullopt;
    return StoredTarget{swap ? PictureSize{upright.height, upright.width} : upright, request.filter};
}

bool readPicture(TIFF* tif, Image& image, std::string& error, const std::optional<StoredTarget>& target) {
    return tiffdetail::needsSampleReader(tif) ? tiffdetail::readSampledPicture(tif, image, error)
                                              : readStoredRows(tif, image, error, target);
}

// Group 3 fax coded one line at a time (no two-dimensional lines).
bool isOneDimensionalFax(TIFF* tif) {
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint32_t options = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_GROUP3OPTIONS, &options);
    return compression == COMPRESSION_CCITTFAX3 && !(options & GROUP3OPT_2DENCODING);
}

// Some fax programs label lines coded without end-of-line codes as Group 3, whose decoder
// looks for those codes before every line; read as the modified Huffman coding they are, with
// lines starting on a byte (as such files have them) or straight after one another.
bool readFaxWithoutEndOfLines(std::span<const std::uint8_t> data, Image& image,
                              const std::optional<StoredTarget>& target) {
    for (const int lineStart : {FAXMODE_BYTEALIGN, 0}) {
        MemoryFile file;
        file.data = data;
        auto tif = openMemory(file);
        if (!tif || !TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE) ||
            !TIFFSetField(tif.get(), TIFFTAG_FAXMODE, FAXMODE_NORTC | FAXMODE_NOEOL | lineStart))
            return false;
        if (readPicture(tif.get(), image, file.error, target) && file.error.empty()) return true;
    }
    return false;
}

} // namespace

bool isTiffStart(std::span<const std::uint8_t> data) {
    if (data.size() < 4) return false;
    return (data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
           (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42) ||
           (data[0] == 'I' && data[1] == 'I' && data[2] == 43 && data[3] == 0) ||
           (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 43);
}

DecodedPicture decodeTiffReduced(std::span<const std::uint8_t> data, const DecodeRequest& request) {
    DecodedPicture picture;
    picture.format = ImageFormat::Tiff;
    picture.result = DecodeResult::failure("not a TIFF file");
    if (!isTiffStart(data)) return picture;
    MemoryFile file;
    file.data = data;
    try {
        auto tif = openMemory(file);
        if (!tif) {
            picture.result = DecodeResult::failure(DamagedStructure);
            return picture;
        }
        std::uint32_t w = 0, h = 0;
        TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
        if (!dimensionsAllowed(w, h)) {
            picture.result = DecodeResult::failure("TIFF dimensions too large");
            return picture;
        }
        std::uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
        if (!TIFFIsCODECConfigured(compression)) {
            // Refused before anything is sized by the header: libtiff would otherwise fail on
            // each of a huge picture's rows in turn, which takes seconds for a 122-byte file.
            picture.result = DecodeResult::failure("TIFF: compression scheme " +
                                                   std::to_string(compression) +
                                                   " is not supported");
            return picture;
        }
        if (!stripsCanHoldPicture(tif.get(), data.size())) {
            picture.result = DecodeResult::failure("TIFF: the file ends inside the picture");
            return picture;
        }
        std::uint16_t tag = ORIENTATION_TOPLEFT;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &tag);
        const Orientation orientation = orientationFromTag(tag);
        const std::optional<StoredTarget> target = storedTarget(w, h, orientation, request);
        Image image;
        if (!readPicture(tif.get(), image, file.error, target) &&
            !(isOneDimensionalFax(tif.get()) && readFaxWithoutEndOfLines(data, image, target))) {
            picture.result = DecodeResult::failure(file.error);
            return picture;
        }
        const bool swap = orientationSwapsAxes(orientation);
        picture.fullWidth = int(swap ? h : w);
        picture.fullHeight = int(swap ? w : h);
        picture.result = DecodeResult{applyOrientation(std::move(image), orientation), {}, {}};
        return picture;
    } catch (const std::bad_alloc&) {
        picture.result = DecodeResult::failure("TIFF: out of memory");
        return picture;
    }
}

DecodeResult decodeTiff(std::span<const std::uint8_t> data) {
    return decodeTiffReduced(data, {}).result;
}

} // namespace slidora::imaging
