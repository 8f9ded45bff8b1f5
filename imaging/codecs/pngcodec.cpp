#include "imaging/codecs/pngcodec.h"

#include "imaging/codecs/scale.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace slidora::imaging {

namespace {

struct PngSource {
    std::span<const std::uint8_t> data;
    std::size_t position = 0;
    char message[256] = {};
    bool endOfData = false; ///< the data ended before libpng had what it needed
};

void readFromSpan(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->data.size() - src->position < length) {
        src->endOfData = true;
        png_error(png, "PNG data is truncated");
    }
    std::memcpy(out, src->data.data() + src->position, length);
    src->position += length;
}

[[noreturn]] void keepError(png_structp png, png_const_charp message) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->message, sizeof src->message, "PNG: %s", message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// libpng allocates (and clears) a text, sPLT, pCAL or sCAL chunk's buffer at the length its
// header claims, before reading a byte of it: a 57-byte file claiming a 1 GiB comment costs
// 1 GiB. None of those chunks changes the pixels, so every ancillary chunk but tRNS is
// skipped unread (a negative count means "all known chunks except IHDR, PLTE, tRNS, IDAT
// and IEND"), and what libpng may still allocate for a chunk is capped.
constexpr png_alloc_size_t MaxPngChunkAllocation = 1 << 20;

void skipUnusedChunks(png_structp png) {
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png, MaxPngChunkAllocation);
}

// Deflate cannot pack more than 1032 bytes into one (a 258-byte match in two bits), so a file
// whose remaining bytes cannot hold the rows its header announces is refused before the
// picture is allocated: a small file never costs more than about a thousand times its size.
constexpr std::uint64_t MaxDeflateRatio = 1032;

bool dataCanHoldRows(png_structp png, png_infop info, const PngSource& src) {
    const std::uint64_t rawBytes =
        std::uint64_t(png_get_image_height(png, info)) * (png_get_rowbytes(png, info) + 1);
    const std::uint64_t remaining = src.data.size() - src.position;
    return remaining * MaxDeflateRatio >= rawBytes;
}

constexpr std::size_t IdatReadBytes = 4096;

// Owns libpng's structures for every way out, including a longjmp out of libpng.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Converts whatever the file holds to 8-bit samples in the byte order of 0xAARRGGBB; returns
// the number of passes the rows come in.
int requestArgb(png_structp png, png_infop info) {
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
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return passes;
}

// What one decode makes. Everything with a destructor lives here, in the caller's frame: a
// longjmp out of runDecode skips that frame's destructors.
struct PngJob {
    DecodeRequest request;
    Image image;
    std::optional<AreaRowScaler> scaler; ///< set when rows stream into the area filter
    std::vector<std::uint32_t> row;
    PictureSize full;
    int rowsRead = 0; ///< rows libpng handed over (over all passes of an interlaced file)
};

bool opaqueArgb(png_structp png, png_infop info) {
    return !(png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) &&
           !png_get_valid(png, info, PNG_INFO_tRNS);
}

// A reduced decode of a progressive (non-interlaced) file hands each row to the area filter as
// libpng yields it, so the full picture is never held; Adam7 needs every pass first.
void streamRows(png_structp png, png_infop info, PngJob& job, PictureSize target) {
    job.scaler.emplace(job.full.width, job.full.height, target.width, target.height,
                       AreaRowScaler::RowOrder::TopDown, opaqueArgb(png, info), job.request.filter);
    job.row.resize(std::size_t(job.full.width));
    for (int y = 0; y < job.full.height; ++y, ++job.rowsRead) {
        png_read_row(png, reinterpret_cast<png_bytep>(job.row.data()), nullptr);
        job.scaler->addRow(job.row.data());
    }
}

// Grey until read, so that a file cut short shows grey where its picture is missing.
void readWhole(png_structp png, PngJob& job, int passes) {
    job.image = Image(job.full.width, job.full.height, MissingPartFill);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < job.full.height; ++y, ++job.rowsRead)
            png_read_row(png, reinterpret_cast<png_bytep>(job.image.row(y)), nullptr);
}

// Makes what a file cut short holds the picture: the rows still missing go to the area
// filter as grey. False when it ended before any row.
bool keepWhatWasRead(PngJob& job) {
    if (job.rowsRead == 0) return false;
    if (job.scaler) {
        std::fill(job.row.begin(), job.row.end(), MissingPartFill);
        for (int y = job.rowsRead; y < job.full.height; ++y) job.scaler->addRow(job.row.data());
    }
    return true;
}

// Drives libpng; the only frame with a setjmp.
bool runDecode(PngReader& r, PngSource& src, PngJob& job) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &src, readFromSpan);
    png_set_user_limits(r.png, MaxImageDimension, MaxImageDimension);
    skipUnusedChunks(r.png);
    // Every chunk's CRC is still checked, and a file cut short is still an error; the zlib
    // stream's Adler-32 only adds a second checksum over the same bytes, a full pass a
    // picture shown on screen has no need of.
    png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    // Picture data is read this much at a time: of a file cut short, the rows in the last
    // read that fails are lost.
    png_set_compression_buffer_size(r.png, IdatReadBytes);
    png_read_info(r.png, r.info);
    const png_uint_32 w = png_get_image_width(r.png, r.info);
    const png_uint_32 h = png_get_image_height(r.png, r.info);
    if (!dimensionsAllowed(w, h)) png_error(r.png, "dimensions too large");
    if (!dataCanHoldRows(r.png, r.info, src)) png_error(r.png, "PNG data is truncated");
    const bool interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
    const int passes = requestArgb(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != std::size_t(w) * 4) png_error(r.png, "unexpected row layout");
    job.full = {int(w), int(h)};
    const PictureSize target = coverSize(int(w), int(h), job.request);
    if (!interlaced && (target.width != int(w) || target.height != int(h)))
        streamRows(r.png, r.info, job, target);
    else
        readWhole(r.png, job, passes);
    return true;
}

DecodedPicture decodeWithLibpng(std::span<const std::uint8_t> data, const DecodeRequest& request) {
    DecodedPicture picture;
    picture.format = ImageFormat::Png;
    if (!isPngStart(data)) {
        picture.result = DecodeResult::failure("not a PNG file");
        return picture;
    }
    PngSource src{data};
    PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, keepError, ignoreWarning);
    if (reader.png) reader.info = png_create_info_struct(reader.png);
    if (!reader.png || !reader.info) {
        picture.result = DecodeResult::failure("PNG: out of memory");
        return picture;
    }
    PngJob job;
    job.request = request;
    try {
        if (!runDecode(reader, src, job)) {
            if (!src.endOfData || !keepWhatWasRead(job)) {
                picture.result = DecodeResult::failure(src.message);
                return picture;
            }
            picture.result.notice = IncompleteFileNotice;
        }
    } catch (const std::bad_alloc&) {
        picture.result = DecodeResult::failure("PNG: out of memory");
        return picture;
    }
    picture.fullWidth = job.full.width;
    picture.fullHeight = job.full.height;
    picture.result.image = job.scaler ? job.scaler->take() : std::move(job.image);
    return picture;
}

} // namespace

bool isPngStart(std::span<const std::uint8_t> data) {
    return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
}

DecodeResult decodePng(std::span<const std::uint8_t> data) {
    return decodeWithLibpng(data, {}).result;
}

DecodedPicture decodePngReduced(std::span<const std::uint8_t> data, const DecodeRequest& request) {
    return decodeWithLibpng(data, request);
}

} // namespace slidora::imaging
