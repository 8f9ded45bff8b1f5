#pragma once
// The show laid out in time: when each slide is due, how long it stays, the transition it
// comes in with and the path of its pan-and-zoom, and the show's whole length. Computed once
// from the slides (and the speed); pure and widget-free, shared by the live viewer and player
// (whose playback machine is the clock over it), the frame renderer and every export.
//
// How a transition's time relates to the slides' delays: a slide's time starts at its due
// moment, when its transition begins; the transition takes the first part of the slide's own
// time (the slide before stays on screen under it, leaving), so adding transitions never
// changes when a slide is due nor the show's length, and a slide's sound still starts when
// the slide is due. A transition is never longer than the time the slide's delay gives it (at
// speed 20, no time at all: every transition becomes a cut). The first slide of a show comes
// in without its transition; it plays it when it follows the last slide of a looping show.
//
// A slide's pan-and-zoom runs over all the time it can be seen: from its due moment until the
// next slide's transition has ended, eased in and out.
//
// Hold for audio: a slide that holds for its sound stays max(its delay time, the sound's
// length); the caller says each sound's length (the live machine still holds by the sound's
// own clock).

#include "model/motion.h"
#include "model/sliderecord.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace slidora {

/// What the timeline needs of one slide.
struct TimelineSlideInput {
    int delaySeconds = 0;
    bool holdForAudio = false;
    std::int64_t soundMs = 0; ///< the length of the slide's usable sound; 0 for none
    ResolvedMotion motion;
};

/// The timeline's view of a show's slides: each record's delay and hold-for-audio flag with
/// the show's and its own motion; `soundMs(i)` is the length of slide i's usable sound (0 for
/// none; no function: no sound is known).
std::vector<TimelineSlideInput> timelineInputs(std::span<const TSlideRecord> records,
                                               const ShowMotion& show,
                                               std::span<const SlideMotion> motions,
                                               const std::function<std::int64_t(int)>& soundMs = {});

struct TimelineOptions {
    int speed = 10;    ///< 0..20, as the viewer's slider
    bool loop = false; ///< the last slide is followed by the first (its pan-and-zoom runs on)
};

/// One slide in time.
struct TimedSlide {
    std::int64_t startMs = 0;      ///< its due moment
    std::int64_t lengthMs = 0;     ///< until the next slide is due
    std::int64_t delayMs = 0;      ///< the part of lengthMs its delay gives
    TransitionKind transition = TransitionKind::Cut; ///< never Random: the kind drawn
    std::int64_t transitionMs = 0; ///< 0 for a cut; at most delayMs
    PanZoom panZoom;               ///< Off, or Frames (an automatic path is turned into frames)
    std::int64_t visibleMs = 0;    ///< lengthMs and the next slide's transition: the pan span
};

/// The slide and how far along its pan-and-zoom is (0..1, not yet eased).
struct SlideAtTime {
    int slide = -1; ///< −1: none
    double panProgress = 0.0;
};

/// What a frame shows.
struct FrameState {
    SlideAtTime incoming; ///< the slide due; the whole frame when no transition runs
    SlideAtTime outgoing; ///< the slide before, while the incoming one's transition runs
    TransitionKind transition = TransitionKind::Cut;
    double progress = 1.0; ///< of the transition, 0..1, linear
    bool inTransition() const { return outgoing.slide >= 0 && progress < 1.0; }
};

class Timeline {
public:
    /// (20 − speed) × delay × 100 ms: at the start speed of 10 a slide stays its delay, at 0
    /// twice that, at 20 no time at all.
    static std::int64_t delayTimeMs(int speed, int delaySeconds);

    /// The kind a Random transition draws for the slide at `position`: the same each time,
    /// never a cut, and never the kind the slide before drew (`previous`, or Cut for none).
    static TransitionKind randomKind(int position, TransitionKind previous);
    /// The automatic pan-and-zoom of the slide at `position`: about 15 % between the whole
    /// crop and one zoomed toward a side or corner, zooming in or out; the direction varies
    /// from slide to slide and is the same each time.
    static PanZoom automaticPath(int position);
    /// Eased in and out: 0 → 0, 1 → 1, slow at both ends.
    static double ease(double progress);

    Timeline() = default;
    Timeline(std::span<const TimelineSlideInput> slides, const TimelineOptions& options = {});

    int slideCount() const { return int(mSlides.size()); }
    const TimedSlide& slide(int index) const { return mSlides[std::size_t(index)]; }
    std::int64_t lengthMs() const { return mLengthMs; }
    const TimelineOptions& options() const { return mOptions; }

    /// The slide due at `tMs` (the last one at or after the end of a show that does not
    /// loop; −1 for an empty show).
    int slideAt(std::int64_t tMs) const;
    /// What the frame at `tMs` shows. Before 0 the first slide's start; at or after the end
    /// of a show that does not loop, its last frame; a looping show goes round.
    FrameState stateAt(std::int64_t tMs) const;

private:
    std::vector<TimedSlide> mSlides;
    std::int64_t mLengthMs = 0;
    TimelineOptions mOptions;
};

} // namespace slidora
