#pragma once
// Small helpers for the record-file tests: records whose every byte (gaps, reserved bytes and
// string tails included) is set, raw file images, and a temporary folder.

#include "model/sliderecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slidora::testing {

/// A record with no zero bytes left over: every byte follows a pattern given by `seed`, then
/// the fields get readable values. Round trips must keep all 824 bytes.
inline TSlideRecord patternedRecord(int seed) {
    TSlideRecord r;
    auto* raw = reinterpret_cast<std::uint8_t*>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i)
        raw[i] = static_cast<std::uint8_t>(i * 7 + seed * 13 + 1);
    r.ImageFile.assign("/Pictures/Trip/IMG_" + std::to_string(seed) + ".JPG");
    r.AudioFile.assign("/Sounds/Wave " + std::to_string(seed) + ".wav");
    r.DelaySeconds = static_cast<std::uint8_t>(seed + 1);
    r.UseAudioTime = 1;
    r.ShowText = 0;
    r.TextFontName.assign("MS Sans Serif");
    r.TextFontSize = 8 + seed;
    r.TextFontColor = 0x00FF8000;
    r.TextFontStyle = FontBold | FontItalic;
    r.CaptionText.assign("Caption " + std::to_string(seed) + " ");
    return r;
}

inline std::vector<TSlideRecord> patternedRecords(int n) {
    std::vector<TSlideRecord> records;
    for (int i = 0; i < n; ++i) records.push_back(patternedRecord(i));
    return records;
}

inline void appendInt32(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<std::uint8_t>(u >> s));
}

/// A file image: 15 magic bytes, count, record size, then `presentRecords` patterned records
/// and `extraBytes` bytes of a following record.
inline std::vector<std::uint8_t> fileImage(std::string_view magic, std::int32_t count,
                                           std::int32_t recordSize, int presentRecords,
                                           std::size_t extraBytes = 0) {
    std::vector<std::uint8_t> out(magic.begin(), magic.end());
    out.resize(15, ' ');
    appendInt32(out, count);
    appendInt32(out, recordSize);
    for (int i = 0; i < presentRecords; ++i) {
        const TSlideRecord r = patternedRecord(i);
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&r);
        out.insert(out.end(), raw, raw + sizeof r);
    }
    out.insert(out.end(), extraBytes, 0x5A);
    return out;
}

inline bool sameBytes(const TSlideRecord& a, const TSlideRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace slidora::testing
