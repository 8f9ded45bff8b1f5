#pragma once
// Sound files written at test time with libsndfile, in a folder removed after the test.

#include "tests/imaging/tempdir.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace slidora::test {

class SoundFolder {
public:
    std::filesystem::path path(const std::string& name) const { return mFolder.path(name); }

    /// Writes `ms` milliseconds of a quiet 440 Hz tone as libsndfile's `format` (SF_FORMAT_*)
    /// and returns its path; an empty path when this libsndfile cannot write that format.
    std::filesystem::path writeTone(const std::string& name, int format, int sampleRate,
                                    int channels, int ms) const;
    /// Writes `ms` milliseconds of a `hz` sine of `amplitude` on every channel as 32-bit float
    /// WAV; an empty path when it cannot be written.
    std::filesystem::path writeSine(const std::string& name, int sampleRate, int channels, int ms,
                                    double hz, double amplitude) const;
    /// Writes `bytes` as they are.
    std::filesystem::path writeBytes(const std::string& name, const std::string& bytes) const;

private:
    imaging::test::TempDir mFolder;
};

/// The bytes of a file.
std::string readBytes(const std::filesystem::path& file);

} // namespace slidora::test
