#pragma once
// The scaling rule of slide and list tiles: which resizes bring a picture of W × H pixels
// into the tile's picture box of at most 72 × 49. Pure arithmetic, no toolkit.

#include <cstdint>
#include <optional>
#include <vector>

namespace slidora {

struct ResizeTarget {
    int width = 0;
    int height = 0;
    bool operator==(const ResizeTarget&) const = default;
};

/// The first resize for a picture of width × height (16-bit signed, as the photo control
/// reports them), or none when it fits (W ≤ 72 and H ≤ 48). Landscape pictures become 56
/// wide when H × 64 / W > 49, else 64 wide; portrait and square pictures become 48 high.
/// Divisions are done in floating point and truncated toward zero. A side that would come
/// out 0 (a sliver such as 1000 × 1) is kept at 1 pixel, so every target can be drawn.
std::optional<ResizeTarget> firstThumbnailResize(std::int16_t width, std::int16_t height);

/// The second resize, for the size after the first: 48 high when still more than 49 high.
std::optional<ResizeTarget> secondThumbnailResize(std::int16_t width, std::int16_t height);

/// Both passes in order (zero, one or two targets). Pictures of zero or negative size give none.
std::vector<ResizeTarget> thumbnailResizeSteps(std::int16_t width, std::int16_t height);

} // namespace slidora
