/*
 * Converts a show's track paths between the full form used in memory and the form a document
 * stores, and bounds the music settings. storedForDocument and resolvedFromDocument take the music
 * by value and rewrite each track through storedTrackPath or resolvedTrackPath, so the caller's
 * own object stays as it was. Storing works on the path text alone, while resolving also looks at
 * the disk.
 */
#include "model/showmusic.h"

#include <algorithm>
#include <system_error>

namespace slidora {

namespace {

bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload gives false on a failed lookup instead of throwing, so an
    // unreachable path counts as no file.
    return std::filesystem::is_regular_file(path, error);
}

/// The name after the last '/' or '\' (a document made on Windows names its files that way).
std::string fileNameOf(const std::string& stored) {
    const std::size_t cut = stored.find_last_of("/\\");
    return cut == std::string::npos ? stored : stored.substr(cut + 1);
}

} // namespace

ShowMusic ShowMusic::clamped() const {
    ShowMusic m = *this;
    m.volumePercent = std::clamp(volumePercent, 0, MaxVolumePercent);
    m.fadeInMs = std::clamp(fadeInMs, 0, MaxFadeMs);
    m.fadeOutMs = std::clamp(fadeOutMs, 0, MaxFadeMs);
    m.duckDb = std::clamp(duckDb, 0, MaxDuckDb);
    return m;
}

std::string storedTrackPath(const std::filesystem::path& track,
                            const std::filesystem::path& documentFolder) {
    if (!track.is_absolute() || documentFolder.empty()) return track.string();
    const std::filesystem::path relative =
        track.lexically_normal().lexically_relative(documentFolder.lexically_normal());
    // An empty result means no relative path exists, as between two Windows drives. A track
    // /a/music/x.ogg for the folder /a/show gives ../music/x.ogg, whose first part marks it as
    // outside.
    const bool inside = !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
    return inside ? relative.generic_string() : track.string();
}

std::filesystem::path resolvedTrackPath(const std::string& stored,
                                        const std::filesystem::path& documentFolder) {
    const std::filesystem::path path(stored);
    const std::filesystem::path placed =
        path.is_absolute() || documentFolder.empty() ? path : (documentFolder / path).lexically_normal();
    if (isFile(placed) || documentFolder.empty()) return placed;
    const std::string name = fileNameOf(stored);
    const std::filesystem::path beside = documentFolder / name;
    // On Linux a stored "C:\Music\a.mp3" is not absolute, so it is tried below the folder first
    // and then as "a.mp3" in it.
    return !name.empty() && isFile(beside) ? beside : placed;
}

ShowMusic storedForDocument(ShowMusic music, const std::filesystem::path& documentFolder) {
    for (std::string& track : music.tracks) track = storedTrackPath(track, documentFolder);
    return music;
}

ShowMusic resolvedFromDocument(ShowMusic music, const std::filesystem::path& documentFolder) {
    for (std::string& track : music.tracks)
        track = resolvedTrackPath(track, documentFolder).string();
    return music;
}

} // namespace slidora
