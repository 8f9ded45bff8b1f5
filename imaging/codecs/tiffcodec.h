#pragma once
// TIFF decoding over libtiff, read from memory so it works on any byte span (and is
// fuzzable). Pure functions; libtiff's messages go to per-handle handlers, so no global state.

#include "imaging/codecs/image.h"

#include <cstdint>
#include <span>

namespace slidora::imaging {

/// True when `data` starts with a TIFF byte-order mark and the magic 42 ("II*\0", "MM\0*").
bool isTiffStart(std::span<const std::uint8_t> data);

/// Decodes the first picture of a TIFF file through libtiff's RGBA reader (every colour
/// model, depth and compression libtiff supports), upright by its orientation tag, to
/// non-premultiplied ARGB. A header beyond dimensionsAllowed() is refused before allocating;
/// any libtiff error (truncated strips included) is an error.
DecodeResult decodeTiff(std::span<const std::uint8_t> data);

} // namespace slidora::imaging
