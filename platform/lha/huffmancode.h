#pragma once
// Length-limited Huffman code lengths and the canonical codes LHA assigns to them (shorter
// codes first, equal lengths in symbol order, most significant bit first).

#include <cstdint>
#include <span>

namespace slidora::lha {

/// Fills `lengths` (same size as `frequencies`) with code lengths of at most `maxLength` bits
/// forming a complete prefix code over the symbols whose frequency is not zero. Symbols with
/// frequency 0 get length 0. With fewer than two used symbols every length is 0 (the caller
/// writes the one-symbol form); returns the number of used symbols.
int buildCodeLengths(std::span<const std::uint32_t> frequencies, int maxLength,
                     std::span<std::uint8_t> lengths);

/// Canonical codes for `lengths` (which must form a complete code, or be all zero).
void buildCanonicalCodes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes);

} // namespace slidora::lha
