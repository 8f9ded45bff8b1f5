#include "platform/lha/lh5compressibility.h"

#include "platform/lha/lh5format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace slidora::lha {

namespace {

/// Literals are Huffman coded either way, so what a search adds is its matches, about two to
/// three times the share of positions where the probe sees a repeat. In photos that share is
/// below 0.01 % outside the headers, where a priced parse saves nothing. Skewed byte values
/// (sound, pictures stored raw) get the parse whatever the probe says: its single candidate per
/// hash misses the short matches such data has.
constexpr double MaxRepeatedShare = 0.0003;
constexpr double MaxLiteralSaving = 0.05;
constexpr int ProbeHashBits = 12;

/// Bits that a Huffman code fitted to the byte values would take, ignoring its table.
double literalBits(std::span<const std::uint8_t> bytes) {
    std::array<std::uint32_t, 256> count{};
    for (const std::uint8_t b : bytes)
        ++count[b];
    const double total = static_cast<double>(bytes.size());
    double bits = 0;
    for (const std::uint32_t n : count)
        if (n != 0)
            bits += n * std::log2(total / n);
    return bits;
}

std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

/// Positions of [begin, end) whose next four bytes also occur at the latest earlier position
/// with the same hash, within the dictionary: a lower bound of what a match search finds.
std::int32_t repeatedPositions(std::span<const std::uint8_t> input, std::int32_t begin,
                               std::int32_t end) {
    constexpr std::int32_t None = -1;
    std::array<std::int32_t, std::size_t{1} << ProbeHashBits> latest;
    latest.fill(None);
    const auto window = static_cast<std::int32_t>(DictionarySize);
    const std::int32_t last = std::min(end, static_cast<std::int32_t>(input.size()) - 3);
    std::int32_t repeated = 0;
    for (std::int32_t pos = std::max(0, begin - window); pos < last; ++pos) {
        const std::uint32_t bytes = load32(input.data() + pos);
        std::int32_t& slot = latest[(bytes * 2654435761u) >> (32 - ProbeHashBits)];
        if (pos >= begin && slot != None && pos - slot <= window &&
            load32(input.data() + slot) == bytes)
            ++repeated;
        slot = pos;
    }
    return repeated;
}

} // namespace

bool looksIncompressible(std::span<const std::uint8_t> input, std::int32_t begin,
                         std::int32_t end) {
    const std::int32_t size = end - begin;
    if (size <= 0)
        return false;
    const double rawBits = 8.0 * size;
    if (literalBits(input.subspan(begin, size)) < (1 - MaxLiteralSaving) * rawBits)
        return false;
    return repeatedPositions(input, begin, end) < MaxRepeatedShare * size;
}

} // namespace slidora::lha
