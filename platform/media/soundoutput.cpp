#include "platform/media/soundoutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace slidora {

struct SoundOutput::Voice {
    Feed feed = nullptr;
    void* user = nullptr;
    SDL_AudioStream* stream = nullptr; ///< from the voice's format to the device's
    std::vector<float> chunk;          ///< one feed's worth of the voice's frames
    bool running = false;              ///< changed under the device lock

    ~Voice() { SDL_FreeAudioStream(stream); }

    // Audio thread: `bytes` bytes of converted sound into `out`.
    void pull(float* out, int bytes);
};

namespace {

constexpr const char* DummyDriver = "dummy";

bool startAudio() {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return true;
    // SDL's audio implies its event subsystem; keep it from taking SIGINT and SIGTERM from the
    // program, and from queueing device events nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Slidora");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_EventState(SDL_AUDIODEVICEADDED, SDL_IGNORE);
    SDL_EventState(SDL_AUDIODEVICEREMOVED, SDL_IGNORE);
    return true;
}

bool onDummyDriver() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver != nullptr && SDL_strcmp(driver, DummyDriver) == 0;
}

bool switchToDummyDriver() {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Read when SDL's audio starts; overrides SDL_AUDIODRIVER.
    SDL_SetHintWithPriority("SDL_AUDIODRIVER", DummyDriver, SDL_HINT_OVERRIDE);
    return startAudio();
}

// Frames per feed of a voice: about 20 ms, so positions move in small steps.
int chunkFrames(int sampleRate) {
    return std::max(64, sampleRate / 50);
}

// The process's one output device and the voices it mixes. Never destroyed, so that players
// living in static objects can still close at exit.
class SharedDevice {
public:
    static SharedDevice& instance() {
        static auto* device = new SharedDevice;
        return *device;
    }

    MediaResult add(SoundOutput::Voice* voice, int sampleRate, int channels);
    void start(SoundOutput::Voice* voice);
    void remove(SoundOutput::Voice* voice);

private:
    static void mix(void* self, Uint8* out, int bytes);
    MediaResult openDevice();

    // Guards everything below against other owner threads; mVoices and Voice::running are
    // also guarded by SDL's lock of the device against the audio thread.
    std::mutex mLock;
    SDL_AudioDeviceID mDevice = 0;
    SDL_AudioSpec mSpec{};
    std::vector<SoundOutput::Voice*> mVoices;
    std::vector<float> mVoiceMix; ///< audio thread: one voice's share of a buffer
};

MediaResult SharedDevice::openDevice() {
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &SharedDevice::mix;
    wanted.userdata = this;
    // The device's own rate and channels are taken; the voices' streams convert to them.
    const int changes = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    if (startAudio()) mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &mSpec, changes);
    if (mDevice == 0 && !onDummyDriver() && switchToDummyDriver())
        mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &mSpec, changes);
    if (mDevice == 0)
        return MediaResult::failure("No sound output: " + std::string(SDL_GetError()));
    mVoiceMix.assign(mSpec.size / sizeof(float), 0.0f);
    SDL_PauseAudioDevice(mDevice, 0);
    return MediaResult::success();
}

MediaResult SharedDevice::add(SoundOutput::Voice* voice, int sampleRate, int channels) {
    std::lock_guard lock(mLock);
    if (mDevice == 0) {
        MediaResult opened = openDevice();
        if (!opened.ok) return opened;
    }
    voice->stream = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(channels), sampleRate,
                                       mSpec.format, mSpec.channels, mSpec.freq);
    if (voice->stream != nullptr) {
        voice->chunk.assign(static_cast<std::size_t>(chunkFrames(sampleRate) * channels), 0.0f);
        SDL_LockAudioDevice(mDevice);
        mVoices.push_back(voice);
        SDL_UnlockAudioDevice(mDevice);
        return MediaResult::success();
    }
    MediaResult failed = MediaResult::failure("Cannot convert the sound for the output: " +
                                              std::string(SDL_GetError()));
    if (mVoices.empty()) {
        SDL_CloseAudioDevice(mDevice);
        mDevice = 0;
    }
    return failed;
}

void SharedDevice::start(SoundOutput::Voice* voice) {
    std::lock_guard lock(mLock);
    SDL_LockAudioDevice(mDevice);
    voice->running = true;
    SDL_UnlockAudioDevice(mDevice);
}

void SharedDevice::remove(SoundOutput::Voice* voice) {
    std::lock_guard lock(mLock);
    SDL_LockAudioDevice(mDevice); // waits for a mix in progress
    std::erase(mVoices, voice);
    SDL_UnlockAudioDevice(mDevice);
    if (mVoices.empty()) {
        SDL_CloseAudioDevice(mDevice); // joins SDL's audio thread
        mDevice = 0;
    }
}

void SharedDevice::mix(void* self, Uint8* out, int bytes) {
    auto& device = *static_cast<SharedDevice*>(self);
    auto* mixed = reinterpret_cast<float*>(out); // SDL's buffers are aligned for its format
    const std::size_t samples =
        std::min(static_cast<std::size_t>(bytes) / sizeof(float), device.mVoiceMix.size());
    std::fill(mixed, mixed + static_cast<std::size_t>(bytes) / sizeof(float), 0.0f);
    for (SoundOutput::Voice* voice : device.mVoices) {
        if (!voice->running) continue;
        voice->pull(device.mVoiceMix.data(), static_cast<int>(samples * sizeof(float)));
        for (std::size_t i = 0; i < samples; ++i) mixed[i] += device.mVoiceMix[i];
    }
    for (std::size_t i = 0; i < samples; ++i) mixed[i] = std::clamp(mixed[i], -1.0f, 1.0f);
}

} // namespace

void SoundOutput::Voice::pull(float* out, int bytes) {
    const int chunkBytes = static_cast<int>(chunk.size() * sizeof(float));
    while (SDL_AudioStreamAvailable(stream) < bytes) {
        feed(user, reinterpret_cast<std::uint8_t*>(chunk.data()), chunkBytes);
        if (SDL_AudioStreamPut(stream, chunk.data(), chunkBytes) != 0) break;
    }
    const int got = std::max(SDL_AudioStreamGet(stream, out, bytes), 0);
    std::fill(out + got / sizeof(float), out + bytes / sizeof(float), 0.0f);
}

SoundOutput::SoundOutput() = default;

SoundOutput::~SoundOutput() {
    close();
}

MediaResult SoundOutput::open(int sampleRate, int channels, Feed feed, void* user) {
    close();
    auto voice = std::make_unique<Voice>();
    voice->feed = feed;
    voice->user = user;
    MediaResult added = SharedDevice::instance().add(voice.get(), sampleRate, channels);
    if (added.ok) mVoice = std::move(voice);
    return added;
}

void SoundOutput::start() {
    if (mVoice) SharedDevice::instance().start(mVoice.get());
}

void SoundOutput::close() {
    if (!mVoice) return;
    SharedDevice::instance().remove(mVoice.get());
    mVoice.reset();
}

std::string SoundOutput::driverName() {
    const char* driver = SDL_WasInit(SDL_INIT_AUDIO) != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    return driver != nullptr ? driver : "";
}

} // namespace slidora
