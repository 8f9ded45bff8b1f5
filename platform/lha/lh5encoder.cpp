#include "platform/lha/lh5encoder.h"

#include "platform/lha/bitwriter.h"
#include "platform/lha/lh5blockwriter.h"
#include "platform/lha/lh5compressibility.h"
#include "platform/lha/lh5matchfinder.h"
#include "platform/lha/lh5optimalparser.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace slidora::lha {

namespace {

/// Calls `work(i)` for every i below `count` on up to `threads` threads (this one among
/// them); rethrows the first exception once all have stopped.
template <class Work> void forEachIndex(std::size_t count, int threads, Work&& work) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto worker = [&] {
        try {
            for (std::size_t i = next++; i < count; i = next++)
                work(i);
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            next = count;
        }
    };
    std::vector<std::jthread> helpers;
    try {
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(worker);
    } catch (const std::system_error&) {
        // No more threads to be had: those that started, and this one, do the work.
    }
    worker();
    helpers.clear();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

int Lh5Encoder::threadCount(std::size_t runs) const {
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int wanted = mOptions.threads > 0 ? mOptions.threads : processors;
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(wanted), runs));
}

Lh5Encoder::Run Lh5Encoder::encodeRun(std::span<const std::uint8_t> input, std::int32_t begin,
                                      std::int32_t end, bool last) const {
    Run run;
    run.bytes.reserve(static_cast<std::size_t>(end - begin) / 2 + 64);
    Lh5BlockWriter blocks(run.bytes);
    // At most one symbol a byte, and a segment per stretch or per segmentSymbols symbols.
    const auto bytes = static_cast<std::size_t>(end - begin);
    blocks.reserve(bytes, bytes / static_cast<std::size_t>(mOptions.segmentSymbols) +
                              bytes / static_cast<std::size_t>(mOptions.stretchBytes) + 2);
    Lh5MatchFinder finder(input, mOptions.niceLength);
    // The decoder has the bytes before the run in its dictionary: matches may reach them.
    for (auto pos = std::max(0, begin - static_cast<std::int32_t>(DictionarySize)); pos < begin;
         ++pos)
        finder.insert(pos);
    Lh5OptimalParser parser(input, finder, mOptions.maxChain, mOptions.niceLength, mOptions.passes);

    std::vector<Lh5Symbol> symbols;
    for (std::int32_t from = begin; from < end; from += mOptions.stretchBytes) {
        const std::int32_t to = std::min(end, from + mOptions.stretchBytes);
        symbols.clear();
        // Fine block borders pay where the statistics change; in compressed data they only
        // fit noise, and each border costs a set of tables.
        std::size_t segmentSize = MaxBlockSymbols;
        if (looksIncompressible(input, from, to)) {
            parser.takeLiterals(from, to, symbols);
        } else {
            parser.parse(from, to, symbols);
            segmentSize = static_cast<std::size_t>(mOptions.segmentSymbols);
        }
        for (std::size_t at = 0; at < symbols.size(); at += segmentSize)
            blocks.addSegment(
                std::span(symbols).subspan(at, std::min(segmentSize, symbols.size() - at)));
    }
    run.bits = blocks.finish(last);
    return run;
}

std::optional<std::vector<std::uint8_t>> Lh5Encoder::encode(std::span<const std::uint8_t> input,
                                                            std::size_t limit) const {
    const auto runBytes =
        static_cast<std::size_t>(std::max(mOptions.runBytes, mOptions.stretchBytes));
    const std::size_t runCount = std::max<std::size_t>(1, (input.size() + runBytes - 1) / runBytes);
    std::vector<Run> runs(runCount);
    forEachIndex(runCount, threadCount(runCount), [&](std::size_t i) {
        const auto begin = static_cast<std::int32_t>(i * runBytes);
        const auto end = static_cast<std::int32_t>(std::min(input.size(), (i + 1) * runBytes));
        runs[i] = encodeRun(input, begin, end, i + 1 == runCount);
    });
    std::uint64_t bits = 0;
    for (const Run& run : runs)
        bits += run.bits;
    if ((bits + 7) / 8 >= limit)
        return std::nullopt;
    if (runCount == 1)
        return std::move(runs[0].bytes);

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>((bits + 7) / 8));
    BitWriter joined(out);
    for (const Run& run : runs)
        joined.append(run.bytes, run.bits);
    joined.flush();
    return out;
}

} // namespace slidora::lha
