/*
 * Tests for transparency, flattens pictures onto white and dithers them to a fixed palette,
 * working on 0xAARRGGBB pixels. The operations are independent: overWhite returns a changed copy,
 * while reduceToFixedPalette overwrites its argument and passes each colour channel through
 * ditherChannel.
 */
#include "imaging/codecs/pixelops.h"

#include <algorithm>

namespace slidora::imaging {

namespace {

// 4 × 4 Bayer matrix, values 0..15.
constexpr int Bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// One channel onto `levels` evenly spaced levels, with an ordered-dither threshold.
std::uint32_t ditherChannel(std::uint32_t value, int levels, int threshold) {
    // Needs at least two levels, or the last line divides by zero. Value 128 on 6 levels scales to
    // 40: level 2, remainder 8, so thresholds 0-7 give 153 and the others 102.
    const int steps = levels - 1;
    // Position in steps, in 1/16 units; the threshold decides whether to round up.
    const int scaled = int(value) * steps * 16 / 255;
    int level = scaled / 16;
    if (scaled % 16 > threshold) ++level;
    level = std::min(level, steps);
    return std::uint32_t(level * 255 / steps);
}

} // namespace

bool hasTransparency(const Image& image) {
    return std::any_of(image.pixels.begin(), image.pixels.end(),
                       [](std::uint32_t p) { return (p >> 24) != 0xFF; });
}

Image overWhite(const Image& image) {
    Image out = image;
    for (std::uint32_t& p : out.pixels) {
        const std::uint32_t a = p >> 24;
        if (a == 0xFF) continue;
        // Adding 127 rounds to nearest: black at a = 128 becomes 32512 / 255 = 127.
        const auto blend = [a](std::uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
        p = argb(std::uint8_t(blend((p >> 16) & 0xFF)), std::uint8_t(blend((p >> 8) & 0xFF)),
                 std::uint8_t(blend(p & 0xFF)));
    }
    return out;
}

void reduceToFixedPalette(Image& image) {
    for (int y = 0; y < image.height; ++y) {
        std::uint32_t* row = image.row(y);
        for (int x = 0; x < image.width; ++x) {
            // The threshold depends on position alone, repeating every four pixels both ways.
            const int t = Bayer4[y & 3][x & 3];
            const std::uint32_t p = row[x];
            row[x] = (p & 0xFF000000u) | ditherChannel((p >> 16) & 0xFF, 6, t) << 16 |
                     ditherChannel((p >> 8) & 0xFF, 7, t) << 8 | ditherChannel(p & 0xFF, 6, t);
        }
    }
}

} // namespace slidora::imaging
