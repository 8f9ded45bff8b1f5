#include "imaging/codecs/avifcodec.h"

#include "imaging/codecs/orientation.h"

#include <avif/avif.h>

#include <bit>
#include <memory>
#include <string>

namespace slidora::imaging {

namespace {

struct DecoderDestroy {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
struct ImageDestroy {
    void operator()(avifImage* image) const { avifImageDestroy(image); }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderDestroy>;
using AvifImage = std::unique_ptr<avifImage, ImageDestroy>;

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

// A view of the clean aperture when the file asks for a crop. A crop that breaks the rules
// (outside the picture, or splitting chroma samples) is ignored: the whole picture still shows.
AvifImage cleanAperture(const avifImage& coded, avifDiagnostics& diag) {
    if (!(coded.transformFlags & AVIF_TRANSFORM_CLAP))
        return nullptr;
    avifCropRect rect{};
    if (!avifCropRectConvertCleanApertureBox(&rect, &coded.clap, coded.width, coded.height,
                                             coded.yuvFormat, &diag))
        return nullptr;
    AvifImage view(avifImageCreateEmpty());
    if (!view || avifImageSetViewRect(view.get(), &coded, &rect) != AVIF_RESULT_OK)
        return nullptr;
    return view;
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
    const AvifImage cropped = cleanAperture(coded, decoder->diag);
    DecodeResult decoded = toArgb(cropped ? *cropped : coded, *decoder);
    if (decoded.ok())
        decoded.image = applyOrientation(std::move(decoded.image), orientationOf(coded));
    return decoded;
}

} // namespace slidora::imaging
