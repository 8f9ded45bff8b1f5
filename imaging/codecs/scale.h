#pragma once
// Resampling of decoded pictures for thumbnails, fitted views and the photo control's resize.
// No toolkit, no shared state: safe from any thread.

#include "imaging/codecs/image.h"

namespace slidora::imaging {

/// Resamples `src` to width × height. Along an axis that shrinks, every target pixel is the
/// exact area average of the source pixels it covers (a box filter with fractional edge
/// weights); along an axis that grows, it is interpolated bilinearly between pixel centres.
/// The two axes are independent, so any target size works. Colours are weighted by alpha, so
/// transparent pixels lend the result none of their colour; opaque pictures take a faster
/// path. Integer arithmetic throughout; memory beyond the result is a few rows.
/// Returns a null Image for a null source or a target size outside dimensionsAllowed().
Image scaleArea(const Image& src, int width, int height);

} // namespace slidora::imaging
