#pragma once
// TIFF decoding over libtiff, read from memory so it works on any byte span (and is
// fuzzable). Pure functions; libtiff's messages go to per-handle handlers, so no global state.

#include "imaging/codecs/imagedecoder.h"

#include <cstdint>
#include <span>

namespace slidora::imaging {

/// True when `data` starts with a TIFF byte-order mark and the magic 42 ("II*\0", "MM\0*").
bool isTiffStart(std::span<const std::uint8_t> data);

/// Decodes the first picture of a TIFF file, upright by its orientation tag, to
/// non-premultiplied ARGB: odd, deep, signed and floating-point samples, 16-bit CMYK and CIE
/// L*a*b* through our own conversion (tiffsamples.h), every other colour model, depth and
/// compression libtiff supports through its RGBA reader. A header beyond dimensionsAllowed()
/// is refused before allocating, and so is a file whose strips cannot hold the picture its
/// header announces (for compressions with a known bound); any libtiff error (truncated
/// strips included) is an error, told in our words rather than libtiff's. A one-dimensional
/// Group 3 fax that fails is read again as coded without end-of-line codes, which some fax
/// programs write under that label.
DecodeResult decodeTiff(std::span<const std::uint8_t> data);

/// decodeTiff reduced to coverSize() of the upright picture when `request` has a box and the
/// file holds its picture in several strips or tile rows: those go through libtiff's RGBA
/// reader one at a time, straight into the area filter, so the full picture is never held.
/// A single strip of plain 8-bit grey or RGB is read a scanline at a time the same way.
/// Other files come back whole, for the caller to reduce. fullWidth × fullHeight is the
/// upright picture's size.
DecodedPicture decodeTiffReduced(std::span<const std::uint8_t> data, const DecodeRequest& request);

} // namespace slidora::imaging
