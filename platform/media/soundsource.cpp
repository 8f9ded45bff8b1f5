#include "platform/media/soundsource.h"

#include <samplerate.h>

#include <algorithm>

namespace slidora {

namespace {
// Frames asked of an inner source at a time: about 20 ms at common rates.
constexpr std::size_t InputChunkFrames = 1024;
// Fast, yet band-limited: about 97 dB signal-to-noise over 80 % of the band, which music and
// speech played under pictures never tell from the better settings, at a fraction of the cost.
constexpr int ResamplerQuality = SRC_SINC_FASTEST;
} // namespace

DecoderSource::DecoderSource(const std::filesystem::path& file) : mResult(mDecoder.openFile(file)) {}

std::size_t DecoderSource::read(float* out, std::size_t frames) {
    return mDecoder.isOpen() ? mDecoder.read(out, frames) : 0;
}

void ConvertedSource::ResamplerCloser::operator()(SRC_STATE_tag* state) const {
    src_delete(state);
}

ConvertedSource::ConvertedSource(std::unique_ptr<SoundSource> inner, int sampleRate, int channels)
    : mInner(std::move(inner)), mRate(std::max(1, sampleRate)), mChannels(std::max(1, channels)),
      mRatio(double(mRate) / mInner->sampleRate()) {
    if (mInner->sampleRate() == mRate) return;
    int error = 0;
    mResampler.reset(src_callback_new(&ConvertedSource::supplyInput, ResamplerQuality,
                                      mInner->channels(), &error, this));
    // libsamplerate takes ratios from 1/256 to 256; SoundDecoder's rates keep within them.
    // Without a converter the sound is left out rather than played at the wrong pitch.
    if (!mResampler || src_is_valid_ratio(mRatio) == 0) mEnded = true;
}

ConvertedSource::~ConvertedSource() = default;

long ConvertedSource::supplyInput(void* self, float** data) {
    auto& source = *static_cast<ConvertedSource*>(self);
    const auto channels = std::size_t(source.mInner->channels());
    source.mInput.resize(InputChunkFrames * channels);
    const std::size_t got = source.mInner->read(source.mInput.data(), InputChunkFrames);
    *data = source.mInput.data();
    return long(got);
}

std::size_t ConvertedSource::readAtOwnRate(float* out, std::size_t frames) {
    if (!mResampler) {
        std::size_t done = 0;
        while (done < frames) {
            const std::size_t got = mInner->read(out + done * std::size_t(mInner->channels()), frames - done);
            if (got == 0) break;
            done += got;
        }
        return done;
    }
    const long got = src_callback_read(mResampler.get(), mRatio, long(frames), out);
    return got > 0 ? std::size_t(got) : 0;
}

void ConvertedSource::mapChannels(const float* in, float* out, std::size_t frames) const {
    const auto from = std::size_t(mInner->channels()), to = std::size_t(mChannels);
    for (std::size_t f = 0; f < frames; ++f) {
        const float* frame = in + f * from;
        float* target = out + f * to;
        if (to == 1) {
            float sum = 0.0f;
            for (std::size_t c = 0; c < from; ++c) sum += frame[c];
            target[0] = sum / float(from);
        } else {
            for (std::size_t c = 0; c < to; ++c)
                target[c] = from == 1 ? frame[0] : c < from ? frame[c] : 0.0f;
        }
    }
}

std::size_t ConvertedSource::read(float* out, std::size_t frames) {
    if (mEnded || frames == 0) return 0;
    const bool sameLayout = mInner->channels() == mChannels;
    std::size_t done = 0;
    if (sameLayout) {
        done = readAtOwnRate(out, frames);
    } else {
        mConverted.resize(frames * std::size_t(mInner->channels()));
        done = readAtOwnRate(mConverted.data(), frames);
        mapChannels(mConverted.data(), out, done);
    }
    if (done < frames) mEnded = true;
    return done;
}

PlaylistSource::PlaylistSource(std::vector<std::filesystem::path> files, int sampleRate,
                               int channels, SkipNotice skipped)
    : mFiles(std::move(files)), mRate(std::max(1, sampleRate)), mChannels(std::max(1, channels)),
      mSkipped(std::move(skipped)) {
    mEnded = mFiles.empty();
}

bool PlaylistSource::openNext() {
    while (mFailuresInARow < mFiles.size()) {
        const std::filesystem::path& file = mFiles[mNext];
        mNext = (mNext + 1) % mFiles.size();
        auto decoder = std::make_unique<DecoderSource>(file);
        if (decoder->result().ok) {
            mCurrent = std::make_unique<ConvertedSource>(std::move(decoder), mRate, mChannels);
            mCurrentGaveSound = false;
            return true;
        }
        ++mFailuresInARow;
        if (mSkipped) mSkipped(file, decoder->result().message);
    }
    return false;
}

std::size_t PlaylistSource::read(float* out, std::size_t frames) {
    std::size_t done = 0;
    while (!mEnded && done < frames) {
        if (!mCurrent && !openNext()) {
            mEnded = true;
            break;
        }
        const std::size_t got = mCurrent->read(out + done * std::size_t(mChannels), frames - done);
        done += got;
        if (got > 0) {
            mFailuresInARow = 0;
            mCurrentGaveSound = true;
        }
        if (done < frames) {
            // The track has ended. One that gave nothing at all counts as a failure, so a
            // list of empty tracks ends instead of going round for ever.
            if (!mCurrentGaveSound) ++mFailuresInARow;
            mCurrent.reset();
        }
    }
    return done;
}

} // namespace slidora
