#pragma once
// Writes "-lh5-" symbols as static Huffman blocks. Symbols arrive in segments and are held
// until the end; then the block borders are chosen among the segment borders as the cheapest
// division by an estimate (each block's entropy and its tables), so borders follow changes in
// the data. A writer that decided each border on the next segment alone merged too much, since
// one small segment seldom pays for a new set of tables even where a border would pay over the
// symbols that follow, and lost to jlha on photos. Each block's code tables are written as
// standard LHA readers expect them (see lh5format.h).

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

    /// Makes room for `symbols` symbols in `segments` segments at most, so that adding them
    /// moves nothing.
    void reserve(std::size_t symbols, std::size_t segments);
    /// Adds symbols (at most MaxBlockSymbols) after those added before; a block border may
    /// fall before them.
    void addSegment(std::span<const Lh5Symbol> symbols);
    /// Writes every block and the last partial byte, padded with zero bits. Call once, at the
    /// end of the member or, for a run of blocks that others follow, with `endOfMember` false.
    /// Returns the bits written before the padding.
    std::uint64_t finish(bool endOfMember = true);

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
    /// The segment index where each block starts, the cheapest division by estimate.
    std::vector<std::size_t> chooseBlockStarts() const;
    Frequencies frequenciesBetween(std::size_t firstSegment, std::size_t endSegment) const;
    void writeBlock(std::span<const Lh5Symbol> symbols, const BlockCode& code);

    BitWriter mBits;
    std::vector<Lh5Symbol> mSymbols;
    std::vector<std::size_t> mSegmentStarts{0};      ///< offset of each segment in mSymbols
    std::vector<Frequencies> mFrequenciesBefore{{}}; ///< of the symbols before each segment
};

} // namespace slidora::lha
