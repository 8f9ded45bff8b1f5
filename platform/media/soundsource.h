#pragma once
// Sources of sound for the mixer: anything that hands out interleaved 32-bit float frames at a
// rate and channel count of its own. A file (DecoderSource), a sound converted to another rate
// and channel layout (ConvertedSource, over libsamplerate), and tracks played one after
// another and round again (PlaylistSource). No output and no SDL here, so the same sources
// serve the live device and offline rendering.
//
// Threads: a source is used by one thread at a time (the mixer's caller, or SDL's audio
// thread while it sits in the live mixer).

#include "platform/media/sounddecoder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

struct SRC_STATE_tag;

namespace slidora {

class SoundSource {
public:
    virtual ~SoundSource() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    /// Reads up to `frames` frames into `out` (frames × channels() floats); fewer only at the
    /// end, and 0 from then on.
    virtual std::size_t read(float* out, std::size_t frames) = 0;
};

/// A sound file, read through SoundDecoder.
class DecoderSource : public SoundSource {
public:
    /// Opens `file`; check result() before use (a refused file reads as an empty sound).
    explicit DecoderSource(const std::filesystem::path& file);
    const MediaResult& result() const { return mResult; }
    std::int64_t frameCount() const { return mDecoder.frameCount(); }

    int sampleRate() const override { return mDecoder.isOpen() ? mDecoder.sampleRate() : 1; }
    int channels() const override { return mDecoder.isOpen() ? mDecoder.channels() : 1; }
    std::size_t read(float* out, std::size_t frames) override;

private:
    SoundDecoder mDecoder;
    MediaResult mResult;
};

/// Another source at `sampleRate` and `channels`. The rate is changed by libsamplerate's
/// band-limited sinc converter (a tone keeps its pitch, nothing aliases); the channels are
/// mapped after it: mono goes to every output channel, several channels to mono are averaged,
/// otherwise channel i goes to channel i and surplus channels are dropped. A source already
/// at the rate is passed through without the converter.
class ConvertedSource : public SoundSource {
public:
    ConvertedSource(std::unique_ptr<SoundSource> inner, int sampleRate, int channels);
    ~ConvertedSource() override;

    int sampleRate() const override { return mRate; }
    int channels() const override { return mChannels; }
    std::size_t read(float* out, std::size_t frames) override;

private:
    struct ResamplerCloser {
        void operator()(SRC_STATE_tag* state) const;
    };
    static long supplyInput(void* self, float** data);
    std::size_t readAtOwnRate(float* out, std::size_t frames);
    void mapChannels(const float* in, float* out, std::size_t frames) const;

    std::unique_ptr<SoundSource> mInner;
    int mRate;
    int mChannels;
    double mRatio;
    std::unique_ptr<SRC_STATE_tag, ResamplerCloser> mResampler;
    std::vector<float> mInput;     ///< the inner source's frames handed to the converter
    std::vector<float> mConverted; ///< converted frames, in the inner source's channels
    bool mEnded = false;
};

/// Sound files played one after another at `sampleRate` and `channels`, from the first again
/// after the last, for as long as it is read. A file that cannot be opened is skipped and
/// reported to `skipped` (called on the reading thread); when no file can be played the
/// playlist ends.
class PlaylistSource : public SoundSource {
public:
    using SkipNotice = std::function<void(const std::filesystem::path& file, const std::string& why)>;

    PlaylistSource(std::vector<std::filesystem::path> files, int sampleRate, int channels,
                   SkipNotice skipped = {});

    int sampleRate() const override { return mRate; }
    int channels() const override { return mChannels; }
    std::size_t read(float* out, std::size_t frames) override;

private:
    bool openNext();

    std::vector<std::filesystem::path> mFiles;
    int mRate;
    int mChannels;
    SkipNotice mSkipped;
    std::size_t mNext = 0;
    std::size_t mFailuresInARow = 0;
    bool mEnded = false;
    std::unique_ptr<SoundSource> mCurrent;
    bool mCurrentGaveSound = false;
};

} // namespace slidora
