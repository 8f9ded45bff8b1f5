/*
 * Adds up a set of voices into one float stream, block by block, under a single lock. Each source
 * is wrapped in a ConvertedSource when it is added, so mixing sees only the mixer's rate and
 * channel count. A pull runs blocks of up to 64 frames through mixing and then limiting, and moves
 * the clock on after each, so the clock is the frame number of the block's first frame while it is
 * mixed. Starts, fades and ducking are all worked out against that clock. Voices that end are only
 * marked during mixing and dropped once the pull has finished its blocks.
 */
#include "platform/media/soundmixer.h"

#include <algorithm>
#include <limits>

namespace slidora {

namespace {
// Voices are mixed in blocks this long (under 1.5 ms at 44.1 kHz), so a voice that starts or
// stops ducking the others is seen within one block.
constexpr std::size_t BlockFrames = 64;
// How fast the limiter lets go after a peak: about 50 ms to recover two thirds of the way.
constexpr double LimiterReleaseMs = 50.0;
// Stands for "no fade-out set". Test for it before adding a length to fadeOutFrom, as the sum
// would overflow.
constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max();
} // namespace

// Once the voice is in mVoices, its fields are read and changed only under mLock.
struct SoundMixer::Voice {
    VoiceId id = 0;
    std::unique_ptr<SoundSource> source;
    VoiceOptions options;
    double gain = 1.0;       ///< the user gain now; moves toward targetGain
    double targetGain = 1.0;
    double gainStep = 0.0;   ///< per frame
    std::int64_t fadeOutFrom = Never;
    std::int64_t fadeOutFrames = 0;
    bool ended = false;

    bool startedBy(std::int64_t frame) const { return frame >= options.startFrame; }
    bool sounding(std::int64_t frame) const { return !ended && startedBy(frame); }

    /// The fade-in and fade-out envelope at clock frame `t`.
    double envelope(std::int64_t t) const {
        double level = 1.0;
        const std::int64_t sinceStart = t - options.startFrame;
        if (options.fadeInFrames > 0 && sinceStart < options.fadeInFrames)
            level = double(sinceStart) / double(options.fadeInFrames);
        if (t >= fadeOutFrom) {
            const std::int64_t into = t - fadeOutFrom;
            // With fadeOutFrames 960, the level is 0.5 at 480 frames into the fade; past the end
            // it is held at 0 rather than going negative.
            level *= fadeOutFrames > 0 ? std::max(0.0, 1.0 - double(into) / double(fadeOutFrames)) : 0.0;
        }
        return level;
    }

    void stepGain() {
        if (gain == targetGain) return;
        gain += gainStep;
        // Rounding can carry the sum past the target, so the ramp lands on it exactly and the
        // equality test above then stops it.
        if ((gainStep > 0 && gain >= targetGain) || (gainStep < 0 && gain <= targetGain)) gain = targetGain;
    }
};

SoundMixer::SoundMixer(int sampleRate, int channels)
    : mRate(std::max(1, sampleRate)), mChannels(std::max(1, channels)) {}

// Defined here because destroying mVoices needs the complete Voice type.
SoundMixer::~SoundMixer() = default;

SoundMixer::VoiceId SoundMixer::add(std::unique_ptr<SoundSource> source, const VoiceOptions& options) {
    auto voice = std::make_unique<Voice>();
    voice->source = std::make_unique<ConvertedSource>(std::move(source), mRate, mChannels);
    voice->options = options;
    voice->gain = voice->targetGain = std::max(0.0, options.gain);
    std::lock_guard lock(mLock);
    voice->id = mNextId++;
    // A start already past moves up to the clock, so a fade-in begins at silence instead of
    // partway through.
    voice->options.startFrame = std::max(options.startFrame, mClock);
    const VoiceId id = voice->id;
    mVoices.push_back(std::move(voice));
    return id;
}

SoundMixer::Voice* SoundMixer::find(VoiceId id) const {
    for (const auto& voice : mVoices)
        if (voice->id == id) return voice.get();
    return nullptr;
}

void SoundMixer::setGain(VoiceId id, double gain) {
    std::lock_guard lock(mLock);
    Voice* voice = find(id);
    if (!voice) return;
    voice->targetGain = std::max(0.0, gain);
    // At 48000 Hz the ramp is 960 frames, so going from 1.0 to 0.4 steps by -0.000625. A new call
    // in mid-ramp starts from the gain reached so far.
    voice->gainStep = (voice->targetGain - voice->gain) / double(std::max<std::int64_t>(1, msToFrames(GainRampMs)));
}

void SoundMixer::fadeOut(VoiceId id, std::int64_t fromFrame, std::int64_t frames) {
    std::lock_guard lock(mLock);
    Voice* voice = find(id);
    if (!voice) return;
    fromFrame = std::max(fromFrame, mClock);
    frames = std::max<std::int64_t>(frames, 1);
    // The ends are compared, not the starts: with a fade ending at frame 10000, a request for 960
    // frames from 9500 would end at 10460 and is dropped.
    if (voice->fadeOutFrom != Never &&
        fromFrame + frames >= voice->fadeOutFrom + voice->fadeOutFrames)
        return;
    voice->fadeOutFrom = fromFrame;
    voice->fadeOutFrames = frames;
}

void SoundMixer::stop(VoiceId id) {
    // clock() and fadeOut() each take the lock in turn, since the mutex is not recursive. If the
    // clock moves in between, fadeOut() raises the start to it.
    fadeOut(id, clock(), msToFrames(GainRampMs));
}

void SoundMixer::remove(VoiceId id) {
    // Declared before the lock so that it is destroyed after the lock is released: the source's
    // destructor does not hold up pull().
    std::unique_ptr<Voice> removed;
    std::lock_guard lock(mLock);
    const auto found = std::find_if(mVoices.begin(), mVoices.end(),
                                    [id](const auto& voice) { return voice->id == id; });
    if (found == mVoices.end()) return;
    removed = std::move(*found);
    mVoices.erase(found);
}

bool SoundMixer::isSounding(VoiceId id) const {
    std::lock_guard lock(mLock);
    const Voice* voice = find(id);
    // A voice still waiting for its start frame counts too.
    return voice != nullptr && !voice->ended;
}

std::int64_t SoundMixer::clock() const {
    std::lock_guard lock(mLock);
    return mClock;
}

void SoundMixer::pull(float* out, std::size_t frames) {
    std::lock_guard lock(mLock);
    const auto channels = std::size_t(mChannels);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t block = std::min(BlockFrames, frames - done);
        mixBlock(out + done * channels, block);
        limit(out + done * channels, block);
        mClock += std::int64_t(block);
        done += block;
    }
    std::erase_if(mVoices, [](const auto& voice) { return voice->ended; });
}

