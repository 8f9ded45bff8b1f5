#pragma once
// Decodes one canonical Huffman code of an "-lh5-" block: a lookup table for codes up to
// `tableBits` bits, a canonical walk for longer ones. Only complete codes with lengths of at
// most 16 bits are accepted, or the one-symbol form in which the symbol takes no bits.

#include "platform/lha/bitreader.h"

#include <cstdint>
#include <span>
#include <vector>

namespace slidora::lha {

class HuffmanDecoder {
public:
    explicit HuffmanDecoder(int tableBits);

    /// False, leaving the decoder unusable, when `lengths` are not a complete code.
    bool build(std::span<const std::uint8_t> lengths);
    /// Every decode yields `symbol` and consumes no bits.
    void buildSingle(int symbol);

    int decode(BitReader& bits) const {
        const std::uint32_t entry = mTable[bits.peek(mTableBits)];
        const std::uint32_t length = entry & 0xFF;
        if (length == LongCode)
            return decodeLong(bits);
        bits.skip(static_cast<int>(length));
        return static_cast<int>(entry >> 8);
    }

private:
    /// Table entries are symbol << 8 | code length; this length marks a longer code.
    static constexpr std::uint32_t LongCode = 0xFF;
    int decodeLong(BitReader& bits) const;

    int mTableBits;
    std::vector<std::uint32_t> mTable;
    std::uint16_t mCount[17] = {};      ///< codes of each length
    std::vector<std::uint16_t> mSorted; ///< symbols by code length, then by value
};

} // namespace slidora::lha
