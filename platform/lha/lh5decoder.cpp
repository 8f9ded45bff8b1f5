#include "platform/lha/lh5decoder.h"

#include "platform/lha/bitreader.h"
#include "platform/lha/huffmandecoder.h"
#include "platform/lha/lh5format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace slidora::lha {

namespace {

constexpr int LiteralLengthTableBits = 12;
constexpr int SmallTableBits = 8;
/// Bytes kept spare after a full chunk: copies run over their end in steps of up to 16 bytes.
constexpr std::size_t CopySlack = 16;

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

/// The output window: the last DictionarySize bytes produced (which matches may refer to), then
/// the chunk being filled (at most ChunkSize bytes), then slack that copies may run over. A
/// full chunk goes to the sink and the dictionary moves to the front. The window is not cleared:
/// nothing is read from it that was not written first.
class Window {
public:
    static constexpr std::size_t Bytes = DictionarySize + Lh5Decoder::ChunkSize + CopySlack;

    Window() : mBytes(new std::uint8_t[Bytes]) {}
    std::uint8_t* begin() const { return mBytes.get(); }

private:
    std::unique_ptr<std::uint8_t[]> mBytes;
};

/// Copies a match of `length` bytes from `distance` bytes back; the bytes it copies from may
/// overlap the bytes it writes (a run repeats its start). May write up to 15 bytes past
/// dest + length, into bytes that later output overwrites.
inline void copyMatch(std::uint8_t* dest, std::size_t distance, std::size_t length) {
    const std::uint8_t* src = dest - distance;
    if (distance >= 16) [[likely]] {
        for (std::size_t i = 0; i < length; i += 16)
            std::memcpy(dest + i, src + i, 16);
    } else if (distance >= 8) {
        for (std::size_t i = 0; i < length; i += 8)
            std::memcpy(dest + i, src + i, 8);
    } else if (distance == 1) {
        std::memset(dest, *src, length);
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
    const Window window;
    std::uint8_t* const base = window.begin();
    std::uint8_t* out = base;      // where the next byte goes
    std::uint8_t* handed = base;   // bytes before this went to the sink
    // A symbol that starts before this ends within the chunk: the chunk is full there.
    std::uint8_t* fillEnd = base + Lh5Decoder::ChunkSize - (MaxMatch - 1);
    std::size_t baseOffset = 0;    // bytes produced before `base`
    bool stopped = false;
    const auto handOn = [&] {
        if (out > handed && !stopped)
            stopped = !sink(std::span<const std::uint8_t>(handed, out));
        handed = out;
    };

    BitReader bits(packed);
    BlockTables tables;
    std::uint32_t blockLeft = 0;
    while (!stopped) {
        const std::size_t produced = baseOffset + std::size_t(out - base);
        if (produced >= originalSize)
            break;
        if (out >= fillEnd) {
            handOn();
            // The dictionary moves to the front of the window.
            const std::size_t keep = std::min(std::size_t(out - base), DictionarySize);
            std::memmove(base, out - keep, keep);
            baseOffset += std::size_t(out - base) - keep;
            out = handed = base + keep;
            fillEnd = handed + Lh5Decoder::ChunkSize - (MaxMatch - 1);
            continue;
        }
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
        // Symbols up to the end of the chunk, the block or the member, whichever comes first.
        // A symbol takes at most 16 + 16 + 12 bits: one refill of at least 56 bits covers it.
        std::uint8_t* const targetEnd =
            originalSize - produced < std::size_t(fillEnd - out) ? out + (originalSize - produced)
                                                                 : fillEnd;
        const HuffmanDecoder& literalLength = tables.literalLength();
        const HuffmanDecoder& position = tables.position();
        // While eight bytes of input are left the bits live in registers and refill without a
        // test for the end; the last bytes go through the reader, which supplies zero bits
        // past the end and notes that it did.
        if (bits.laneOpen()) {
            BitReader::Lane lane = bits.lane();
            const std::uint8_t* const laneEnd = bits.laneEnd();
            while (out < targetEnd && blockLeft != 0 && lane.next <= laneEnd) {
                lane.refill();
                --blockLeft;
                const std::uint32_t code = literalLength.decodeWord(lane.bits);
                lane.consume(HuffmanDecoder::codeLength(code));
                const int c = HuffmanDecoder::codeSymbol(code);
                if (c < 256) {
                    *out++ = static_cast<std::uint8_t>(c);
                    continue;
                }
                const std::uint32_t positionCode = position.decodeWord(lane.bits);
                lane.consume(HuffmanDecoder::codeLength(positionCode));
                const int p = HuffmanDecoder::codeSymbol(positionCode);
                std::size_t distance = static_cast<std::size_t>(p) + 1;
                if (p > 1) {
                    distance = (std::size_t{1} << (p - 1)) + (lane.bits >> (64 - (p - 1))) + 1;
                    lane.consume(p - 1);
                }
                if (distance > baseOffset + std::size_t(out - base)) [[unlikely]] {
                    result.message = "bad match (refers before the start of the data)";
                    break;
                }
                // Past the chunk's end is slack; past the member's end nothing may be produced.
                const std::size_t count =
                    std::min(std::size_t(c - 256 + MinMatch),
                             originalSize - baseOffset - std::size_t(out - base));
                copyMatch(out, distance, count);
                out += count;
            }
            bits.resume(lane);
            if (!result.message.empty())
                break;
        }
        while (out < targetEnd && blockLeft != 0) {
            if (bits.overrun())
                break;
            bits.refill();
            --blockLeft;
            const int c = literalLength.decode(bits);
            if (c < 256) {
                *out++ = static_cast<std::uint8_t>(c);
                continue;
            }
            const int p = position.decode(bits);
            const std::size_t distance =
                (p > 1 ? (std::size_t{1} << (p - 1)) + bits.get(p - 1) : std::size_t(p)) + 1;
            if (distance > baseOffset + std::size_t(out - base)) {
                result.message = "bad match (refers before the start of the data)";
                break;
            }
            const std::size_t count = std::min(std::size_t(c - 256 + MinMatch),
                                               originalSize - baseOffset - std::size_t(out - base));
            copyMatch(out, distance, count);
            out += count;
        }
        if (!result.message.empty() || bits.overrun())
            break;
    }
    if (result.message.empty() && bits.overrun())
        result.message = "packed data ends early (truncated or wrong packed size)";
    handOn();
    if (result.message.empty() && stopped)
        result.message = "stopped";
    result.ok = result.message.empty();
    return result;
}

} // namespace slidora::lha
