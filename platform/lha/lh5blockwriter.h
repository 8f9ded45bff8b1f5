#pragma once
// Writes "-lh5-" symbols as static Huffman blocks. Symbols arrive in segments; a segment
// joins the open block when one block for both takes fewer bits than two, so block borders
// follow changes in the data. Each block's code tables are written as standard LHA readers
// expect them (see lh5format.h).

#include "platform/lha/bitwriter.h"
#include "platform/lha/lh5format.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace slidora::lha {

/// One literal or match. `code` is the byte value (0..255) or 256 + length - 3;
/// `position` is distance - 1 for a match (0..8191), unused for a literal.
struct Lh5Symbol {
    std::uint16_t code;
    std::uint16_t position;
};

class Lh5BlockWriter {
public:
    /// Appends to `out`, which must outlive the writer.
    explicit Lh5BlockWriter(std::vector<std::uint8_t>& out);

    /// Adds symbols (at most MaxBlockSymbols) after those added before.
    void addSegment(std::span<const Lh5Symbol> symbols);
    /// Writes the open block and the last partial byte. Call once, at the end.
    void finish();
    /// Bytes written so far, counting the partly filled last byte (not the open block).
    std::size_t byteCount() const { return mBits.byteCount(); }

    struct Frequencies {
        std::array<std::uint32_t, NC> literalLength{};
        std::array<std::uint32_t, NP> position{};
        std::size_t symbols = 0;

        void add(std::span<const Lh5Symbol> symbols);
        void add(const Frequencies& other);
    };

    /// The codes of one block and the bits it takes with its tables.
    struct BlockCode {
        std::array<std::uint8_t, NC> cLength{};
        std::array<std::uint16_t, NC> cCode{};
        std::array<std::uint8_t, NP> pLength{};
        std::array<std::uint16_t, NP> pCode{};
        std::array<std::uint8_t, NT> tLength{};
        std::array<std::uint16_t, NT> tCode{};
        int cSingle = -1; ///< the only literal/length symbol, or -1
        int pSingle = -1; ///< the only position symbol (0 when none is used), or -1
        int tSingle = -1; ///< the only pre-tree symbol, or -1
        std::uint64_t bits = 0;
    };
    static BlockCode planBlock(const Frequencies& frequencies);

private:
    void writeBlock(std::span<const Lh5Symbol> symbols, const BlockCode& code);

    BitWriter mBits;
    std::vector<Lh5Symbol> mOpen;
    Frequencies mOpenFrequencies;
    BlockCode mOpenCode;
};

} // namespace slidora::lha
