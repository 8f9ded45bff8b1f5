#include "imaging/codecs/jpegcodec.h"

#include "imaging/codecs/jpegerror.h"
#include "imaging/codecs/orientation.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>

namespace slidora::imaging {

namespace {

using jpegdetail::ErrorManager;

// The byte order of 0xAARRGGBB in memory, so libjpeg writes straight into Image rows.
constexpr J_COLOR_SPACE NativeArgb =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

void limitScans(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MaxJpegScans)
        jpegdetail::failWith(cinfo, "JPEG has too many scans");
}

// Owns the libjpeg state; destroying a never-created (zeroed) struct is harmless.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    jpeg_progress_mgr progress{};
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
};

struct JpegJob {
    std::span<const std::uint8_t> data;
    DecodeRequest request;
    Orientation orientation = Orientation::TopLeft;
    int storedWidth = 0;
    int storedHeight = 0;
    Image image;
};

Orientation orientationOf(jpeg_decompress_struct& cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1) continue;
        const Orientation o = exifOrientation({m->data, m->data_length});
        if (o != Orientation::TopLeft) return o;
    }
    return Orientation::TopLeft;
}

// Picks the smallest n/8 whose output still covers the box, compared in stored axes. The
// scaled size must cover the box before libjpeg rounds it up: a 5-pixel side at 7/8 rounds to
// 5 pixels but is resampled, so a picture the box keeps whole decodes at 8/8.
void chooseScale(jpeg_decompress_struct& cinfo, const JpegJob& job) {
    const DecodeRequest& r = job.request;
    if (r.coverWidth <= 0 || r.coverHeight <= 0) return;
    const bool swap = orientationSwapsAxes(job.orientation);
    const std::uint64_t needW = std::min<unsigned>(cinfo.image_width, swap ? r.coverHeight : r.coverWidth);
    const std::uint64_t needH = std::min<unsigned>(cinfo.image_height, swap ? r.coverWidth : r.coverHeight);
    unsigned n = 1;
    while (n < 8 && (std::uint64_t(cinfo.image_width) * n < needW * 8 ||
                     std::uint64_t(cinfo.image_height) * n < needH * 8))
        ++n;
    cinfo.scale_num = n;
    cinfo.scale_denom = 8;
    if (n < 8) cinfo.dct_method = JDCT_IFAST;
}

// Rows past the end of a file cut short are filled at once: libjpeg would decode grey for
// them block by block, which takes seconds for a large picture announced by a small file.
// libjpeg reads a row of blocks ahead of the rows it hands out, so the rows up to two rows of
// blocks past where the data ended are still taken from it.
bool stopAtEndOfData(jpeg_decompress_struct& cinfo, const ErrorManager& err, bool dataEndedBeforeRows,
                     Image& image) {
    const unsigned blockRows = unsigned(cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size);
    if (!err.endOfData || dataEndedBeforeRows || cinfo.output_scanline < err.endOfDataRow + 2 * blockRows)
        return false;
    for (unsigned y = cinfo.output_scanline; y < cinfo.output_height; ++y)
        std::fill_n(image.row(int(y)), image.width, MissingPartFill);
    return true;
}

// A progressive or multi-scan file is read whole before the first row comes out: when it
// ended early, its rows are still decoded from the scans that arrived.
void readArgbRows(jpeg_decompress_struct& cinfo, const ErrorManager& err, bool dataEndedBeforeRows, Image& image) {
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        const unsigned first = cinfo.output_scanline;
        const unsigned count = std::min<unsigned>(16, cinfo.output_height - first);
        for (unsigned i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(image.row(int(first + i)));
        jpeg_read_scanlines(&cinfo, rows, count);
        if (stopAtEndOfData(cinfo, err, dataEndedBeforeRows, image)) return;
    }
}

