#include "platform/lha/lh5blockwriter.h"

#include "platform/lha/huffmancode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace slidora::lha {

namespace {

int positionSymbol(std::uint16_t position) {
    return std::bit_width(position);
}

/// Number of entries up to the last non-zero length.
int usedCount(std::span<const std::uint8_t> lengths) {
    int n = static_cast<int>(lengths.size());
    while (n > 0 && lengths[n - 1] == 0)
        --n;
    return n;
}

// Code lengths of the pre-tree or the position tree: 3 bits for 0..6, longer ones as "111"
// followed by (length - 7) one bits and a zero. After the entry `special` (the pre-tree's
// third) two bits count the zero lengths that follow, up to three.
template <class Sink>
void writeSmallTable(Sink& sink, std::span<const std::uint8_t> lengths, int countBits,
                     int special) {
    const int n = usedCount(lengths);
    sink.put(countBits, static_cast<std::uint32_t>(n));
    int i = 0;
    while (i < n) {
        const int k = lengths[i++];
        if (k <= 6)
            sink.put(3, static_cast<std::uint32_t>(k));
        else
            sink.put(k - 3, (1u << (k - 3)) - 2);
        if (i == special) {
            while (i < 6 && lengths[i] == 0)
                ++i;
            sink.put(2, static_cast<std::uint32_t>((i - special) & 3));
        }
    }
}

// Walks the literal/length code lengths as the pre-tree codes them: a length k as symbol
// k + 2, one or two zeros as symbol 0 each, 3..18 zeros as symbol 1 plus 4 bits, 19 zeros as
// symbols 0 and 1 plus 4 bits, 20 or more as symbol 2 plus 9 bits.
template <class Visit>
void walkLiteralLengths(std::span<const std::uint8_t> cLength, Visit&& visit) {
    const int n = usedCount(cLength);
    int i = 0;
    while (i < n) {
        const int k = cLength[i++];
        if (k != 0) {
            visit(k + 2, 0, 0);
            continue;
        }
        int count = 1;
        while (i < n && cLength[i] == 0) {
            ++i;
            ++count;
        }
        if (count <= 2) {
            for (int z = 0; z < count; ++z)
                visit(0, 0, 0);
        } else if (count <= 18) {
            visit(1, 4, count - 3);
        } else if (count == 19) {
            visit(0, 0, 0);
            visit(1, 4, 15);
        } else {
            visit(2, CBits, count - 20);
        }
    }
}

template <class Sink> void writeTables(Sink& sink, const Lh5BlockWriter::BlockCode& code) {
    if (code.cSingle >= 0) {
        sink.put(TBits, 0);
        sink.put(TBits, 0);
        sink.put(CBits, 0);
        sink.put(CBits, static_cast<std::uint32_t>(code.cSingle));
    } else {
        if (code.tSingle >= 0) {
            sink.put(TBits, 0);
            sink.put(TBits, static_cast<std::uint32_t>(code.tSingle));
        } else {
            writeSmallTable(sink, code.tLength, TBits, 3);
        }
        sink.put(CBits, static_cast<std::uint32_t>(usedCount(code.cLength)));
        walkLiteralLengths(code.cLength, [&](int symbol, int extraBits, int extra) {
            sink.put(code.tLength[symbol], code.tCode[symbol]);
            if (extraBits > 0)
                sink.put(extraBits, static_cast<std::uint32_t>(extra));
        });
    }
    if (code.pSingle >= 0) {
        sink.put(PBits, 0);
        sink.put(PBits, static_cast<std::uint32_t>(code.pSingle));
    } else {
        writeSmallTable(sink, code.pLength, PBits, -1);
    }
}

/// n * log2(n) for the symbol counts of one block.
const std::vector<double>& countTimesLog() {
    static const std::vector<double> table = [] {
        std::vector<double> t(MaxBlockSymbols + 1, 0.0);
        for (std::size_t n = 1; n < t.size(); ++n)
            t[n] = static_cast<double>(n) * std::log2(static_cast<double>(n));
        return t;
    }();
    return table;
}

/// Bits of a code fitted to `counts` (their entropy) and the number of symbols used.
std::pair<double, int> entropyBits(std::span<const std::uint32_t> counts, std::uint32_t total) {
    const std::vector<double>& nLogN = countTimesLog();
    double bits = nLogN[total];
    int used = 0;
    for (const std::uint32_t n : counts)
        if (n != 0) {
            bits -= nLogN[n];
            ++used;
        }
    return {bits, used};
}

/// A block's bits without building its codes: the entropy of its symbols, the positions'
/// extra bits, and tables of about TableBitsPerSymbol bits for each literal/length symbol used
/// plus a fixed part; close enough to rank divisions into blocks.
double estimatedBlockBits(const Lh5BlockWriter::Frequencies& f) {
    constexpr double TableBitsPerSymbol = 3;
    constexpr double FixedBits = 60;
    std::uint32_t matches = 0;
    double extra = 0;
    for (int i = 0; i < NP; ++i) {
        matches += f.position[i];
        extra += static_cast<double>(f.position[i]) * (i > 1 ? i - 1 : 0);
    }
    const auto [literalBits, used] =
        entropyBits(f.literalLength, static_cast<std::uint32_t>(f.symbols));
    return literalBits + entropyBits(f.position, matches).first + extra +
           TableBitsPerSymbol * used + FixedBits;
}

} // namespace

