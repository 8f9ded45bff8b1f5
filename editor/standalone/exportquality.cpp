#include "editor/standalone/exportquality.h"

#include <algorithm>

namespace slidora {

namespace {

// One row per slider position, from the smallest files to the finest pictures. Positions 13
// and 14 differ only in sub-sampling.
constexpr std::array<PicQuality, 20> QualityTable{{
    {90, 90, 2}, {82, 82, 2}, {74, 74, 2}, {66, 68, 2}, {60, 62, 2},
    {54, 56, 2}, {48, 52, 2}, {42, 46, 2}, {38, 42, 2}, {34, 38, 2},
    {30, 34, 2}, {28, 32, 2}, {24, 28, 2}, {24, 28, 1}, {22, 26, 1},
    {20, 22, 1}, {16, 18, 1}, {14, 16, 0}, {11, 13, 0}, {8, 10, 0},
}};

} // namespace

PicQuality qualityForPosition(int position) {
    const int p = std::clamp(position, LowestQualityPosition, HighestQualityPosition);
    return QualityTable[static_cast<std::size_t>(p - 1)];
}

} // namespace slidora
