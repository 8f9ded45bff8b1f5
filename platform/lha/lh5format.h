#pragma once
// Constants of the "-lh5-" method of the LHA format (LZ77 over an 8 KiB dictionary with static
// Huffman blocks), shared by the encoder and the decoder. The bit layout of a block is:
//   16 bits  number of symbols in the block (1..65535)
//   the pre-tree lengths (NT symbols, count in 5 bits), the literal/length code lengths (NC
//   symbols, count in 9 bits, coded with the pre-tree), the position code lengths (NP symbols,
//   count in 4 bits); a count of 0 means "one symbol only", followed by that symbol
//   then the symbols: literal/length codes, each length followed by its position code and
//   the position's low bits.
// Bits are written most significant first.

#include <cstddef>

namespace slidora::lha {

constexpr int DictionaryBits = 13;
constexpr std::size_t DictionarySize = std::size_t{1} << DictionaryBits; ///< 8192 bytes
constexpr int MinMatch = 3;
constexpr int MaxMatch = 256;

/// Literal/length alphabet: bytes 0..255, then match lengths 3..256.
constexpr int NC = 256 + MaxMatch - MinMatch + 1; // 510
/// Position alphabet: the bit length of (distance - 1), 0..13.
constexpr int NP = DictionaryBits + 1; // 14
/// Pre-tree alphabet: 0 one zero length, 1 a run of 3..18 zeros, 2 a run of 20.. zeros,
/// 3..18 the lengths 1..16.
constexpr int NT = 19;

constexpr int CBits = 9; ///< width of the literal/length table count
constexpr int PBits = 4; ///< width of the position table count
constexpr int TBits = 5; ///< width of the pre-tree table count
constexpr int MaxCodeLength = 16;
constexpr int BlockSizeBits = 16;
constexpr int MaxBlockSymbols = 0xFFFF;

} // namespace slidora::lha
