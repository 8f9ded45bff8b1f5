#pragma once
// An allocator for picture-sized buffers that asks the kernel for large pages. A 24-megapixel
// picture is 96 MB of pixels; in 4 KiB pages that is 24 000 page faults each time one is
// decoded, and on a virtual machine each fault is dear: an export of 100 such photos spent a
// third of its processor time faulting pages in. In 2 MiB pages (transparent huge pages, which
// Debian enables for regions that ask with madvise) it is 48 faults, and fewer TLB misses
// while the pixels are read. Small buffers go through the ordinary allocator.

#include <cstddef>
#include <new>

namespace slidora::imaging {

namespace largepages {
/// Buffers from this size on are aligned to a large page and advised to use large pages.
constexpr std::size_t Threshold = std::size_t(2) << 20;
void* allocate(std::size_t bytes);
void release(void* buffer, std::size_t bytes) noexcept;
} // namespace largepages

template <class T> struct LargePageAllocator {
    using value_type = T;

    LargePageAllocator() noexcept = default;
    template <class U> LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(largepages::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { largepages::release(p, n * sizeof(T)); }

    template <class U> bool operator==(const LargePageAllocator<U>&) const noexcept { return true; }
};

} // namespace slidora::imaging
