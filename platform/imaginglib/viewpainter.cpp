/*
 * Works out where a picture goes in a view, turns and mirrors it, scales the part that shows and
 * blends it onto the caller's pixels. placePicture must be given the sides of the already oriented
 * picture, because scaleForView maps its placement onto the output of orientPicture. The scaled
 * result carries its own position, which paintPicture uses for clipping. Sizes are computed in 64
 * bits and clamped to int at the end.
 */
#include "platform/imaginglib/viewpainter.h"

#include "imaging/codecs/scale.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace slidora::imaginglib {

namespace {

using imaging::Image;

/// a × b / c rounded to nearest, at least 1 (all positive).
std::int64_t scaled(std::int64_t a, std::int64_t b, std::int64_t c) {
    // Adding half the divisor rounds: 7 × 50 / 100 is (350 + 50) / 100 = 4. A thin side that would
    // round to 0 stays 1.
    return std::max<std::int64_t>(1, (a * b + c / 2) / c);
}

struct Size64 {
    std::int64_t width;
    std::int64_t height;
};

/// The largest size with the picture's proportions that fits the view.
Size64 fitInto(Size64 picture, Size64 view) {
    // Compares proportions without dividing. A 400 × 300 picture in a 200 × 200 view has 80000 >
    // 60000, so the width limits it and the result is 200 × 150.
    if (picture.width * view.height > picture.height * view.width)
        return {view.width, scaled(picture.height, view.width, picture.width)};
    return {scaled(picture.width, view.height, picture.height), view.height};
}

// Applies the percentage first and fits only a result that is too big: 800 × 600 at 50 is 400 ×
// 300, which a 200 × 200 view reduces to 200 × 150. A scale of 0 or below that reaches this point
// counts as 100.
Size64 shrinkToFit(Size64 picture, Size64 view, std::int32_t scale) {
    const std::int64_t percent = scale > 0 ? scale : 100;
    const Size64 atScale{scaled(picture.width, percent, 100), scaled(picture.height, percent, 100)};
    if (atScale.width > view.width || atScale.height > view.height) return fitInto(atScale, view);
    return atScale;
}

Size64 placedSize(Size64 picture, Size64 view, std::int32_t scale) {
    switch (scale) {
    case IM_SCALE_GROW_TO_FIT: return fitInto(picture, view);
    case IM_SCALE_STRETCH_TO_FIT: return view;
    // Only one side is matched to the view, so the other may be longer than it; scaleForView then
    // cuts the excess.
    case IM_SCALE_GROW_TO_WIDTH: return {view.width, scaled(picture.height, view.width, picture.width)};
    case IM_SCALE_GROW_TO_HEIGHT: return {scaled(picture.width, view.height, picture.height), view.height};
    default: return shrinkToFit(picture, view, scale);
    }
}

/// The start of a side of `length` in a view side of `viewLength`, by the two alignment bits.
std::int64_t alignedStart(std::int64_t length, std::int64_t viewLength, bool atStart, bool atEnd) {
    // The start bit wins when both are set.
    if (atStart) return 0;
    if (atEnd) return viewLength - length;
    return (viewLength - length) / 2; // truncates toward zero, also when cropped
}

int clampToInt(std::int64_t value) {
    // A quarter of the range leaves room to add a position and a length without overflowing int.
    constexpr std::int64_t Limit = std::numeric_limits<int>::max() / 4;
    return static_cast<int>(std::clamp(value, -Limit, Limit));
}

/// Which source pixels along one axis the view shows, and where their scaled run goes.
struct AxisCut {
    int sourceBegin = 0;
    int sourceEnd = 0;
    int position = 0;
    int length = 0;
};

// Maps the visible stretch back to source pixels and then forward again. With 100 source pixels
// drawn 200 long at -50 in a view of 100, target 50 to 150 shows; that is source 25 to 75, drawn
// at 0 with length 100.
AxisCut cutAxis(int sourceLength, int position, int length, int viewLength) {
    if (position >= 0 && std::int64_t(position) + length <= viewLength)
        return {0, sourceLength, position, length};
    const std::int64_t s = sourceLength, t = length;
    const std::int64_t visibleBegin = std::max<std::int64_t>(0, -std::int64_t(position));
    const std::int64_t visibleEnd = std::min<std::int64_t>(t, std::int64_t(viewLength) - position);
    // Nothing shows; the zero length makes scaleForView return an empty picture.
    if (visibleEnd <= visibleBegin) return {};
    const std::int64_t begin = visibleBegin * s / t;
    // The begin rounds down and this end rounds up, so partly visible source pixels are kept
    // whole. The run can therefore stick out of the view a little, which paintPicture clips.
    const std::int64_t end = std::clamp<std::int64_t>((visibleEnd * s + t - 1) / t, begin + 1, s);
    const std::int64_t targetBegin = begin * t / s;
    const std::int64_t targetEnd = std::min<std::int64_t>(t, (end * t + s - 1) / s);
    return {int(begin), int(end), int(position + targetBegin), int(targetEnd - targetBegin)};
}

Image cropPicture(const Image& picture, const AxisCut& across, const AxisCut& down) {
    Image crop(across.sourceEnd - across.sourceBegin, down.sourceEnd - down.sourceBegin);
    for (int y = 0; y < crop.height; ++y)
        std::memcpy(crop.row(y), picture.row(down.sourceBegin + y) + across.sourceBegin,
                    sizeof(std::uint32_t) * crop.width);
    return crop;
}

// The colour isn't premultiplied. Front 200 at alpha 128 over 100 gives (25600 + 12700 + 127) /
// 255 = 150.
std::uint32_t blendOver(std::uint32_t pixel, std::uint32_t background) {
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 255) return pixel;
    if (alpha == 0) return background;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The alpha channel blends as if the front were opaque, so an opaque background stays
        // opaque.
        const std::uint32_t front = shift == 24 ? 255 : (pixel >> shift) & 0xFF;
        const std::uint32_t back = (background >> shift) & 0xFF;
        out |= ((front * alpha + back * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

} // namespace

Placement placePicture(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight,
                       std::int32_t scale, std::uint32_t flags) {
    const Size64 view{viewWidth, viewHeight};
    const Size64 size = placedSize({pictureWidth, pictureHeight}, view, scale);
    const std::int64_t x = alignedStart(size.width, view.width, flags & IM_VIEW_ALIGN_LEFT,
                                        flags & IM_VIEW_ALIGN_RIGHT);
    const std::int64_t y = alignedStart(size.height, view.height, flags & IM_VIEW_ALIGN_TOP,
                                        flags & IM_VIEW_ALIGN_BOTTOM);
    return {clampToInt(x), clampToInt(y), clampToInt(size.width), clampToInt(size.height)};
}

// For each output pixel, looks up the source pixel it comes from. The mirror is undone before the
// turn, so the picture is in effect turned first and then mirrored as seen in the view.
Image orientPicture(const Image& picture, int quarterTurns, bool mirrorH, bool mirrorV) {
    const int turns = quarterTurns & 3;
    const int w = picture.width, h = picture.height;
    Image out = (turns & 1) ? Image(h, w) : Image(w, h);
    for (int y = 0; y < out.height; ++y) {
        std::uint32_t* row = out.row(y);
        const int viewY = mirrorV ? out.height - 1 - y : y;
        for (int x = 0; x < out.width; ++x) {
            const int viewX = mirrorH ? out.width - 1 - x : x;
            int sx = viewX, sy = viewY; // undo the clockwise turn
            switch (turns) {
            // In a picture 2 high, output (0, 0) reads column 0 of row 1: the bottom left corner
            // moves to the top left.
            case 1: sx = viewY; sy = h - 1 - viewX; break;
            case 2: sx = w - 1 - viewX; sy = h - 1 - viewY; break;
            case 3: sx = w - 1 - viewY; sy = viewX; break;
            default: break;
            }
            row[x] = picture.row(sy)[sx];
        }
    }
    return out;
}

ScaledPicture scaleForView(const Image& oriented, const Placement& placement, int viewWidth,
                           int viewHeight) {
    const AxisCut across = cutAxis(oriented.width, placement.x, placement.width, viewWidth);
    const AxisCut down = cutAxis(oriented.height, placement.y, placement.height, viewHeight);
    if (across.length <= 0 || down.length <= 0) return {};
    // A picture that shows in full is scaled directly, saving the copy. Otherwise cropping comes
    // first, so a strong zoom costs only the visible part.
    const bool whole = across.sourceBegin == 0 && across.sourceEnd == oriented.width &&
                       down.sourceBegin == 0 && down.sourceEnd == oriented.height;
    Image image = whole ? imaging::scaleArea(oriented, across.length, down.length)
                        : imaging::scaleArea(cropPicture(oriented, across, down), across.length,
                                             down.length);
    return {std::move(image), across.position, down.position};
}

// Writes every pixel of the view's width in each row, background included, and leaves the bytes
// between width and stride alone. The context must satisfy isPaintable, as nothing is checked
// here.
void paintPicture(const ImDeviceContext& dc, const ScaledPicture& picture) {
    const Image& image = picture.image;
    const int left = std::clamp(picture.x, 0, dc.width);
    // Using `left` as the lower bound makes a picture wholly off to one side end with left ==
    // right, which the loop paints as background.
    const int right = std::clamp(picture.x + image.width, left, dc.width);
    for (int y = 0; y < dc.height; ++y) {
        std::uint32_t* row = dc.pixels + static_cast<std::size_t>(y) * dc.stride;
        const int imageY = y - picture.y;
        if (image.isNull() || imageY < 0 || imageY >= image.height || left == right) {
            std::fill(row, row + dc.width, dc.background);
            continue;
        }
        std::fill(row, row + left, dc.background);
        const std::uint32_t* source = image.row(imageY) + (left - picture.x);
        for (int x = left; x < right; ++x) row[x] = blendOver(*source++, dc.background);
        std::fill(row + right, row + dc.width, dc.background);
    }
}

// The size limit is tested on the stride, which is at least the width and sets how far apart the
// rows lie in memory.
bool isPaintable(const ImDeviceContext* dc) {
    return dc != nullptr && dc->pixels != nullptr && dc->width > 0 && dc->height > 0 &&
           dc->stride >= dc->width && imaging::dimensionsAllowed(dc->stride, dc->height);
}

} // namespace slidora::imaginglib
