#pragma once
// PNG decoding over libpng, straight into ARGB rows. Pure functions, callable from any thread.

#include "imaging/codecs/image.h"

#include <cstdint>
#include <span>

namespace slidora::imaging {

/// True when `data` starts with the eight-byte PNG signature.
bool isPngStart(std::span<const std::uint8_t> data);

/// Decodes every PNG colour type and depth (palette, grey, 16-bit samples cut to their high
/// byte, tRNS transparency, alpha, Adam7 interlacing) to non-premultiplied ARGB. Errors as
/// data, libpng's included: a header beyond dimensionsAllowed() is refused before the pixels
/// are allocated, and a file that ends inside the picture data or fails a CRC is an error.
DecodeResult decodePng(std::span<const std::uint8_t> data);

} // namespace slidora::imaging