void Lh5BlockWriter::Frequencies::add(std::span<const Lh5Symbol> added) {
    for (const Lh5Symbol& s : added) {
        ++literalLength[s.code];
        if (s.code >= 256)
            ++position[positionSymbol(s.position)];
    }
    symbols += added.size();
}

void Lh5BlockWriter::Frequencies::add(const Frequencies& other) {
    for (int i = 0; i < NC; ++i)
        literalLength[i] += other.literalLength[i];
    for (int i = 0; i < NP; ++i)
        position[i] += other.position[i];
    symbols += other.symbols;
}

Lh5BlockWriter::BlockCode Lh5BlockWriter::planBlock(const Frequencies& f) {
    BlockCode code;
    if (buildCodeLengths(f.literalLength, MaxCodeLength, code.cLength) < 2) {
        code.cSingle = static_cast<int>(std::find_if(f.literalLength.begin(), f.literalLength.end(),
                                                     [](std::uint32_t n) { return n != 0; }) -
                                        f.literalLength.begin());
    } else {
        std::array<std::uint32_t, NT> tFrequency{};
        walkLiteralLengths(code.cLength, [&](int symbol, int, int) { ++tFrequency[symbol]; });
        if (buildCodeLengths(tFrequency, MaxCodeLength, code.tLength) < 2)
            code.tSingle = static_cast<int>(std::find_if(tFrequency.begin(), tFrequency.end(),
                                                         [](std::uint32_t n) { return n != 0; }) -
                                            tFrequency.begin());
        buildCanonicalCodes(code.tLength, code.tCode);
        buildCanonicalCodes(code.cLength, code.cCode);
    }
    if (buildCodeLengths(f.position, MaxCodeLength, code.pLength) < 2) {
        const auto used = std::find_if(f.position.begin(), f.position.end(),
                                       [](std::uint32_t n) { return n != 0; });
        code.pSingle = used == f.position.end() ? 0 : static_cast<int>(used - f.position.begin());
    } else {
        buildCanonicalCodes(code.pLength, code.pCode);
    }

    BitCounter counter;
    counter.put(BlockSizeBits, 0);
    writeTables(counter, code);
    std::uint64_t bits = counter.bits();
    for (int i = 0; i < NC; ++i)
        bits += std::uint64_t{f.literalLength[i]} * code.cLength[i];
    for (int i = 0; i < NP; ++i)
        bits += std::uint64_t{f.position[i]} * (code.pLength[i] + (i > 1 ? i - 1 : 0));
    code.bits = bits;
    return code;
}

Lh5BlockWriter::Lh5BlockWriter(std::vector<std::uint8_t>& out) : mBits(out) {}

