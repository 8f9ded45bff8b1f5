// TGA: sniffing and decoding must never crash; what decodes must have a consistent size and
// survive the resampler (growing and shrinking).
#include "decodedcheck.h"
#include "imaging/codecs/tgacodec.h"

using namespace slidora::imaging;
using namespace slidora::imaging::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)looksLikeTga(bytes);
    const DecodeResult result = decodeTga(bytes);
    if (decodedConsistently(result))
        checkScales(result.image, result.image.width * 2 / 3 + 1, result.image.height + 3);
    return 0;
}
