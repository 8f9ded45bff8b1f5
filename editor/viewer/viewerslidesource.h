#pragma once
// The viewer's pictures for the frame renderer: the one read ahead when it is the one asked
// for, otherwise decoded when first drawn; the last few are kept, so the frames of a slide and
// of its transition decode nothing. Pictures are held without a copy where they are opaque.
//
// User-interface thread only.

#include "slideshow/render/framerenderer.h"

#include <QString>

#include <list>

namespace slidora {

class ShowDocument;
class SlidePrefetcher;

namespace imaging {
struct DecodedPicture;
}

/// A decoded picture as the renderer takes it: the pixels are moved into the image (opaque
/// pictures without a copy, as RGB32), with the whole picture's size.
SlidePicture slidePictureOf(imaging::DecodedPicture&& decoded);

class ViewerSlideSource : public SlideSource {
public:
    ViewerSlideSource(const ShowDocument& document, SlidePrefetcher& prefetcher);

    SlidePicture picture(int index, QSize box, PictureFit fit) override;
    SlideCaption caption(int index) override;

    /// The file slide `index` shows; empty for a blank slide.
    QString picturePath(int index) const;
    /// Drops what is kept (the show changed).
    void clear() { mKept.clear(); }

private:
    struct Kept {
        QString path;
        QSize box;
        PictureFit fit;
        SlidePicture picture;
    };
    const ShowDocument& mDocument;
    SlidePrefetcher& mPrefetcher;
    std::list<Kept> mKept;
};

} // namespace slidora
