/*
 * Packs a calendar time into one 32-bit DOS stamp; file times are first turned into local time and
 * then take the same path.
 */
#include "platform/lha/dostime.h"

#include <algorithm>
#include <chrono>

namespace slidora::lha {

std::uint32_t dosTimeFromLocalTime(const std::tm& local) {
    const int year = local.tm_year + 1900;
    if (year < 1980)
        return (1u << 5 | 1u) << 16;
    // The year field has seven bits, so 1980 + 127 = 2107 is the last that fits.
    if (year > 2107)
        return ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);
    const auto date =
        static_cast<std::uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    // A leap second of 60 counts as 59, stored as 29 two-second steps.
    const auto time = static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 |
                                                 std::min(local.tm_sec, 59) / 2);
    return date << 16 | time;
}

std::uint32_t dosTimeFromFileTime(std::filesystem::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(system));
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return dosTimeFromLocalTime(local);
}

} // namespace slidora::lha
