// BMP files and packed DIBs: decoding must never crash, and what decodes must survive the
// 24-bit encoder and the resampler unchanged in size and colour.
#include "imaging/codecs/bmpcodec.h"
#include "decodedcheck.h"

#include <cstdlib>

using namespace slidora::imaging;
using namespace slidora::imaging::fuzz;

namespace {

void check(const DecodeResult& result) {
    if (!decodedConsistently(result))
        return;
    const Image& image = result.image;
    const DecodeResult again = decodeDib(encodePackedDib(image));
    if (!again.ok() || again.image.width != image.width || again.image.height != image.height)
        std::abort();
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        if ((again.image.pixels[i] ^ image.pixels[i]) & 0xFFFFFF)
            std::abort();
    checkScales(image, image.width / 3 + 1, image.height * 2 / 3 + 1);
}

/// RLE bitmaps may legitimately end early, so a tiny file can claim a picture of hundreds of
/// megabytes that the decoder then allocates (within dimensionsAllowed). Such inputs only
/// slow the fuzzer down; their size checks are covered by the unit tests.
bool claimsHugePicture(std::span<const std::uint8_t> bytes) {
    const std::size_t at = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M' ? 14 : 0;
    if (bytes.size() < at + 12)
        return false;
    const auto le = [&](std::size_t i, int n) {
        std::uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k)
            v = (v << 8) | bytes[at + i + k];
        return v;
    };
    const bool core = le(0, 4) == 12;
    const std::int64_t w = core ? std::int64_t(le(4, 2)) : std::int64_t(std::int32_t(le(4, 4)));
    const std::int64_t h = core ? std::int64_t(le(6, 2)) : std::int64_t(std::int32_t(le(8, 4)));
    return std::abs(w) * std::abs(h) > (std::int64_t(1) << 18);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (claimsHugePicture(bytes))
        return 0;
    check(decodeBmp(bytes));
    check(decodeDib(bytes));
    return 0;
}
