#pragma once
// The "-lh5-" compressor: LZ77 over an 8 KiB dictionary (matches of 3..256 bytes) found
// through hash chains and chosen by price (Lh5OptimalParser), written as static Huffman
// blocks whose borders follow the data (Lh5BlockWriter). Works on a whole member in memory.
// An encoder holds no state between calls; one call runs on one thread.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace slidora::lha {

struct Lh5EncoderOptions {
    int maxChain = 32;         ///< earlier positions looked at per search
    int niceLength = 64;       ///< a match this long is taken without weighing others
    int stretchBytes = 16384;  ///< input parsed at once; prices adapt from one to the next
    int passes = 1;            ///< parses of each stretch, each priced by the one before
    int segmentSymbols = 2048; ///< granularity at which block borders are chosen
};

class Lh5Encoder {
public:
    explicit Lh5Encoder(Lh5EncoderOptions options = {}) : mOptions(options) {}

    /// The packed "-lh5-" data of `input` (fewer than 2^31 bytes), or nothing when it would
    /// take `limit` bytes or more (the caller then stores the member).
    std::optional<std::vector<std::uint8_t>>
    encode(std::span<const std::uint8_t> input,
           std::size_t limit = std::numeric_limits<std::size_t>::max()) const;

private:
    Lh5EncoderOptions mOptions;
};

} // namespace slidora::lha
