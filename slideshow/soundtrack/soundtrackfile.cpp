/*
 * Renders a show's sound block by block into a WAV file. writeSoundtrack opens a part file, pulls
 * from a ShowSoundtrack over its own mixer until no frames are left, closes the file and renames
 * it to the wanted name. Its error returns go through one helper that deletes the part file.
 */
#include "slideshow/soundtrack/soundtrackfile.h"

#include <sndfile.h>

#include <memory>
#include <system_error>
#include <unistd.h>

namespace slidora {

namespace {

constexpr std::size_t RenderBlockFrames = 4096;

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

// Staying in the target's folder lets the rename work within one file system, and the process id
// keeps two processes writing the same target apart.
std::filesystem::path partFileFor(const std::filesystem::path& out) {
    return out.parent_path() / ("." + out.filename().string() + ".part" + std::to_string(getpid()));
}

SoundtrackResult failure(const std::filesystem::path& part, std::string message) {
    // An error from the removal is dropped so that the caller gets the message for the failure
    // that led here.
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
    SoundtrackResult result;
    result.message = std::move(message);
    return result;
}

} // namespace

SoundtrackResult writeSoundtrack(const std::filesystem::path& out, const Timeline& timeline,
                                 const ShowSound& sound, SoundtrackFormat format) {
    const std::filesystem::path part = partFileFor(out);
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = format.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SndfileHandle file(sf_open(part.c_str(), SFM_WRITE, &info));
    if (!file) return failure(part, "cannot write " + out.string() + ": " + sf_strerror(nullptr));

    SoundMixer mixer(format.sampleRate, format.channels);
    ShowSoundtrack soundtrack(mixer, timeline, sound);
    std::vector<float> block(RenderBlockFrames * std::size_t(format.channels));
    while (soundtrack.framesLeft() > 0) {
        // The last block is cut to what is left: 480000 frames make 117 full blocks and one of
        // 768.
        const auto frames = std::size_t(std::min<std::int64_t>(RenderBlockFrames, soundtrack.framesLeft()));
        soundtrack.pull(block.data(), frames);
        if (sf_writef_float(file.get(), block.data(), sf_count_t(frames)) != sf_count_t(frames))
            return failure(part, "cannot write " + out.string() + ": " + sf_strerror(file.get()));
    }
    // Released from the handle so that the result of closing can be checked, which the deleter
    // ignores. The file must be closed before the rename so that the target is complete.
    if (sf_close(file.release()) != 0) return failure(part, "cannot finish " + out.string());
    std::error_code error;
    std::filesystem::rename(part, out, error);
    if (error) return failure(part, "cannot write " + out.string() + ": " + error.message());
    SoundtrackResult result;
    result.ok = true;
    // Read after the loop, since slide sounds are opened, and may add notes, during the pulls.
    result.notes = soundtrack.notes();
    result.frames = soundtrack.lengthFrames();
    return result;
}

} // namespace slidora
