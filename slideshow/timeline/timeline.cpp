/*
 * Lays slides out on a millisecond axis and works out what is on screen at a given moment.
 * timelineInputs merges records, motions and sound lengths into plain inputs, which the
 * constructor turns into timed slides in two passes: start times first, then visible spans, which
 * need the following slide's transition. slideAt searches the start times, and stateAt builds on
 * it to give the incoming and outgoing slides with their progress. Random kinds and automatic
 * paths are computed from the slide's position, with no stored seed.
 */
#include "slideshow/timeline/timeline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace slidora {

namespace {

constexpr int MaxSpeed = 20;
/// The automatic zoom: the close crop is this much smaller than the whole one (about 15 %).
constexpr double AutomaticZoom = 1.15;

/// A well-mixed number for a position, so neighbouring slides draw unrelated choices.
std::uint64_t mixed(std::uint64_t value) {
    // Unsigned arithmetic wraps around and no state is kept, so a position gives the same value
    // each time. Changing a constant changes what existing shows draw.
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

/// The kinds Random draws from: every kind that moves (not Cut, not Random itself).
constexpr int FirstDrawnKind = int(TransitionKind::Crossfade);
// The count relies on the enum's order: a kind added outside Crossfade to Zoom is not drawn.
constexpr int DrawnKinds = int(TransitionKind::Zoom) - FirstDrawnKind + 1;

} // namespace

std::vector<TimelineSlideInput> timelineInputs(std::span<const TSlideRecord> records,
                                               const ShowMotion& show,
                                               std::span<const SlideMotion> motions,
                                               const std::function<std::int64_t(int)>& soundMs) {
    std::vector<TimelineSlideInput> inputs;
    inputs.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        TimelineSlideInput in;
        in.delaySeconds = records[i].DelaySeconds;
        in.holdForAudio = records[i].UseAudioTime != 0;
        in.soundMs = soundMs ? std::max<std::int64_t>(0, soundMs(int(i))) : 0;
        // The motions may be fewer than the records; slides past their end get a default
        // SlideMotion.
        in.motion = resolveMotion(show, i < motions.size() ? motions[i] : SlideMotion{});
        inputs.push_back(in);
    }
    return inputs;
}

std::int64_t Timeline::delayTimeMs(int speed, int delaySeconds) {
    // Widened to 64 bits before multiplying, so a long delay cannot overflow an int. Speed 15 with
    // a delay of 4 gives 5 * 4 * 100 = 2000 ms.
    return std::int64_t(MaxSpeed - std::clamp(speed, 0, MaxSpeed)) * std::max(0, delaySeconds) * 100;
}

TransitionKind Timeline::randomKind(int position, TransitionKind previous) {
    int drawn = int(mixed(std::uint64_t(std::max(position, 0))) % DrawnKinds);
    // A repeat moves on to the next kind, wrapping from the last to the first, so one step is
    // enough to differ.
    if (FirstDrawnKind + drawn == int(previous)) drawn = (drawn + 1) % DrawnKinds;
    return static_cast<TransitionKind>(FirstDrawnKind + drawn);
}

