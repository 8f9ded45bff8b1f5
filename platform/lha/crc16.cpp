#include "platform/lha/crc16.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SLIDORA_CRC_CLMUL 1
#endif

namespace slidora::lha {

namespace {

constexpr std::uint16_t ReflectedPolynomial = 0xA001;
/// The polynomial x^16 + x^15 + x^2 + 1 with its top term, most significant bit first.
constexpr std::uint32_t Polynomial = 0x18005;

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

std::uint32_t updateWithTables(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
    while (n >= 8) {
        const std::uint32_t lo = (p[0] | (p[1] << 8)) ^ crc;
        crc = Tables[7][lo & 0xFF] ^ Tables[6][lo >> 8] ^ Tables[5][p[2]] ^ Tables[4][p[3]] ^
              Tables[3][p[4]] ^ Tables[2][p[5]] ^ Tables[1][p[6]] ^ Tables[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n-- > 0)
        crc = (crc >> 8) ^ Tables[0][(crc ^ *p++) & 0xFF];
    return crc;
}

#ifdef SLIDORA_CRC_CLMUL

// Folding with carry-less multiplication (as in Intel's "Fast CRC computation for generic
// polynomials using PCLMULQDQ"), for the reflected CRC: 16 bytes loaded little-endian hold the
// stream's first bit in bit 0, the coefficient of the highest power. A 128-bit remainder X
// that stands for the data so far (the data is X modulo the polynomial, X at its end) moves F
// bits on as X * x^F = H * x^(F+64) + L * x^F, H the first 64 bits, L the others; a carry-less
// product of reflected operands comes out one bit short, so the constants are x^(F+63) and
// x^(F-1) modulo the polynomial, reflected into 64 bits. The final 16 bytes are one more
// message to the table routine (the CRC has no initial value or final xor).

/// x^n modulo the polynomial, most significant bit first.
constexpr std::uint32_t powerModulo(unsigned n) {
    std::uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r & 0x10000)
            r ^= Polynomial;
    }
    return r;
}

/// `value` (degree below 16) reflected into 64 bits: the coefficient of x^j at bit 63 - j.
constexpr std::uint64_t reflected64(std::uint32_t value) {
    std::uint64_t r = 0;
    for (unsigned j = 0; j < 16; ++j)
        if (value & (1u << j))
            r |= std::uint64_t{1} << (63 - j);
    return r;
}

constexpr std::uint64_t Fold512High = reflected64(powerModulo(512 + 63));
constexpr std::uint64_t Fold512Low = reflected64(powerModulo(512 - 1));
constexpr std::uint64_t Fold128High = reflected64(powerModulo(128 + 63));
constexpr std::uint64_t Fold128Low = reflected64(powerModulo(128 - 1));

[[gnu::target("pclmul,sse4.1")]] inline __m128i fold(__m128i x, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, constants, 0x00),
                         _mm_clmulepi64_si128(x, constants, 0x11));
}

/// The CRC after `n` bytes (a multiple of 16, at least 64) following the CRC `crc`.
[[gnu::target("pclmul,sse4.1")]] std::uint32_t updateFolding(std::uint32_t crc,
                                                             const std::uint8_t* p,
                                                             std::size_t n) {
    const auto load = [](const std::uint8_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    const __m128i by512 = _mm_set_epi64x(static_cast<long long>(Fold512Low),
                                         static_cast<long long>(Fold512High));
    const __m128i by128 = _mm_set_epi64x(static_cast<long long>(Fold128Low),
                                         static_cast<long long>(Fold128High));
    // The CRC so far goes into the first two bytes, as the table routine takes it.
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    p += 64;
    n -= 64;
    while (n >= 64) {
        x0 = _mm_xor_si128(fold(x0, by512), load(p));
        x1 = _mm_xor_si128(fold(x1, by512), load(p + 16));
        x2 = _mm_xor_si128(fold(x2, by512), load(p + 32));
        x3 = _mm_xor_si128(fold(x3, by512), load(p + 48));
        p += 64;
        n -= 64;
    }
    __m128i x = _mm_xor_si128(fold(x0, by128), x1);
    x = _mm_xor_si128(fold(x, by128), x2);
    x = _mm_xor_si128(fold(x, by128), x3);
    while (n >= 16) {
        x = _mm_xor_si128(fold(x, by128), load(p));
        p += 16;
        n -= 16;
    }
    alignas(16) std::uint8_t rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
    return updateWithTables(0, rest, sizeof rest);
}

bool canFold() {
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

#endif

} // namespace

void Crc16::update(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = mValue;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
#ifdef SLIDORA_CRC_CLMUL
    if (n >= 256 && canFold()) {
        const std::size_t whole = n & ~std::size_t{15};
        crc = updateFolding(crc, p, whole);
        p += whole;
        n -= whole;
    }
#endif
    mValue = static_cast<std::uint16_t>(updateWithTables(crc, p, n));
}

std::uint16_t Crc16::of(std::span<const std::uint8_t> bytes) {
    Crc16 crc;
    crc.update(bytes);
    return crc.value();
}

} // namespace slidora::lha
