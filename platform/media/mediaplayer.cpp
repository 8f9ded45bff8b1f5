#include "platform/media/mediaplayer.h"

#include "platform/media/soundoutput.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace slidora {

// Owned through a pointer so that its address, handed to SDL, never changes.
struct MediaPlayer::Playback {
    // The decoder is read by the audio thread while the output is open, by the owner's thread
    // otherwise; opening and closing the output are the hand-overs.
    SoundDecoder decoder;
    SoundOutput output; // declared after the decoder: closed before the decoder goes
    std::filesystem::path file;
    bool open = false;
    bool endHandedOver = false; ///< audio thread: the last frame has been fed

    std::atomic<std::int64_t> lengthMs{0};
    std::atomic<std::int64_t> positionMs{0};
    std::atomic<bool> playing{false};
    std::atomic<bool> finished{false};

    std::mutex callbackLock;
    FinishedCallback onFinished;

    static std::size_t feed(void* user, float* out, std::size_t frames);
    std::size_t fill(float* out, std::size_t frames);
    void reachEnd();
    bool rewind();
};

std::size_t MediaPlayer::Playback::feed(void* user, float* out, std::size_t frames) {
    return static_cast<Playback*>(user)->fill(out, frames);
}

std::size_t MediaPlayer::Playback::fill(float* out, std::size_t frames) {
    if (endHandedOver) {
        // Asked again after the last frame: all of the sound has gone to the mixer, where at
        // most a buffer or two of it is still waiting to be heard.
        reachEnd();
        return 0;
    }
    const std::size_t got = decoder.read(out, frames);
    endHandedOver = decoder.atEnd();
    positionMs = endHandedOver ? lengthMs.load() : decoder.framesToMs(decoder.framesRead());
    return got;
}

void MediaPlayer::Playback::reachEnd() {
    if (finished.exchange(true)) return;
    playing = false;
    FinishedCallback notify;
    {
        std::lock_guard lock(callbackLock);
        notify = onFinished;
    }
    if (notify) notify();
}

bool MediaPlayer::Playback::rewind() {
    if (!decoder.rewind() && !decoder.openFile(file).ok) {
        open = false;
        lengthMs = 0;
        return false;
    }
    lengthMs = decoder.lengthMs(); // the same, unless the file was reopened and has changed
    positionMs = 0;
    return true;
}

MediaPlayer::MediaPlayer() : mPlayback(std::make_unique<Playback>()) {}

MediaPlayer::~MediaPlayer() {
    close();
}

MediaResult MediaPlayer::open(const std::filesystem::path& file) {
    close();
    Playback& p = *mPlayback;
    MediaResult result = p.decoder.openFile(file);
    if (!result.ok) return result;
    p.file = file;
    p.open = true;
    p.lengthMs = p.decoder.lengthMs();
    return result;
}

void MediaPlayer::close() {
    stop();
    Playback& p = *mPlayback;
    p.decoder.close();
    p.file.clear();
    p.open = false;
    p.lengthMs = 0;
    p.positionMs = 0;
    p.finished = false;
}

bool MediaPlayer::isOpen() const {
    return mPlayback->open;
}

std::int64_t MediaPlayer::lengthMs() const {
    return mPlayback->lengthMs;
}

std::int64_t MediaPlayer::positionMs() const {
    return mPlayback->positionMs;
}

MediaResult MediaPlayer::play() {
    Playback& p = *mPlayback;
    if (!p.open) return MediaResult::failure("No sound is open");
    if (p.playing) return MediaResult::success();
    p.output.close(); // after the end the voice stays open, silent, until here
    if (p.decoder.atEnd() && !p.rewind())
        return MediaResult::failure("The sound cannot be played again from its start");
    p.endHandedOver = false;
    p.finished = false;
    MediaResult result =
        p.output.open(p.decoder.sampleRate(), p.decoder.channels(), &Playback::feed, &p,
                      {.ducksOthers = true});
    if (!result.ok) return result;
    p.playing = true; // before the first feed, which may already reach the end
    p.output.start();
    return result;
}

void MediaPlayer::stop() {
    Playback& p = *mPlayback;
    p.output.close();
    p.playing = false;
}

bool MediaPlayer::isPlaying() const {
    return mPlayback->playing;
}

bool MediaPlayer::finished() const {
    return mPlayback->finished;
}

void MediaPlayer::setFinishedCallback(FinishedCallback callback) {
    std::lock_guard lock(mPlayback->callbackLock);
    mPlayback->onFinished = std::move(callback);
}

} // namespace slidora
