#pragma once
// Whole-picture colour operations shared by the photo control and the tile maker. No
// toolkit, no shared state: safe from any thread.

#include "imaging/codecs/image.h"

namespace slidora::imaging {

/// True when some pixel is not fully opaque.
bool hasTransparency(const Image& image);

/// Every pixel laid over white and made opaque: what a DIB (no alpha) and a tile (white
/// ground) show of a picture with transparency.
Image overWhite(const Image& image);

/// Reduces the picture in place to a fixed 8-bit palette: 6 red × 7 green × 6 blue levels
/// (252 colours) with 4 × 4 ordered (Bayer) dithering, so pictures made for a low-colour
/// screen share one palette. Alpha is kept.
void reduceToFixedPalette(Image& image);

} // namespace slidora::imaging
