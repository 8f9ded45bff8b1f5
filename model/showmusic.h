#pragma once
// The music a show plays under its slides: a list of sound files played one after another from
// the show's start and round again while the show runs on, with its volume, its fades and how
// far it is lowered ("ducked") while a slide's own sound plays. Stored in the extension block
// (model/showextension.h, tag "MUSI"); a show without tracks stores nothing. No toolkit.
//
// Paths: in memory a track is the file's full path. In a document a track inside the
// document's folder (or below it) is stored relative to it, so a show moved with its music
// keeps it; any other track is stored whole. Reading a document turns its tracks back into
// full paths, and a track that is not where it was stored is looked for by name in the
// document's folder, as the pictures are.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace slidora {

struct ShowMusic {
    static constexpr int MaxVolumePercent = 100;
    static constexpr int MaxDuckDb = 40;
    static constexpr int MaxFadeMs = 30000;
    static constexpr int DefaultDuckDb = 12;
    static constexpr int DefaultFadeInMs = 1000;
    static constexpr int DefaultFadeOutMs = 3000;

    std::vector<std::string> tracks; ///< file paths, played in this order
    int volumePercent = MaxVolumePercent;
    int fadeInMs = DefaultFadeInMs;   ///< from the show's start
    int fadeOutMs = DefaultFadeOutMs; ///< ending at the show's end
    int duckDb = DefaultDuckDb;       ///< how far it is lowered under a slide's sound

    /// Nothing to play, so nothing is stored (the settings go with the last track).
    bool isEmpty() const { return tracks.empty(); }
    /// Every value within its bounds.
    ShowMusic clamped() const;
    double gain() const { return volumePercent / double(MaxVolumePercent); }
    bool operator==(const ShowMusic&) const = default;
};

/// `track` as a document in `documentFolder` stores it: relative when inside that folder.
std::string storedTrackPath(const std::filesystem::path& track,
                            const std::filesystem::path& documentFolder);
/// The file a stored track names for a document in `documentFolder`: relative paths are
/// taken from that folder; a file found neither there nor at its full path is looked for by
/// its name in the folder; one found nowhere keeps its stored place (it is skipped at play).
std::filesystem::path resolvedTrackPath(const std::string& stored,
                                        const std::filesystem::path& documentFolder);

/// `music` with its tracks stored for, or resolved from, a document in `documentFolder`.
ShowMusic storedForDocument(ShowMusic music, const std::filesystem::path& documentFolder);
ShowMusic resolvedFromDocument(ShowMusic music, const std::filesystem::path& documentFolder);

} // namespace slidora
