#pragma once
// The "-lh5-" compressor: LZ77 over an 8 KiB dictionary (matches of 3..256 bytes) found
// through hash chains and chosen by price (Lh5OptimalParser), written as static Huffman
// blocks whose borders follow the data (Lh5BlockWriter). Works on a whole member in memory.
//
// A stretch that looks already compressed (see looksIncompressible) is written as literals
// without a match search, in blocks of coarse borders; the rest gets the full priced parse.
//
// A member is cut into runs of `runBytes`, each encoded on its own (its match finder
// primed with the 8 KiB before it, its blocks closed at its end) on the worker threads; the
// runs' bit streams are joined into one ordinary "-lh5-" stream. The result depends on the
// input and the options only, never on the number of threads.
//
// An encoder holds no state between calls; a call may start threads of its own and returns
// when they have finished.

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
    int runBytes = 1 << 18;    ///< input encoded independently of the rest, in parallel
    int threads = 0;           ///< worker threads at most; 0: one per processor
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
    /// The bit stream of one run of blocks and its length in bits.
    struct Run {
        std::vector<std::uint8_t> bytes;
        std::uint64_t bits = 0;
    };
    Run encodeRun(std::span<const std::uint8_t> input, std::int32_t begin, std::int32_t end,
                  bool last) const;
    int threadCount(std::size_t runs) const;

    Lh5EncoderOptions mOptions;
};

} // namespace slidora::lha
