/*
 * Supplies the renderer with slide pictures and captions by index, through a short list ordered by
 * last use. A request becomes a path, is looked up with its box and fit, and on a miss is taken
 * from the prefetcher or decoded on the spot. The result is converted to a QImage and put at the
 * front. Document and prefetcher are held by reference and must outlive the source.
 */
#include "editor/viewer/viewerslidesource.h"

#include "editor/document/showdocument.h"
#include "editor/viewer/slidepicture.h"
#include "slideshow/text/recordtext.h"

#include <algorithm>
#include <memory>

namespace slidora {

namespace {
/// The slide leaving, the slide coming in and the one read ahead.
constexpr std::size_t KeptPictures = 3;

void freePixels(void* pixels) { delete static_cast<imaging::PixelBuffer*>(pixels); }
} // namespace

SlidePicture slidePictureOf(imaging::DecodedPicture&& decoded) {
    imaging::Image& image = decoded.result.image;
    if (!decoded.ok() || image.isNull()) return {};
    const QSize full(decoded.fullWidth > 0 ? decoded.fullWidth : image.width,
                     decoded.fullHeight > 0 ? decoded.fullHeight : image.height);
    // One pixel with a top byte below 0xFF, such as 0x80FFFFFF, sends the whole picture down the
    // converting path.
    const bool opaque = std::all_of(image.pixels.begin(), image.pixels.end(),
                                    [](std::uint32_t p) { return (p >> 24) == 0xFF; });
    if (!opaque) {
        const QImage view(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                          image.height, image.width * 4, QImage::Format_ARGB32);
        // The view only borrows the decoder's pixels; the conversion makes an image with its own
        // memory, so it can outlive them.
        return {view.convertToFormat(QImage::Format_ARGB32_Premultiplied), full};
    }
    // The pixels move into the image, which frees them when its last copy goes.
    auto* pixels = new imaging::PixelBuffer(std::move(image.pixels));
    // Rows are packed at four bytes per pixel. The buffer lives on the heap because the image
    // refers to its data until freePixels deletes it.
    QImage held(reinterpret_cast<uchar*>(pixels->data()), image.width, image.height,
                image.width * 4, QImage::Format_RGB32, freePixels, pixels);
    return {std::move(held), full};
}

ViewerSlideSource::ViewerSlideSource(const ShowDocument& document, SlidePrefetcher& prefetcher)
    : mDocument(document), mPrefetcher(prefetcher) {}

QString ViewerSlideSource::picturePath(int index) const {
    if (index < 0 || index >= mDocument.slideCount()) return {};
    const TSlideRecord& slide = mDocument.slide(index);
    return slide.isBlank() ? QString() : recordPath(slide.ImageFile.view());
}

SlidePicture ViewerSlideSource::picture(int index, QSize box, PictureFit fit) {
    const QString path = picturePath(index);
    if (path.isEmpty()) return {};
    for (auto it = mKept.begin(); it != mKept.end(); ++it) {
        if (it->path == path && it->box == box && it->fit == fit) {
            // Splicing relinks the entry at the front without copying it, which keeps the least
            // recently used picture last.
            mKept.splice(mKept.begin(), mKept, it);
            return mKept.front().picture;
        }
    }
    // Only the picture read ahead is taken: asking for another one (a resize) keeps it.
    std::optional<imaging::DecodedPicture> decoded;
    if (mPrefetcher.holds(path, box, fit)) decoded = mPrefetcher.take(path, box, fit);
    if (!decoded) decoded = decodeForFrame(path, box, fit);
    // A failed decode is kept too, as an empty picture, so later frames do not try the file again
    // while the entry lasts.
    mKept.push_front({path, box, fit, slidePictureOf(std::move(*decoded))});
    // One entry is added per miss, so removing one is enough to hold the limit.
    if (mKept.size() > KeptPictures) mKept.pop_back();
    return mKept.front().picture;
}

SlideCaption ViewerSlideSource::caption(int index) {
    if (index < 0 || index >= mDocument.slideCount()) return {};
    return captionOfRecord(mDocument.slide(index));
}

} // namespace slidora
