#pragma once
// Picture orientation as EXIF and TIFF store it (tag 0x0112): which corner the stored first
// row and column belong to. Cameras store sensor order and only tag the turn, so every
// decoder applies it to show photos upright.

#include "imaging/codecs/image.h"

#include <cstdint>
#include <span>

namespace slidora::imaging {

/// The eight values of the orientation tag; anything else counts as TopLeft.
enum class Orientation : int {
    TopLeft = 1,     ///< as stored
    TopRight = 2,    ///< mirrored left to right
    BottomRight = 3, ///< turned half round
    BottomLeft = 4,  ///< mirrored top to bottom
    LeftTop = 5,     ///< transposed (mirrored along the main diagonal)
    RightTop = 6,    ///< needs a quarter turn clockwise
    RightBottom = 7, ///< transversed (mirrored along the other diagonal)
    LeftBottom = 8,  ///< needs a quarter turn counter-clockwise
};

/// Maps a stored tag value to an orientation; out-of-range values are TopLeft.
Orientation orientationFromTag(int value);

/// True when the upright picture's width is the stored height (values 5 to 8).
bool orientationSwapsAxes(Orientation orientation);

/// Returns the upright picture for one stored with `orientation`.
Image applyOrientation(Image stored, Orientation orientation);

/// Reads the orientation from the payload of a JPEG APP1 segment ("Exif\0\0" followed by a
/// TIFF structure). Every offset is bounds-checked; a missing or malformed tag is TopLeft.
Orientation exifOrientation(std::span<const std::uint8_t> app1Payload);

} // namespace slidora::imaging
