#pragma once
// A show's sound laid out on its timeline, in the one mixer: the music from the show's start
// (its tracks one after another and round again, faded in, faded out so that it is silent at
// the show's end, lowered under the slides' own sounds) and each slide's sound from the
// moment the slide is due until it ends or the next slide with a sound of its own comes (as
// the live player opens the next sound in place of the last).
//
// Tracks and slide sounds that cannot be read are left out, each with a note saying which
// and why, so that the callers can show them (status line, error output).

#include "model/showmusic.h"
#include "platform/media/soundmixer.h"
#include "slideshow/timeline/timeline.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace slidora {

struct ShowSound {
    ShowMusic music;                                ///< tracks as full paths
    std::vector<std::filesystem::path> slideSounds; ///< per slide of the timeline; empty: none
};

/// The tracks of `music` that can be played, and a note for each that cannot.
struct PlayableTracks {
    std::vector<std::filesystem::path> tracks;
    std::vector<std::string> notes;
};
PlayableTracks playableTracks(const ShowMusic& music);

/// The music's voice options (volume, fade-in, ducking) at `sampleRate` from clock frame
/// `startFrame`.
VoiceOptions musicVoiceOptions(const ShowMusic& music, int sampleRate, std::int64_t startFrame = 0);

/// The number of frames at `sampleRate` the timeline's length makes.
std::int64_t soundtrackFrames(const Timeline& timeline, int sampleRate);

/// Plays a show's sound through a mixer from the mixer's present clock frame. The music is
/// added at once; each slide's sound is opened just before it is due, so a show of many
/// sounds holds one file open at a time.
class ShowSoundtrack {
public:
    /// `mixer` and `timeline` must outlive the soundtrack.
    ShowSoundtrack(SoundMixer& mixer, const Timeline& timeline, ShowSound sound);

    /// The show's length in the mixer's frames.
    std::int64_t lengthFrames() const { return mEndFrame - mStartFrame; }
    /// Frames of the show still to come.
    std::int64_t framesLeft() const;
    /// Mixes the next `frames` frames of the show into `out`.
    void pull(float* out, std::size_t frames);
    /// What was left out, and why, so far.
    const std::vector<std::string>& notes() const { return mNotes; }

private:
    void addMusic();
    void addSlideSound(int slide);

    SoundMixer& mMixer;
    const Timeline& mTimeline;
    ShowSound mSound;
    std::int64_t mStartFrame;
    std::int64_t mEndFrame;
    int mNextSlide = 0;
    std::optional<SoundMixer::VoiceId> mSlideVoice;
    std::vector<std::string> mNotes;
};

} // namespace slidora
