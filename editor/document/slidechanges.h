#pragma once
// What the show's history keeps of each kind of change, and where the grid stood around it.

#include "model/motion.h"
#include "model/sliderecord.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

namespace slidora {

/// Where the show grid stood: restored with the show by undo and redo.
struct GridPlace {
    int activeRow = 0;
    int activeColumn = 0;
    int topRow = 0;
    int rowCount = 1;
};

/// A slide put in (or taken out) at `position`, with what it held.
struct PlacedSlide {
    int position = 0;
    TSlideRecord record{};
    QImage tile;
    SlideMotion motion;
};

/// New defaults given to every slide, and each slide's delay, hold-for-audio and show-text
/// before.
struct DefaultsApplied {
    SlideDefaults defaults;
    std::vector<std::array<std::uint8_t, 3>> before;
};

} // namespace slidora
