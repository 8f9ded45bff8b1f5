/*
 * Turns calls on buffer and view ids into loads, setting changes and paints. A load reads a
 * picture into its buffer, scales it for the view painted last and then tells the listening views.
 * A paint plans placement and pixels, then takes the view's last scaled picture, the one a load
 * prepared, or a newly scaled one, in that order. Both paths go through planPaint and scaled, so a
 * prepared picture can match a later paint. Paints guide later loads through the size hint and the
 * record of the last paint.
 */
#include "platform/imaginglib/imaginglibrary.h"

#include <algorithm>

namespace slidora::imaginglib {

namespace {

// An odd number of quarter turns swaps width and height: 1 and 3 give true, 0 and 2 false.
bool isTurnedSideways(int quarterTurns) {
    return (quarterTurns & 1) != 0;
}

/// The part of the view the picture covers.
ImRect visibleRect(const ScaledPicture* picture, int width, int height) {
    if (picture == nullptr || picture->image.isNull()) return {0, 0, 0, 0};
    // Each edge is clipped to the view: a picture 300 wide at x = -50 in a view 200 wide gives
    // left 0 and right 200.
    return {std::clamp(picture->x, 0, width), std::clamp(picture->y, 0, height),
            std::clamp(picture->x + picture->image.width, 0, width),
            std::clamp(picture->y + picture->image.height, 0, height)};
}

void raiseAtLeast(std::atomic<int>& value, int candidate) {
    int current = value.load();
    // A failed exchange puts the value it found into current, so the next round compares with
    // that, and a larger value set by another thread is not lowered.
    while (candidate > current && !value.compare_exchange_weak(current, candidate)) {
    }
}

} // namespace

std::int32_t ImagingLibrary::startup() {
    ++mStartups;
    return IM_OK;
}

std::int32_t ImagingLibrary::shutdown() {
    int current = mStartups.load(); // a shutdown without a start-up changes nothing
    // The loop keeps the count from falling below 0 when threads shut down together. Afterwards
    // current is the count before this call: 1 marks the last shutdown, 0 a call that had nothing
    // to end.
    while (current > 0 && !mStartups.compare_exchange_weak(current, current - 1)) {
    }
    // The last one ends the program's use of the library: every buffer and view goes, so
    // nothing is left behind when the library is unloaded.
    if (current == 1) {
        mViews.clear();
        mBuffers.clear();
        const std::lock_guard lock(mLastPaintMutex);
        mLastPaint.reset();
    }
    return IM_OK;
}

std::int32_t ImagingLibrary::loadFile(std::int32_t buffer, const char* file, std::int32_t page) {
    // Must come before the location is built: a std::string cannot be made from a null pointer.
    if (file == nullptr) return IM_ERROR_BAD_ARGUMENT;
    if (page != 0) return IM_ERROR_NO_PAGE; // every picture read here has one page
    return load(buffer, {file, 0, false}, Decode::Ahead);
}

std::int32_t ImagingLibrary::openFile(std::int32_t buffer, const char* file, std::int32_t page) {
    if (file == nullptr) return IM_ERROR_BAD_ARGUMENT;
    if (page != 0) return IM_ERROR_NO_PAGE;
    // The buffer gets an empty size request, so a picture whose header tells its size is not
    // decoded until a paint asks for pixels.
    return load(buffer, {file, 0, false}, Decode::WhenPainted);
}

std::int32_t ImagingLibrary::loadFileAt(std::int32_t buffer, const char* file,
                                        std::int32_t offset) {
    if (file == nullptr) return IM_ERROR_BAD_ARGUMENT;
    // With delimit set, the picture's end comes from its own data, so it may lie in the middle of
    // a larger file.
    return load(buffer, {file, offset, true}, Decode::Ahead);
}

std::int32_t ImagingLibrary::load(std::int32_t bufferId, const PictureLocation& location,
                                  Decode decode) {
    // This reference keeps the buffer object alive through the load, even if another thread frees
    // the id meanwhile.
    const std::shared_ptr<Buffer> buffer = mBuffers.find(bufferId);
    if (!buffer) return IM_ERROR_UNKNOWN_ID;
    const std::int32_t result =
        buffer->load(location, decode == Decode::Ahead ? sizeHint() : imaging::DecodeRequest{});
    // Done before the listeners are called, so one that repaints at once can find the scaled
    // picture ready.
    if (result == IM_OK && decode == Decode::Ahead) prepareForLastPaintedView(*buffer);
    const std::int32_t typeCode = result == IM_OK ? IM_STATUS_LOADED : IM_STATUS_FAILED;
    for (const ViewStore::StatusListener& listener : mViews.listenersOf(bufferId))
        listener.proc(listener.user, listener.view, typeCode, bufferId);
    return result;
}

// Views showing the buffer keep its id; their next paint finds no buffer and draws the background
// alone.
std::int32_t ImagingLibrary::freeBuffer(std::int32_t buffer) {
    return mBuffers.remove(buffer) ? IM_OK : IM_ERROR_UNKNOWN_ID;
}

std::int32_t ImagingLibrary::setAspect(std::int32_t bufferId, std::int32_t x, std::int32_t y) {
    const std::shared_ptr<Buffer> buffer = mBuffers.find(bufferId);
    if (!buffer) return IM_ERROR_UNKNOWN_ID;
    if (x <= 0 || y <= 0) return IM_ERROR_BAD_ARGUMENT;
    buffer->setAspect(x, y);
    return IM_OK;
}

std::optional<BufferInfo> ImagingLibrary::bufferInfo(std::int32_t bufferId) const {
    const std::shared_ptr<Buffer> buffer = mBuffers.find(bufferId);
    if (!buffer) return std::nullopt;
    return buffer->info();
}

std::optional<imaging::PictureSize> ImagingLibrary::decodedSize(std::int32_t bufferId) const {
    const std::shared_ptr<Buffer> buffer = mBuffers.find(bufferId);
    if (!buffer) return std::nullopt;
    return buffer->decodedSize();
}

// The setters' lambdas capture their arguments by reference, so the change has to run before
// update returns.
std::int32_t ImagingLibrary::changeView(std::int32_t view,
                                        const std::function<void(ViewSettings&)>& change) {
    return mViews.update(view, change) ? IM_OK : IM_ERROR_UNKNOWN_ID;
}

std::int32_t ImagingLibrary::createView(ImWindow window, std::int32_t view, std::int32_t buffer,
                                        std::uint32_t style) {
    if (!mViews.bind(view, window)) return IM_ERROR_UNKNOWN_ID;
    changeView(view, [&](ViewSettings& s) { s.style = style; });
    // An unknown buffer id is answered with an error here, but the view stays bound, with its new
    // style and that id.
    return setViewBuffer(view, buffer);
}

std::int32_t ImagingLibrary::setViewBuffer(std::int32_t view, std::int32_t buffer) {
    const std::int32_t result = changeView(view, [&](ViewSettings& s) { s.buffer = buffer; });
    if (result != IM_OK) return result;
    // The view keeps the id either way and shows nothing until such a buffer exists.
    return buffer == -1 || mBuffers.find(buffer) ? IM_OK : IM_ERROR_UNKNOWN_ID;
}

std::int32_t ImagingLibrary::setViewFlags(std::int32_t view, std::uint32_t flags) {
    return changeView(view, [&](ViewSettings& s) { s.flags = flags; });
}

std::int32_t ImagingLibrary::setViewScale(std::int32_t view, std::int32_t scale) {
    return changeView(view, [&](ViewSettings& s) { s.scale = scale; });
}

std::int32_t ImagingLibrary::rotateView(std::int32_t view, std::int32_t quarterTurns) {
    // The turn is set, not added to the earlier one, and is not wrapped: two calls with 1 leave
    // one quarter turn, and 4 is refused.
    if (quarterTurns < 0 || quarterTurns > 3) return IM_ERROR_BAD_ARGUMENT;
    return changeView(view, [&](ViewSettings& s) { s.quarterTurns = quarterTurns; });
}

// Each call changes one axis and keeps the other: 0x01 and then 0x41 mirrors both ways, and 0x00
// after that leaves the vertical mirror.
std::int32_t ImagingLibrary::mirrorView(std::int32_t view, std::int32_t mode) {
    switch (mode) { // bit 0: on or off; 0x40: the vertical mirror rather than the horizontal
    case 0x00: return changeView(view, [](ViewSettings& s) { s.mirrorH = false; });
    case 0x01: return changeView(view, [](ViewSettings& s) { s.mirrorH = true; });
    case 0x40: return changeView(view, [](ViewSettings& s) { s.mirrorV = false; });
    case 0x41: return changeView(view, [](ViewSettings& s) { s.mirrorV = true; });
    default: return IM_ERROR_BAD_ARGUMENT;
    }
}

std::int32_t ImagingLibrary::setViewTool(std::int32_t view, std::int32_t slot, std::int32_t tool) {
    // Checked before the cast, which would turn a negative slot into a huge index.
    if (slot < 0 || slot > 3) return IM_ERROR_BAD_ARGUMENT;
    return changeView(view, [&](ViewSettings& s) { s.tools[static_cast<std::size_t>(slot)] = tool; });
}

std::int32_t ImagingLibrary::setStatusCallback(std::int32_t view, ImStatusProc proc, void* user) {
    // Both fields go in one change, so that a callback is not paired with the user pointer of an
    // earlier one.
    return changeView(view, [&](ViewSettings& s) {
        s.statusProc = proc;
        s.statusUser = user;
    });
}

std::int32_t ImagingLibrary::setPaintCallback(std::int32_t view, ImPaintProc proc, void* user) {
    return changeView(view, [&](ViewSettings& s) {
        s.paintProc = proc;
        s.paintUser = user;
    });
}

std::optional<ViewSettings> ImagingLibrary::viewSettings(std::int32_t view) const {
    return mViews.settings(view);
}

std::int32_t ImagingLibrary::paintView(ImWindow window, ImDeviceContext* dc) {
    if (!isPaintable(dc)) return IM_ERROR_BAD_ARGUMENT;
    ViewSettings settings;
    // The rest of the paint works from this copy of the settings; a setter called meanwhile shows
    // at the next paint.
    const std::shared_ptr<View> view = mViews.viewInWindow(window, settings);
    if (!view) return IM_ERROR_NO_VIEW;
    // Recorded even when the view has no picture yet, so a load can prepare for a view that is
    // still empty.
    rememberPaint(settings, dc->width, dc->height);
    const std::shared_ptr<const ScaledPicture> picture =
        pictureFor(*view, settings, dc->width, dc->height);
    static const ScaledPicture nothing; // both branches lvalues: the picture is not copied
    paintPicture(*dc, picture ? *picture : nothing);
    // Called after the picture is in the dc, so the callback can draw over it. Without a picture
    // it still runs, with an empty view rectangle.
    if (settings.paintProc != nullptr) {
        const ImRect where = visibleRect(picture.get(), dc->width, dc->height);
        const ImRect update{0, 0, dc->width, dc->height};
        settings.paintProc(settings.paintUser, dc, &where, &update);
    }
    return IM_OK;
}

std::optional<ImagingLibrary::PaintPlan> ImagingLibrary::planPaint(Buffer& buffer,
                                                                  const ViewSettings& settings,
                                                                  int width, int height) {
    const BufferInfo info = buffer.info();
    if (info.width <= 0 || info.height <= 0) return std::nullopt; // nothing loaded, or it failed
    const bool sideways = isTurnedSideways(settings.quarterTurns);
    // Placed by its sides as the view shows them: a 4000 × 3000 picture turned once is placed as
    // 3000 × 4000. If that comes out as 300 × 400, the buffer is asked for 400 × 300.
    const Placement placement =
        placePicture(sideways ? info.height : info.width, sideways ? info.width : info.height,
                     width, height, settings.scale, settings.flags);
    // The decoded pixels are upright, before the view's turn.
    std::shared_ptr<const imaging::Image> pixels =
        buffer.pixelsCovering(sideways ? placement.height : placement.width,
                              sideways ? placement.width : placement.height);
    if (!pixels) return std::nullopt;
    // Holds what scaled() needs besides the pixels. It copies the pointer, so it must be built
    // before the plan takes that pointer by move.
    const PaintKey key{pixels, width, height, placement, settings.quarterTurns, settings.mirrorH,
                       settings.mirrorV};
    return PaintPlan{key, std::move(pixels)};
}

std::shared_ptr<const ScaledPicture> ImagingLibrary::scaled(const PaintPlan& plan) {
    const PaintKey& key = plan.key;
    const bool upright = key.quarterTurns == 0 && !key.mirrorH && !key.mirrorV;
    if (upright)
        return std::make_shared<const ScaledPicture>(
            scaleForView(*plan.pixels, key.placement, key.viewWidth, key.viewHeight));
    // Turned and mirrored before scaling, because the placement was worked out for the turned
    // picture.
    return std::make_shared<const ScaledPicture>(
        scaleForView(orientPicture(*plan.pixels, key.quarterTurns, key.mirrorH, key.mirrorV),
                     key.placement, key.viewWidth, key.viewHeight));
}

std::shared_ptr<const ScaledPicture> ImagingLibrary::pictureFor(View& view,
                                                                const ViewSettings& settings,
                                                                int width, int height) {
    const bool sideways = isTurnedSideways(settings.quarterTurns);
    // The hint is for upright pictures, so a view of 800 × 600 turned once counts as 600 × 800.
    noteViewSize(sideways ? height : width, sideways ? width : height);
    const std::shared_ptr<Buffer> buffer = mBuffers.find(settings.buffer);
    if (!buffer) return nullptr;
    const std::optional<PaintPlan> plan = planPaint(*buffer, settings, width, height);
    if (!plan) return nullptr;

    // Locked after planning, so a decode does not hold it. Scaling does run under it, so two
    // paints of one view do not both make the same picture.
    const std::lock_guard lock(view.paintMutex);
    if (view.lastPainted.fits(plan->key)) return view.lastPainted.picture; // a repaint
    PreparedPicture prepared = buffer->prepared(); // made by a load ahead
    if (!prepared.fits(plan->key)) prepared = {plan->key, scaled(*plan)};
    view.lastPainted = prepared;
    return prepared.picture;
}

void ImagingLibrary::rememberPaint(const ViewSettings& settings, int width, int height) {
    const std::lock_guard lock(mLastPaintMutex);
    mLastPaint = LastPaint{settings, width, height};
}

void ImagingLibrary::prepareForLastPaintedView(Buffer& buffer) {
    // Copied out so that paints, which take this mutex too, do not wait while the picture is
    // decoded and scaled.
    std::optional<LastPaint> last;
    {
        const std::lock_guard lock(mLastPaintMutex);
        last = mLastPaint;
    }
    if (!last) return;
    // The plan ignores the buffer id in the settings, so it fits the picture just loaded, whatever
    // the view showed then.
    const std::optional<PaintPlan> plan = planPaint(buffer, last->settings, last->width, last->height);
    if (plan) buffer.setPrepared({plan->key, scaled(*plan)});
}

// The sides grow separately: views of 800 × 600 and 600 × 900 give a hint of 800 × 900, larger
// than either.
void ImagingLibrary::noteViewSize(int width, int height) {
    raiseAtLeast(mHintWidth, width);
    raiseAtLeast(mHintHeight, height);
}

imaging::DecodeRequest ImagingLibrary::sizeHint() const {
    // The sides are read one after the other, so a paint in between may change one of them. A hint
    // that is too small costs a second decode, since paints ask for the pixels they need.
    return {mHintWidth.load(), mHintHeight.load()};
}

} // namespace slidora::imaginglib
