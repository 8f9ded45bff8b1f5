// PCX: decoding must never crash; what decodes must have a consistent size and survive the
// resampler.
#include "imaging/codecs/pcxcodec.h"
#include "imaging/codecs/scale.h"

#include <cstdlib>

using namespace slidora::imaging;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DecodeResult result = decodePcx(std::span<const std::uint8_t>(data, size));
    if (!result.ok())
        return 0;
    const Image& image = result.image;
    if (image.pixels.size() != std::size_t(image.width) * image.height)
        std::abort();
    if (std::size_t(image.width) * image.height > (1u << 20))
        return 0;
    if (scaleArea(image, image.width + 5, image.height / 2 + 1).isNull())
        std::abort();
    return 0;
}
