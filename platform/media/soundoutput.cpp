#include "platform/media/soundoutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace slidora {

struct SoundOutput::Voice {
    std::unique_ptr<SoundSource> pending; ///< until start() hands it to the mixer
    VoiceOptions options;
    SoundMixer::VoiceId id = 0;           ///< 0 until started
};

namespace {

constexpr const char* DummyDriver = "dummy";

/// A feed function as a source.
class FeedSource : public SoundSource {
public:
    FeedSource(int sampleRate, int channels, SoundOutput::Feed feed, void* user)
        : mRate(sampleRate), mChannels(channels), mFeed(feed), mUser(user) {}
    int sampleRate() const override { return mRate; }
    int channels() const override { return mChannels; }
    std::size_t read(float* out, std::size_t frames) override {
        return std::min(frames, mFeed(mUser, out, frames));
    }

private:
    int mRate;
    int mChannels;
    SoundOutput::Feed mFeed;
    void* mUser;
};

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

// The process's one output device, its mixer and the voices open in it. Never destroyed, so
// that players living in static objects can still close at exit.
class SharedDevice {
public:
    static SharedDevice& instance() {
        static auto* device = new SharedDevice;
        return *device;
    }

    /// Opens the device when it is not open and counts the voice in; the device's format.
    MediaResult join(int& sampleRate, int& channels);
    void leave(SoundOutput::Voice& voice);
    void start(SoundOutput::Voice& voice);
    SoundMixer* mixer() { return mMixer.get(); }

private:
    static void mix(void* self, Uint8* out, int bytes);
    MediaResult openDevice();

    // Guards the device and the count against other owner threads; the mixer guards itself
    // against the audio thread.
    std::mutex mLock;
    SDL_AudioDeviceID mDevice = 0;
    SDL_AudioSpec mSpec{};
    int mVoices = 0;
    std::unique_ptr<SoundMixer> mMixer;
};

MediaResult SharedDevice::openDevice() {
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &SharedDevice::mix;
    wanted.userdata = this;
    // The device's own rate and channels are taken; the mixer converts every voice to them.
    const int changes = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    if (startAudio()) mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &mSpec, changes);
    if (mDevice == 0 && !onDummyDriver() && switchToDummyDriver())
        mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &mSpec, changes);
    if (mDevice == 0)
        return MediaResult::failure("No sound output: " + std::string(SDL_GetError()));
    mMixer = std::make_unique<SoundMixer>(mSpec.freq, mSpec.channels);
    SDL_PauseAudioDevice(mDevice, 0);
    return MediaResult::success();
}

MediaResult SharedDevice::join(int& sampleRate, int& channels) {
    std::lock_guard lock(mLock);
    if (mDevice == 0) {
        MediaResult opened = openDevice();
        if (!opened.ok) return opened;
    }
    ++mVoices;
    sampleRate = mSpec.freq;
    channels = mSpec.channels;
    return MediaResult::success();
}

void SharedDevice::start(SoundOutput::Voice& voice) {
    std::lock_guard lock(mLock);
    if (!voice.pending || !mMixer) return;
    voice.id = mMixer->add(std::move(voice.pending), voice.options);
}

void SharedDevice::leave(SoundOutput::Voice& voice) {
    std::lock_guard lock(mLock);
    if (voice.id != 0) mMixer->remove(voice.id); // waits for a mix in progress
    voice.id = 0;
    if (--mVoices > 0) return;
    SDL_CloseAudioDevice(mDevice); // joins SDL's audio thread
    mDevice = 0;
    mMixer.reset();
}

void SharedDevice::mix(void* self, Uint8* out, int bytes) {
    auto& device = *static_cast<SharedDevice*>(self);
    // SDL's buffers are aligned for its format; the mixer is there while the device is open.
    const auto frames = std::size_t(bytes) / (sizeof(float) * std::size_t(device.mSpec.channels));
    device.mMixer->pull(reinterpret_cast<float*>(out), frames);
}

} // namespace

SoundOutput::SoundOutput() = default;

SoundOutput::~SoundOutput() {
    close();
}

MediaResult SoundOutput::open(int sampleRate, int channels, Feed feed, void* user,
                              const VoiceOptions& options) {
    return open(
        [=](int, int, VoiceOptions&) {
            return std::make_unique<FeedSource>(sampleRate, channels, feed, user);
        },
        options);
}

MediaResult SoundOutput::open(const SourceMaker& make, const VoiceOptions& options) {
    close();
    int rate = 0, channels = 0;
    MediaResult joined = SharedDevice::instance().join(rate, channels);
    if (!joined.ok) return joined;
    mVoice = std::make_unique<Voice>();
    mVoice->options = options;
    mVoice->pending = make(rate, channels, mVoice->options);
    return joined;
}

void SoundOutput::start() {
    if (mVoice) SharedDevice::instance().start(*mVoice);
}

void SoundOutput::fadeOut(std::int64_t ms) {
    SoundMixer* mixer = SharedDevice::instance().mixer();
    if (!mVoice || mVoice->id == 0 || !mixer) return;
    mixer->fadeOut(mVoice->id, mixer->clock(), mixer->msToFrames(ms));
}

void SoundOutput::setGain(double gain) {
    SoundMixer* mixer = SharedDevice::instance().mixer();
    if (mVoice && mVoice->id != 0 && mixer) mixer->setGain(mVoice->id, gain);
}

bool SoundOutput::isSounding() const {
    SoundMixer* mixer = SharedDevice::instance().mixer();
    return mVoice && mVoice->id != 0 && mixer && mixer->isSounding(mVoice->id);
}

void SoundOutput::close() {
    if (!mVoice) return;
    SharedDevice::instance().leave(*mVoice);
    mVoice.reset();
}

std::string SoundOutput::driverName() {
    const char* driver = SDL_WasInit(SDL_INIT_AUDIO) != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    return driver != nullptr ? driver : "";
}

} // namespace slidora
