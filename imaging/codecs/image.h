#pragma once
// Decoded pictures and decode results shared by every codec. No toolkit: the pixel layout
// matches a 32-bit ARGB image so the editor can wrap it without converting.

#include "imaging/codecs/largepageallocator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace slidora::imaging {

/// Refuse pictures beyond these before allocating (a header may claim anything).
constexpr int MaxImageDimension = 30000;
constexpr std::int64_t MaxImagePixels = 200'000'000;

/// True when a picture of w × h may be allocated.
bool dimensionsAllowed(std::int64_t w, std::int64_t h);

/// How a shrink weighs the source pixels. `Area`: the exact area average. `Smooth`: the area
/// average of the source blurred by [1 2 1] / 4 along each shrinking axis first. An area
/// average at a fractional ratio folds the finest detail (one-pixel stripes, a checkerboard)
/// into bands; the blur takes that detail out, so such a picture shrinks to flat grey at
/// every ratio. For thumbnails and tiles, where that detail cannot show anyway.
enum class ShrinkFilter { Area, Smooth };

/// A picture's pixels, in large pages when the picture is large.
using PixelBuffer = std::vector<std::uint32_t, LargePageAllocator<std::uint32_t>>;

/// Top-down rows of 0xAARRGGBB pixels (native order, so ARGB32 in memory on little-endian).
struct Image {
    int width = 0;
    int height = 0;
    PixelBuffer pixels;

    Image() = default;
    Image(int w, int h, std::uint32_t fill = 0xFF000000u)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    bool isNull() const { return width <= 0 || height <= 0; }
    std::uint32_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width;
    }
};

/// Errors as data: `error` is empty on success.
struct DecodeResult {
    Image image;
    std::string error;
    /// Set on success when the picture comes from a damaged file: what the user should hear.
    std::string notice;
    bool ok() const { return error.empty() && !image.isNull(); }
    static DecodeResult failure(std::string message) { return {{}, std::move(message), {}}; }
};

/// A file cut short (an interrupted download or copy) shows the part it holds; the rest of the
/// picture is this grey, as the common viewers draw it.
constexpr std::uint32_t MissingPartFill = 0xFF808080u;
constexpr const char* IncompleteFileNotice =
    "the file is incomplete: it ends inside the picture, and the missing part is drawn grey";

constexpr std::uint32_t argb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

} // namespace slidora::imaging
