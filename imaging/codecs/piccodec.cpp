/*
 * Writes pictures as JPEG streams with caller-scaled quantisation tables, and reads such streams,
 * bare or embedded in other data, through decodeJpeg. Saving runs from savePic to encodePic, which
 * packs its arguments into a PicJob and has runEncode push the rows through libjpeg into memory;
 * the disk is touched only once the whole stream exists. Errors leave libjpeg by longjmp, so what
 * needs a destructor is kept in encodePic's frame, not in runEncode's. For reading, decodeKqp
 * alternates findEmbeddedJpeg and decodeJpeg until a candidate decodes.
 */
#include "imaging/codecs/piccodec.h"

#include "imaging/codecs/jpegcodec.h"
#include "imaging/codecs/jpegerror.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <system_error>

namespace slidora::imaging {

namespace {

using jpegdetail::ErrorManager;

// The JPEG standard's example tables, Annex K.1 and K.2, in natural order.
constexpr std::array<unsigned, 64> ExampleLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<unsigned, 64> ExampleChrominance = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Input bytes of one 0xAARRGGBB pixel, alpha byte ignored by libjpeg.
constexpr J_COLOR_SPACE NativeXrgb =
    std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// State of one encode, held by encodePic so that its destructor still runs after a longjmp ended
// runEncode. The zeroed cinfo matters: jpeg_destroy_compress skips a struct whose memory manager
// is still null.
struct Compressor {
    jpeg_compress_struct cinfo{};
    ErrorManager err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ~Compressor() {
        jpeg_destroy_compress(&cinfo);
        // jpeg_mem_dest allocates with malloc, so the buffer must go back through free, not
        // delete.
        std::free(buffer);
    }
};

struct PicJob {
    const Image& image;
    int lumFactor;
    int chromFactor;
    int subSampling;
};

// Premultiplies (composites over black); opaque pixels pass unchanged.
void compositeRow(const std::uint32_t* in, std::uint32_t* out, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = in[x];
        const unsigned a = p >> 24;
        if (a == 255) { out[x] = p; continue; }
        // Rounded division: c = 200 at a = 128 gives (25600 + 127) / 255 = 100; a = 0 gives black.
        const auto mul = [a](unsigned c) { return std::uint8_t((c * a + 127) / 255); };
        out[x] = argb(mul((p >> 16) & 0xFF), mul((p >> 8) & 0xFF), mul(p & 0xFF));
    }
}

// Must run after jpeg_set_defaults and jpeg_set_colorspace, which fill in their own tables and
// sampling factors and would overwrite these.
void setTablesAndSampling(jpeg_compress_struct& cinfo, const PicJob& job) {
    const auto lum = picQuantTable(false, job.lumFactor);
    const auto chrom = picQuantTable(true, job.chromFactor);
    // Scale 100 takes the entries as they are; TRUE holds them to the 8-bit range of baseline
    // JPEG.
    jpeg_add_quant_table(&cinfo, 0, lum.data(), 100, TRUE);
    jpeg_add_quant_table(&cinfo, 1, chrom.data(), 100, TRUE);
    const int s = std::clamp(job.subSampling, 0, 2);
    // Factors are relative to chroma's 1 × 1, so subsampling is expressed by raising luma: s = 1
    // gives 2 × 1, s = 2 gives 2 × 2.
    cinfo.comp_info[0].h_samp_factor = s == 0 ? 1 : 2;
    cinfo.comp_info[0].v_samp_factor = s == 2 ? 2 : 1;
    for (int c = 1; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
}

// Drives libjpeg; the only frame with a setjmp (see jpegerror.h).
bool runEncode(Compressor& c, const PicJob& job) {
    jpeg_compress_struct& cinfo = c.cinfo;
    // Set before the first libjpeg call, so that the jump target exists by the time an error can
    // be raised.
    if (setjmp(c.err.jump)) return false;
    cinfo.err = jpegdetail::installErrorManager(c.err);
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &c.buffer, &c.size);
    cinfo.image_width = JDIMENSION(job.image.width);
    cinfo.image_height = JDIMENSION(job.image.height);
    cinfo.input_components = 4;
    cinfo.in_color_space = NativeXrgb;
    // Reads in_color_space, so the input format has to be set before this call.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    setTablesAndSampling(cinfo, job);
    cinfo.optimize_coding = TRUE;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.image_width * 4, 1);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg advances next_scanline as it accepts rows, so it serves as both loop counter and
        // source row. Compositing goes into a scratch row from libjpeg's image pool, leaving the
        // caller's picture unchanged.
        compositeRow(job.image.row(int(cinfo.next_scanline)),
                     reinterpret_cast<std::uint32_t*>(row[0]), job.image.width);
        jpeg_write_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

// Accepts APP0-APP15, DQT, DHT, SOF0-SOF2, COM and DRI as the segment after the start marker; this
// weeds out chance FF D8 FF sequences in other data.
bool plausibleJpegMarker(std::uint8_t m) {
    return (m >= 0xE0 && m <= 0xEF) || m == 0xDB || m == 0xC4 || (m >= 0xC0 && m <= 0xC2) ||
           m == 0xFE || m == 0xDD;
}

constexpr int MaxKqpCandidates = 4;

} // namespace

