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
        const std::uint32_t code = decodeWord(bits.word());
        bits.skip(codeLength(code));
        return codeSymbol(code);
    }
    /// The code that starts at the top of `word` (the next 64 bits, left-aligned), as
    /// symbol << 8 | length in bits: see codeSymbol() and codeLength(). The caller consumes it.
    std::uint32_t decodeWord(std::uint64_t word) const {
        const std::uint32_t entry = mTable[static_cast<std::size_t>(word >> (64 - mTableBits))];
        if ((entry & 0xFF) == LongCode) [[unlikely]]
            return decodeLong(static_cast<std::uint32_t>(word >> 48));
        return entry;
    }
    static int codeSymbol(std::uint32_t code) { return static_cast<int>(code >> 8); }
    static int codeLength(std::uint32_t code) { return static_cast<int>(code & 0xFF); }

private:
    /// Table entries are symbol << 8 | code length; this length marks a longer code.
    static constexpr std::uint32_t LongCode = 0xFF;
    /// A code longer than the table holds, from the next 16 bits.
    std::uint32_t decodeLong(std::uint32_t window) const;

    int mTableBits;
    std::vector<std::uint32_t> mTable;
    std::uint16_t mCount[17] = {};      ///< codes of each length
    std::vector<std::uint16_t> mSorted; ///< symbols by code length, then by value
};

} // namespace slidora::lha
