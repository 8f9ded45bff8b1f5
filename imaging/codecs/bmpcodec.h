#pragma once
// Windows and OS/2 bitmaps (BMP files and packed DIBs): our own decoder and a 24-bit encoder.
// No toolkit, no shared state: every function is safe to call from any thread.
//
// Read: BITMAPCOREHEADER (OS/2 1.x), OS/2 2.x, BITMAPINFOHEADER and its V2-V5 extensions;
// 1, 2, 4 and 8-bit palettes, 16-bit (5-5-5 or bit fields), 24-bit, 32-bit (fixed or bit
// fields), RLE8 and RLE4 with delta, end-of-line and end-of-bitmap codes; bottom-up and
// top-down rows. Embedded JPEG/PNG and OS/2 Huffman/RLE24 compressions are refused.
//
// Bad input: the decoders never read out of bounds and allocate the picture only after the
// size passed dimensionsAllowed() and, for uncompressed pixels, after the data was found to
// hold every row. A truncated header, palette or pixel area is a decode error; nothing is
// half-decoded. The last row may lack its padding bytes (some writers stop at the pixels).
// An RLE stream may end without end-of-bitmap once it has reached the last row.
//
// Alpha: 32-bit and 16-bit pixels carry alpha only when an alpha mask says so (bit fields,
// or a V3+ header); if every alpha value then is zero the writer did not use the channel and
// the picture is opaque. Pixels that an RLE stream skips (delta, early end of line or of the
// bitmap) are transparent black.

#include "imaging/codecs/image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace slidora::imaging {

/// A BMP file: BITMAPFILEHEADER ("BM") followed by a DIB.
DecodeResult decodeBmp(std::span<const std::uint8_t> data);

/// A packed DIB (bitmap header, colour table, pixels, no file header). Data starting with
/// "BM" and a plausible file header is read as a BMP file, since .dib files usually have one.
DecodeResult decodeDib(std::span<const std::uint8_t> data);

/// Packed DIB of the picture: BITMAPINFOHEADER, no colour table, 24-bit bottom-up rows padded
/// to 4 bytes. Alpha is dropped (colour channels kept as they are). Empty for a null image.
std::vector<std::uint8_t> encodePackedDib(const Image& image);

/// The same DIB behind a 14-byte BITMAPFILEHEADER: a complete .bmp file.
std::vector<std::uint8_t> encodeBmpFile(const Image& image);

} // namespace slidora::imaging
