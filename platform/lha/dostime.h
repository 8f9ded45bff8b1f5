#pragma once
// MS-DOS time stamps as LHA level-0 headers store them: local time, the time in the low 16
// bits (hour, minute, seconds / 2) and the date in the high 16 bits (years since 1980, month,
// day).

#include <cstdint>
#include <ctime>
#include <filesystem>

namespace slidora::lha {

/// The DOS form of a broken-down local time; years before 1980 give 1980-01-01 00:00:00,
/// years after 2107 give 2107-12-31 23:59:58.
std::uint32_t dosTimeFromLocalTime(const std::tm& local);

/// The DOS form of a file's modification time, in the local time zone.
std::uint32_t dosTimeFromFileTime(std::filesystem::file_time_type time);

} // namespace slidora::lha
