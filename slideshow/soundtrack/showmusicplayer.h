#pragma once
// The show's music played live, as a voice of the shared output's mixer: it starts with the
// show (faded in), goes round its tracks while the show runs on, is lowered under every slide
// sound the MediaPlayer plays (the mixer ducks it), and fades out when the show ends.
//
// Threads: the owner's thread (the UI thread); the tracks are read on SDL's audio thread.

#include "model/showmusic.h"
#include "platform/media/soundoutput.h"

#include <string>
#include <vector>

namespace slidora {

class ShowMusicPlayer {
public:
    /// Starts `music` from its first track (stopping what played). Returns a note for each
    /// track left out (missing, unreadable); nothing plays when no track can be.
    std::vector<std::string> start(const ShowMusic& music);
    /// The show has ended: fades the music out over its fade-out time.
    void finish();
    /// Stops the music at once.
    void stop();
    /// Started, and not yet faded out or stopped.
    bool isPlaying() const { return mOutput.isSounding(); }

private:
    SoundOutput mOutput;
    ShowMusic mMusic;
};

} // namespace slidora
