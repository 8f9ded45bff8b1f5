#pragma once
// The CRC-16 that LHA stores for every member: polynomial 0x8005 in its reflected form
// 0xA001, initial value 0, no final xor (also known as CRC-16/ARC).

#include <cstddef>
#include <cstdint>
#include <span>

namespace slidora::lha {

class Crc16 {
public:
    void update(std::span<const std::uint8_t> bytes);
    std::uint16_t value() const { return mValue; }

    static std::uint16_t of(std::span<const std::uint8_t> bytes);

private:
    std::uint16_t mValue = 0;
};

} // namespace slidora::lha
