#pragma once
// A show's whole sound written to a WAV file offline, through the same mixer and schedule as
// live playback: for scripts, exports and tests.

#include "slideshow/soundtrack/showsoundtrack.h"

#include <filesystem>
#include <string>
#include <vector>

namespace slidora {

struct SoundtrackFormat {
    int sampleRate = 48000;
    int channels = 2;
};

struct SoundtrackResult {
    bool ok = false;
    std::string message;            ///< why, when !ok
    std::vector<std::string> notes; ///< what was left out of the sound
    std::int64_t frames = 0;
};

/// Renders the show's sound as 16-bit PCM WAV at `out`: exactly the timeline's length. The
/// file is written beside `out` under another name and renamed at the end, so a failure
/// leaves no file behind and an existing one untouched.
SoundtrackResult writeSoundtrack(const std::filesystem::path& out, const Timeline& timeline,
                                 const ShowSound& sound, SoundtrackFormat format = {});

} // namespace slidora
