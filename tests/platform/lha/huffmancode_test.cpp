// Code lengths are complete prefix codes of at most 16 bits, also for frequencies whose
// unlimited Huffman code would be deeper.

#include "platform/lha/huffmancode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace slidora::lha {
namespace {

// Feeds small frequency tables to buildCodeLengths and checks the lengths, and in one case the
// canonical codes built from them. The helper adds 2^-length over the used symbols; a sum of 1
// means the code has no gap. These powers of two are exact in a double, so the sum can be compared
// for equality.
double kraftSum(const std::vector<std::uint8_t>& lengths) {
    double sum = 0;
    for (auto len : lengths)
        if (len)
            sum += std::ldexp(1.0, -len);
    return sum;
}

TEST(HuffmanCode, FibonacciFrequenciesAreLimitedToSixteenBits) {
    std::vector<std::uint32_t> frequencies(30);
    frequencies[0] = frequencies[1] = 1;
    // Fibonacci weights give the deepest tree: 30 symbols would need 29 bits without the limit.
    for (std::size_t i = 2; i < frequencies.size(); ++i)
        frequencies[i] = frequencies[i - 1] + frequencies[i - 2];
    std::vector<std::uint8_t> lengths(frequencies.size());
    EXPECT_EQ(buildCodeLengths(frequencies, 16, lengths), 30);
    for (auto len : lengths) {
        EXPECT_GE(len, 1);
        EXPECT_LE(len, 16);
    }
    EXPECT_EQ(kraftSum(lengths), 1.0);
}

TEST(HuffmanCode, UnusedSymbolsGetNoCode) {
    const std::vector<std::uint32_t> frequencies = {0, 5, 0, 1, 1, 0};
    std::vector<std::uint8_t> lengths(frequencies.size());
    EXPECT_EQ(buildCodeLengths(frequencies, 16, lengths), 3);
    // The two ones merge to 2 and then join 5, giving lengths 2, 2 and 1.
    EXPECT_EQ(lengths, (std::vector<std::uint8_t>{0, 1, 0, 2, 2, 0}));
    std::vector<std::uint16_t> codes(lengths.size());
    buildCanonicalCodes(lengths, codes);
    EXPECT_EQ(codes[1], 0b0);
    EXPECT_EQ(codes[3], 0b10);
    EXPECT_EQ(codes[4], 0b11);
}

TEST(HuffmanCode, OneUsedSymbolIsLeftToTheOneSymbolForm) {
    const std::vector<std::uint32_t> frequencies = {0, 0, 9};
    // Prefilled with 7 to show that the lengths are overwritten with zeros.
    std::vector<std::uint8_t> lengths(frequencies.size(), 7);
    EXPECT_EQ(buildCodeLengths(frequencies, 16, lengths), 1);
    EXPECT_EQ(lengths, (std::vector<std::uint8_t>{0, 0, 0}));
}

} // namespace
} // namespace slidora::lha
