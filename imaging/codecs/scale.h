#pragma once
// Resampling of decoded pictures for thumbnails, fitted views and the photo control's resize.
// No toolkit, no shared state: safe from any thread.

#include "imaging/codecs/image.h"

#include <cstdint>
#include <memory>

namespace slidora::imaging {

/// Resamples `src` to width × height. Along an axis that shrinks, every target pixel is the
/// exact area average of the source pixels it covers (a box filter with fractional edge
/// weights); along an axis that grows, it is interpolated bilinearly between pixel centres.
/// The two axes are independent, so any target size works. Colours are weighted by alpha, so
/// transparent pixels lend the result none of their colour; opaque pictures take a faster
/// path. Integer arithmetic throughout; memory beyond the result is a few rows.
/// Returns a null Image for a null source or a target size outside dimensionsAllowed().
/// `filter` says how a shrinking axis is averaged.
Image scaleArea(const Image& src, int width, int height, ShrinkFilter filter = ShrinkFilter::Area);

/// scaleArea for a picture that arrives one row at a time, so a large picture can be shrunk
/// while it is read without ever being held whole: memory is a few rows as wide as the
/// source, plus the result. The target must not be taller than the source (each
/// source row then adds to at most two target rows); its width is free.
///
/// With `sourceOpaque` the caller vouches that every pixel is opaque, which takes the faster
/// path; otherwise colours are weighted by alpha. The result equals scaleArea() of the whole
/// source with the same filter when `sourceOpaque` says what scaleArea finds by looking (an opaque source scaled
/// as not opaque may differ in rounding). Rows may arrive bottom row first (as
/// bottom-up bitmaps store them): both filters are symmetric, so the result is the same.
/// One object serves one picture on one thread; it has no shared state.
class AreaRowScaler {
public:
    enum class RowOrder { TopDown, BottomUp };

    AreaRowScaler(int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                  RowOrder order = RowOrder::TopDown, bool sourceOpaque = false,
                  ShrinkFilter filter = ShrinkFilter::Area);
    ~AreaRowScaler();
    AreaRowScaler(AreaRowScaler&&) noexcept;
    AreaRowScaler& operator=(AreaRowScaler&&) noexcept;

    /// False when a size is outside dimensionsAllowed() or the target is taller than the
    /// source (addRow() then ignores its rows and take() gives a null Image), and after take().
    bool valid() const { return mState != nullptr; }

    /// Adds the next source row of srcWidth pixels. Rows past srcHeight are ignored.
    void addRow(const std::uint32_t* row);

    /// The finished picture once all srcHeight rows arrived; a null Image before that.
    /// Hands the picture over: a second call gives a null Image.
    Image take();

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace slidora::imaging
