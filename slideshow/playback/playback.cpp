/*
 * Steps a show through its slides as a state machine driven by tick counts. startSlide() enters
 * Showing and asks for a drawing, and slideShown() then starts the sound and the slide's time and
 * enters Waiting. Once the due time is reached, tick() either enters Holding while the sound still
 * runs or calls advance(), which starts the next slide or stops.
 */
#include "slideshow/playback/playback.h"

#include "slideshow/timeline/timeline.h"

#include <algorithm>
#include <utility>

namespace slidora {

namespace {
// A held slide looks at its sound again after the time the sound still needs, but at least
// this often, so a sound whose clock stalls or jumps is followed closely.
constexpr std::int64_t MaxHoldPollMs = 250;

// Adds as unsigned because signed overflow is undefined. The sum wraps: 2147483600 plus 1000 ms
// gives -2147482696, which tickReached() still orders correctly through its wrapped difference.
std::int32_t addTicks(std::int32_t t, std::int64_t ms) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(t) + static_cast<std::uint32_t>(ms));
}
} // namespace

std::int64_t Playback::slideTimeMs(int speed, int delaySeconds) {
    return Timeline::delayTimeMs(speed, delaySeconds);
}

Playback::Playback(const PlaybackShow& show, PlaybackSound& sound, PlaybackRules rules)
    : mShow(show), mSound(sound), mRules(rules) {}

std::optional<std::int32_t> Playback::nextDue() const {
    if (mPhase == PlaybackPhase::Waiting || mPhase == PlaybackPhase::Holding) return mDue;
    return std::nullopt;
}

std::optional<int> Playback::takeDisplayRequest() {
    return std::exchange(mDisplayRequest, std::nullopt);
}

int Playback::clamped(int index) const {
    // The inner max keeps the bounds in order for an empty show, which would otherwise give
    // std::clamp 0 and -1; the result is then 0.
    return std::clamp(index, 0, std::max(0, mShow.slideCount() - 1));
}

void Playback::rewind() {
    mPhase = PlaybackPhase::Stopped;
    mSoundStarted = false;
    mCurrent = 0;
    requestDisplay();
}

void Playback::play() {
    if (mShow.slideCount() <= 0) return;
    mCurrent = clamped(mCurrent);
    startSlide();
}

void Playback::startSlide() {
    mPhase = PlaybackPhase::Showing;
    mSoundStarted = false;
    requestDisplay();
}

void Playback::stop() {
    mSound.stop();
    mPhase = PlaybackPhase::Stopped;
    mSoundStarted = false;
}

void Playback::previous() { jumpTo(mCurrent - 1); }
void Playback::next() { jumpTo(mCurrent + 1); }

void Playback::jumpTo(int index) {
    if (mShow.slideCount() <= 0) return;
    mCurrent = clamped(index);
    // The sound of the slide left behind would otherwise run on into the new slide's own.
    const PlaybackSlide landed = mShow.slide(mCurrent);
    if (!landed.sound.empty() && (landed.holdForAudio || !mRules.stepStopsSoundOnlyWhenHeld))
        mSound.stop();
    if (isPlaying()) startSlide();
    else requestDisplay();
}

void Playback::select(int index) {
    if (isPlaying() || mShow.slideCount() <= 0) return;
    mCurrent = clamped(index);
    requestDisplay();
}

void Playback::setSpeed(int speed, std::int32_t now) {
    mSpeed = std::clamp(speed, MinSpeed, MaxSpeed);
    if (mPhase != PlaybackPhase::Waiting) return;
    const int count = mShow.slideCount();
    if (count <= 0) return;
    // Counted from mShownAt, not from now. A 5 s delay is due after 5000 ms at speed 10; with
    // speed 15 set at 3000 ms it was due at 2500, so tick() moves on at once.
    mDue = addTicks(mShownAt, slideTimeMs(mSpeed, mShow.slide(clamped(mCurrent)).delaySeconds));
    tick(now);
}

void Playback::slideShown(std::int32_t now) {
    if (mPhase != PlaybackPhase::Showing) return;
    if (mShow.slideCount() <= 0) {
        stop();
        return;
    }
    mCurrent = clamped(mCurrent);
    const PlaybackSlide slide = mShow.slide(mCurrent);
    mSoundStarted = false;
    if (!slide.sound.empty() && mSound.open(slide.sound)) {
        mStartLength = mSound.lengthMs();
        // play() stands first so that the sound starts even on a slide that does not hold for it.
        mSoundStarted = mSound.play() && slide.holdForAudio;
    }
    mShownAt = now;
    mDue = addTicks(now, slideTimeMs(mSpeed, slide.delaySeconds));
    mPhase = PlaybackPhase::Waiting;
}

void Playback::tick(std::int32_t now) {
    if (!nextDue() || !tickReached(now, mDue)) return;
    if (holdsForSound(now)) mPhase = PlaybackPhase::Holding;
    else advance();
}

// mSoundStarted is only set for a slide that holds for its sound.
bool Playback::holdsForSound(std::int32_t now) {
    if (!mSoundStarted || !mSound.isPlaying()) return false;
    const std::int64_t position = mSound.positionMs();
    if (position >= mSound.lengthMs() || position >= mStartLength) return false;
    // With a length of 4000, position 3900 gives a wait of 100 ms and position 1000 gives 250. The
    // minimum of 1 puts the next look after now.
    mDue = addTicks(now, std::clamp<std::int64_t>(mStartLength - position, 1, MaxHoldPollMs));
    return true;
}

void Playback::advance() {
    const int count = mShow.slideCount();
    if (mCurrent + 1 >= count) {
        if (!mRules.loop || count <= 0) {
            // Stopping stays on the last slide without a new drawing; for an empty show the index
            // becomes 0.
            mCurrent = clamped(count - 1);
            stop();
            return;
        }
        mCurrent = 0;
    } else {
        mCurrent = clamped(mCurrent + 1);
    }
    startSlide();
}

void Playback::showChanged() {
    if (mShow.slideCount() <= 0 && isPlaying()) stop();
    mCurrent = clamped(mCurrent);
    requestDisplay();
}

} // namespace slidora
