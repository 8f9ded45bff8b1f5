#include "imaging/codecs/largepageallocator.h"

#include <cstdlib>
#include <sys/mman.h>

namespace slidora::imaging::largepages {

void* allocate(std::size_t bytes) {
    if (bytes < Threshold) return ::operator new(bytes);
    const std::size_t rounded = (bytes + Threshold - 1) / Threshold * Threshold;
    void* buffer = std::aligned_alloc(Threshold, rounded);
    if (!buffer) throw std::bad_alloc();
    // Only advice: where large pages are off or used up, the buffer works in small ones.
    ::madvise(buffer, rounded, MADV_HUGEPAGE);
    return buffer;
}

void release(void* buffer, std::size_t bytes) noexcept {
    if (bytes < Threshold) ::operator delete(buffer);
    else std::free(buffer);
}

} // namespace slidora::imaging::largepages
