/*
 * Turns a slide index into a painted picture, taken from the kept list, from the pending
 * read-ahead or from a fresh load, in that order. Offset, box and fit together form the key, so
 * the same picture at another size is a separate entry. load() runs on the caller's thread or on
 * the worker, each time with a buffer of its own; the list and the future are touched by the
 * caller alone, while the shared view is guarded by mViewLock.
 */
#include "player/app/libraryslidesource.h"

#include "player/imageview/imageviewcontrol.h"
#include "player/imageview/imaginglibraryimports.h"

#include <algorithm>
#include <cmath>

namespace slidora {

namespace {
constexpr std::size_t KeptPictures = 3;

/// The smallest size of the picture's shape covering `box`, never past the picture.
QSize coverOf(QSize full, QSize box) {
    if (full.isEmpty() || box.isEmpty()) return full;
    // The larger ratio wins, so both sides cover the box: 4000x2000 for 1000x1000 gives max(0.25,
    // 0.5) and 2000x1000. The cap at 1.0 leaves a smaller picture at its own size.
    const double scale = std::min(1.0, std::max(double(box.width()) / full.width(),
                                                double(box.height()) / full.height()));
    return {std::max(1, int(std::ceil(full.width() * scale))),
            std::max(1, int(std::ceil(full.height() * scale)))};
}
} // namespace

LibrarySlideSource::LibrarySlideSource(const ImagingLibraryImports& library, std::string imageData,
                                       std::function<std::optional<std::int32_t>(int)> offsetOf,
                                       std::function<SlideCaption(int)> captionOf)
    : mLibrary(library), mImageData(std::move(imageData)), mOffsetOf(std::move(offsetOf)),
      mCaptionOf(std::move(captionOf)) {}

LibrarySlideSource::~LibrarySlideSource() {
    // The worker's load() uses this object's members, so it must end before they go.
    if (mAhead.valid()) mAhead.wait();
}

void LibrarySlideSource::clear() {
    if (mAhead.valid()) mAhead.wait();
    mAhead = {};
    mAheadKey = {};
    mKept.clear();
}

SlidePicture LibrarySlideSource::picture(int index, QSize box, PictureFit fit) {
    const std::optional<std::int32_t> offset = mOffsetOf(index);
    if (!offset) return {};
    const Key key{*offset, box, fit};
    for (auto it = mKept.begin(); it != mKept.end(); ++it) {
        if (it->key == key) {
            // The list runs from most to least recently used; splice moves the entry without
            // copying it.
            mKept.splice(mKept.begin(), mKept, it);
            return mKept.front().picture;
        }
    }
    SlidePicture picture;
    if (mAhead.valid() && mAheadKey == key) {
        // get() waits if the worker is still loading and leaves mAhead invalid. A read-ahead for
        // another key is left alone.
        picture = mAhead.get();
        mAheadKey = {};
    } else {
        picture = load(key);
    }
    // An empty picture is kept too, so a failed load is not tried again while its entry lasts.
    mKept.push_front({key, picture});
    if (mKept.size() > KeptPictures) mKept.pop_back();
    return picture;
}

void LibrarySlideSource::readAhead(int index, QSize box, PictureFit fit) {
    const std::optional<std::int32_t> offset = mOffsetOf(index);
    if (!offset) return;
    const Key key{*offset, box, fit};
    if (key == mAheadKey && mAhead.valid()) return;
    if (std::any_of(mKept.begin(), mKept.end(), [&](const Kept& k) { return k.key == key; })) return;
    // Without this wait the new worker would start before the assignment below gave up the old
    // future, and two would run at once.
    if (mAhead.valid()) mAhead.wait();
    mAheadKey = key;
    mAhead = std::async(std::launch::async, [this, key] { return load(key); });
}

SlidePicture LibrarySlideSource::load(const Key& key) {
    const std::int32_t buffer = mLibrary.newBuffer();
    mLibrary.loadFileAt(buffer, ShortString(mImageData), key.offset);
    SlidePicture picture = paintBuffer(buffer, key.box, key.fit);
    mLibrary.freeBuffer(buffer, {});
    return picture;
}

SlidePicture LibrarySlideSource::paintBuffer(std::int32_t buffer, QSize box, PictureFit fit) {
    const QSize full(mLibrary.width(buffer), mLibrary.height(buffer));
    if (full.isEmpty() || (mLibrary.status(buffer) & IM_STATUS_ERROR)) return {};
    const QSize size = fit == PictureFit::Contain ? FrameRenderer::fittedRect(full, box).size()
                                                  : coverOf(full, box);
    if (size.isEmpty()) return {};
    QImage image(size, QImage::Format_RGB32);
    ImDeviceContext dc{reinterpret_cast<std::uint32_t*>(image.bits()), image.width(),
                       image.height(), int(image.bytesPerLine() / 4), 0xFF000000u};
    // Held from attaching the buffer to detaching it, since a load here and one on the worker
    // share the view.
    std::lock_guard lock(mViewLock);
    const auto window = reinterpret_cast<ImWindow>(&mWindowTag);
    if (mView < 0) {
        mView = mLibrary.newView();
        mLibrary.createView(window, mView, buffer, ImageViewControl::ViewStyle);
        mLibrary.setViewScale(mView, IM_SCALE_STRETCH_TO_FIT);
    }
    mLibrary.setViewBuffer(mView, buffer);
    mLibrary.paintView(window, &dc);
    // load() frees the buffer next, so the view must let go of it first.
    mLibrary.setViewBuffer(mView, -1);
    return {std::move(image), full};
}

} // namespace slidora
