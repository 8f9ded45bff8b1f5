#pragma once
// The imaging library's operations as one C++ object: buffers, views and painting. The
// shared library wraps one instance in its ordinal table (ordinaltable.cpp); tests and the
// fuzz target may make their own.
//
// Every member may be called from any thread. Loads decode on the calling thread; the id
// tables' locks are never held while decoding, scaling or calling back, so the player can load
// the next slide on a worker while its window paints the current one. Callbacks run on the
// thread whose call raises them.
//
// Decoding follows the views' sizes: the library remembers the largest view it has painted
// (the size hint) and decodes loads reduced to cover it; before any paint, JPEG and PNG
// pictures wait for the first paint to decode, at the size it needs. A paint that needs more
// pixels than a buffer holds (the window grew) decodes again from the picture's source.
// A load also scales its picture for the view painted last, so when the player shows the
// buffer it loaded ahead on a worker, painting it is a copy.

#include "platform/imaginglib/bufferstore.h"
#include "platform/imaginglib/imaginglib.h"
#include "platform/imaginglib/viewstore.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace slidora::imaginglib {

class ImagingLibrary {
public:
    std::int32_t startup();
    /// Ends one start-up; the last one releases every buffer and view.
    std::int32_t shutdown();
    int startupCount() const { return mStartups.load(); }

    // Buffers. Results are IM_OK or an IM_ERROR_* code.
    std::int32_t newBuffer() { return mBuffers.create(); }
    std::int32_t loadFile(std::int32_t buffer, const char* file, std::int32_t page);
    std::int32_t openFile(std::int32_t buffer, const char* file, std::int32_t page);
    std::int32_t loadFileAt(std::int32_t buffer, const char* file, std::int32_t offset);
    std::int32_t freeBuffer(std::int32_t buffer);
    std::int32_t setAspect(std::int32_t buffer, std::int32_t x, std::int32_t y);
    /// Empty for an unknown or freed id.
    std::optional<BufferInfo> bufferInfo(std::int32_t buffer) const;
    /// The size of the pixels the buffer holds decoded (tests and benchmarks look at it).
    std::optional<imaging::PictureSize> decodedSize(std::int32_t buffer) const;

    // Views.
    std::int32_t newView() { return mViews.create(); }
    std::int32_t createView(ImWindow window, std::int32_t view, std::int32_t buffer,
                            std::uint32_t style);
    std::int32_t setViewBuffer(std::int32_t view, std::int32_t buffer);
    std::int32_t setViewFlags(std::int32_t view, std::uint32_t flags);
    std::int32_t setViewScale(std::int32_t view, std::int32_t scale);
    std::int32_t rotateView(std::int32_t view, std::int32_t quarterTurns);
    std::int32_t mirrorView(std::int32_t view, std::int32_t mode);
    std::int32_t setViewTool(std::int32_t view, std::int32_t slot, std::int32_t tool);
    std::int32_t setStatusCallback(std::int32_t view, ImStatusProc proc, void* user);
    std::int32_t setPaintCallback(std::int32_t view, ImPaintProc proc, void* user);
    /// Empty for an unknown id.
    std::optional<ViewSettings> viewSettings(std::int32_t view) const;

    /// Paints the view bound to the window into the whole dc (see viewpainter.h for the
    /// placement), then calls the view's paint callback. IM_ERROR_BAD_ARGUMENT for a dc that
    /// is null or has bad sizes, IM_ERROR_NO_VIEW for a window without a view; nothing is
    /// painted then.
    std::int32_t paintView(ImWindow window, ImDeviceContext* dc);

    /// The box loads decode for: the largest view painted so far (none before the first paint).
    imaging::DecodeRequest sizeHint() const;

private:
    enum class Decode { Ahead, WhenPainted };
    std::int32_t load(std::int32_t buffer, const PictureLocation& location, Decode decode);
    std::int32_t changeView(std::int32_t view, const std::function<void(ViewSettings&)>& change);
    /// What a view with these settings shows of the buffer at width × height: the paint key
    /// and the decoded pixels (decoding them when the pixels at hand are too small).
    struct PaintPlan {
        PaintKey key;
        std::shared_ptr<const imaging::Image> pixels;
    };
    static std::optional<PaintPlan> planPaint(Buffer& buffer, const ViewSettings& settings,
                                              int width, int height);
    static std::shared_ptr<const ScaledPicture> scaled(const PaintPlan& plan);
    std::shared_ptr<const ScaledPicture> pictureFor(View& view, const ViewSettings& settings,
                                                    int width, int height);
    void noteViewSize(int width, int height);

    /// The view painted last: a load ahead scales its picture for that view too.
    struct LastPaint {
        ViewSettings settings;
        int width = 0;
        int height = 0;
    };
    void rememberPaint(const ViewSettings& settings, int width, int height);
    void prepareForLastPaintedView(Buffer& buffer);

    BufferStore mBuffers;
    ViewStore mViews;
    std::atomic<int> mHintWidth{0};
    std::atomic<int> mHintHeight{0};
    std::atomic<int> mStartups{0};
    mutable std::mutex mLastPaintMutex;
    std::optional<LastPaint> mLastPaint;
};

} // namespace slidora::imaginglib
