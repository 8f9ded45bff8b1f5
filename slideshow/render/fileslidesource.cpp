/*
 * Turns picture files into images for the frame renderer, decoding on demand and keeping the
 * latest results in a short list, newest first. A request is first looked up by slide, box and fit
 * together; a miss is decoded near the box size, shrunk to the fitted size when it is to be
 * contained, and converted to a format that draws quickly. Failures leave a null picture and a
 * message, so the renderer still gets something to draw a blank slide from.
 */
#include "slideshow/render/fileslidesource.h"

#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/scale.h"
#include "imaging/qimageview.h"

#include <QFile>

#include <algorithm>

namespace slidora {

namespace {
constexpr std::size_t KeptPictures = 3;
}

SlidePicture slidePictureFrom(const QImage& decoded, QSize fullSize) {
    if (decoded.isNull()) return {};
    QImage image = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bool opaque = true;
    for (int y = 0; y < image.height() && opaque; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        opaque = std::all_of(row, row + image.width(), [](QRgb p) { return qAlpha(p) == 255; });
    }
    // With alpha at 255 throughout, premultiplied pixels equal plain RGB32 ones, so relabelling
    // them needs no conversion; one translucent pixel is enough to keep the alpha format.
    if (opaque) image.reinterpretAsFormat(QImage::Format_RGB32);
    return {std::move(image), fullSize.isEmpty() ? decoded.size() : fullSize};
}

FileSlideSource::FileSlideSource(std::vector<QString> paths, std::vector<SlideCaption> captions)
    : mPaths(std::move(paths)), mCaptions(std::move(captions)) {}

SlidePicture FileSlideSource::picture(int index, QSize box, PictureFit fit) {
    if (index < 0 || std::size_t(index) >= mPaths.size() || mPaths[std::size_t(index)].isEmpty())
        return {};
    for (auto it = mKept.begin(); it != mKept.end(); ++it) {
        if (it->index == index && it->box == box && it->fit == fit) {
            // Splicing moves the entry to the front without copying it, so the entry dropped from
            // the back is the least recently used.
            mKept.splice(mKept.begin(), mKept, it);
            return mKept.front().picture;
        }
    }
    const QString& path = mPaths[std::size_t(index)];
    imaging::DecodedPicture decoded = imaging::decodeImageFile(
        QFile::encodeName(path).toStdString(), {box.width(), box.height(), imaging::ShrinkFilter::Area});
    SlidePicture picture;
    if (decoded.ok()) {
        const QSize full(decoded.fullWidth, decoded.fullHeight);
        imaging::Image& image = decoded.result.image;
        const QSize fitted = FrameRenderer::fittedRect(full, box).size();
        // Only ever shrinks: a decode already at or below the fitted size stays as it is, and a
        // failed shrink leaves the larger image for the renderer to scale.
        if (fit == PictureFit::Contain && !fitted.isEmpty() &&
            (image.width > fitted.width() || image.height > fitted.height())) {
            imaging::Image shrunk = imaging::scaleArea(image, fitted.width(), fitted.height());
            if (!shrunk.isNull()) image = std::move(shrunk);
        }
        picture = slidePictureFrom(imaging::qimageView(image), full);
    } else {
        mLastError = path + ": " + QString::fromStdString(decoded.result.error);
    }
    // A failed decode is kept too, as a null picture, so an unreadable file is not tried again for
    // each frame while its entry lasts.
    mKept.push_front({index, box, fit, picture});
    if (mKept.size() > KeptPictures) mKept.pop_back();
    return picture;
}

SlideCaption FileSlideSource::caption(int index) {
    return index >= 0 && std::size_t(index) < mCaptions.size() ? mCaptions[std::size_t(index)]
                                                               : SlideCaption{};
}

} // namespace slidora
