#include "platform/lha/lh5decoder.h"

#include "platform/lha/bitreader.h"
#include "platform/lha/huffmandecoder.h"
#include "platform/lha/lh5format.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace slidora::lha {

namespace {

constexpr int LiteralLengthTableBits = 12;
constexpr int SmallTableBits = 8;
/// Bytes kept spare after the end of the output so that copies may run over it in 8-byte
/// steps.
constexpr std::size_t CopySlack = MaxMatch + 8;

class BlockTables {
public:
    BlockTables()
        : mPreTree(SmallTableBits), mLiteralLength(LiteralLengthTableBits),
          mPosition(SmallTableBits) {}

    /// Reads the three tables at the start of a block; an empty string when they are valid.
    std::string read(BitReader& bits) {
        if (std::string e = readSmallTable(bits, NT, TBits, 3, mPreTree, "pre-tree"); !e.empty())
            return e;
        if (std::string e = readLiteralLengthTable(bits); !e.empty())
            return e;
        return readSmallTable(bits, NP, PBits, -1, mPosition, "position");
    }

    const HuffmanDecoder& literalLength() const { return mLiteralLength; }
    const HuffmanDecoder& position() const { return mPosition; }

private:
    static std::string readSmallTable(BitReader& bits, int symbols, int countBits, int special,
                                      HuffmanDecoder& decoder, const char* name) {
        const int n = static_cast<int>(bits.get(countBits));
        if (n == 0) {
            const int only = static_cast<int>(bits.get(countBits));
            if (only >= symbols)
                return std::string("bad ") + name + " table (symbol out of range)";
            decoder.buildSingle(only);
            return {};
        }
        if (n > symbols)
            return std::string("bad ") + name + " table (too many lengths)";
        std::array<std::uint8_t, NT> lengths{};
        int i = 0;
        while (i < n) {
            int len = static_cast<int>(bits.peek(3));
            if (len < 7) {
                bits.skip(3);
            } else {
                bits.skip(3);
                while (bits.get(1) == 1)
                    if (++len > MaxCodeLength)
                        return std::string("bad ") + name + " table (code longer than 16 bits)";
            }
            lengths[i++] = static_cast<std::uint8_t>(len);
            if (i == special)
                i += static_cast<int>(bits.get(2)); // zero lengths, at most 3
        }
        if (!decoder.build(std::span(lengths.data(), static_cast<std::size_t>(symbols))))
            return std::string("bad ") + name + " table (incomplete or oversubscribed code)";
        return {};
    }

    std::string readLiteralLengthTable(BitReader& bits) {
        const int n = static_cast<int>(bits.get(CBits));
        if (n == 0) {
            const int only = static_cast<int>(bits.get(CBits));
            if (only >= NC)
                return "bad literal/length table (symbol out of range)";
            mLiteralLength.buildSingle(only);
            return {};
        }
        if (n > NC)
            return "bad literal/length table (too many lengths)";
        std::array<std::uint8_t, NC> lengths{};
        int i = 0;
        while (i < n) {
            const int t = mPreTree.decode(bits);
            if (t > 2) {
                lengths[i++] = static_cast<std::uint8_t>(t - 2);
                continue;
            }
            const int zeros = t == 0   ? 1
                              : t == 1 ? static_cast<int>(bits.get(4)) + 3
                                       : static_cast<int>(bits.get(CBits)) + 20;
            if (i + zeros > NC)
                return "bad literal/length table (zero run too long)";
            i += zeros; // lengths are zero already
        }
        if (!mLiteralLength.build(lengths))
            return "bad literal/length table (incomplete or oversubscribed code)";
        return {};
    }

    HuffmanDecoder mPreTree;
    HuffmanDecoder mLiteralLength;
    HuffmanDecoder mPosition;
};

/// The output window: the last DictionarySize bytes produced (which matches may refer to) and
/// the chunk being filled. A full chunk goes to the sink and the dictionary moves to the front.
class Output {
public:
    Output(std::size_t target, const Lh5ChunkSink& sink)
        : mBytes(DictionarySize + Lh5Decoder::ChunkSize + CopySlack), mTarget(target),
          mSink(sink) {}
    /// Bytes produced so far.
    std::size_t size() const { return mSize; }
    bool full() const { return mSize >= mTarget; }
    std::size_t room() const { return mTarget - mSize; }
    bool stopped() const { return mStopped; }

