#include "platform/lha/crc16.h"

#include <array>

namespace slidora::lha {

namespace {

constexpr std::uint16_t ReflectedPolynomial = 0xA001;

// Eight tables for slicing-by-8: table k gives the CRC of a byte followed by k zero bytes.
using CrcTables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr CrcTables makeTables() {
    CrcTables t{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t c = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ ReflectedPolynomial)
                        : static_cast<std::uint16_t>(c >> 1);
        t[0][i] = c;
    }
    for (unsigned k = 1; k < 8; ++k)
        for (unsigned i = 0; i < 256; ++i)
            t[k][i] = static_cast<std::uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}

constexpr CrcTables Tables = makeTables();

} // namespace

void Crc16::update(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = mValue;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    while (n >= 8) {
        const std::uint32_t lo = (p[0] | (p[1] << 8)) ^ crc;
        crc = Tables[7][lo & 0xFF] ^ Tables[6][lo >> 8] ^ Tables[5][p[2]] ^ Tables[4][p[3]] ^
              Tables[3][p[4]] ^ Tables[2][p[5]] ^ Tables[1][p[6]] ^ Tables[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n-- > 0)
        crc = (crc >> 8) ^ Tables[0][(crc ^ *p++) & 0xFF];
    mValue = static_cast<std::uint16_t>(crc);
}

std::uint16_t Crc16::of(std::span<const std::uint8_t> bytes) {
    Crc16 crc;
    crc.update(bytes);
    return crc.value();
}

} // namespace slidora::lha
