// Every format through the sniffing decoder, decoded whole and reduced (DCT scaling, area
// scaling, the smoothed shrink of tiles), with no name and with a name that sends unknown
// content to the TGA decoder.
#include "imaging/codecs/imagedecoder.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace slidora::imaging;
    const std::span<const std::uint8_t> bytes(data, size);
    decodeImageData(bytes, "input", {});
    decodeImageData(bytes, "input.tga", {48, 40});
    decodeImageData(bytes, "input", {17, 13, ShrinkFilter::Smooth});
    return 0;
}
