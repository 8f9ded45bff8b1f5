#pragma once
// Pictures of the codec layer as QImages and back. The codec layer's 0xAARRGGBB top-down rows
// are exactly QImage::Format_ARGB32, so a view shares the pixels instead of copying them.

#include "imaging/codecs/image.h"

#include <QImage>

#include <algorithm>
#include <cstdint>

namespace slidora::imaging {

/// A QImage sharing `image`'s pixels: valid while `image` lives unchanged. Null for a null
/// picture.
inline QImage qimageView(const Image& image) {
    if (image.isNull()) return {};
    return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                  image.height, image.width * 4, QImage::Format_ARGB32);
}

/// A copy of `source` in the codec layer's form.
inline Image imageFromQImage(const QImage& source) {
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    Image image(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
        std::copy_n(row, argb.width(), image.row(y));
    }
    return image;
}

} // namespace slidora::imaging
