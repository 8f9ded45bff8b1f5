#include "slideshow/render/fileslidesource.h"

#include "imaging/codecs/imagedecoder.h"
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
    if (opaque) image.reinterpretAsFormat(QImage::Format_RGB32);
    return {std::move(image), fullSize.isEmpty() ? decoded.size() : fullSize};
}

FileSlideSource::FileSlideSource(std::vector<QString> paths, std::vector<SlideCaption> captions)
    : mPaths(std::move(paths)), mCaptions(std::move(captions)) {}

SlidePicture FileSlideSource::picture(int index, QSize cover) {
    if (index < 0 || std::size_t(index) >= mPaths.size() || mPaths[std::size_t(index)].isEmpty())
        return {};
    for (auto it = mKept.begin(); it != mKept.end(); ++it) {
        if (it->index == index && it->cover == cover) {
            mKept.splice(mKept.begin(), mKept, it);
            return mKept.front().picture;
        }
    }
    const QString& path = mPaths[std::size_t(index)];
    const imaging::DecodedPicture decoded = imaging::decodeImageFile(
        QFile::encodeName(path).toStdString(), {cover.width(), cover.height(), imaging::ShrinkFilter::Area});
    SlidePicture picture;
    if (decoded.ok())
        picture = slidePictureFrom(imaging::qimageView(decoded.result.image),
                                   QSize(decoded.fullWidth, decoded.fullHeight));
    else
        mLastError = path + ": " + QString::fromStdString(decoded.result.error);
    mKept.push_front({index, cover, picture});
    if (mKept.size() > KeptPictures) mKept.pop_back();
    return picture;
}

SlideCaption FileSlideSource::caption(int index) {
    return index >= 0 && std::size_t(index) < mCaptions.size() ? mCaptions[std::size_t(index)]
                                                               : SlideCaption{};
}

} // namespace slidora
