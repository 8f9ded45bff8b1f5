#pragma once
// "Fit the show to the music": new delays for the slides so that the show, played at the
// start speed, ends when its music does. Slides that hold for their sound keep their time
// (their delay and their sound decide it); the others share what is left of the music's
// length as evenly as whole seconds allow, the longer shares going to the first slides.

#include "slideshow/timeline/timeline.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace slidora {

struct MusicFit {
    std::vector<int> delaySeconds; ///< one per slide; held slides keep theirs
    std::int64_t lengthMs = 0;     ///< the show's length with them
    /// False when the music is too short or too long for every free slide to get 1 to 255
    /// seconds (the delays are then the nearest bound), or when no slide is free.
    bool fits = false;
};

MusicFit fitToMusic(std::span<const TimelineSlideInput> slides, std::int64_t musicMs);

/// The length of one pass through `tracks` (those that can be read), in milliseconds.
std::int64_t musicLengthMs(std::span<const std::filesystem::path> tracks);

} // namespace slidora
