#pragma once
// How converted pictures are compressed in a stand-alone show: the luminance and chrominance
// factors and the chroma sub-sampling of the PIC encoder, and the 20 settings the quality
// slider of the settings window offers. No toolkit.

#include <array>

namespace slidora {

struct PicQuality {
    int luminance = 30;   ///< 0-255; smaller is finer
    int chrominance = 34; ///< 0-255
    int subSampling = 2;  ///< 0 = "1/1/1", 1 = "2/1/1", 2 = "4/1/1"

    friend bool operator==(const PicQuality&, const PicQuality&) = default;
};

constexpr int LowestQualityPosition = 1;
constexpr int HighestQualityPosition = 20;
/// Where the slider starts when the editor starts.
constexpr int DefaultQualityPosition = 11;

/// The texts of the sub-sampling choices, by index.
inline constexpr std::array<const char*, 3> SubSamplingNames{"1/1/1", "2/1/1", "4/1/1"};

/// The setting of slider position 1..20 (positions outside are clamped).
PicQuality qualityForPosition(int position);

} // namespace slidora
