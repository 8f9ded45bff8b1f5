#pragma once
// ZSoft PCX pictures: our own decoder. No toolkit, no shared state: safe from any thread.
//
// Read: versions 0-5, RLE or raw (encoding 0) scan lines of BytesPerLine bytes per plane
// (padding beyond the window ignored; runs may cross lines); the window Xmin..Xmax,
// Ymin..Ymax inclusive. Layouts: 1 bit × 1 plane (the header's first two colours, or black
// and white when they are equal or the version has no header palette: 0 and 3), 1 bit × 2-4
// planes and 2 or 4 bits × 1 plane (header palette, or the default EGA colours for versions
// 0 and 3 and for an all-zero header palette),
// 8 bits × 1 plane with the 256-colour palette after the 0x0C marker (at the end of the file
// or right after the pixels), 8 bits × 3 planes (RGB) and × 4 planes (RGBA; if every alpha
// is zero the plane is unused and the picture opaque).
//
// Bad input: reads are bounds-checked; the picture is allocated only after its size passed
// dimensionsAllowed() and the data can hold it (raw: every byte; RLE: a run holds at most 63
// bytes). A truncated header or pixel area is a decode error; nothing is half-decoded. An
// 8-bit picture without its palette is a decode error, unless the header says grey (palette
// info 2): then the indices are grey levels.

#include "imaging/codecs/image.h"

#include <cstdint>
#include <span>

namespace slidora::imaging {

DecodeResult decodePcx(std::span<const std::uint8_t> data);

} // namespace slidora::imaging
