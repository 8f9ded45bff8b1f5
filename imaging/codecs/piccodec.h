#pragma once
// The PIC format (the photo control's own "SaveImage" format) and KQP files.
//
// A PIC file is a baseline JPEG/JFIF stream, so any JPEG reader opens it. Its quantisation
// tables are the JPEG standard's example tables (Annex K, K.1 luminance and K.2
// chrominance) scaled by a factor 0-255, where a smaller factor means finer steps, higher
// quality and a larger file:
//
//     entry = clamp((example entry × factor + 25) / 50, 1, 255)     (integer division)
//
// so factor 50 gives the example tables themselves, factor 0 gives all-ones tables (the
// finest JPEG can express), and every entry grows monotonically with the factor. The chroma
// sub-sampling follows the photo control's numbering: 0 = "1/1/1" 4:4:4, 1 = "2/1/1" 4:2:2,
// 2 = "4/1/1" 4:2:0.
//
// A KQP file is read by content: the JPEG stream inside it is found and decoded.
// Pure functions, callable from any thread.

#include "imaging/codecs/imagedecoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace slidora::imaging {

enum class PicSubSampling {
    Full444 = 0,       ///< "1/1/1": chroma at full resolution
    Horizontal422 = 1, ///< "2/1/1": chroma halved across
    Both420 = 2,       ///< "4/1/1": chroma halved across and down
};

/// The quantisation table (natural order, not zig-zag) for `factor` (clamped to 0-255).
std::array<unsigned, 64> picQuantTable(bool chrominance, int factor);

/// Encodes `image` as a PIC stream. Factors are clamped to 0-255 and `subSampling` to 0-2.
/// Alpha is composited over black (as a 32-bit RGB view of the picture shows it). Returns an
/// empty vector only for a null image or when the encoder fails (out of memory).
std::vector<std::uint8_t> encodePic(const Image& image, int lumFactor, int chromFactor,
                                    int subSampling);

/// Errors as data: `error` is empty on success.
struct PicSaveResult {
    std::string error;
    bool ok() const { return error.empty(); }
};

/// Encodes and writes a PIC file. Written to a temporary name beside `path` and renamed, so
/// a failure never leaves a partial file under `path` (an existing file there is replaced).
PicSaveResult savePic(const Image& image, const std::string& path, int lumFactor,
                      int chromFactor, int subSampling);

/// Decodes a PIC stream (a JPEG stream; see decodeJpeg), reporting ImageFormat::Pic.
DecodedPicture decodePic(std::span<const std::uint8_t> data, const DecodeRequest& request = {});

/// Offset of the first plausible JPEG stream at or after `from` (FF D8 FF followed by a
/// marker a JPEG can start with), or `data.size()` when there is none.
std::size_t findEmbeddedJpeg(std::span<const std::uint8_t> data, std::size_t from = 0);

/// Decodes a KQP file: the first embedded JPEG stream (of at most a few candidates) that
/// decodes, reporting ImageFormat::Kqp.
DecodedPicture decodeKqp(std::span<const std::uint8_t> data, const DecodeRequest& request = {});

} // namespace slidora::imaging
