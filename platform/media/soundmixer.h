#pragma once
// The one mixer of every sound a show makes: any number of voices (music, slide sounds), each
// converted to the mixer's rate and channel layout (ConvertedSource, over libsamplerate),
// scaled by its gain, mixed in floating point and passed through a limiter, so that the sum
// never clips. Gains never jump: a change of volume, the start and end of a fade and the
// lowering of the music under a slide's sound ("ducking") are ramped, so nothing clicks.
//
// The mixer keeps a clock of the frames it has handed out. A voice starts at a frame of that
// clock (at once, or later: offline rendering schedules a whole show ahead), may be faded out
// from a later frame, and ends when its source ends or its fade is over. While any voice that
// ducks others sounds, the voices that are ducked are lowered by their own duckDb, ramped over
// DuckRampMs.
//
// Used offline (a renderer pulls N frames at a time, as fast as it likes) and live (SoundOutput
// pulls from SDL's audio callback). No device and no SDL here.
//
// Threads: every operation may be called from any thread; one lock guards the mixer, and
// pull() holds it while it mixes (a few milliseconds of sound). Sources are read only inside
// pull(), so add() opens files outside the lock.

#include "platform/media/soundsource.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace slidora {

struct VoiceOptions {
    double gain = 1.0;               ///< linear
    std::int64_t startFrame = 0;     ///< on the mixer's clock; a frame already past: at once
    std::int64_t fadeInFrames = 0;   ///< from silence to `gain` after the start
    bool ducksOthers = false;        ///< a slide's sound: lowers the ducked voices
    double duckDb = 0.0;             ///< how far this voice is lowered while another ducks it
};

class SoundMixer {
public:
    using VoiceId = std::uint64_t;
    static constexpr int DuckRampMs = 200;
    static constexpr int GainRampMs = 20; ///< volume changes and a stopped voice's last moment
    /// The limiter keeps every sample within this, a hair below full scale.
    static constexpr float Ceiling = 0.989f; // −0.1 dBFS

    SoundMixer(int sampleRate, int channels);
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    int sampleRate() const { return mRate; }
    int channels() const { return mChannels; }
    std::int64_t msToFrames(std::int64_t ms) const { return ms * mRate / 1000; }

    /// Adds a voice playing `source` (converted to the mixer's format here); it sounds from
    /// options.startFrame on.
    VoiceId add(std::unique_ptr<SoundSource> source, const VoiceOptions& options);
    /// Ramps the voice to `gain` over GainRampMs.
    void setGain(VoiceId voice, double gain);
    /// Fades the voice to silence over `frames` from clock frame `fromFrame` (at once when past)
    /// and ends it then. An earlier end stays.
    void fadeOut(VoiceId voice, std::int64_t fromFrame, std::int64_t frames);
    /// Ends the voice now, over GainRampMs so that it does not click.
    void stop(VoiceId voice);
    /// Takes the voice out at once (its source is destroyed before this returns).
    void remove(VoiceId voice);
    /// Whether the voice is there and has not ended.
    bool isSounding(VoiceId voice) const;

    /// Frames handed out so far.
    std::int64_t clock() const;
    /// Mixes the next `frames` frames into `out` (frames × channels() floats), silence where
    /// nothing sounds, and moves the clock on.
    void pull(float* out, std::size_t frames);

private:
    struct Voice;
    void mixBlock(float* out, std::size_t frames);
    bool anyDuckerSounding() const;
    void limit(float* out, std::size_t frames);
    Voice* find(VoiceId voice) const;

    const int mRate;
    const int mChannels;
    mutable std::mutex mLock;
    std::vector<std::unique_ptr<Voice>> mVoices;
    VoiceId mNextId = 1;
    std::int64_t mClock = 0;
    double mDuck = 0.0;         ///< 0 → not ducked, 1 → fully ducked; ramped
    float mLimiterGain = 1.0f;  ///< recovers toward 1 after a peak
    std::vector<float> mVoiceBuffer;
    std::vector<double> mDuckRamp; ///< the ducking of each frame of a block
};

inline double gainFromDb(double db) { return std::pow(10.0, db / 20.0); }

} // namespace slidora
