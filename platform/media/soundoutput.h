#pragma once
// One sound's way out to the speakers: a voice in the process's single SDL2 audio device,
// whose callback pulls every voice through the one SoundMixer (rate conversion, gains,
// ducking, limiter). Each voice comes from a SoundSource (or a feed function) at its own rate
// and channel count.
//
// One shared device, because some SDL drivers (the "dummy" driver among them) open only one
// device per process, so several sounds can still play at once. The device is opened when
// the first voice opens and closed when the last one closes. SDL's audio starts with the first
// device (SDL_AUDIODRIVER is honoured). When no device opens (no sound server, no ALSA device:
// containers, CI, headless machines), SDL is switched to its "dummy" driver for the rest of
// the process: it plays silently, pulling frames in real time, so positions still advance and
// sounds still end after their length.
//
// Threads: a voice is used by one thread at a time; its source is read on SDL's audio thread.
// Opening and closing voices is serialised over the whole process.

#include "platform/media/soundmixer.h"
#include "platform/media/soundsource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace slidora {

class SoundOutput {
public:
    /// Called on SDL's audio thread to fill up to `frames` interleaved float frames in the
    /// voice's format; returns how many it filled, fewer only at the end (the voice then ends,
    /// after one more call that gets 0). It must not block for long and must not open or
    /// close voices.
    using Feed = std::size_t (*)(void* user, float* out, std::size_t frames);
    /// Makes the voice's source once the device's rate and channel count are known, and may
    /// set the voice's options in the device's frames.
    using SourceMaker = std::function<std::unique_ptr<SoundSource>(int sampleRate, int channels,
                                                                   VoiceOptions& options)>;

    SoundOutput();
    ~SoundOutput(); ///< closes
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    /// Opens a silent voice for `channels` floats at `sampleRate`; closes any open one.
    MediaResult open(int sampleRate, int channels, Feed feed, void* user,
                     const VoiceOptions& options = {});
    /// Opens a silent voice for the source `make` returns; closes any open one.
    MediaResult open(const SourceMaker& make, const VoiceOptions& options = {});
    /// Starts the voice: from now on the mixer pulls it.
    void start();
    /// Fades the voice out over `ms` milliseconds from now; it ends then (stays open).
    void fadeOut(std::int64_t ms);
    /// Ramps the voice to `gain`.
    void setGain(double gain);
    /// Takes the voice out of the mix. Returns once no call of its source runs or will run.
    void close();
    bool isOpen() const { return mVoice != nullptr; }
    /// Started and not yet ended.
    bool isSounding() const;

    /// The SDL driver in use ("pulseaudio", "alsa", "dummy", ...); empty before any open.
    static std::string driverName();

    struct Voice; ///< the device's record of a voice

private:
    std::unique_ptr<Voice> mVoice;
};

} // namespace slidora
