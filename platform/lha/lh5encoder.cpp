#include "platform/lha/lh5encoder.h"

#include "platform/lha/lh5blockwriter.h"
#include "platform/lha/lh5matchfinder.h"
#include "platform/lha/lh5optimalparser.h"

#include <algorithm>

namespace slidora::lha {

std::optional<std::vector<std::uint8_t>> Lh5Encoder::encode(std::span<const std::uint8_t> input,
                                                            std::size_t limit) const {
    std::vector<std::uint8_t> out;
    out.reserve(std::min<std::size_t>(input.size() / 2 + 64, limit));
    Lh5BlockWriter blocks(out);
    Lh5MatchFinder finder(input, mOptions.niceLength);
    Lh5OptimalParser parser(input, finder, mOptions.maxChain, mOptions.niceLength, mOptions.passes);

    const auto size = static_cast<std::int32_t>(input.size());
    const auto segmentSize = static_cast<std::size_t>(mOptions.segmentSymbols);
    std::vector<Lh5Symbol> symbols;
    for (std::int32_t begin = 0; begin < size; begin += mOptions.stretchBytes) {
        const std::int32_t end = std::min(size, begin + mOptions.stretchBytes);
        symbols.clear();
        parser.parse(begin, end, symbols);
        for (std::size_t at = 0; at < symbols.size(); at += segmentSize)
            blocks.addSegment(
                std::span(symbols).subspan(at, std::min(segmentSize, symbols.size() - at)));
        // Give up as soon as the blocks written already reach the limit.
        if (blocks.byteCount() >= limit)
            return std::nullopt;
    }
    blocks.finish();
    if (out.size() >= limit)
        return std::nullopt;
    return out;
}

} // namespace slidora::lha
