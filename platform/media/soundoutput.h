#pragma once
// One sound's way out to the speakers: a voice in the process's single SDL2 audio device,
// which mixes every voice that is playing. Each voice pulls 32-bit float frames at its own
// rate and channel count from a feed function; SDL's audio streams convert them to the
// device's format.
//
// One shared device, because some SDL drivers (the "dummy" driver among them) open only one
// device per process, so several players can still sound at once. The device is opened when
// the first voice opens and closed when the last one closes. SDL's audio starts with the first
// device (SDL_AUDIODRIVER is honoured). When no device opens (no sound server, no ALSA device:
// containers, CI, headless machines), SDL is switched to its "dummy" driver for the rest of
// the process: it plays silently, pulling frames in real time, so positions still advance and
// sounds still end after their length.
//
// Threads: a voice is used by one thread at a time; the feed runs on SDL's audio thread.
// Opening and closing voices is serialised over the whole process.

#include "platform/media/sounddecoder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace slidora {

class SoundOutput {
public:
    /// Called on SDL's audio thread to fill `bytes` bytes of interleaved floats in the voice's
    /// format; it must fill them all (silence after the end). It must not block for long and
    /// must not open or close voices.
    using Feed = void (*)(void* user, std::uint8_t* out, int bytes);

    SoundOutput();
    ~SoundOutput(); ///< closes
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    /// Opens a silent voice for `channels` floats at `sampleRate`; closes any open one.
    MediaResult open(int sampleRate, int channels, Feed feed, void* user);
    /// Starts pulling frames.
    void start();
    /// Takes the voice out of the mix. Returns once no call of the feed runs or will run.
    void close();
    bool isOpen() const { return mVoice != nullptr; }

    /// The SDL driver in use ("pulseaudio", "alsa", "dummy", ...); empty before any open.
    static std::string driverName();

    struct Voice; ///< the mixer's record of a voice

private:
    std::unique_ptr<Voice> mVoice;
};

} // namespace slidora