std::array<unsigned, 64> picQuantTable(bool chrominance, int factor) {
    const unsigned f = unsigned(std::clamp(factor, 0, 255));
    const auto& example = chrominance ? ExampleChrominance : ExampleLuminance;
    std::array<unsigned, 64> table{};
    // Adding 25 rounds to nearest: entry 16 at factor 25 gives 425 / 50 = 8. The lower clamp keeps
    // factor 0 from producing zero divisors; the upper one caps 99 at factor 255, which would be
    // 505.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = std::clamp((example[i] * f + 25) / 50, 1u, 255u);
    return table;
}

std::vector<std::uint8_t> encodePic(const Image& image, int lumFactor, int chromFactor,
                                    int subSampling) {
    if (image.isNull() || image.pixels.size() < std::size_t(image.width) * image.height) return {};
    try {
        auto compressor = std::make_unique<Compressor>();
        if (!runEncode(*compressor, {image, lumFactor, chromFactor, subSampling})) return {};
        // Copies the stream out before the compressor, and the buffer with it, is destroyed on
        // return.
        return {compressor->buffer, compressor->buffer + compressor->size};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

PicSaveResult savePic(const Image& image, const std::string& path, int lumFactor,
                      int chromFactor, int subSampling) {
    const std::vector<std::uint8_t> bytes = encodePic(image, lumFactor, chromFactor, subSampling);
    if (bytes.empty()) return {"cannot encode the picture"};
    const std::string partial = path + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes what is still buffered, so a late write error shows in the check below
        // and not after the rename.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return {"cannot write " + path};
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        return {"cannot write " + path};
    }
    return {};
}

DecodedPicture decodePic(std::span<const std::uint8_t> data, const DecodeRequest& request) {
    DecodedPicture picture = decodeJpeg(data, request);
    picture.format = ImageFormat::Pic;
    return picture;
}

std::size_t findEmbeddedJpeg(std::span<const std::uint8_t> data, std::size_t from) {
    // Four bytes are needed for a match, so a start in the last three bytes is not reported.
    for (std::size_t i = from; i + 3 < data.size(); ++i) {
        if (data[i] == 0xFF && data[i + 1] == 0xD8 && data[i + 2] == 0xFF &&
            plausibleJpegMarker(data[i + 3]))
            return i;
    }
    return data.size();
}

DecodedPicture decodeKqp(std::span<const std::uint8_t> data, const DecodeRequest& request) {
    DecodedPicture first;
    std::size_t at = findEmbeddedJpeg(data);
    for (int tries = 0; at < data.size() && tries < MaxKqpCandidates; ++tries) {
        DecodedPicture picture = decodeJpeg(data.subspan(at), request);
        picture.format = ImageFormat::Kqp;
        if (picture.ok()) return picture;
        // The first candidate's error is the one reported if the later ones fail too.
        if (tries == 0) first = std::move(picture);
        // Resumes one byte on, not after the failed stream, whose end is unknown; a JPEG nested
        // inside it can therefore be the next candidate.
        at = findEmbeddedJpeg(data, at + 1);
    }
    // The error is still empty here when the search found no candidate at all.
    if (first.result.error.empty()) first.result = DecodeResult::failure("no JPEG stream inside");
    first.format = ImageFormat::Kqp;
    return first;
}

} // namespace slidora::imaging
