/*
 * Links every inserted position to the previous one with the same three-byte hash: mHead holds the
 * newest position for a hash, mPrevious the older ones in a ring indexed by the position's low 13
 * bits. findAll walks such a chain from the newest position back and measures candidates with
 * matchLength. A position must be searched before it is inserted, or it would find itself at
 * distance 0.
 */
#include "platform/lha/lh5matchfinder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace slidora::lha {

namespace {

constexpr std::int32_t WindowMask = static_cast<std::int32_t>(DictionarySize) - 1;

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

Lh5MatchFinder::Lh5MatchFinder(std::span<const std::uint8_t> data, int niceLength)
    : mData(data), mSize(static_cast<std::int32_t>(data.size())), mNiceLength(niceLength),
      mHead(std::size_t{1} << HashBits, NoPosition), mPrevious(DictionarySize, NoPosition) {}

std::uint32_t Lh5MatchFinder::hashAt(std::int32_t pos) const {
    const std::uint8_t* p = mData.data() + pos;
    const std::uint32_t v = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    return (v * 2654435761u) >> (32 - HashBits);
}

int Lh5MatchFinder::matchLength(std::int32_t candidate, std::int32_t pos, int limit) const {
    const std::uint8_t* a = mData.data() + candidate;
    const std::uint8_t* b = mData.data() + pos;
    int len = 0;
    while (len + 8 <= limit) {
        // The first differing byte sits at the low end on a little-endian machine: a diff of
        // 0x50000 has 16 trailing zero bits, so two more bytes match.
        const std::uint64_t diff = load64(a + len) ^ load64(b + len);
        if (diff != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return len + std::countr_zero(diff) / 8;
            else
                return len + std::countl_zero(diff) / 8;
        }
        len += 8;
    }
    while (len < limit && a[len] == b[len])
        ++len;
    return len;
}

int Lh5MatchFinder::findAll(std::int32_t pos, int maxChain, Lh5Match* out) const {
    const int limit = std::min(MaxMatch, mSize - pos);
    if (limit < MinMatch)
        return 0;
    int found = 0;
    int bestLength = MinMatch - 1;
    const std::uint8_t* here = mData.data() + pos;
    std::int32_t candidate = mHead[hashAt(pos)];
    // NoPosition lies far below this bound for any position in the data, so an empty chain ends
    // the loop too.
    const std::int32_t oldest = pos - static_cast<std::int32_t>(DictionarySize);
    while (candidate >= oldest && maxChain-- > 0) {
        const std::uint8_t* there = mData.data() + candidate;
        // A longer match must agree at index bestLength, so one comparison rejects most losers.
        // The index stays below limit because a match reaching limit ends the loop.
        if (there[bestLength] == here[bestLength] && there[0] == here[0]) {
            const int len = matchLength(candidate, pos, limit);
            if (len > bestLength) {
                bestLength = len;
                out[found++] = {len, pos - candidate};
                if (len >= mNiceLength || len >= limit)
                    break;
            }
        }
        candidate = mPrevious[candidate & WindowMask];
    }
    return found;
}

void Lh5MatchFinder::insert(std::int32_t pos) {
    if (pos + MinMatch > mSize)
        return;
    const std::uint32_t h = hashAt(pos);
    mPrevious[pos & WindowMask] = mHead[h];
    mHead[h] = pos;
}

} // namespace slidora::lha
