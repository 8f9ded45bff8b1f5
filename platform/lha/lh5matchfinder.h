#pragma once
// Finds earlier occurrences of the bytes at a position within the 8 KiB dictionary, through
// hash chains over three-byte prefixes. Positions are inserted in order; a search looks at
// most `maxChain` earlier positions with the same hash, nearest first, and reports each
// longer match it meets, for the parser to weigh.

#include "platform/lha/lh5format.h"

#include <cstdint>
#include <span>
#include <vector>

namespace slidora::lha {

struct Lh5Match {
    int length = 0;   ///< MinMatch..MaxMatch
    int distance = 0; ///< 1..DictionarySize
};

class Lh5MatchFinder {
public:
    /// Searches `data`, which must outlive the finder and hold fewer than 2^31 bytes.
    Lh5MatchFinder(std::span<const std::uint8_t> data, int niceLength);

    /// Every match at `pos` that is longer than all nearer ones, nearest (and shortest)
    /// first: for each length the nearest distance. Writes at most MaxMatch - MinMatch + 1
    /// entries to `out` and returns their number. Stops at a match of `niceLength` bytes.
    int findAll(std::int32_t pos, int maxChain, Lh5Match* out) const;
    /// Makes `pos` findable by later searches. Positions must be inserted in increasing order.
    void insert(std::int32_t pos);

private:
    static constexpr int HashBits = 15;
    static constexpr std::int32_t NoPosition = -0x40000;

    std::uint32_t hashAt(std::int32_t pos) const;
    int matchLength(std::int32_t candidate, std::int32_t pos, int limit) const;

    std::span<const std::uint8_t> mData;
    std::int32_t mSize;
    int mNiceLength;
    std::vector<std::int32_t> mHead;
    std::vector<std::int32_t> mPrevious; ///< ring of DictionarySize entries
};

} // namespace slidora::lha