bool SoundMixer::anyDuckerSounding() const {
    // Judged at the block's first frame: a ducker starting at frame 70 does not count in the block
    // from 64, and the lowering begins at 128.
    return std::any_of(mVoices.begin(), mVoices.end(), [this](const auto& voice) {
        return voice->options.ducksOthers && voice->sounding(mClock);
    });
}

void SoundMixer::mixBlock(float* out, std::size_t frames) {
    const auto channels = std::size_t(mChannels);
    std::fill(out, out + frames * channels, 0.0f);
    // The ducking ramps from where it is toward its target, one step per frame.
    const double duckTarget = anyDuckerSounding() ? 1.0 : 0.0;
    const double duckStep = 1.0 / double(std::max<std::int64_t>(1, msToFrames(DuckRampMs)));
    // A member, so the audio thread allocates nothing once it runs.
    std::vector<double>& duck = mDuckRamp;
    duck.resize(frames);
    for (double& d : duck) {
        mDuck = duckTarget > mDuck ? std::min(duckTarget, mDuck + duckStep)
                                   : std::max(duckTarget, mDuck - duckStep);
        d = mDuck;
    }
    mVoiceBuffer.resize(frames * channels);
    for (const auto& voice : mVoices) {
        if (voice->ended) continue;
        const std::int64_t blockEnd = mClock + std::int64_t(frames);
        if (voice->options.startFrame >= blockEnd) continue;
        // Offset of the voice's first frame in this block: with the clock at 128 and a start at
        // 150 it is 22, leaving 42 of 64 frames to read.
        const auto first = std::size_t(std::max<std::int64_t>(0, voice->options.startFrame - mClock));
        std::size_t wanted = frames - first;
        // Reads no further than the end of the fade. A fade that ended before the voice began
        // gives 0, and the voice ends unheard.
        if (voice->fadeOutFrom != Never)
            wanted = std::size_t(std::clamp<std::int64_t>(
                voice->fadeOutFrom + voice->fadeOutFrames - (mClock + std::int64_t(first)), 0,
                std::int64_t(wanted)));
        const std::size_t got = wanted > 0 ? voice->source->read(mVoiceBuffer.data(), wanted) : 0;
        // A duckDb of 12 gives about 0.25; a negative one counts as 0, so ducking never makes a
        // voice louder.
        const double duckGain = gainFromDb(-std::max(0.0, voice->options.duckDb));
        for (std::size_t i = 0; i < got; ++i) {
            const std::int64_t t = mClock + std::int64_t(first + i);
            voice->stepGain();
            const double ducked = 1.0 + (duckGain - 1.0) * duck[first + i];
            const auto g = float(voice->gain * voice->envelope(t) * ducked);
            const float* in = mVoiceBuffer.data() + i * channels;
            float* target = out + (first + i) * channels;
            for (std::size_t c = 0; c < channels; ++c) target[c] += in[c] * g;
        }
        // A short read ends the voice, whether the source ran out or the fade is over. If either
        // falls exactly on the block's edge, the next block gets 0 frames and ends it.
        if (got < frames - first) voice->ended = true;
    }
}

void SoundMixer::limit(float* out, std::size_t frames) {
    const auto channels = std::size_t(mChannels);
    const auto release = float(1.0 - std::exp(-1000.0 / (LimiterReleaseMs * mRate)));
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = out + f * channels;
        float peak = 0.0f;
        // One gain, set by the loudest channel, serves the whole frame, which keeps the balance
        // between channels.
        for (std::size_t c = 0; c < channels; ++c) peak = std::max(peak, std::abs(frame[c]));
        mLimiterGain += (1.0f - mLimiterGain) * release;
        // No look-ahead: a peak is caught on its own sample, so nothing ever passes the ceiling.
        if (peak * mLimiterGain > Ceiling) mLimiterGain = Ceiling / peak;
        for (std::size_t c = 0; c < channels; ++c)
            frame[c] = std::clamp(frame[c] * mLimiterGain, -Ceiling, Ceiling);
    }
}

} // namespace slidora
