#pragma once
// PNG decoding over libpng, straight into ARGB rows. Pure functions, callable from any thread.

#include "imaging/codecs/imagedecoder.h"

#include <cstdint>
#include <span>

namespace slidora::imaging {

/// True when `data` starts with the eight-byte PNG signature.
bool isPngStart(std::span<const std::uint8_t> data);

/// Decodes every PNG colour type and depth (palette, grey, 16-bit samples cut to their high
/// byte, tRNS transparency, alpha, Adam7 interlacing) to non-premultiplied ARGB. Errors as
/// data, libpng's included: a header beyond dimensionsAllowed(), or one announcing more rows
/// than the rest of the file can hold at Deflate's best ratio, is refused before the pixels
/// are allocated; a file that ends inside the picture data or fails a chunk CRC is an error
/// (the zlib Adler-32 is not checked). Ancillary chunks other than tRNS are skipped unread.
DecodeResult decodePng(std::span<const std::uint8_t> data);

/// decodePng reduced to coverSize() of the picture when `request` has a box: the rows of a
/// non-interlaced file go through the area filter as they are decoded, so the full picture is
/// never held (an interlaced file comes back whole, for the caller to reduce). fullWidth ×
/// fullHeight is the picture's size.
DecodedPicture decodePngReduced(std::span<const std::uint8_t> data, const DecodeRequest& request);

} // namespace slidora::imaging
