#include "platform/lha/huffmancode.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace slidora::lha {

namespace {

/// Largest alphabet: the literal/length alphabet of 510 symbols.
constexpr std::size_t MaxSymbols = 512;
constexpr int MaxTreeDepth = 64;

/// A used symbol as frequency << 32 | symbol, so that sorting the keys orders by frequency,
/// then by symbol.
using LeafKey = std::uint64_t;

std::uint32_t frequencyOf(LeafKey key) {
    return static_cast<std::uint32_t>(key >> 32);
}
int symbolOf(LeafKey key) {
    return static_cast<int>(key & 0xFFFFFFFF);
}

// Depth of each of the `n` leaves (sorted by ascending frequency) in a Huffman tree built with
// the two-queue method: leaves and merged nodes are both taken in ascending weight.
void huffmanDepths(const LeafKey* leaves, int n, std::uint16_t* leafDepth) {
    std::array<std::uint64_t, MaxSymbols> nodeWeight;
    std::array<std::uint16_t, 2 * MaxSymbols> parent; // leaves 0..n-1, inner nodes n..2n-2
    int nextLeaf = 0;
    int nextNode = 0;
    // The index and weight of the lightest leaf or inner node not yet merged.
    auto takeSmallest = [&](int builtNodes) -> std::pair<int, std::uint64_t> {
        if (nextLeaf < n &&
            (nextNode >= builtNodes || frequencyOf(leaves[nextLeaf]) <= nodeWeight[nextNode])) {
            const int leaf = nextLeaf++;
            return {leaf, frequencyOf(leaves[leaf])};
        }
        const int node = nextNode++;
        return {n + node, nodeWeight[node]};
    };
    for (int built = 0; built < n - 1; ++built) {
        const auto a = takeSmallest(built);
        const auto b = takeSmallest(built);
        nodeWeight[built] = a.second + b.second;
        parent[a.first] = static_cast<std::uint16_t>(n + built);
        parent[b.first] = static_cast<std::uint16_t>(n + built);
    }
    // Inner nodes are made bottom-up, so walking them from the root down gives depths.
    std::array<std::uint16_t, 2 * MaxSymbols> depth;
    depth[2 * n - 2] = 0;
    for (int node = 2 * n - 3; node >= 0; --node)
        depth[node] = static_cast<std::uint16_t>(depth[parent[node]] + 1);
    std::copy_n(depth.begin(), n, leafDepth);
}

} // namespace

int buildCodeLengths(std::span<const std::uint32_t> frequencies, int maxLength,
                     std::span<std::uint8_t> lengths) {
    assert(lengths.size() == frequencies.size() && frequencies.size() <= MaxSymbols);
    std::fill(lengths.begin(), lengths.end(), std::uint8_t{0});
    std::array<LeafKey, MaxSymbols> leaves;
    int used = 0;
    for (std::size_t s = 0; s < frequencies.size(); ++s)
        if (frequencies[s] != 0)
            leaves[used++] = LeafKey{frequencies[s]} << 32 | s;
    if (used < 2)
        return used;
    std::sort(leaves.begin(), leaves.begin() + used);

    std::array<std::uint16_t, MaxSymbols> depths;
    huffmanDepths(leaves.data(), used, depths.data());
    std::array<int, MaxTreeDepth + 1> countOfLength{};
    int deepest = 0;
    for (int i = 0; i < used; ++i) {
        ++countOfLength[std::min<int>(depths[i], MaxTreeDepth)];
        deepest = std::max<int>(deepest, depths[i]);
    }
    // Limit the depth as JPEG does (ITU T.81 K.3): a pair of leaves at the deepest level moves
    // up, one of them taking the place of a shallower leaf that goes one level down.
    for (int i = std::min(deepest, MaxTreeDepth); i > maxLength; --i) {
        while (countOfLength[i] > 0) {
            int j = i - 2;
            while (countOfLength[j] == 0)
                --j;
            countOfLength[i] -= 2;
            countOfLength[i - 1] += 1;
            countOfLength[j + 1] += 2;
            countOfLength[j] -= 1;
        }
    }
    // The rarest symbols get the longest codes.
    int length = maxLength;
    for (int i = 0; i < used; ++i) {
        while (countOfLength[length] == 0)
            --length;
        lengths[symbolOf(leaves[i])] = static_cast<std::uint8_t>(length);
        --countOfLength[length];
    }
    return used;
}

void buildCanonicalCodes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes) {
    std::array<std::uint32_t, 18> count{};
    for (std::uint8_t len : lengths)
        ++count[len];
    count[0] = 0;
    std::array<std::uint32_t, 18> next{};
    std::uint32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    for (std::size_t s = 0; s < lengths.size(); ++s)
        codes[s] = lengths[s] ? static_cast<std::uint16_t>(next[lengths[s]]++) : 0;
}

} // namespace slidora::lha
