/*
 * Shares a length of music out among slides as whole-second delays. A first pass copies the
 * present delays and adds up the held slides' time, and a second overwrites the delays of the free
 * ones. A Timeline built from the result gives the reported length.
 */
#include "slideshow/soundtrack/musicfit.h"

#include "model/sliderecord.h"
#include "platform/media/sounddecoder.h"

#include <algorithm>

namespace slidora {

namespace {
constexpr int MinDelaySeconds = 1;
constexpr int MaxDelaySeconds = 255;
constexpr int StartSpeed = 10;

// Both passes use this test, so the count in `free` matches the slides given a share. A hold flag
// without a sound leaves the slide free.
bool keepsItsTime(const TimelineSlideInput& slide) {
    return slide.holdForAudio && slide.soundMs > 0;
}
} // namespace

MusicFit fitToMusic(std::span<const TimelineSlideInput> slides, std::int64_t musicMs) {
    MusicFit fit;
    std::int64_t heldMs = 0;
    int free = 0;
    for (const TimelineSlideInput& slide : slides) {
        fit.delaySeconds.push_back(slide.delaySeconds);
        if (keepsItsTime(slide))
            heldMs += std::max(Timeline::delayTimeMs(StartSpeed, slide.delaySeconds), slide.soundMs);
        else
            ++free;
    }
    if (free > 0) {
        // Adding 500 rounds to the nearest second: 180400 ms over 7 free slides gives 180 s, so
        // each is 25 and the first 5 slides get 26.
        const std::int64_t seconds = std::max<std::int64_t>(0, (musicMs - heldMs + 500) / 1000);
        const std::int64_t each = seconds / free;
        std::int64_t longer = seconds % free;
        // At exactly 255 a leftover second would push a slide past the bound.
        fit.fits = each >= MinDelaySeconds && (each < MaxDelaySeconds || (each == MaxDelaySeconds && longer == 0));
        for (std::size_t i = 0; i < slides.size(); ++i) {
            if (keepsItsTime(slides[i])) continue;
            const std::int64_t share = each + (longer > 0 ? 1 : 0);
            if (longer > 0) --longer;
            fit.delaySeconds[i] = int(std::clamp<std::int64_t>(share, MinDelaySeconds, MaxDelaySeconds));
        }
    }
    std::vector<TimelineSlideInput> fitted(slides.begin(), slides.end());
    for (std::size_t i = 0; i < fitted.size(); ++i) fitted[i].delaySeconds = fit.delaySeconds[i];
    fit.lengthMs = Timeline(fitted, {.speed = StartSpeed}).lengthMs();
    return fit;
}

std::int64_t musicLengthMs(std::span<const std::filesystem::path> tracks) {
    std::int64_t total = 0;
    for (const std::filesystem::path& track : tracks) {
        SoundDecoder decoder;
        if (decoder.openFile(track).ok) total += decoder.lengthMs();
    }
    return total;
}

} // namespace slidora
