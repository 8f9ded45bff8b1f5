#pragma once
// The sound player: open a sound file, read its length
// and position in milliseconds, play it without waiting, stop it, close it. Decoding is
// libsndfile's (SoundDecoder), output SDL2's (SoundOutput); with no sound device the sound
// plays silently in real time, so the position still advances and playback still ends.
//
// Nothing throws and nothing waits for the sound to play. The operations return promptly: the
// first play() of the process starts SDL's audio (up to a few hundred milliseconds when it has
// to fall back to the dummy driver); stop() and close() wait for the audio thread to let go of
// the sound (a few tens of milliseconds at most). Failures come back as a MediaResult, which
// the viewers may ignore: a slide then simply has no sound.
//
// Threads: a player belongs to the thread that made it (the UI thread); call its operations
// from there. The sound is decoded on SDL's audio thread, a few milliseconds at a time, so memory
// stays flat whatever the length. lengthMs(), positionMs(), isPlaying() and finished() may be
// polled from any thread. Several players may play at once; their sounds are mixed by the one
// SoundMixer, and a playing sound lowers the show's music (it "ducks" it).

#include "platform/media/sounddecoder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace slidora {

class MediaPlayer {
public:
    /// Called once when playback reaches the end, ON THE AUDIO THREAD, while the mix of every
    /// player waits for it: it must return quickly, must not touch widgets and must not call
    /// this player's operations (they would wait for that very thread). A Qt caller forwards
    /// it with QMetaObject::invokeMethod(receiver, ..., Qt::QueuedConnection), or polls
    /// finished() from a timer instead.
    using FinishedCallback = std::function<void()>;

    MediaPlayer();
    ~MediaPlayer(); ///< stops and closes; no callback runs after it
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    /// Closes any open sound, then opens `file` at position 0, stopped. A missing file, a file
    /// that is not sound and a sound without frames are refused; the player is then closed.
    MediaResult open(const std::filesystem::path& file);
    /// Stops and forgets the sound. Safe when nothing is open.
    void close();
    bool isOpen() const;

    /// The length of the open sound, exact to the frame (rounded down to the millisecond);
    /// 0 when nothing is open.
    std::int64_t lengthMs() const;
    /// How far playback has come: the frames handed to the output so far. It runs ahead of
    /// what is heard by the output's buffering (some tens of milliseconds, more with a sound
    /// server's latency), and equals lengthMs() once the end has been handed over, also for a
    /// file whose data ends before its stated length, so "position reached length" always
    /// comes.
    std::int64_t positionMs() const;

    /// Starts playing from the position and returns at once; from the start when the sound had
    /// ended. Playing while playing changes nothing. Fails when nothing is open or no output
    /// at all can be opened.
    MediaResult play();
    /// Stops playing at once and keeps the position (a later play() goes on from there). Safe
    /// at any time, also when nothing is open.
    void stop();

    /// Between play() and the end, stop() or close().
    bool isPlaying() const;
    /// Whether playback ran to the end; cleared by play(), open() and close(). A sound that has
    /// ended keeps its silent place in the output (and the output open) until the next of
    /// those operations, stop() or destruction.
    bool finished() const;

    /// Sets the end notice (see FinishedCallback); an empty function removes it.
    void setFinishedCallback(FinishedCallback callback);

private:
    struct Playback;
    std::unique_ptr<Playback> mPlayback;
};

} // namespace slidora
