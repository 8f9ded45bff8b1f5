#pragma once
// WebP decoding over libwebp (lossy, lossless, alpha, and the first frame of an animation).
// Pure functions, no shared state: callable from any thread.

#include "imaging/codecs/imagedecoder.h"

#include <cstdint>
#include <span>

namespace slidora::imaging {

/// True when `data` starts with a RIFF header of form type "WEBP".
bool isWebpStart(std::span<const std::uint8_t> data);

/// Decodes a WebP file upright to non-premultiplied ARGB: the orientation tag of its EXIF chunk
/// is applied (a missing or malformed one counts as upright), and fullWidth × fullHeight is the
/// upright size of the whole picture. With a cover box in `request`, a still picture is decoded
/// straight to coverSize() by libwebp's scaler; an animation gives its first frame whole, for
/// the caller to area-filter. Errors as data: a canvas beyond dimensionsAllowed() is refused
/// before any pixel is allocated, and so is a damaged or truncated file.
DecodedPicture decodeWebp(std::span<const std::uint8_t> data, const DecodeRequest& request = {});

} // namespace slidora::imaging
