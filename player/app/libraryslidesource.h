#pragma once
// The stand-alone player's pictures for the frame renderer, still decoded by the imaging
// library: a slide's picture is loaded into a buffer of the library and painted, stretched to
// exactly the size the frame needs, into an image by a view of the source's own. The next
// slide's picture is read ahead on a worker thread; the last few are kept.
//
// Threads: call from the user-interface thread; the read-ahead runs on one worker. The
// library's operations may be called from any thread; the source's own view is used by one
// thread at a time.

#include "slideshow/render/framerenderer.h"

#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <optional>
#include <string>

namespace slidora {

class ImagingLibraryImports;

class LibrarySlideSource : public SlideSource {
public:
    /// `imageData` is the image data file's name as the library is given it; `offsetOf(i)`
    /// the offset of slide i's picture in it (none for a blank slide); `captionOf(i)` its
    /// caption. `library` must outlive the source.
    LibrarySlideSource(const ImagingLibraryImports& library, std::string imageData,
                       std::function<std::optional<std::int32_t>(int)> offsetOf,
                       std::function<SlideCaption(int)> captionOf);
    ~LibrarySlideSource() override;

    SlidePicture picture(int index, QSize box, PictureFit fit) override;
    SlideCaption caption(int index) override { return mCaptionOf(index); }

    /// Starts reading slide `index`'s picture for `box` and `fit` on the worker.
    void readAhead(int index, QSize box, PictureFit fit);
    /// Drops what is kept and read ahead (the show or the frame size changed).
    void clear();

private:
    struct Key {
        std::int32_t offset = -1;
        QSize box;
        PictureFit fit = PictureFit::Contain;
        bool operator==(const Key&) const = default;
    };
    struct Kept {
        Key key;
        SlidePicture picture;
    };
    SlidePicture load(const Key& key);
    SlidePicture paintBuffer(std::int32_t buffer, QSize box, PictureFit fit);

    const ImagingLibraryImports& mLibrary;
    std::string mImageData;
    std::function<std::optional<std::int32_t>(int)> mOffsetOf;
    std::function<SlideCaption(int)> mCaptionOf;
    std::mutex mViewLock; ///< the source's view paints for one thread at a time
    std::int32_t mView = -1;
    char mWindowTag = 0;  ///< its address is the window the library knows the view by
    std::list<Kept> mKept;
    Key mAheadKey;
    std::future<SlidePicture> mAhead;
};

} // namespace slidora
