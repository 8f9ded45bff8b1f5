// Feeds arbitrary bytes to the sound decoder (libsndfile over memory). Besides memory errors it
// checks the decoder's promises: a refusal has a message and leaves nothing open; an opened
// sound has a playable layout; reads never pass the stated frame count, stop short only at
// the end, and give finite samples within [-1, 1].
#include "platform/media/sounddecoder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::size_t ChunkFrames = 1024;
constexpr std::int64_t MaxFramesRead = 1 << 18; // keeps each input fast

void check(bool condition) {
    if (!condition) std::abort();
}

void readChunk(slidora::SoundDecoder& decoder, std::vector<float>& buffer, std::size_t& got) {
    const std::int64_t before = decoder.framesRead();
    got = decoder.read(buffer.data(), ChunkFrames);
    check(got <= ChunkFrames);
    check(got == ChunkFrames || decoder.atEnd());
    check(decoder.framesRead() == before + static_cast<std::int64_t>(got));
    check(decoder.framesRead() <= decoder.frameCount());
    for (std::size_t i = 0; i < got * static_cast<std::size_t>(decoder.channels()); ++i)
        check(std::isfinite(buffer[i]) && buffer[i] >= -1.0f && buffer[i] <= 1.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    slidora::SoundDecoder decoder;
    const slidora::MediaResult opened =
        decoder.openMemory({reinterpret_cast<const std::byte*>(data), size});
    if (!opened.ok) {
        check(!opened.message.empty() && !decoder.isOpen() && decoder.frameCount() == 0);
        return 0;
    }
    check(decoder.channels() >= 1 && decoder.channels() <= slidora::SoundDecoder::MaxChannels);
    check(decoder.sampleRate() >= slidora::SoundDecoder::MinSampleRate &&
          decoder.sampleRate() <= slidora::SoundDecoder::MaxSampleRate);
    check(decoder.frameCount() > 0 && decoder.lengthMs() >= 0);

    std::vector<float> buffer(ChunkFrames * static_cast<std::size_t>(decoder.channels()));
    std::size_t got = 0;
    do {
        readChunk(decoder, buffer, got);
    } while (got > 0 && decoder.framesRead() < MaxFramesRead);
    if (decoder.rewind()) {
        check(decoder.framesRead() == 0);
        readChunk(decoder, buffer, got);
    }
    return 0;
}
