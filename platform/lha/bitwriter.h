#pragma once
// Appends bits to a byte vector, most significant bit first, as the LHA methods store them.

#include <cstdint>
#include <span>
#include <vector>

namespace slidora::lha {

class BitWriter {
public:
    /// Appends to `out`, which must outlive the writer.
    explicit BitWriter(std::vector<std::uint8_t>& out) : mOut(out) {}

    /// Writes the low `count` bits of `value` (count at most 32).
    void put(int count, std::uint32_t value) {
        mBits = (mBits << count) | (value & ((std::uint64_t{1} << count) - 1));
        mCount += count;
        if (mCount >= 32) {
            mCount -= 32;
            const auto word = static_cast<std::uint32_t>(mBits >> mCount);
            mOut.push_back(static_cast<std::uint8_t>(word >> 24));
            mOut.push_back(static_cast<std::uint8_t>(word >> 16));
            mOut.push_back(static_cast<std::uint8_t>(word >> 8));
            mOut.push_back(static_cast<std::uint8_t>(word));
        }
    }

    /// Writes the bits still held, padding the last byte with zero bits.
    void flush() {
        while (mCount >= 8) {
            mCount -= 8;
            mOut.push_back(static_cast<std::uint8_t>(mBits >> mCount));
        }
        if (mCount > 0)
            mOut.push_back(static_cast<std::uint8_t>(mBits << (8 - mCount)));
        mCount = 0;
        mBits = 0;
    }

    /// Appends the first `bitCount` bits of `bytes`, a stream another writer flushed.
    void append(std::span<const std::uint8_t> bytes, std::uint64_t bitCount) {
        const std::size_t whole = static_cast<std::size_t>(bitCount / 8);
        std::size_t i = 0;
        for (; i + 4 <= whole; i += 4)
            put(32, std::uint32_t{bytes[i]} << 24 | std::uint32_t{bytes[i + 1]} << 16 |
                        std::uint32_t{bytes[i + 2]} << 8 | bytes[i + 3]);
        for (; i < whole; ++i)
            put(8, bytes[i]);
        if (const int rest = static_cast<int>(bitCount % 8); rest > 0)
            put(rest, static_cast<std::uint32_t>(bytes[whole] >> (8 - rest)));
    }

    /// Bits written so far.
    std::uint64_t bitCount() const { return 8 * std::uint64_t{mOut.size()} + mCount; }

    /// Bytes the stream takes so far, counting a partly filled last byte.
    std::size_t byteCount() const { return mOut.size() + static_cast<std::size_t>(mCount + 7) / 8; }

private:
    std::vector<std::uint8_t>& mOut;
    std::uint64_t mBits = 0;
    int mCount = 0;
};

/// Counts the bits a block would take without writing them (same interface as BitWriter).
class BitCounter {
public:
    void put(int count, std::uint32_t) { mBits += static_cast<std::uint64_t>(count); }
    std::uint64_t bits() const { return mBits; }

private:
    std::uint64_t mBits = 0;
};

} // namespace slidora::lha
