#pragma once
// JPEG (JFIF, JIF, EXIF; also the PIC format, which is a JPEG stream) decoding over libjpeg.
// Pure functions, no shared state: callable from any thread.

#include "imaging/codecs/imagedecoder.h"

#include <cstdint>
#include <span>

namespace slidora::imaging {

/// Progressive files with more scans than this are refused: each scan costs a pass over the
/// whole picture, so a small file could otherwise keep a decoder busy for minutes.
constexpr int MaxJpegScans = 256;

/// True when `data` starts like a JPEG stream (SOI followed by another marker: FF D8 FF).
bool isJpegStart(std::span<const std::uint8_t> data);

/// Decodes a JPEG stream upright: the EXIF orientation of its APP1 segment is applied, and
/// fullWidth × fullHeight is the upright size of the whole picture. With a cover box in
/// `request`, decodes reduced in the DCT domain at the smallest of the scales 1/8, 2/8 .. 8/8
/// whose unrounded result keeps width ≥ min(fullWidth, coverWidth) and height ≥ min(fullHeight,
/// coverHeight) (the box compared upright, so a turned photo gets the sides it needs), using
/// the fast integer DCT. CMYK files (inverted, as Adobe writes them) decode to RGB. Errors as
/// data: dimensions beyond dimensionsAllowed() are refused before any pixel is allocated, a
/// file that ends inside the picture is an error, and so are more than MaxJpegScans scans.
DecodedPicture decodeJpeg(std::span<const std::uint8_t> data, const DecodeRequest& request = {});

} // namespace slidora::imaging
