#pragma once
// The "-lh5-" decompressor. Every table and symbol is checked: a stream that is not a valid
// "-lh5-" stream for the given sizes is refused with a message, never read out of bounds, and
// never produces more than `originalSize` bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace slidora::lha {

struct Lh5DecodeResult {
    bool ok = false;
    std::string message; ///< what is wrong with the data, when !ok
};

/// Receives decoded bytes in order, a chunk at a time; returns false to stop decoding.
using Lh5ChunkSink = std::function<bool(std::span<const std::uint8_t> chunk)>;

class Lh5Decoder {
public:
    /// Decodes `packed` into exactly `originalSize` bytes handed to `sink` in chunks of at most
    /// ChunkSize bytes. Memory stays bounded (the 8 KiB dictionary and one chunk) whatever
    /// `originalSize` is, so a member that claims gigabytes costs no more than a small one.
    /// A sink that returns false ends decoding with the message "stopped".
    static Lh5DecodeResult decode(std::span<const std::uint8_t> packed, std::size_t originalSize,
                                  const Lh5ChunkSink& sink);
    static constexpr std::size_t ChunkSize = std::size_t{1} << 18;

    /// Decodes `packed` into exactly `originalSize` bytes, replacing the contents of `out`.
    /// Memory grows with the bytes actually produced, up to `originalSize`; the caller bounds
    /// `originalSize`. On failure `out` holds what was decoded before the fault.
    static Lh5DecodeResult decode(std::span<const std::uint8_t> packed, std::size_t originalSize,
                                  std::vector<std::uint8_t>& out);
};

} // namespace slidora::lha
