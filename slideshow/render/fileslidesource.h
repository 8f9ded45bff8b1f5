#pragma once
// Slides read from picture files for the frame renderer: the exports and `slidora-cli frame`
// draw a show's frames with it. Each picture is decoded reduced (DCT scaling for JPEG) to the
// size a frame needs (a fitted one then shrunk to exactly its fitted size with the area
// filter), and the last few are kept, so the frames of one slide decode it once.
//
// Threads: one source per thread; it touches no widget.

#include "slideshow/render/framerenderer.h"

#include <QString>

#include <list>
#include <vector>

namespace slidora {

/// A decoded picture as the renderer draws it fastest: premultiplied, or plain RGB32 when it
/// is opaque. `fullSize` is the whole picture's size.
SlidePicture slidePictureFrom(const QImage& decoded, QSize fullSize);

class FileSlideSource : public SlideSource {
public:
    /// Slide i shows the picture file `paths[i]` (empty: a blank slide) with `captions[i]`.
    FileSlideSource(std::vector<QString> paths, std::vector<SlideCaption> captions);

    SlidePicture picture(int index, QSize box, PictureFit fit) override;
    SlideCaption caption(int index) override;

    /// Why the picture of a slide could not be read, when one could not (the latest).
    const QString& lastError() const { return mLastError; }

private:
    struct Kept {
        int index;
        QSize box;
        PictureFit fit;
        SlidePicture picture;
    };
    std::vector<QString> mPaths;
    std::vector<SlideCaption> mCaptions;
    std::list<Kept> mKept;
    QString mLastError;
};

} // namespace slidora
