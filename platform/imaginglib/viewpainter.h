#pragma once
// Where a view places its picture and how it paints it into a device context. Pure
// functions, no shared state: callable from any thread.
//
// A true-colour picture fitted into the view needs no dithering, no scroll bars (nothing
// lies outside the view in the fitting modes but the cropped side of grow-to-width and
// grow-to-height), no progressive display (a picture is painted once it is decoded) and no
// extra anti-aliasing (the area filter already averages every source pixel), so the view
// flags for those, and the scale minimum and maximum, are kept for the caller but change
// nothing here.

#include "imaging/codecs/image.h"
#include "platform/imaginglib/imaginglib.h"

#include <cstdint>
#include <memory>

namespace slidora::imaginglib {

/// The picture's rectangle in view coordinates; it may reach outside the view (cropped).
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Placement&) const = default;
};

/// Places a picture of pictureWidth × pictureHeight (as shown, after rotation) in a view of
/// viewWidth × viewHeight by the scale word and the alignment bits of `flags`:
/// - scale ≥ 0 (0 counts as 100) shrinks to fit: the picture at that percentage, reduced to
///   fit with its proportions kept when it is larger than the view;
/// - IM_SCALE_GROW_TO_FIT fits enlarging too; IM_SCALE_STRETCH_TO_FIT fills the view;
/// - IM_SCALE_GROW_TO_WIDTH / _HEIGHT fit that side, the other may be cropped;
/// - other negative words count as 100 % shrink to fit.
/// Aligned top/bottom and left/right by the flags, else centred (halves truncated toward
/// zero). Sides are at least 1. All sizes must be positive.
Placement placePicture(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight,
                       std::int32_t scale, std::uint32_t flags);

/// The picture turned by `quarterTurns` clockwise (0..3), then mirrored as seen in the view.
imaging::Image orientPicture(const imaging::Image& picture, int quarterTurns, bool mirrorH,
                             bool mirrorV);

/// The scaled pixels for the part of the view the picture covers, and where they go.
struct ScaledPicture {
    imaging::Image image;
    int x = 0;
    int y = 0;
};

/// What decides a view's scaled pixels; a paint with the same key may reuse them.
struct PaintKey {
    std::weak_ptr<const imaging::Image> pixels;
    int viewWidth = 0;
    int viewHeight = 0;
    Placement placement;
    int quarterTurns = 0;
    bool mirrorH = false;
    bool mirrorV = false;

    bool matches(const PaintKey& other) const {
        const auto mine = pixels.lock();
        return mine != nullptr && mine == other.pixels.lock() && viewWidth == other.viewWidth &&
               viewHeight == other.viewHeight && placement == other.placement &&
               quarterTurns == other.quarterTurns && mirrorH == other.mirrorH &&
               mirrorV == other.mirrorV;
    }
};

/// Scaled pixels and what they were made for.
struct PreparedPicture {
    PaintKey key;
    std::shared_ptr<const ScaledPicture> picture;
    bool fits(const PaintKey& wanted) const { return picture != nullptr && key.matches(wanted); }
};

/// Scales the oriented picture to `placement`, area-filtered where it shrinks and bilinear
/// where it grows. Only what the view shows is scaled: a side cropped by the view is cut to
/// its visible part first, so a picture grown far past the view costs no more than the view.
ScaledPicture scaleForView(const imaging::Image& oriented, const Placement& placement,
                           int viewWidth, int viewHeight);

/// Paints the scaled picture into the whole dc, the background colour where it does not
/// lie; pixels with alpha are blended over the background. The dc must be valid.
void paintPicture(const ImDeviceContext& dc, const ScaledPicture& picture);

/// True for a dc the library can paint: pixels, positive sides within the picture limits,
/// and a stride of at least the width.
bool isPaintable(const ImDeviceContext* dc);

} // namespace slidora::imaginglib
