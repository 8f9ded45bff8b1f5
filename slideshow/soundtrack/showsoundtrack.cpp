/*
 * Schedules a show's music and slide sounds as voices of one mixer, on that mixer's frame clock.
 * Construction fixes the start and end frames and adds the music with its closing fade already
 * set. After that, each pull opens the slide sounds that begin within the block it is about to
 * mix, then lets the mixer fill the buffer.
 */
#include "slideshow/soundtrack/showsoundtrack.h"

#include <algorithm>
#include <optional>

namespace slidora {

namespace {
// A slide's sound cut by the next one is let go over this, so the cut does not click.
constexpr std::int64_t CutRampMs = SoundMixer::GainRampMs;

std::string leftOut(const std::filesystem::path& file, const std::string& why) {
    return "\"" + file.string() + "\" is left out: " + why;
}
} // namespace

PlayableTracks playableTracks(const ShowMusic& music) {
    PlayableTracks playable;
    for (const std::string& track : music.tracks) {
        // The probe only tells whether the track can be read; the caller gets the path, not this
        // source.
        const DecoderSource probe{std::filesystem::path(track)};
        if (probe.result().ok) playable.tracks.emplace_back(track);
        else playable.notes.push_back(leftOut(track, probe.result().message));
    }
    return playable;
}

VoiceOptions musicVoiceOptions(const ShowMusic& music, int sampleRate, std::int64_t startFrame) {
    const ShowMusic m = music.clamped();
    return {.gain = m.gain(),
            .startFrame = startFrame,
            .fadeInFrames = std::int64_t(m.fadeInMs) * sampleRate / 1000,
            .ducksOthers = false,
            .duckDb = double(m.duckDb)};
}

std::int64_t soundtrackFrames(const Timeline& timeline, int sampleRate) {
    // Multiplying first keeps the milliseconds: 1001 ms at 44100 Hz makes 44144 frames, the
    // fraction dropped.
    return timeline.lengthMs() * sampleRate / 1000;
}

// mEndFrame is computed from mStartFrame, so mStartFrame must stay declared before it in the
// class.
ShowSoundtrack::ShowSoundtrack(SoundMixer& mixer, const Timeline& timeline, ShowSound sound)
    : mMixer(mixer), mTimeline(timeline), mSound(std::move(sound)), mStartFrame(mixer.clock()),
      mEndFrame(mStartFrame + soundtrackFrames(timeline, mixer.sampleRate())) {
    addMusic();
}

std::int64_t ShowSoundtrack::framesLeft() const {
    return std::max<std::int64_t>(0, mEndFrame - mMixer.clock());
}

void ShowSoundtrack::addMusic() {
    if (mSound.music.isEmpty()) return;
    PlayableTracks playable = playableTracks(mSound.music);
    mNotes = playable.notes;
    if (playable.tracks.empty()) return;
    const auto voice = mMixer.add(
        std::make_unique<PlaylistSource>(playable.tracks, mMixer.sampleRate(), mMixer.channels()),
        musicVoiceOptions(mSound.music, mMixer.sampleRate(), mStartFrame));
    // A fade longer than the show is cut to the show's length, so it cannot begin before the
    // start: a 5 s fade in a 3 s show runs over the whole 3 s.
    const std::int64_t fade =
        std::min(mMixer.msToFrames(mSound.music.clamped().fadeOutMs), lengthFrames());
    mMixer.fadeOut(voice, mEndFrame - fade, fade);
}

void ShowSoundtrack::addSlideSound(int slide) {
    const std::filesystem::path& file = mSound.slideSounds[std::size_t(slide)];
    if (file.empty()) return;
    auto source = std::make_unique<DecoderSource>(file);
    // Returning here leaves mSlideVoice alone, so an unreadable sound does not cut off the one
    // before it.
    if (!source->result().ok) {
        mNotes.push_back(leftOut(file, source->result().message));
        return;
    }
    const std::int64_t at = mStartFrame + mMixer.msToFrames(mTimeline.slide(slide).startMs);
    const std::int64_t ramp = mMixer.msToFrames(CutRampMs);
    // The sound before ends as this one starts; a sound still playing at the show's end ends
    // with the show.
    if (mSlideVoice) mMixer.fadeOut(*mSlideVoice, std::max(mStartFrame, at - ramp), ramp);
    mSlideVoice = mMixer.add(std::move(source), {.startFrame = at, .ducksOthers = true});
    mMixer.fadeOut(*mSlideVoice, std::max(at, mEndFrame - ramp), ramp);
}

void ShowSoundtrack::pull(float* out, std::size_t frames) {
    // A sound due at exactly `until` waits for the next pull: with the clock at 4096 and 4096
    // frames asked for, one due at 8191 opens now and one at 8192 later.
    const std::int64_t until = mMixer.clock() + std::int64_t(frames);
    // The smaller count keeps the index valid in both lists when there are fewer sounds than
    // slides.
    const int count = std::min<int>(mTimeline.slideCount(), int(mSound.slideSounds.size()));
    while (mNextSlide < count &&
           mStartFrame + mMixer.msToFrames(mTimeline.slide(mNextSlide).startMs) < until)
        addSlideSound(mNextSlide++);
    mMixer.pull(out, frames);
}

} // namespace slidora
