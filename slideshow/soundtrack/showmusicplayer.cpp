/*
 * Plays a show's music by closing whatever was open, probing the tracks and opening the output
 * with a callback that builds the playlist source at the rate it is given.
 */
#include "slideshow/soundtrack/showmusicplayer.h"

#include "slideshow/soundtrack/showsoundtrack.h"

namespace slidora {

std::vector<std::string> ShowMusicPlayer::start(const ShowMusic& music) {
    stop();
    // Stored before the output opens because the callback reads mMusic through `this`; finish
    // later takes its fade-out time from it.
    mMusic = music.clamped();
    PlayableTracks playable = playableTracks(mMusic);
    if (playable.tracks.empty()) return playable.notes;
    const MediaResult opened = mOutput.open(
        [this, tracks = playable.tracks](int rate, int channels, VoiceOptions& options)
            -> std::unique_ptr<SoundSource> {
            options = musicVoiceOptions(mMusic, rate);
            return std::make_unique<PlaylistSource>(tracks, rate, channels);
        });
    if (!opened.ok) {
        playable.notes.push_back("The music cannot play: " + opened.message);
        return playable.notes;
    }
    mOutput.start();
    return playable.notes;
}

void ShowMusicPlayer::finish() {
    mOutput.fadeOut(mMusic.fadeOutMs);
}

void ShowMusicPlayer::stop() {
    mOutput.close();
}

} // namespace slidora
