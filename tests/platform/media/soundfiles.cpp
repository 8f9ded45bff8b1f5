/*
 * Writes the media tests' sound files into the test's folder. Both tone writers go through
 * writeSineFile, which computes the whole sine in memory, hands it to libsndfile and returns the
 * path, or an empty path on failure. Raw bytes skip libsndfile, so tests can also make broken
 * files and read whole ones back to cut or alter them.
 */
#include "soundfiles.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace slidora::test {

namespace {

/// Writes a sine of `hz` at `amplitude` on every channel; an empty path when it cannot.
std::filesystem::path writeSineFile(const std::filesystem::path& file, int format, int sampleRate,
                                    int channels, int ms, double hz, double amplitude) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
    if (sound == nullptr) return {};
    // Widened before multiplying and divided last: 22050 Hz for 300 ms gives 6615 frames, and a
    // fraction of a frame is dropped.
    const sf_count_t frames = static_cast<sf_count_t>(sampleRate) * ms / 1000;
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    for (sf_count_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(i * channels + c)] =
                static_cast<float>(amplitude * std::sin(2 * M_PI * hz * double(i) / sampleRate));
    const sf_count_t written = sf_writef_float(sound, samples.data(), frames);
    // Closing completes the file, so it must happen before the path is handed out.
    sf_close(sound);
    // The count is in frames, not samples. A short write returns an empty path, though the partial
    // file stays in the folder.
    return written == frames ? file : std::filesystem::path();
}

} // namespace

std::filesystem::path SoundFolder::writeTone(const std::string& name, int format, int sampleRate,
                                             int channels, int ms) const {
    return writeSineFile(path(name), format, sampleRate, channels, ms, 440.0, 0.25);
}

std::filesystem::path SoundFolder::writeSine(const std::string& name, int sampleRate,
                                             int channels, int ms, double hz,
                                             double amplitude) const {
    return writeSineFile(path(name), SF_FORMAT_WAV | SF_FORMAT_FLOAT, sampleRate, channels, ms,
                         hz, amplitude);
}

std::filesystem::path SoundFolder::writeBytes(const std::string& name,
                                              const std::string& bytes) const {
    const std::filesystem::path file = path(name);
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace slidora::test