    /// Makes room for `count` more bytes (count <= MaxMatch); the window keeps the dictionary.
    std::uint8_t* reserve(std::size_t count) {
        if (mEnd - mFlushed + count > Lh5Decoder::ChunkSize) flush();
        return mBytes.data() + mEnd;
    }
    void advance(std::size_t count) {
        mEnd += count;
        mSize += count;
    }
    /// Hands the bytes not yet passed on to the sink and keeps the dictionary.
    void flush() {
        if (mEnd > mFlushed && !mStopped)
            mStopped = !mSink(std::span(mBytes.data() + mFlushed, mEnd - mFlushed));
        const std::size_t keep = std::min(mEnd, DictionarySize);
        std::memmove(mBytes.data(), mBytes.data() + mEnd - keep, keep);
        mEnd = mFlushed = keep;
    }

private:
    std::vector<std::uint8_t> mBytes;
    std::size_t mTarget;
    const Lh5ChunkSink& mSink;
    std::size_t mEnd = 0;     ///< end of the bytes in the window
    std::size_t mFlushed = 0; ///< bytes before this were handed to the sink
    std::size_t mSize = 0;
    bool mStopped = false;
};

void copyMatch(std::uint8_t* dest, std::size_t distance, std::size_t length) {
    const std::uint8_t* src = dest - distance;
    if (distance >= 8) {
        // Runs over by up to 7 bytes into the slack; later bytes overwrite them.
        for (std::size_t i = 0; i < length; i += 8)
            std::memcpy(dest + i, src + i, 8);
    } else {
        for (std::size_t i = 0; i < length; ++i)
            dest[i] = src[i];
    }
}

} // namespace

Lh5DecodeResult Lh5Decoder::decode(std::span<const std::uint8_t> packed, std::size_t originalSize,
                                   std::vector<std::uint8_t>& out) {
    out.clear();
    // Grows with the bytes actually produced: a header's size is not trusted for a reservation.
    out.reserve(std::min(originalSize, std::max<std::size_t>(packed.size() * 4, 1 << 16)));
    return decode(packed, originalSize, [&out](std::span<const std::uint8_t> chunk) {
        out.insert(out.end(), chunk.begin(), chunk.end());
        return true;
    });
}

Lh5DecodeResult Lh5Decoder::decode(std::span<const std::uint8_t> packed, std::size_t originalSize,
                                   const Lh5ChunkSink& sink) {
    Lh5DecodeResult result;
    Output output(originalSize, sink);
    BitReader bits(packed);
    BlockTables tables;
    std::uint32_t blockLeft = 0;
    while (!output.full() && !output.stopped()) {
        if (blockLeft == 0) {
            blockLeft = bits.get(BlockSizeBits);
            if (bits.overrun())
                break;
            if (blockLeft == 0) {
                result.message = "bad block (no symbols)";
                break;
            }
            if (std::string e = tables.read(bits); !e.empty()) {
                result.message = std::move(e);
                break;
            }
        }
        if (bits.overrun())
            break;
        --blockLeft;
        const int c = tables.literalLength().decode(bits);
        if (c < 256) {
            *output.reserve(1) = static_cast<std::uint8_t>(c);
            output.advance(1);
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(c - 256 + MinMatch);
        const int p = tables.position().decode(bits);
        const std::size_t distance =
            (p > 1 ? (std::size_t{1} << (p - 1)) + bits.get(p - 1) : static_cast<std::size_t>(p)) +
            1;
        if (distance > output.size()) {
            result.message = "bad match (refers before the start of the data)";
            break;
        }
        const std::size_t count = std::min(length, output.room());
        copyMatch(output.reserve(count), distance, count);
        output.advance(count);
    }
    if (result.message.empty() && bits.overrun())
        result.message = "packed data ends early (truncated or wrong packed size)";
    output.flush();
    if (result.message.empty() && output.stopped())
        result.message = "stopped";
    result.ok = result.message.empty();
    return result;
}

} // namespace slidora::lha
