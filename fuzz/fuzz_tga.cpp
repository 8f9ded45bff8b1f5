// TGA: sniffing and decoding must never crash; what decodes must have a consistent size and
// survive the resampler (growing and shrinking).
#include "imaging/codecs/scale.h"
#include "imaging/codecs/tgacodec.h"

#include <cstdlib>

using namespace slidora::imaging;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)looksLikeTga(bytes);
    const DecodeResult result = decodeTga(bytes);
    if (!result.ok())
        return 0;
    const Image& image = result.image;
    if (image.pixels.size() != std::size_t(image.width) * image.height)
        std::abort();
    if (std::size_t(image.width) * image.height > (1u << 20))
        return 0;
    if (scaleArea(image, image.width * 2 / 3 + 1, image.height + 3).isNull())
        std::abort();
    return 0;
}
