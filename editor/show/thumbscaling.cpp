#include "editor/show/thumbscaling.h"

#include <algorithm>

namespace slidora {

namespace {

// The rule's divisions are floating point with the result truncated toward zero; a side is
// never let down to 0, as a 0-pixel resize has nothing to draw and would be refused.
int side(double value) { return std::max(1, static_cast<int>(value)); }

bool valid(int width, int height) { return width > 0 && height > 0; }

} // namespace

std::optional<ResizeTarget> firstThumbnailResize(std::int16_t width, std::int16_t height) {
    const double w = width, h = height;
    if (!valid(width, height) || (width <= 72 && height <= 48)) return std::nullopt;
    if (width > height) {
        if (static_cast<int>(h * 64 / w) > 49) return ResizeTarget{56, side(h / (w / 56))};
        return ResizeTarget{64, side(h / (w / 64))};
    }
    return ResizeTarget{side(w / (h / 48)), 48};
}

std::optional<ResizeTarget> secondThumbnailResize(std::int16_t width, std::int16_t height) {
    if (!valid(width, height) || height <= 49) return std::nullopt;
    return ResizeTarget{side(double(width) / (double(height) / 48)), 48};
}

std::vector<ResizeTarget> thumbnailResizeSteps(std::int16_t width, std::int16_t height) {
    std::vector<ResizeTarget> steps;
    std::int16_t w = width, h = height;
    if (auto first = firstThumbnailResize(w, h)) {
        steps.push_back(*first);
        w = static_cast<std::int16_t>(first->width);
        h = static_cast<std::int16_t>(first->height);
    }
    if (auto second = secondThumbnailResize(w, h)) steps.push_back(*second);
    return steps;
}

} // namespace slidora
