#pragma once
// Reads bits most significant first from a byte span. Past the end it supplies zero bits, as
// the LHA readers do, and remembers that it did: overrun() tells whether bits beyond the data
// were consumed, which for a well-formed member never happens.
//
// The bits wait in a 64-bit word, left-aligned. refill() tops it up to at least 56 bits, eight
// bytes at a time while eight remain (one unaligned load, no loop), so the decoder's hot loop
// refills once per symbol and then takes up to 56 bits with peek() and consume() alone.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace slidora::lha {

class BitReader {
public:
    /// The reader's state as a plain value for a hot loop, which a compiler keeps in registers.
    /// It may refill only while `next` is at most laneEnd(): eight whole bytes are left.
    struct Lane {
        std::uint64_t bits;
        int count;
        const std::uint8_t* next;

        void refill() {
            std::uint64_t word;
            std::memcpy(&word, next, sizeof word);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap64(word);
            // The bits below the new count are the stream's own next bits, so a later refill
            // that lays the same bytes over them changes nothing.
            bits |= word >> count;
            next += (63 - count) >> 3;
            count |= 56;
        }
        void consume(int n) {
            bits <<= n;
            count -= n;
        }
    };
    /// Reads `bytes`, which must outlive the reader.
    explicit BitReader(std::span<const std::uint8_t> bytes)
        : mNext(bytes.data()), mEnd(bytes.data() + bytes.size()) {
        refill();
    }

    /// The next `count` bits (1..32) without consuming them.
    std::uint32_t peek(int count) const {
        return static_cast<std::uint32_t>(mBits >> (64 - count));
    }
    /// The next 64 bits, left-aligned; the first available() of them are the stream's.
    std::uint64_t word() const { return mBits; }
    /// Consumes `count` bits (0..32) without refilling: at most the bits available() holds.
    void consume(int count) {
        mBits <<= count;
        mCount -= count;
    }
    /// Bits that may be peeked or consumed before the next refill.
    int available() const { return mCount; }
    /// Tops the word up to at least 56 bits.
    void refill() {
        if (mCount > 56)
            return;
        if (laneOpen()) [[likely]] {
            Lane fast = lane();
            fast.refill();
            mBits = fast.bits;
            mCount = fast.count;
            mNext = fast.next;
            return;
        }
        refillNearEnd();
    }
    /// Consumes `count` bits (0..32).
    void skip(int count) {
        consume(count);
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

    Lane lane() const { return {mBits, mCount, mNext}; }
    const std::uint8_t* laneEnd() const { return mEnd - 8; }
    bool laneOpen() const { return mEnd - mNext >= 8; }
    /// Takes the state back from a lane.
    void resume(const Lane& lane) {
        mBits = lane.bits;
        mCount = lane.count;
        mNext = lane.next;
        if (mCount < 32)
            refill();
    }

private:
    void refillNearEnd() {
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
