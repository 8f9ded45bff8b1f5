/*
 * Checks a fixed-size block that carries one name as a length byte, the name's bytes and zeros to
 * the end. The parameterised cases encode a name and decode the block again, so both directions
 * must agree on how much of it was kept. The plain tests hand the decoder blocks of other sizes or
 * with other padding than the encoder makes.
 */
#include "platform/handoffpayload.h"

#include <gtest/gtest.h>

#include <string>

namespace slidora {
namespace {

struct EncodeCase {
    const char* label;
    std::string name;
    std::string expected; ///< what the payload carries after the length byte
};

// gtest finds this overload through the argument's type and prints the label, so a failing
// 300-byte name stays readable.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.label; }

class HandOffEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(HandOffEncode, LengthPrefixedNameInA256ByteZeroPaddedBlock) {
    const auto& c = GetParam();
    const std::string payload = encodeHandOffPayload(c.name);
    ASSERT_EQ(payload.size(), HandOffPayloadSize);
    // Where char is signed, a length of 255 would read as -1 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(payload[0]), c.expected.size());
    EXPECT_EQ(payload.substr(1, c.expected.size()), c.expected);
    EXPECT_EQ(payload.find_first_not_of('\0', 1 + c.expected.size()), std::string::npos);
    EXPECT_EQ(decodeHandOffPayload(payload), c.expected);
}

const std::string Euro = "\xE2\x82\xAC"; // three bytes in UTF-8

// The labels become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Names, HandOffEncode,
    ::testing::Values(
        EncodeCase{"empty", "", ""},
        EncodeCase{"plain", "/home/ann/Pictures/a b.jpg", "/home/ann/Pictures/a b.jpg"},
        EncodeCase{"exactly255", std::string(255, 'x'), std::string(255, 'x')},
        EncodeCase{"cut300to255", std::string(300, 'y'), std::string(255, 'y')},
        // 253 ASCII bytes leave two: the euro sign does not fit and is left out whole.
        EncodeCase{"cutBeforeSplitCharacter", std::string(253, 'a') + Euro + "b",
                   std::string(253, 'a')},
        EncodeCase{"characterEndingAt255", std::string(252, 'a') + Euro + "b",
                   std::string(252, 'a') + Euro},
        // Bytes that are not UTF-8 (a Windows-1252 name) are counted one by one.
        EncodeCase{"notUtf8", std::string(300, '\xE9'), std::string(255, '\xE9')}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(HandOffDecode, RefusesEveryOtherSize) {
    const std::string good = encodeHandOffPayload("a.jpg");
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{255}, std::size_t{257},
                             std::size_t{512}}) {
        // The resized copy keeps the length byte 5 of "a.jpg" except at size 0, so at 255, 257 and
        // 512 only the size can cause the refusal.
        std::string payload = good;
        payload.resize(size, '\0');
        EXPECT_FALSE(decodeHandOffPayload(payload).has_value()) << size;
    }
}

TEST(HandOffDecode, TakesTheLengthFromByteZeroAndIgnoresTheRest) {
    // Filled with 'z' to show that the bytes after the name need not be zero for decoding.
    std::string payload(HandOffPayloadSize, 'z');
    payload[0] = 3;
    EXPECT_EQ(decodeHandOffPayload(payload), "zzz");
    payload[0] = '\xFF';
    EXPECT_EQ(decodeHandOffPayload(payload), std::string(255, 'z'));
    payload[0] = 0;
    EXPECT_EQ(decodeHandOffPayload(payload), "");
}

} // namespace
} // namespace slidora
