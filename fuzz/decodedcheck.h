#pragma once
// The check every decoder's fuzz target runs on what decodes: the pixel count matches the
// size, and the resampler takes the picture to `width` × `height` (small pictures only, so
// the fuzzer stays fast). Aborts on a violation so libFuzzer reports the input.

#include "imaging/codecs/scale.h"

#include <cstdlib>

namespace slidora::imaging::fuzz {

/// True when `result` decoded a picture small enough for further checks.
inline bool decodedConsistently(const DecodeResult& result) {
    if (!result.ok()) return false;
    const Image& image = result.image;
    if (image.pixels.size() != std::size_t(image.width) * image.height) std::abort();
    return std::size_t(image.width) * image.height <= (1u << 20);
}

inline void checkScales(const Image& image, int width, int height) {
    if (scaleArea(image, width, height).isNull()) std::abort();
}

} // namespace slidora::imaging::fuzz
