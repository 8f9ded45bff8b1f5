#include "platform/lha/huffmandecoder.h"

#include "platform/lha/lh5format.h"

#include <algorithm>

namespace slidora::lha {

HuffmanDecoder::HuffmanDecoder(int tableBits)
    : mTableBits(tableBits), mTable(std::size_t{1} << tableBits, 0) {}

bool HuffmanDecoder::build(std::span<const std::uint8_t> lengths) {
    std::fill(std::begin(mCount), std::end(mCount), std::uint16_t{0});
    for (std::uint8_t len : lengths) {
        if (len > MaxCodeLength)
            return false;
        ++mCount[len];
    }
    mCount[0] = 0;
    // Complete: the code space 2^16 is used exactly (this also refuses an empty code).
    std::uint32_t space = 0;
    for (int len = 1; len <= MaxCodeLength; ++len)
        space += std::uint32_t{mCount[len]} << (MaxCodeLength - len);
    if (space != (std::uint32_t{1} << MaxCodeLength))
        return false;

    std::uint16_t offset[18] = {};
    for (int len = 1; len <= MaxCodeLength; ++len)
        offset[len + 1] = offset[len] + mCount[len];
    mSorted.assign(offset[MaxCodeLength + 1], 0);
    std::uint16_t next[18];
    std::copy(std::begin(offset), std::end(offset), std::begin(next));
    for (std::size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] != 0)
            mSorted[next[lengths[s]]++] = static_cast<std::uint16_t>(s);

    // Fill the table in canonical order: each code of length <= tableBits covers a range.
    std::fill(mTable.begin(), mTable.end(), LongCode);
    std::uint32_t code = 0; // canonical code of the current length, left-aligned to tableBits
    std::size_t index = 0;
    for (int len = 1; len <= mTableBits; ++len) {
        const std::uint32_t span = std::uint32_t{1} << (mTableBits - len);
        for (int k = 0; k < mCount[len]; ++k, ++index) {
            const std::uint32_t entry = (std::uint32_t{mSorted[index]} << 8) | len;
            std::fill_n(mTable.begin() + code, span, entry);
            code += span;
        }
    }
    return true;
}

void HuffmanDecoder::buildSingle(int symbol) {
    std::fill(std::begin(mCount), std::end(mCount), std::uint16_t{0});
    mSorted.clear();
    std::fill(mTable.begin(), mTable.end(), static_cast<std::uint32_t>(symbol) << 8);
}

std::uint32_t HuffmanDecoder::decodeLong(std::uint32_t window) const {
    // Canonical decoding one bit at a time: codes of each length are consecutive numbers.
    std::uint32_t first = 0;
    std::uint32_t index = 0;
    for (int len = 1; len <= MaxCodeLength; ++len) {
        const std::uint32_t code = window >> (MaxCodeLength - len);
        const std::uint32_t count = mCount[len];
        if (code - first < count)
            return std::uint32_t{mSorted[index + (code - first)]} << 8 | std::uint32_t(len);
        index += count;
        first = (first + count) << 1;
    }
    return 0; // unreachable for a complete code
}

} // namespace slidora::lha
