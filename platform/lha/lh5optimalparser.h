#pragma once
// Chooses the "-lh5-" symbols of a stretch of input by price: every match the finder reports
// at every position (each length up to it) is weighed against literals, and the cheapest
// path through the stretch is taken, priced in bits by the Huffman code lengths the
// symbols would get: the code of the stretch parsed before (estimates at the start). With
// more than one pass a stretch is parsed again, priced by its own previous parse.

#include "platform/lha/lh5blockwriter.h"
#include "platform/lha/lh5format.h"
#include "platform/lha/lh5matchfinder.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace slidora::lha {

class Lh5OptimalParser {
public:
    /// Parses `input` (which must outlive the parser) through `finder`.
    Lh5OptimalParser(std::span<const std::uint8_t> input, Lh5MatchFinder& finder, int maxChain,
                     int niceLength, int passes);

    /// Appends to `out` the symbols of [begin, end), which must follow the stretch parsed
    /// before. Inserts the stretch's positions into the finder.
    void parse(std::int32_t begin, std::int32_t end, std::vector<Lh5Symbol>& out);
    /// Appends [begin, end) as literals, for data no match would shorten, without a search;
    /// the positions still become findable and the prices stay those of the last parse.
    void takeLiterals(std::int32_t begin, std::int32_t end, std::vector<Lh5Symbol>& out);

private:
    /// Price in bits of each literal/length symbol and of each position symbol with its
    /// extra bits.
    struct Prices {
        std::array<std::uint32_t, NC> literalLength;
        std::array<std::uint32_t, NP> position;
    };
    static Prices estimatedPrices();
    static Prices pricesOf(std::span<const Lh5Symbol> symbols);

    void collectMatches(std::int32_t begin, std::int32_t end);
    void choosePath(const Prices& prices, std::int32_t begin, std::int32_t end);
    void takePath(std::int32_t begin, std::int32_t end, std::vector<Lh5Symbol>& out) const;

    std::span<const std::uint8_t> mInput;
    Lh5MatchFinder& mFinder;
    int mMaxChain;
    int mNiceLength;
    Prices mPrices;
    int mPasses;

    std::vector<Lh5Match> mMatches;    ///< matches of the stretch, position by position
    std::vector<std::uint32_t> mFirst; ///< index of each position's first match (n + 1)
    std::vector<std::uint32_t> mCost;  ///< least price from each position to the end
    std::vector<Lh5Match> mChoice;     ///< the first step of that path (length 1: literal)
};

} // namespace slidora::lha
