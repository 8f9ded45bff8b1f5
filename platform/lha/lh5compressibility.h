#pragma once
// A quick look at a stretch of input before the encoder spends effort on it: JPEG, PNG and
// other already compressed data gain next to nothing from a match search and a priced parse
// (a fraction of a percent), yet cost most of the encoder's time. The look costs a histogram
// and one hash probe per byte.

#include <cstdint>
#include <span>

namespace slidora::lha {

/// Whether [begin, end) of `input` looks as if "-lh5-" would save almost nothing on it: its
/// byte values are close to evenly spread and hardly a four-byte string recurs within the
/// dictionary's reach (the 8 KiB before `begin` count as reach).
bool looksIncompressible(std::span<const std::uint8_t> input, std::int32_t begin, std::int32_t end);

} // namespace slidora::lha
