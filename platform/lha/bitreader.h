#pragma once
// Reads bits most significant first from a byte span. Past the end it supplies zero bits, as
// the LHA readers do, and remembers that it did: overrun() tells whether bits beyond the data
// were consumed, which for a well-formed member never happens.

#include <cstddef>
#include <cstdint>
#include <span>

namespace slidora::lha {

class BitReader {
public:
    /// Reads `bytes`, which must outlive the reader.
    explicit BitReader(std::span<const std::uint8_t> bytes)
        : mNext(bytes.data()), mEnd(bytes.data() + bytes.size()) {
        refill();
    }

    /// The next `count` bits (1..32) without consuming them.
    std::uint32_t peek(int count) const {
        return static_cast<std::uint32_t>(mBits >> (64 - count));
    }
    /// Consumes `count` bits (0..32).
    void skip(int count) {
        mBits <<= count;
        mCount -= count;
        if (mCount < 32)
            refill();
    }
    /// Reads `count` bits (0..32).
    std::uint32_t get(int count) {
        if (count == 0)
            return 0;
        const std::uint32_t value = peek(count);
        skip(count);
        return value;
    }
    /// Whether more bits were consumed than the data holds.
    bool overrun() const { return mMissingBits > 0 && mCount < mMissingBits; }

private:
    void refill() {
        while (mCount <= 56) {
            std::uint64_t byte = 0;
            if (mNext < mEnd) {
                byte = *mNext++;
            } else {
                mMissingBits += 8;
                if (mMissingBits > 1024)
                    mMissingBits = 1024; // stays "overrun" once it is
            }
            mBits |= byte << (56 - mCount);
            mCount += 8;
        }
    }

    const std::uint8_t* mNext;
    const std::uint8_t* mEnd;
    std::uint64_t mBits = 0; ///< next bits, left-aligned
    int mCount = 0;          ///< valid bits in mBits
    int mMissingBits = 0;    ///< zero bits supplied beyond the data (capped)
};

} // namespace slidora::lha
