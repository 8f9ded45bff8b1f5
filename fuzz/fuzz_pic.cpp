// The PIC/KQP container: decoding a PIC stream and finding the JPEG inside a KQP file; and
// the PIC encoder, whose output must always decode again to the same size.
#include "imaging/codecs/piccodec.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void encodeRoundTrip(std::span<const std::uint8_t> bytes) {
    using namespace slidora::imaging;
    if (bytes.size() < 5) return;
    const int width = bytes[0] % 48 + 1, height = bytes[1] % 48 + 1;
    Image image(width, height);
    const std::span<const std::uint8_t> pixels = bytes.subspan(5);
    for (std::size_t i = 0; i < image.pixels.size() && !pixels.empty(); ++i) {
        const std::uint8_t v = pixels[i % pixels.size()];
        image.pixels[i] = argb(v, std::uint8_t(v * 7), std::uint8_t(i), std::uint8_t(v ^ 0x80));
    }
    const std::vector<std::uint8_t> pic = encodePic(image, bytes[2], bytes[3], bytes[4] % 4);
    const DecodedPicture back = decodePic(pic);
    if (!back.ok() || back.result.image.width != width || back.result.image.height != height) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace slidora::imaging;
    const std::span<const std::uint8_t> bytes(data, size);
    decodePic(bytes);
    decodeKqp(bytes, {24, 24});
    encodeRoundTrip(bytes);
    return 0;
}
