/*
 * Guards picture allocation, testing both sides before multiplying so the product cannot overflow.
 */
#include "imaging/codecs/image.h"

namespace slidora::imaging {

bool dimensionsAllowed(std::int64_t w, std::int64_t h) {
    return w > 0 && h > 0 && w <= MaxImageDimension && h <= MaxImageDimension &&
           w * h <= MaxImagePixels;
}

} // namespace slidora::imaging
