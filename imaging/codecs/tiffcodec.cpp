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
    std::string error;
};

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

int keepError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* f = static_cast<MemoryFile*>(user);
    if (f->error.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        f->error = std::string("TIFF: ") + text;
    }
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

std::unique_ptr<TIFF, TiffCloser> openMemory(MemoryFile& file) {
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), MaxTiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepError, &file);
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
bool streamStoredRows(TIFFRGBAImage& rgba, TIFF* tif, PictureSize target, Image& image) {
    const std::uint32_t band = rowsPerBlock(tif, rgba.height);
    AreaRowScaler scaler(int(rgba.width), int(rgba.height), target.width, target.height,
                         AreaRowScaler::RowOrder::TopDown, rgba.alpha == 0);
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

// Reads the stored rows top-down as they are, leaving the orientation to applyOrientation:
// libtiff's RGBA reader only flips and treats the four transposed orientations as plain.
// With a `target` (in stored axes) the rows stream into the area filter when the file is
// stored in several strips or tile rows.
bool readStoredRows(TIFF* tif, Image& image, std::string& error, std::optional<PictureSize> target) {
    char message[1024] = {};
    TIFFRGBAImage rgba{};
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&rgba, tif, 1, message)) {
        error = std::string("TIFF: ") + message;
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
        if (error.empty()) error = "TIFF: cannot read the picture";
        return false;
    }
    image = Image(int(rgba.width), int(rgba.height), 0);
    if (!TIFFRGBAImageGet(&rgba, image.pixels.data(), rgba.width, rgba.height)) {
        if (error.empty()) error = "TIFF: cannot read the picture";
        return false;
    }
    std::transform(image.pixels.begin(), image.pixels.end(), image.pixels.begin(), argbFromTiff);
    return true;
}

// The size to reduce the stored picture to, in stored axes; nothing when the whole is needed.
std::optional<PictureSize> storedTarget(std::uint32_t w, std::uint32_t h, Orientation orientation,
                                        const DecodeRequest& request) {
    const bool swap = orientationSwapsAxes(orientation);
    const int uprightW = int(swap ? h : w), uprightH = int(swap ? w : h);
    const PictureSize upright = coverSize(uprightW, uprightH, request);
    if (upright.width == uprightW && upright.height == uprightH) return std::nullopt;
    return swap ? PictureSize{upright.height, upright.width} : upright;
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
            picture.result = DecodeResult::failure(file.error.empty() ? "TIFF: cannot open" : file.error);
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
        Image image;
        const bool read = tiffdetail::needsSampleReader(tif.get())
                              ? tiffdetail::readSampledPicture(tif.get(), image, file.error)
                              : readStoredRows(tif.get(), image, file.error, storedTarget(w, h, orientation, request));
        if (!read) {
            picture.result = DecodeResult::failure(file.error);
            return picture;
        }
        const bool swap = orientationSwapsAxes(orientation);
        picture.fullWidth = int(swap ? h : w);
        picture.fullHeight = int(swap ? w : h);
        picture.result = DecodeResult{applyOrientation(std::move(image), orientation), {}};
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
