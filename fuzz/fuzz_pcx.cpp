// PCX: decoding must never crash; what decodes must have a consistent size and survive the
// resampler.
#include "imaging/codecs/pcxcodec.h"
#include "decodedcheck.h"

using namespace slidora::imaging;
using namespace slidora::imaging::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DecodeResult result = decodePcx(std::span<const std::uint8_t>(data, size));
    if (decodedConsistently(result))
        checkScales(result.image, result.image.width + 5, result.image.height / 2 + 1);
    return 0;
}
