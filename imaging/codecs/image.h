#pragma once
// Decoded pictures and decode results shared by every codec. No toolkit: the pixel layout
// matches a 32-bit ARGB image so the editor can wrap it without converting.

#include <cstdint>
#include <string>
#include <vector>

namespace slidora::imaging {

/// Refuse pictures beyond these before allocating (a header may claim anything).
constexpr int MaxImageDimension = 30000;
constexpr std::int64_t MaxImagePixels = 200'000'000;

/// True when a picture of w × h may be allocated.
bool dimensionsAllowed(std::int64_t w, std::int64_t h);

/// Top-down rows of 0xAARRGGBB pixels (native order, so ARGB32 in memory on little-endian).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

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
    bool ok() const { return error.empty() && !image.isNull(); }
    static DecodeResult failure(std::string message) { return {{}, std::move(message)}; }
};

constexpr std::uint32_t argb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

} // namespace slidora::imaging
