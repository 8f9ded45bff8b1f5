#include "imaging/codecs/avifcodec.h"

#include "imaging/codecs/orientation.h"

#include <avif/avif.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace slidora::imaging {

namespace {

struct DecoderDestroy {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderDestroy>;

// The byte order of 0xAARRGGBB in memory, so libavif writes straight into Image rows.
constexpr avifRGBFormat NativeArgb =
    std::endian::native == std::endian::little ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_ARGB;

DecodeResult failure(avifResult result, const avifDecoder& decoder) {
    std::string message = std::string("AVIF: ") + avifResultToString(result);
    if (decoder.diag.error[0])
        message += std::string(" (") + decoder.diag.error + ")";
    return DecodeResult::failure(std::move(message));
}

// irot turns anti-clockwise by quarter turns, then imir mirrors (mode 0 swaps top and bottom,
// mode 1 left and right); this is the orientation tag that does the same.
Orientation orientationOf(const avifImage& image) {
    static constexpr Orientation ByTurnAndMirror[4][3] = {
        // no mirror, top-bottom, left-right
        {Orientation::TopLeft, Orientation::BottomLeft, Orientation::TopRight},
        {Orientation::LeftBottom, Orientation::LeftTop, Orientation::RightBottom},
        {Orientation::BottomRight, Orientation::TopRight, Orientation::BottomLeft},
        {Orientation::RightTop, Orientation::RightBottom, Orientation::LeftTop},
    };
    const int turns = image.transformFlags & AVIF_TRANSFORM_IROT ? image.irot.angle % 4 : 0;
    const int mirror = image.transformFlags & AVIF_TRANSFORM_IMIR ? 1 + (image.imir.mode & 1) : 0;
    return ByTurnAndMirror[turns][mirror];
}

struct CropRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// A fraction of the clean aperture box; the offsets are signed, the denominators positive.
std::optional<double> fraction(std::uint32_t n, std::uint32_t d, bool isSigned) {
    if (d == 0 || (isSigned && std::int32_t(d) <= 0)) return std::nullopt;
    return (isSigned ? double(std::int32_t(n)) : double(n)) / (isSigned ? double(std::int32_t(d)) : double(d));
}

// The clean aperture as whole pixels of the coded picture: its size, and its centre's offset
// from the picture's centre, rounded to the nearest pixel. libavif only converts apertures
// that keep whole chroma samples, but a crop at an odd pixel is still a crop: the crop is
// made after the conversion to RGB. Nothing when the file asks for no crop, or for one
// outside the picture (then the whole picture shows).
std::optional<CropRect> cleanAperture(const avifImage& coded) {
    if (!(coded.transformFlags & AVIF_TRANSFORM_CLAP)) return std::nullopt;
    const avifCleanApertureBox& clap = coded.clap;
    const auto w = fraction(clap.widthN, clap.widthD, false), h = fraction(clap.heightN, clap.heightD, false);
    const auto dx = fraction(clap.horizOffN, clap.horizOffD, true), dy = fraction(clap.vertOffN, clap.vertOffD, true);
    if (!w || !h || !dx || !dy) return std::nullopt;
    CropRect rect;
    rect.width = int(std::lround(std::min(*w, double(coded.width))));
    rect.height = int(std::lround(std::min(*h, double(coded.height))));
    rect.x = int(std::floor((double(coded.width) - *w) / 2 + *dx + 0.5));
    rect.y = int(std::floor((double(coded.height) - *h) / 2 + *dy + 0.5));
    const bool inside = rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 &&
                        rect.x + rect.width <= int(coded.width) && rect.y + rect.height <= int(coded.height);
    if (!inside) return std::nullopt;
    return rect;
}

Image cropped(const Image& image, const CropRect& rect) {
    Image out(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y) {
        const std::uint32_t* from = image.row(rect.y + y) + rect.x;
        std::copy(from, from + rect.width, out.row(y));
    }
    return out;
}

DecodeResult toArgb(const avifImage& coded, const avifDecoder& decoder) {
    if (!dimensionsAllowed(coded.width, coded.height))
        return DecodeResult::failure("AVIF dimensions too large");
    DecodeResult result;
    result.image = Image(int(coded.width), int(coded.height));
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, &coded);
    rgb.depth = 8;
    rgb.format = NativeArgb;
    rgb.pixels = reinterpret_cast<std::uint8_t*>(result.image.pixels.data());
    rgb.rowBytes = coded.width * 4;
    if (const avifResult converted = avifImageYUVToRGB(&coded, &rgb); converted != AVIF_RESULT_OK)
        return failure(converted, decoder);
    return result;
}

} // namespace

DecodeResult decodeAvif(std::span<const std::uint8_t> data) {
    const Decoder decoder(avifDecoderCreate());
    if (!decoder)
        return DecodeResult::failure("AVIF: out of memory");
    decoder->imageSizeLimit = std::uint32_t(MaxImagePixels);
    decoder->imageDimensionLimit = MaxImageDimension;
    // Files from encoders that predate the stricter rules (no pixi box, say) still show.
    decoder->strictFlags = AVIF_STRICT_DISABLED;
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    avifResult result = avifDecoderSetIOMemory(decoder.get(), data.data(), data.size());
    if (result == AVIF_RESULT_OK)
        result = avifDecoderParse(decoder.get());
    if (result != AVIF_RESULT_OK)
        return failure(result, *decoder);
    // The size the container announces, checked before AV1 decodes a single pixel.
    if (!dimensionsAllowed(decoder->image->width, decoder->image->height))
        return DecodeResult::failure("AVIF dimensions too large");
    result = avifDecoderNextImage(decoder.get());
    if (result != AVIF_RESULT_OK)
        return failure(result, *decoder);
    const avifImage& coded = *decoder->image;
    DecodeResult decoded = toArgb(coded, *decoder);
    if (!decoded.ok())
        return decoded;
    if (const std::optional<CropRect> rect = cleanAperture(coded))
        decoded.image = cropped(decoded.image, *rect);
    decoded.image = applyOrientation(std::move(decoded.image), orientationOf(coded));
    return decoded;
}

} // namespace slidora::imaging