PanZoom Timeline::automaticPath(int position) {
    // Slides zoom in and out by turns, so no two neighbours move alike; the side or corner
    // each one moves toward is drawn.
    const std::uint64_t where = std::uint64_t(std::max(position, 0));
    static constexpr std::array<std::array<int, 2>, 8> Directions = {
        {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
    // The offset makes the direction come from a different mixed value than randomKind uses at the
    // same position.
    const auto [dx, dy] = Directions[std::size_t(mixed(where + 0x5151) % Directions.size())];
    const double close = 1.0 / AutomaticZoom;
    // How far the close crop's centre can move before its edge meets the picture's: close is about
    // 0.87, so reach is about 0.065, and 0.565 plus half of 0.87 comes to 1.
    const double reach = (1.0 - close) / 2.0;
    const PanZoomFrame whole{0.5, 0.5, 1.0};
    const PanZoomFrame near{0.5 + dx * reach, 0.5 + dy * reach, close};
    const bool zoomIn = where % 2 == 0;
    return {PanZoomMode::Frames, zoomIn ? whole : near, zoomIn ? near : whole};
}

double Timeline::ease(double progress) {
    const double p = std::clamp(progress, 0.0, 1.0);
    // Half a cosine wave: a quarter of the way in gives about 0.15, halfway gives 0.5.
    return 0.5 - 0.5 * std::cos(std::numbers::pi * p);
}

Timeline::Timeline(std::span<const TimelineSlideInput> slides, const TimelineOptions& options)
    : mOptions(options) {
    mSlides.reserve(slides.size());
    std::int64_t t = 0;
    TransitionKind previousKind = TransitionKind::Cut;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        const TimelineSlideInput& in = slides[i];
        TimedSlide s;
        s.startMs = t;
        s.delayMs = delayTimeMs(options.speed, in.delaySeconds);
        s.lengthMs = in.holdForAudio && in.soundMs > 0 ? std::max(s.delayMs, in.soundMs) : s.delayMs;
        TransitionKind kind = in.motion.transition.kind;
        if (kind == TransitionKind::Random) kind = randomKind(int(i), previousKind);
        // Kept for chosen kinds as well as drawn ones, so a Random slide also avoids the kind set
        // by hand on the slide before.
        previousKind = kind;
        s.transition = kind;
        // Capped by the delay, not by the held length: a 2 s delay held for a 7 s sound still
        // allows at most 2 s of transition.
        s.transitionMs =
            kind == TransitionKind::Cut
                ? 0
                : std::min<std::int64_t>(clampTransitionMs(in.motion.transition.durationMs), s.delayMs);
        if (s.transitionMs == 0) s.transition = TransitionKind::Cut;
        switch (in.motion.panZoom.mode) {
        case PanZoomMode::Off: s.panZoom = {}; break;
        case PanZoomMode::Auto: s.panZoom = automaticPath(int(i)); break;
        case PanZoomMode::Frames:
            s.panZoom = {PanZoomMode::Frames, clampedFrame(in.motion.panZoom.start),
                         clampedFrame(in.motion.panZoom.end)};
            break;
        }
        // Only the slide's own length moves the clock on, so transitions overlap the next slide's
        // time and add nothing to the total.
        t += s.lengthMs;
        mSlides.push_back(s);
    }
    mLengthMs = t;
    // A second pass, because a slide's span needs the transition time of the one after it: 5000 ms
    // followed by an 800 ms transition is visible for 5800 ms.
    for (std::size_t i = 0; i < mSlides.size(); ++i) {
        const bool last = i + 1 == mSlides.size();
        const std::int64_t nextTransition =
            !last ? mSlides[i + 1].transitionMs : (options.loop ? mSlides.front().transitionMs : 0);
        mSlides[i].visibleMs = mSlides[i].lengthMs + nextTransition;
    }
}

int Timeline::slideAt(std::int64_t tMs) const {
    if (mSlides.empty()) return -1;
    // The last slide whose due moment has come (of slides due at once, the later).
    const auto after = std::upper_bound(mSlides.begin(), mSlides.end(), tMs,
                                        [](std::int64_t t, const TimedSlide& s) { return t < s.startMs; });
    // With slides due at 0, 5000 and 5000, a time of 5000 gives the third; a time before the first
    // start gives slide 0.
    return after == mSlides.begin() ? 0 : int(after - mSlides.begin()) - 1;
}

FrameState Timeline::stateAt(std::int64_t tMs) const {
    FrameState state;
    if (mSlides.empty()) return state;
    const auto progressOf = [](std::int64_t elapsed, std::int64_t span) {
        // An empty span counts as finished, which also avoids dividing by zero.
        return span <= 0 ? 1.0 : std::clamp(double(elapsed) / double(span), 0.0, 1.0);
    };
    std::int64_t local = std::max<std::int64_t>(tMs, 0);
    bool laterPass = false;
    // The length check keeps the remainder below from dividing by zero when no slide takes any
    // time.
    if (mOptions.loop && mLengthMs > 0) {
        laterPass = local >= mLengthMs;
        local %= mLengthMs;
    } else {
        local = std::min(local, mLengthMs);
    }
    const int i = slideAt(local);
    const TimedSlide& s = mSlides[std::size_t(i)];
    const std::int64_t u = local - s.startMs;
    state.incoming = {i, progressOf(u, s.visibleMs)};
    state.transition = s.transition;
    // On the first pass slide 0 has nothing to come in over; on later passes the last slide is
    // before it.
    const bool hasBefore = i > 0 || laterPass;
    if (s.transitionMs > 0 && u < s.transitionMs && hasBefore) {
        const int j = i > 0 ? i - 1 : slideCount() - 1;
        const TimedSlide& before = mSlides[std::size_t(j)];
        // Across the loop point the last slide's start is moved back one pass so that its pan runs
        // on. With three 5000 ms slides it becomes -5000, so 200 ms into the next pass the slide
        // has been visible for 5200 ms.
        const std::int64_t beforeStart = i > 0 ? before.startMs : before.startMs - mLengthMs;
        state.outgoing = {j, progressOf(s.startMs - beforeStart + u, before.visibleMs)};
        state.progress = progressOf(u, s.transitionMs);
    } else {
        // Replaces the slide's own kind set above, so callers see a finished cut once the
        // transition is over or when there is no slide before.
        state.transition = TransitionKind::Cut;
        state.progress = 1.0;
    }
    return state;
}

} // namespace slidora