void Lh5BlockWriter::reserve(std::size_t symbols, std::size_t segments) {
    mSymbols.reserve(symbols);
    mSegmentStarts.reserve(segments + 1);
    mFrequenciesBefore.reserve(segments + 1);
}

void Lh5BlockWriter::addSegment(std::span<const Lh5Symbol> symbols) {
    if (symbols.empty())
        return;
    mSymbols.insert(mSymbols.end(), symbols.begin(), symbols.end());
    mSegmentStarts.push_back(mSymbols.size());
    Frequencies after = mFrequenciesBefore.back();
    after.add(symbols);
    mFrequenciesBefore.push_back(after);
}

Lh5BlockWriter::Frequencies Lh5BlockWriter::frequenciesBetween(std::size_t firstSegment,
                                                               std::size_t endSegment) const {
    const Frequencies& before = mFrequenciesBefore[firstSegment];
    Frequencies f = mFrequenciesBefore[endSegment];
    for (int i = 0; i < NC; ++i)
        f.literalLength[i] -= before.literalLength[i];
    for (int i = 0; i < NP; ++i)
        f.position[i] -= before.position[i];
    f.symbols -= before.symbols;
    return f;
}

std::vector<std::size_t> Lh5BlockWriter::chooseBlockStarts() const {
    // Shortest path over segment borders; a block holds at most MaxBlockSymbols symbols.
    const std::size_t segments = mSegmentStarts.size() - 1;
    std::vector<double> cost(segments + 1, std::numeric_limits<double>::infinity());
    std::vector<std::size_t> start(segments + 1, 0);
    cost[0] = 0;
    for (std::size_t end = 1; end <= segments; ++end) {
        for (std::size_t first = end; first-- > 0;) {
            if (mSegmentStarts[end] - mSegmentStarts[first] > MaxBlockSymbols)
                break;
            const double total = cost[first] + estimatedBlockBits(frequenciesBetween(first, end));
            if (total < cost[end]) {
                cost[end] = total;
                start[end] = first;
            }
        }
    }
    std::vector<std::size_t> starts;
    for (std::size_t end = segments; end > 0; end = start[end])
        starts.push_back(start[end]);
    std::reverse(starts.begin(), starts.end());
    return starts;
}

std::uint64_t Lh5BlockWriter::finish(bool endOfMember) {
    const std::vector<std::size_t> starts = chooseBlockStarts();
    for (std::size_t b = 0; b < starts.size(); ++b) {
        const std::size_t end = b + 1 < starts.size() ? starts[b + 1] : mSegmentStarts.size() - 1;
        const std::size_t from = mSegmentStarts[starts[b]];
        writeBlock(std::span(mSymbols).subspan(from, mSegmentStarts[end] - from),
                   planBlock(frequenciesBetween(starts[b], end)));
    }
    // Seven zero bits more, as LHA's own encoder ends its data: a reader that refills its bit
    // buffer before every symbol (jlha) takes an empty buffer at the end of the data for the
    // end of the member, though symbols of no bits (one-symbol tables) remain.
    if (endOfMember && !mSymbols.empty())
        mBits.put(7, 0);
    mSymbols.clear();
    const std::uint64_t bits = mBits.bitCount();
    mBits.flush();
    return bits;
}

void Lh5BlockWriter::writeBlock(std::span<const Lh5Symbol> symbols, const BlockCode& code) {
    mBits.put(BlockSizeBits, static_cast<std::uint32_t>(symbols.size()));
    writeTables(mBits, code);
    for (const Lh5Symbol& s : symbols) {
        mBits.put(code.cLength[s.code], code.cCode[s.code]);
        if (s.code < 256)
            continue;
        const int p = positionSymbol(s.position);
        if (p > 1)
            mBits.put(code.pLength[p] + p - 1, (std::uint32_t{code.pCode[p]} << (p - 1)) |
                                                   (s.position & ((1u << (p - 1)) - 1)));
        else
            mBits.put(code.pLength[p], code.pCode[p]);
    }
}

} // namespace slidora::lha
