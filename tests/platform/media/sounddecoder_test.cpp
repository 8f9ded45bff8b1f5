// The decoder: lengths of the formats libsndfile writes, reading to the end, and the files it
// refuses (with a message, without blocking).
#include "platform/media/sounddecoder.h"

#include "soundfiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <functional>
#include <ostream>
#include <vector>

namespace {

using slidora::SoundDecoder;
using slidora::test::readBytes;
using slidora::test::SoundFolder;

struct FormatCase {
    const char* name;
    const char* file;
    int format;
    int sampleRate;
    int channels;
    int ms;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class DecoderFormat : public ::testing::TestWithParam<FormatCase> {};

std::int64_t readAll(SoundDecoder& decoder) {
    std::vector<float> buffer(1000 * static_cast<std::size_t>(decoder.channels()));
    std::int64_t total = 0;
    while (const std::size_t got = decoder.read(buffer.data(), 1000)) total += got;
    return total;
}

TEST_P(DecoderFormat, HasTheTrueLengthAndReadsToTheEnd) {
    const FormatCase& c = GetParam();
    SoundFolder folder;
    const auto file = folder.writeTone(c.file, c.format, c.sampleRate, c.channels, c.ms);
    if (file.empty()) GTEST_SKIP() << "this libsndfile cannot write " << c.name;

    SoundDecoder decoder;
    const slidora::MediaResult opened = decoder.openFile(file);
    ASSERT_TRUE(opened.ok) << opened.message;
    EXPECT_EQ(decoder.sampleRate(), c.sampleRate);
    EXPECT_EQ(decoder.channels(), c.channels);
    EXPECT_NEAR(decoder.lengthMs(), c.ms, 50);
    EXPECT_EQ(readAll(decoder), decoder.frameCount());
    EXPECT_TRUE(decoder.atEnd());

    ASSERT_TRUE(decoder.rewind());
    EXPECT_EQ(decoder.framesRead(), 0);
    EXPECT_EQ(readAll(decoder), decoder.frameCount());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecoderFormat,
    ::testing::Values(
        FormatCase{"Wav16BitStereo", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 700},
        FormatCase{"WavFloatMono", "b.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, 300},
        FormatCase{"Wav8Bit8kHz", "c.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, 1000},
        FormatCase{"WavSixChannels", "d.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 6, 200},
        FormatCase{"Flac", "e.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 900},
        FormatCase{"OggVorbis", "f.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 800},
        FormatCase{"OggOpus", "g.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, 600},
        FormatCase{"Mp3", "h.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 1200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundDecoder, ReadsASoundHeldInMemory) {
    SoundFolder folder;
    const auto file = folder.writeTone("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 500);
    const std::string bytes = readBytes(file);

    SoundDecoder decoder;
    ASSERT_TRUE(decoder.openMemory(std::as_bytes(std::span(bytes))).ok);
    EXPECT_EQ(decoder.frameCount(), 8000);
    EXPECT_EQ(decoder.lengthMs(), 500);
    EXPECT_EQ(readAll(decoder), 8000);
}

TEST(SoundDecoder, AWavCutInsideItsDataKeepsWhatIsThere) {
    SoundFolder folder;
    const auto whole = folder.writeTone("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 1000);
    const auto cut = folder.writeBytes("cut.wav", readBytes(whole).substr(0, 44 + 8000));

    SoundDecoder decoder;
    ASSERT_TRUE(decoder.openFile(cut).ok);
    EXPECT_NEAR(decoder.lengthMs(), 500, 1);
    EXPECT_EQ(readAll(decoder), decoder.frameCount());
}

// Each case makes the file to refuse in a fresh folder and returns its path.
struct RefusalCase {
    const char* name;
    std::function<std::filesystem::path(const SoundFolder&)> make;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class DecoderRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DecoderRefusal, RefusesWithAMessageAndLeavesNothingOpen) {
    SoundFolder folder;
    const auto file = GetParam().make(folder);

    SoundDecoder decoder;
    const slidora::MediaResult opened = decoder.openFile(file);
    EXPECT_FALSE(opened.ok);
    EXPECT_FALSE(opened.message.empty());
    EXPECT_FALSE(decoder.isOpen());
    EXPECT_EQ(decoder.frameCount(), 0);
    EXPECT_EQ(decoder.lengthMs(), 0);
}

std::string wavBytes(const SoundFolder& folder) {
    return readBytes(folder.writeTone("whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 100));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecoderRefusal,
    ::testing::Values(
        RefusalCase{"MissingFile", [](const SoundFolder& f) { return f.path("none.wav"); }},
        RefusalCase{"EmptyFile", [](const SoundFolder& f) { return f.writeBytes("e.wav", ""); }},
        RefusalCase{"TextNamedWav",
                    [](const SoundFolder& f) {
                        return f.writeBytes("t.wav", "Summer 2001, the lake.\nAll of us.\n");
                    }},
        RefusalCase{"WavCutInsideItsHeader",
                    [](const SoundFolder& f) {
                        return f.writeBytes("h.wav", wavBytes(f).substr(0, 30));
                    }},
        RefusalCase{"WavHeaderWithoutData",
                    [](const SoundFolder& f) {
                        return f.writeBytes("d.wav", wavBytes(f).substr(0, 44));
                    }},
        RefusalCase{"Folder", [](const SoundFolder& f) { return f.path(""); }},
        RefusalCase{"NamedPipe",
                    [](const SoundFolder& f) {
                        ::mkfifo(f.path("p.wav").c_str(), 0600);
                        return f.path("p.wav");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
