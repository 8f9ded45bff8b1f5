#pragma once
// The sound player of the media layer as playback's PlaybackSound, and the rule by which a
// slide's stored sound name becomes a sound to play.

#include "platform/media/mediaplayer.h"
#include "slideshow/playback/playback.h"

#include <string_view>

namespace slidora {

/// Forwards to a MediaPlayer owned by the caller; failures come back as false.
class MediaPlayerSound : public PlaybackSound {
public:
    explicit MediaPlayerSound(MediaPlayer& player) : mPlayer(player) {}
    bool open(const std::filesystem::path& file) override { return mPlayer.open(file).ok; }
    bool play() override { return mPlayer.play().ok; }
    void stop() override { mPlayer.stop(); }
    std::int64_t lengthMs() const override { return mPlayer.lengthMs(); }
    std::int64_t positionMs() const override { return mPlayer.positionMs(); }
    bool isPlaying() const override { return mPlayer.isPlaying(); }

private:
    MediaPlayer& mPlayer;
};

/// The sound a slide plays: `folder` / `stored` (or `stored` alone when `folder` is empty)
/// when `stored`, trimmed of blanks, is not empty and the file exists; otherwise empty.
/// The name is used as stored: the trimming only decides whether there is one.
std::filesystem::path usableSound(std::string_view stored, const std::filesystem::path& folder = {});

} // namespace slidora
