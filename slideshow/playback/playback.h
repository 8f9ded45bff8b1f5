#pragma once
// Slide-show playback without a window: which slide is up, whether the show plays, how long a
// slide stays (its delay scaled by the speed, held on while its sound plays when it asks to),
// where the show goes after the last slide, and when the next step is due. The editor's viewer
// and the stand-alone player drive the same machine; each supplies its show, its sound player
// and its rules, and does the drawing itself.
//
// The machine never waits and never reads a clock: every call that can start a wait is given
// the current tick count, and nextDue() says when tick() wants to be called again. A driver
// therefore arms one timer for nextDue() and calls tick() when it fires. Commands (stop,
// previous, next, ...) change the state at once, whatever phase the show is in, so an
// interrupt that comes while a slide is being drawn or while a slide holds for its sound is
// never lost.
//
// Drawing is pulled, not pushed: after any call the driver asks takeDisplayRequest() whether a
// slide must be drawn, draws it, and when the machine is in the Showing phase reports the end
// of drawing with slideShown(now); the slide's sound and its time start then, so a slow load
// does not eat into the slide's time.
//
// Threads: one thread (the user-interface thread); the machine holds no lock.

#include "model/motion.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace slidora {

/// What playback needs to know of one slide.
struct PlaybackSlide {
    int delaySeconds = 0;
    bool holdForAudio = false;
    /// The slide's sound when it names an existing file; empty for no usable sound.
    std::filesystem::path sound;
    /// How it comes in and moves (the show's choice where it has none of its own); the
    /// machine's timing does not depend on it (a transition takes the start of the slide's
    /// own time, see slideshow/timeline/timeline.h).
    ResolvedMotion motion;
};

/// The show being played. It may change between calls (slides added while the viewer is
/// open); the machine reads the count afresh on every call.
class PlaybackShow {
public:
    virtual ~PlaybackShow() = default;
    virtual int slideCount() const = 0;
    /// `index` is within 0 .. slideCount() − 1.
    virtual PlaybackSlide slide(int index) const = 0;
};

/// The sound player as playback uses it. Length and position are in one unit (milliseconds
/// here); failures are reported, never thrown, and playback treats a failed sound as none.
class PlaybackSound {
public:
    virtual ~PlaybackSound() = default;
    /// Closes any open sound and opens `file`, stopped at its start.
    virtual bool open(const std::filesystem::path& file) = 0;
    virtual bool play() = 0;
    virtual void stop() = 0;
    virtual std::int64_t lengthMs() const = 0;
    virtual std::int64_t positionMs() const = 0;
    virtual bool isPlaying() const = 0;
};

/// How the two programs differ.
struct PlaybackRules {
    /// After the last slide the first follows; otherwise playback stops on the last slide.
    bool loop = true;
    /// Previous and Next stop the playing sound when the slide they land on has a sound of its
    /// own: only when that slide also holds for its sound (the editor), or always (the player).
    bool stepStopsSoundOnlyWhenHeld = true;
};

enum class PlaybackPhase {
    Stopped, ///< not playing; the slide on display stays
    Showing, ///< playing; the current slide is being drawn (its time has not started)
    Waiting, ///< playing; the slide's time runs until nextDue()
    Holding, ///< playing; the slide's time is over, its sound still plays
};

class Playback {
public:
    static constexpr int MinSpeed = 0;
    static constexpr int MaxSpeed = 20;
    static constexpr int StartSpeed = 10;

    /// How long a slide stays: (20 − speed) × delay × 100 ms, so at the start speed a slide
    /// stays its delay, at 0 twice that, at 20 no time at all (Timeline::delayTimeMs).
    static std::int64_t slideTimeMs(int speed, int delaySeconds);

    /// `show` and `sound` must outlive the machine.
    Playback(const PlaybackShow& show, PlaybackSound& sound, PlaybackRules rules = {});

    int currentSlide() const { return mCurrent; }
    bool isPlaying() const { return mPhase != PlaybackPhase::Stopped; }
    PlaybackPhase phase() const { return mPhase; }
    int speed() const { return mSpeed; }
    const PlaybackRules& rules() const { return mRules; }
    void setRules(const PlaybackRules& rules) { mRules = rules; }

    /// When the current slide's time started (its due moment, or the end of its drawing),
    /// in the tick count given to slideShown(); meaningful while Waiting or Holding.
    std::int32_t shownAt() const { return mShownAt; }
    /// The length of the current slide's own sound when it holds for it, else 0: the live
    /// clock knows how long the slide will stay.
    std::int64_t heldSoundLengthMs() const { return mSoundStarted ? mStartLength : 0; }

    /// When tick() wants to be called (Waiting and Holding only).
    std::optional<std::int32_t> nextDue() const;
    /// The slide to draw now, once per request (the latest request wins).
    std::optional<int> takeDisplayRequest();

    /// Back to the first slide, stopped, and asks for it to be drawn (the window opens).
    void rewind();
    /// Starts playing at the current slide, or, while playing, starts the current slide again
    /// with its sound and its full time. Does nothing for a show without slides.
    void play();
    /// Stops the sound and playback; the slide on display stays.
    void stop();
    /// One slide back or on (staying on the first or last one, drawn again). While playing the
    /// slide is then shown with its sound and its full time.
    void previous();
    void next();
    /// Goes to `index` (clamped to the show) and draws it; ignored while playing.
    void select(int index);
    /// Goes to `index` (clamped) as previous() and next() do, also while playing.
    void jumpTo(int index);
    /// Speed 0 .. 20 (clamped). A slide whose time runs gets the new time, counted from when
    /// it was shown.
    void setSpeed(int speed, std::int32_t now);
    /// The current slide has been drawn: its sound starts and its time runs from `now`.
    void slideShown(std::int32_t now);
    /// Moves the show on when its due time has come (early calls change nothing).
    void tick(std::int32_t now);
    /// The show changed under the machine: keeps the current slide within it, stops playback
    /// of a show that has become empty, and draws the current slide again.
    void showChanged();

private:
    void startSlide();
    void step(int delta);
    void advance();
    bool holdsForSound(std::int32_t now);
    int clamped(int index) const;
    void requestDisplay() { mDisplayRequest = mCurrent; }

    const PlaybackShow& mShow;
    PlaybackSound& mSound;
    PlaybackRules mRules;
    int mCurrent = 0;
    int mSpeed = StartSpeed;
    PlaybackPhase mPhase = PlaybackPhase::Stopped;
    std::optional<int> mDisplayRequest;
    std::int32_t mShownAt = 0; ///< when the current slide's time started
    std::int32_t mDue = 0;
    bool mSoundStarted = false;     ///< the current slide's own sound opened and plays
    std::int64_t mStartLength = 0;  ///< its length when it started
};

/// True when tick count `a` is at or after `b` (signed 32-bit difference, so it wraps).
inline bool tickReached(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)) >= 0;
}

} // namespace slidora
