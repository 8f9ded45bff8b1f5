/*
 * Turns a stretch of input into literal and match symbols by finding the cheapest path through it.
 * parse gathers the matches once with collectMatches, then in each pass choosePath fills mCost and
 * mChoice from the end backwards, takePath reads the choices forwards, and pricesOf turns the
 * resulting symbols into the prices of the next pass or stretch. Because prices and finder
 * contents carry over, stretches have to be handed over in input order.
 */
#include "platform/lha/lh5optimalparser.h"

#include "platform/lha/huffmancode.h"

#include <algorithm>
#include <bit>

namespace slidora::lha {

namespace {

constexpr int LiteralSymbols = 256;
/// Price of a symbol the current code does not have (it would get a long code).
constexpr std::uint32_t UnseenPrice = 12;

int lengthSymbol(int length) {
    return LiteralSymbols + length - MinMatch;
}
// Distance 1 gives symbol 0, distance 2 gives 1, and distance 8192 gives 13, the bit length of
// 8191.
int positionSymbol(int distance) {
    return std::bit_width(static_cast<unsigned>(distance - 1));
}
// The symbol already implies the leading one bit, so symbol 13 needs 12 more bits, while symbols 0
// and 1 fix the distance by themselves.
std::uint32_t extraBits(int symbol) {
    return symbol > 1 ? static_cast<std::uint32_t>(symbol - 1) : 0;
}

} // namespace

Lh5OptimalParser::Lh5OptimalParser(std::span<const std::uint8_t> input, Lh5MatchFinder& finder,
                                   int maxChain, int niceLength, int passes)
    : mInput(input), mFinder(finder), mMaxChain(maxChain), mNiceLength(niceLength),
      mPrices(estimatedPrices()), mPasses(std::max(passes, 1)) {}

Lh5OptimalParser::Prices Lh5OptimalParser::estimatedPrices() {
    // Before any data is seen: literals of 8 bits, short matches cheaper than long ones, far
    // positions dearer than near ones.
    Prices p;
    for (int c = 0; c < LiteralSymbols; ++c)
        p.literalLength[c] = 8;
    // Length 3 is priced at 6 bits, length 10 at 9, and from length 19 on the price stays at 14.
    for (int len = MinMatch; len <= MaxMatch; ++len)
        p.literalLength[lengthSymbol(len)] = 6 + std::min<std::uint32_t>(len - MinMatch, 16) / 2;
    for (int s = 0; s < NP; ++s)
        p.position[s] = 4 + extraBits(s);
    return p;
}

Lh5OptimalParser::Prices Lh5OptimalParser::pricesOf(std::span<const Lh5Symbol> symbols) {
    Lh5BlockWriter::Frequencies f;
    f.add(symbols);
    std::array<std::uint8_t, NC> cLength{};
    std::array<std::uint8_t, NP> pLength{};
    buildCodeLengths(f.literalLength, MaxCodeLength, cLength);
    buildCodeLengths(f.position, MaxCodeLength, pLength);
    Prices p;
    // A code length of 0 means the symbol did not occur; taken as a price it would make that
    // symbol look free.
    for (int c = 0; c < NC; ++c)
        p.literalLength[c] = cLength[c] ? cLength[c] : UnseenPrice;
    for (int s = 0; s < NP; ++s)
        p.position[s] = (pLength[s] ? pLength[s] : UnseenPrice / 2) + extraBits(s);
    return p;
}

void Lh5OptimalParser::collectMatches(std::int32_t begin, std::int32_t end) {
    const auto n = static_cast<std::size_t>(end - begin);
    // The matches of position i are the entries from mFirst[i] up to mFirst[i + 1]; a position
    // skipped inside a long match gets an empty range, which leaves it the literal alone.
    mFirst.assign(n + 1, 0);
    std::size_t used = 0;
    std::int32_t skipUntil = begin;
    for (std::int32_t pos = begin; pos < end; ++pos) {
        mFirst[pos - begin] = static_cast<std::uint32_t>(used);
        if (pos >= skipUntil) {
            // Room for the most matches one position can have.
            if (mMatches.size() < used + MaxMatch)
                mMatches.resize(std::max(2 * mMatches.size(), used + MaxMatch));
            const int found = mFinder.findAll(pos, mMaxChain, mMatches.data() + used);
            // Inside a match this long nothing better is expected: the positions it covers
            // are only made findable.
            if (found > 0 && mMatches[used + found - 1].length >= mNiceLength)
                skipUntil = pos + mMatches[used + found - 1].length;
            used += static_cast<std::size_t>(found);
        }
        mFinder.insert(pos);
    }
    mFirst[n] = static_cast<std::uint32_t>(used);
}

void Lh5OptimalParser::choosePath(const Prices& prices, std::int32_t begin, std::int32_t end) {
    const auto n = static_cast<std::size_t>(end - begin);
    mCost.assign(n + 1, 0);
    mChoice.resize(n);
    // Going backwards means the cost of every position a step can reach is final before it is
    // needed. mCost[n] is 0, the price of having nothing left.
    for (std::size_t i = n; i-- > 0;) {
        std::uint32_t best = prices.literalLength[mInput[begin + i]] + mCost[i + 1];
        Lh5Match choice{1, 0};
        int shorter = MinMatch - 1;
        const int room = static_cast<int>(n - i);
        for (std::uint32_t k = mFirst[i]; k < mFirst[i + 1]; ++k) {
            // The finder looks ahead to the end of the input, so a match can run past the stretch;
            // cutting it to room keeps i + len within mCost.
            const int length = std::min(mMatches[k].length, room);
            if (length <= shorter)
                break;
            const std::uint32_t positionPrice =
                prices.position[positionSymbol(mMatches[k].distance)];
            // Shorter lengths were already priced with a nearer match. With matches of length 4 at
            // distance 10 and length 7 at distance 900, lengths 3 and 4 use distance 10, and 5 to
            // 7 use 900.
            for (int len = shorter + 1; len <= length; ++len) {
                const std::uint32_t cost =
                    prices.literalLength[lengthSymbol(len)] + positionPrice + mCost[i + len];
                // On a tie the earlier candidate stays: the literal first, then the shorter match.
                if (cost < best) {
                    best = cost;
                    choice = {len, mMatches[k].distance};
                }
            }
            shorter = length;
        }
        mCost[i] = best;
        mChoice[i] = choice;
    }
}

void Lh5OptimalParser::takePath(std::int32_t begin, std::int32_t end,
                                std::vector<Lh5Symbol>& out) const {
    const auto n = static_cast<std::size_t>(end - begin);
    for (std::size_t i = 0; i < n;) {
        const Lh5Match& c = mChoice[i];
        if (c.length == 1) {
            out.push_back({mInput[begin + i], 0});
            ++i;
        } else {
            out.push_back({static_cast<std::uint16_t>(lengthSymbol(c.length)),
                           static_cast<std::uint16_t>(c.distance - 1)});
            i += static_cast<std::size_t>(c.length);
        }
    }
}

void Lh5OptimalParser::parse(std::int32_t begin, std::int32_t end, std::vector<Lh5Symbol>& out) {
    if (begin >= end)
        return;
    collectMatches(begin, end);
    const std::size_t start = out.size();
    for (int pass = 0; pass < mPasses; ++pass) {
        // Drops the symbols of the previous pass but keeps what the caller had in out before this
        // stretch.
        out.resize(start);
        choosePath(mPrices, begin, end);
        takePath(begin, end, out);
        // After the last pass these prices remain for the next stretch.
        mPrices = pricesOf(std::span(out).subspan(start));
    }
}

void Lh5OptimalParser::takeLiterals(std::int32_t begin, std::int32_t end,
                                    std::vector<Lh5Symbol>& out) {
    for (std::int32_t pos = begin; pos < end; ++pos) {
        out.push_back({mInput[pos], 0});
        mFinder.insert(pos);
    }
}

} // namespace slidora::lha
