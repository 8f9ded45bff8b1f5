#include "imaging/codecs/pngcodec.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace slidora::imaging {

namespace {

struct PngSource {
    std::span<const std::uint8_t> data;
    std::size_t position = 0;
    char message[256] = {};
};

void readFromSpan(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->data.size() - src->position < length) png_error(png, "PNG data is truncated");
    std::memcpy(out, src->data.data() + src->position, length);
    src->position += length;
}

[[noreturn]] void keepError(png_structp png, png_const_charp message) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->message, sizeof src->message, "PNG: %s", message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Owns libpng's structures for every way out, including a longjmp out of libpng.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Converts whatever the file holds to 8-bit samples in the byte order of 0xAARRGGBB.
void requestArgb(png_structp png, png_infop info) {
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(png);
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// Drives libpng; the only frame with a setjmp. Objects with destructors live in the caller:
// a longjmp skips this frame's.
bool runDecode(PngReader& r, PngSource& src, Image& image, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &src, readFromSpan);
    png_set_user_limits(r.png, MaxImageDimension, MaxImageDimension);
    png_read_info(r.png, r.info);
    const png_uint_32 w = png_get_image_width(r.png, r.info);
    const png_uint_32 h = png_get_image_height(r.png, r.info);
    if (!dimensionsAllowed(w, h)) png_error(r.png, "dimensions too large");
    requestArgb(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != std::size_t(w) * 4) png_error(r.png, "unexpected row layout");
    image = Image(int(w), int(h));
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(image.row(int(y)));
    png_read_image(r.png, rows.data());
    return true;
}

} // namespace

bool isPngStart(std::span<const std::uint8_t> data) {
    return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
}

DecodeResult decodePng(std::span<const std::uint8_t> data) {
    if (!isPngStart(data)) return DecodeResult::failure("not a PNG file");
    PngSource src{data};
    PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, keepError, ignoreWarning);
    if (reader.png) reader.info = png_create_info_struct(reader.png);
    if (!reader.png || !reader.info) return DecodeResult::failure("PNG: out of memory");
    DecodeResult result;
    std::vector<png_bytep> rows;
    try {
        if (!runDecode(reader, src, result.image, rows)) return DecodeResult::failure(src.message);
    } catch (const std::bad_alloc&) {
        return DecodeResult::failure("PNG: out of memory");
    }
    return result;
}

} // namespace slidora::imaging
