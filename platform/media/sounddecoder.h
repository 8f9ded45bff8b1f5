#pragma once
// Reads sound files through libsndfile as interleaved 32-bit float frames, a chunk at a time:
// WAV, and whatever else the installed libsndfile reads (on Debian 12: AIFF, AU, FLAC, Ogg
// Vorbis, Ogg Opus, MP3, ...). No output and no SDL here, so the fuzz target can drive it.
//
// The length is libsndfile's frame count, exact to the frame, and read() never hands out more
// than that many frames, so a player can rely on "frames read == frameCount()" at the end.
// Files that libsndfile does not recognise, that hold no frames, or whose layout no player
// could honour (more than MaxChannels channels, a rate outside MinSampleRate..MaxSampleRate,
// an unknown length) are refused with a message. Nothing throws.
//
// A file refused once is refused again without being read as long as its size, modification
// time and inode stay the same (a damaged Ogg Vorbis file costs libvorbis memory at every
// failed open); any change to it makes the next open read it again.
//
// One decoder is used by one thread at a time; the memory of refused files is shared by all
// decoders and guarded.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

struct sf_private_tag;

namespace slidora {

/// What an operation of the media layer came to. `message` says why when !ok.
struct MediaResult {
    bool ok = false;
    std::string message;

    static MediaResult success() { return {true, {}}; }
    static MediaResult failure(std::string why) { return {false, std::move(why)}; }
};

class SoundDecoder {
public:
    static constexpr int MaxChannels = 8;      ///< the most SDL2 plays
    static constexpr int MinSampleRate = 1000; ///< rates outside are damaged headers
    static constexpr int MaxSampleRate = 384000;

    SoundDecoder();
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    /// Opens the file at `path` (closing what was open). Only regular files are opened, so a
    /// named pipe or a device never blocks the caller.
    MediaResult openFile(const std::filesystem::path& path);
    /// Opens a sound held in memory; the bytes are copied.
    MediaResult openMemory(std::span<const std::byte> bytes);
    void close();

    bool isOpen() const { return mFile != nullptr; }
    int channels() const { return mChannels; }
    int sampleRate() const { return mSampleRate; }
    /// Frames in the sound; 0 when nothing is open.
    std::int64_t frameCount() const { return mFrameCount; }
    /// The length in milliseconds, rounded down; 0 when nothing is open.
    std::int64_t lengthMs() const { return framesToMs(mFrameCount); }
    /// Frames handed out by read() since the sound was opened or rewound.
    std::int64_t framesRead() const { return mFramesRead; }
    /// Whether read() has nothing more to give: every frame was read, or the data ended early
    /// or could not be decoded.
    bool atEnd() const { return mExhausted || mFramesRead >= mFrameCount; }

    /// Reads up to `frames` frames into `out` (room for frames × channels() floats,
    /// interleaved) and returns how many were read; fewer only at the end. Samples are finite
    /// and within [-1, 1] (damaged data is clamped, not-a-number becomes silence).
    std::size_t read(float* out, std::size_t frames);
    /// Goes back to the first frame. False when the sound cannot seek.
    bool rewind();

    std::int64_t framesToMs(std::int64_t frames) const;

private:
    struct MemorySource;
    struct SndfileCloser {
        void operator()(sf_private_tag* file) const;
    };

    MediaResult adopt(sf_private_tag* file, int channels, int sampleRate, std::int64_t frames);

    // What libsndfile reads through; close() releases them only after mFile.
    int mDescriptor = -1;
    std::unique_ptr<MemorySource> mMemory;
    std::unique_ptr<sf_private_tag, SndfileCloser> mFile;
    int mChannels = 0;
    int mSampleRate = 0;
    std::int64_t mFrameCount = 0;
    std::int64_t mFramesRead = 0;
    bool mExhausted = false;
};

} // namespace slidora
