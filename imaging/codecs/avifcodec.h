#pragma once
// AVIF decoding over libavif (AV1 pictures in a HEIF container, as recent phones and the web
// store them). Pure functions, no state of ours shared between calls: callable from any thread.

#include "imaging/codecs/image.h"

#include <cstdint>
#include <span>

namespace slidora::imaging {

/// Decodes the primary picture of an AVIF file (the first frame of an AVIF sequence) upright, to
/// non-premultiplied ARGB with 8 bits a sample: the clean aperture crop, then the irot turn and
/// the imir mirror of the container are applied, as HEIF orders them. An EXIF orientation the
/// file may also carry is not read: in HEIF it only repeats irot/imir, and turning by both would
/// turn twice. Errors as data: a picture beyond dimensionsAllowed() is refused before its pixels
/// are decoded (libavif's own size limits are set to ours), and so is a damaged or truncated file.
DecodeResult decodeAvif(std::span<const std::uint8_t> data);

} // namespace slidora::imaging
