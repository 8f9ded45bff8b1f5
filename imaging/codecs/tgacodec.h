#pragma once
// Truevision TGA pictures: our own decoder. No toolkit, no shared state: safe from any thread.
//
// Read: image types 1, 2, 3 (colour-mapped, true-colour, grey) and their RLE forms 9, 10, 11;
// 8 and 16-bit indices into colour maps of 15, 16, 24 or 32-bit entries (with the map's
// first-entry index); 15, 16, 24 and 32-bit true colour; 8-bit grey and 16-bit grey with
// alpha. The image ID is skipped; rows run bottom-up or top-down (descriptor bit 5) and
// right-to-left when descriptor bit 4 is set. RLE packets may run across rows.
//
// Alpha: taken from the pixels only when the descriptor's attribute bits say they hold it,
// and not when a TGA 2.0 extension area declares the attribute data unused; premultiplied
// attribute data (extension area type 4) is converted back. If every alpha value is zero the
// writer did not use the channel and the picture is opaque. Indices beyond the colour map
// give opaque black.
//
// Bad input: reads are bounds-checked; the picture is allocated only after its size passed
// dimensionsAllowed() and the data is long enough for it (uncompressed: every pixel; RLE:
// the fewest bytes that can encode that many pixels). A truncated header, colour map or
// pixel area is a decode error; nothing is half-decoded.

#include "imaging/codecs/image.h"

#include <cstdint>
#include <span>

namespace slidora::imaging {

DecodeResult decodeTga(std::span<const std::uint8_t> data);

/// TGA has no signature: true when the 18-byte header is self-consistent (known image type,
/// colour map and pixel depth that fit that type, non-zero size, ID and colour map inside the
/// data). Content sniffing only; a file name's ".tga" is the stronger hint.
bool looksLikeTga(std::span<const std::uint8_t> data);

} // namespace slidora::imaging
