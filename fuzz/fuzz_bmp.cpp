// BMP files and packed DIBs: decoding must never crash, and what decodes must survive the
// 24-bit encoder and the resampler unchanged in size and colour.
#include "imaging/codecs/bmpcodec.h"
#include "imaging/codecs/scale.h"

#include <cstdlib>

using namespace slidora::imaging;

namespace {

void check(const DecodeResult& result) {
    if (!result.ok()) return;
    const Image& image = result.image;
    if (image.pixels.size() != std::size_t(image.width) * image.height) std::abort();
    if (std::size_t(image.width) * image.height > (1u << 20)) return;
    const DecodeResult again = decodeDib(encodePackedDib(image));
    if (!again.ok() || again.image.width != image.width || again.image.height != image.height)
        std::abort();
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        if ((again.image.pixels[i] ^ image.pixels[i]) & 0xFFFFFF) std::abort();
    const Image scaled = scaleArea(image, image.width / 3 + 1, image.height * 2 / 3 + 1);
    if (scaled.isNull()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    check(decodeBmp(bytes));
    check(decodeDib(bytes));
    return 0;
}