// Adobe applications store CMYK inverted; that is what such files hold in practice.
void readCmykRows(jpeg_decompress_struct& cinfo, const ErrorManager& err, bool dataEndedBeforeRows, Image& image) {
    JSAMPARRAY buffer = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                   JPOOL_IMAGE, cinfo.output_width * 4, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, buffer, 1);
        const JSAMPLE* s = buffer[0];
        std::uint32_t* out = image.row(y);
        for (unsigned x = 0; x < cinfo.output_width; ++x, s += 4) {
            const unsigned k = s[3];
            out[x] = argb(std::uint8_t(s[0] * k / 255), std::uint8_t(s[1] * k / 255),
                          std::uint8_t(s[2] * k / 255));
        }
        if (stopAtEndOfData(cinfo, err, dataEndedBeforeRows, image)) return;
    }
}

// Huffman coding spends at least one bit on every 8 × 8 block of every component (its DC
// difference), so a file with fewer bits than blocks ends inside the picture. Checked before
// libjpeg allocates a progressive file's coefficients (two bytes a sample, cleared) and we the
// picture: a small file claiming a huge one costs nothing. Arithmetic coding has no such bound.
bool dataCanHoldBlocks(const jpeg_decompress_struct& cinfo, std::size_t bytes) {
    if (cinfo.arith_code) return true;
    std::uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c)
        blocks += std::uint64_t(cinfo.comp_info[c].width_in_blocks) * cinfo.comp_info[c].height_in_blocks;
    return std::uint64_t(bytes) * 8 >= blocks;
}

// Drives libjpeg; the only function with a setjmp. Keep C++ objects with destructors out of
// this frame: a longjmp skips them.
bool runDecode(Decompressor& d, JpegJob& job) {
    jpeg_decompress_struct& cinfo = d.cinfo;
    if (setjmp(d.err.jump)) return false;
    cinfo.err = jpegdetail::installErrorManager(d.err);
    jpeg_create_decompress(&cinfo);
    d.progress.progress_monitor = limitScans;
    cinfo.progress = &d.progress;
    jpeg_mem_src(&cinfo, job.data.data(), static_cast<unsigned long>(job.data.size()));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    if (!dimensionsAllowed(cinfo.image_width, cinfo.image_height))
        jpegdetail::failWith(reinterpret_cast<j_common_ptr>(&cinfo), "JPEG dimensions too large");
    if (!dataCanHoldBlocks(cinfo, job.data.size()))
        jpegdetail::failWith(reinterpret_cast<j_common_ptr>(&cinfo), "JPEG data is truncated");
    job.storedWidth = int(cinfo.image_width);
    job.storedHeight = int(cinfo.image_height);
    job.orientation = orientationOf(cinfo);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : NativeArgb;
    chooseScale(cinfo, job);
    jpeg_start_decompress(&cinfo);
    const bool dataEndedBeforeRows = d.err.endOfData;
    job.image = Image(int(cinfo.output_width), int(cinfo.output_height));
    if (cmyk) readCmykRows(cinfo, d.err, dataEndedBeforeRows, job.image);
    else readArgbRows(cinfo, d.err, dataEndedBeforeRows, job.image);
    return true;
}

} // namespace

bool isJpegStart(std::span<const std::uint8_t> data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

DecodedPicture decodeJpeg(std::span<const std::uint8_t> data, const DecodeRequest& request) {
    DecodedPicture out;
    out.format = ImageFormat::Jpeg;
    if (!isJpegStart(data)) {
        out.result = DecodeResult::failure("not a JPEG stream");
        return out;
    }
    JpegJob job;
    job.data = data;
    job.request = request;
    bool cutShort = false;
    try {
        auto decompressor = std::make_unique<Decompressor>();
        if (!runDecode(*decompressor, job)) {
            out.result = DecodeResult::failure(decompressor->err.message);
            return out;
        }
        cutShort = decompressor->err.endOfData;
    } catch (const std::bad_alloc&) {
        out.result = DecodeResult::failure("JPEG: out of memory");
        return out;
    }
    const bool swap = orientationSwapsAxes(job.orientation);
    out.fullWidth = swap ? job.storedHeight : job.storedWidth;
    out.fullHeight = swap ? job.storedWidth : job.storedHeight;
    out.result.image = applyOrientation(std::move(job.image), job.orientation);
    if (cutShort) out.result.notice = IncompleteFileNotice;
    return out;
}

} // namespace slidora::imaging
