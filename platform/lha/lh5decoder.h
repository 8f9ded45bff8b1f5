#pragma once
// The "-lh5-" decompressor. Every table and symbol is checked: a stream that is not a valid
// "-lh5-" stream for the given sizes is refused with a message, never read out of bounds, and
// never produces more than `originalSize` bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace slidora::lha {

struct Lh5DecodeResult {
    bool ok = false;
    std::string message; ///< what is wrong with the data, when !ok
};

class Lh5Decoder {
public:
    /// Decodes `packed` into exactly `originalSize` bytes, replacing the contents of `out`.
    /// Memory grows with the bytes actually produced, up to `originalSize`; the caller bounds
    /// `originalSize`. On failure `out` holds what was decoded before the fault.
    static Lh5DecodeResult decode(std::span<const std::uint8_t> packed, std::size_t originalSize,
                                  std::vector<std::uint8_t>& out);
};

} // namespace slidora::lha
