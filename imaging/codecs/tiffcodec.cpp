#include "imaging/codecs/tiffcodec.h"

#include "imaging/codecs/orientation.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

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

// Reads the stored rows top-down as they are, leaving the orientation to applyOrientation:
// libtiff's RGBA reader only flips and treats the four transposed orientations as plain.
bool readStoredRows(TIFF* tif, Image& image, std::string& error) {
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
    image = Image(int(rgba.width), int(rgba.height), 0);
    if (!TIFFRGBAImageGet(&rgba, image.pixels.data(), rgba.width, rgba.height)) {
        if (error.empty()) error = "TIFF: cannot read the picture";
        return false;
    }
    std::transform(image.pixels.begin(), image.pixels.end(), image.pixels.begin(), argbFromTiff);
    return true;
}

} // namespace

bool isTiffStart(std::span<const std::uint8_t> data) {
    if (data.size() < 4) return false;
    return (data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
           (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42) ||
           (data[0] == 'I' && data[1] == 'I' && data[2] == 43 && data[3] == 0) ||
           (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 43);
}

DecodeResult decodeTiff(std::span<const std::uint8_t> data) {
    if (!isTiffStart(data)) return DecodeResult::failure("not a TIFF file");
    MemoryFile file;
    file.data = data;
    try {
        auto tif = openMemory(file);
        if (!tif) return DecodeResult::failure(file.error.empty() ? "TIFF: cannot open" : file.error);
        std::uint32_t w = 0, h = 0;
        TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
        if (!dimensionsAllowed(w, h)) return DecodeResult::failure("TIFF dimensions too large");
        std::uint16_t orientation = ORIENTATION_TOPLEFT;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
        DecodeResult result;
        if (!readStoredRows(tif.get(), result.image, file.error))
            return DecodeResult::failure(file.error);
        result.image = applyOrientation(std::move(result.image), orientationFromTag(orientation));
        return result;
    } catch (const std::bad_alloc&) {
        return DecodeResult::failure("TIFF: out of memory");
    }
}

} // namespace slidora::imaging
