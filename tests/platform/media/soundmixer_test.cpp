// The mixer and its sources, offline: no device. Tones go in, the mix is measured.
#include "platform/media/soundmixer.h"
#include "signalmeasures.h"
#include "soundfiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace slidora {
namespace {

using test::channelOf;
using test::largestStep;
using test::peakOf;
using test::toneLevel;
using test::zeroCrossingHz;

/// A sine of `hz` on every channel, `frames` long.
class ToneSource : public SoundSource {
public:
    ToneSource(int rate, int channels, double hz, double amplitude, std::size_t frames)
        : mRate(rate), mChannels(channels), mHz(hz), mAmplitude(amplitude), mFrames(frames) {}
    int sampleRate() const override { return mRate; }
    int channels() const override { return mChannels; }
    std::size_t read(float* out, std::size_t frames) override {
        const std::size_t n = std::min(frames, mFrames - mDone);
        for (std::size_t i = 0; i < n; ++i, ++mDone)
            for (int c = 0; c < mChannels; ++c)
                out[i * std::size_t(mChannels) + std::size_t(c)] =
                    float(mAmplitude * std::sin(2 * M_PI * mHz * double(mDone) / mRate));
        return n;
    }

private:
    int mRate, mChannels;
    double mHz, mAmplitude;
    std::size_t mFrames, mDone = 0;
};

std::unique_ptr<SoundSource> tone(int rate, int channels, double hz, double amplitude, double seconds) {
    return std::make_unique<ToneSource>(rate, channels, hz, amplitude, std::size_t(seconds * rate));
}

std::vector<float> render(SoundMixer& mixer, double seconds) {
    std::vector<float> out(std::size_t(seconds * mixer.sampleRate()) * std::size_t(mixer.channels()));
    // Pulled in uneven pieces, as a device and a renderer do.
    std::size_t done = 0, piece = 300;
    const std::size_t frames = out.size() / std::size_t(mixer.channels());
    while (done < frames) {
        const std::size_t n = std::min(piece, frames - done);
        mixer.pull(out.data() + done * std::size_t(mixer.channels()), n);
        done += n;
        piece = piece == 300 ? 1024 : 300;
    }
    return out;
}

/// The level of `hz` on channel 0 over [fromS, fromS + 0.1 s).
double levelAt(const std::vector<float>& mix, const SoundMixer& mixer, double hz, double fromS) {
    const auto first = std::size_t(fromS * mixer.sampleRate());
    return toneLevel(channelOf(mix, mixer.channels(), 0, first, std::size_t(0.1 * mixer.sampleRate())),
                     hz, mixer.sampleRate());
}

struct ConversionCase {
    int inRate, inChannels, outRate, outChannels;
    double hz;
};

void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.inRate << " Hz × " << c.inChannels << " → " << c.outRate << " Hz × " << c.outChannels
        << ", " << c.hz << " Hz tone";
}

class MixerConversion : public testing::TestWithParam<ConversionCase> {};

// A pure tone through the converter keeps its frequency and its level, on every output
// channel, for its whole length, and shows no step a click would make.
TEST_P(MixerConversion, keepsPitchLevelAndLengthWithoutClicks) {
    const ConversionCase c = GetParam();
    SoundMixer mixer(c.outRate, c.outChannels);
    mixer.add(tone(c.inRate, c.inChannels, c.hz, 0.5, 1.0), {});
    const std::vector<float> mix = render(mixer, 1.2);
    for (int channel = 0; channel < c.outChannels; ++channel) {
        const auto middle = channelOf(mix, c.outChannels, channel, std::size_t(0.1 * c.outRate),
                                      std::size_t(0.8 * c.outRate));
        EXPECT_NEAR(zeroCrossingHz(middle, c.outRate), c.hz, c.hz * 0.002) << "channel " << channel;
        EXPECT_NEAR(toneLevel(middle, c.hz, c.outRate), 0.5, 0.01) << "channel " << channel;
        const double toneStep = 2 * M_PI * c.hz * 0.5 / c.outRate;
        EXPECT_LT(largestStep(middle), toneStep * 1.05) << "channel " << channel;
    }
    // The sound lasts its second, converted: sound just before it, silence just after.
    const auto all = channelOf(mix, c.outChannels, 0);
    const auto end = std::size_t(c.outRate);
    EXPECT_GT(peakOf({all.begin() + long(end) - c.outRate / 100, all.begin() + long(end) - 10}), 0.3);
    EXPECT_LT(peakOf({all.begin() + long(end) + 10, all.end()}), 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, MixerConversion,
    testing::Values(ConversionCase{22050, 1, 48000, 2, 440}, ConversionCase{48000, 2, 48000, 2, 1000},
                    ConversionCase{44100, 2, 48000, 2, 3000}, ConversionCase{48000, 2, 22050, 1, 220},
                    ConversionCase{8000, 1, 44100, 2, 1200}));

// The music sinks by its duckDb, over about 200 ms, while a slide's sound plays, and comes
// back after; the slide's sound itself is not lowered.
TEST(SoundMixer, ducksMusicWhileASlideSoundPlays) {
    SoundMixer mixer(48000, 2);
    mixer.add(tone(48000, 2, 300, 0.3, 4.0), {.duckDb = 12.0});
    mixer.add(tone(22050, 1, 1700, 0.3, 1.0), {.startFrame = 48000, .ducksOthers = true});
    const std::vector<float> mix = render(mixer, 4.0);
    const double before = levelAt(mix, mixer, 300, 0.5);
    const double during = levelAt(mix, mixer, 300, 1.5);
    const double after = levelAt(mix, mixer, 300, 2.5);
    EXPECT_NEAR(before, 0.3, 0.005);
    EXPECT_NEAR(20 * std::log10(during / before), -12.0, 0.2);
    EXPECT_NEAR(after, before, 0.005);
    EXPECT_NEAR(levelAt(mix, mixer, 1700, 1.5), 0.3, 0.01);
    // Ramped: half way down 100 ms in (a 20 ms window around it), not at once.
    const double rampMiddle =
        toneLevel(channelOf(mix, 2, 0, 48000 + 4320, 960), 300, 48000);
    EXPECT_GT(rampMiddle, 0.3 * gainFromDb(-12.0) + 0.05);
    EXPECT_LT(rampMiddle, 0.3 - 0.05);
    EXPECT_LT(largestStep(channelOf(mix, 2, 0)), 2 * M_PI * (300 + 1700) * 0.3 / 48000 * 1.1);
}

// Fades take their set lengths: a linear rise over fadeIn, a linear fall over the fade-out,
// silence after.
TEST(SoundMixer, fadesInAndOutOverTheirLengths) {
    SoundMixer mixer(48000, 1);
    const auto voice = mixer.add(tone(48000, 1, 500, 0.4, 10.0), {.fadeInFrames = 48000});
    mixer.fadeOut(voice, 2 * 48000, 24000);
    const std::vector<float> mix = render(mixer, 3.0);
    const auto levelAround = [&](double s) {
        return toneLevel(channelOf(mix, 1, 0, std::size_t((s - 0.01) * 48000), 960), 500, 48000);
    };
    EXPECT_NEAR(levelAround(0.25), 0.1, 0.01);
    EXPECT_NEAR(levelAround(0.5), 0.2, 0.01);
    EXPECT_NEAR(levelAround(1.5), 0.4, 0.01);
    EXPECT_NEAR(levelAround(2.25), 0.2, 0.01);
    EXPECT_LT(peakOf(channelOf(mix, 1, 0, 2 * 48000 + 24000)), 1e-6);
    EXPECT_GT(peakOf(channelOf(mix, 1, 0, 2 * 48000 + 24000 - 2400, 2400)), 0.0);
    EXPECT_FALSE(mixer.isSounding(voice));
}

// Many loud voices at once: the limiter keeps every sample under the ceiling.
TEST(SoundMixer, limiterKeepsTheSumFromClipping) {
    SoundMixer mixer(44100, 2);
    for (int i = 0; i < 4; ++i) mixer.add(tone(44100, 2, 220, 0.9, 1.0), {});
    const std::vector<float> mix = render(mixer, 1.0);
    EXPECT_LE(peakOf(mix), SoundMixer::Ceiling);
    EXPECT_GT(peakOf(mix), 0.9);
}

// A voice scheduled ahead sounds from its frame exactly; a volume change is ramped.
TEST(SoundMixer, startsAVoiceAtItsFrameAndRampsGainChanges) {
    SoundMixer mixer(48000, 1);
    const auto voice = mixer.add(tone(48000, 1, 1000, 0.5, 2.0), {.startFrame = 12345});
    std::vector<float> mix = render(mixer, 0.5);
    const auto samples = channelOf(mix, 1, 0);
    EXPECT_EQ(peakOf({samples.begin(), samples.begin() + 12346}), 0.0); // sin(0) is 0 too
    EXPECT_GT(peakOf({samples.begin() + 12346, samples.begin() + 12400}), 0.0);
    mixer.setGain(voice, 0.5);
    const std::vector<float> after = render(mixer, 0.5);
    EXPECT_NEAR(levelAt(after, mixer, 1000, 0.3), 0.25, 0.005);
    // The change falls where the tone is far from zero; ramped, it makes no step.
    mix.insert(mix.end(), after.begin(), after.end());
    EXPECT_GT(std::abs(mix[24000]), 0.4);
    EXPECT_LT(largestStep(mix), 2 * M_PI * 1000 * 0.5 / 48000 * 1.05);
}

// Tracks play one after another at the output's rate, round again after the last; a track
// that cannot be read is skipped and named, and a list with nothing playable ends.
TEST(PlaylistSource, playsTracksInTurnAndSkipsUnreadableOnes) {
    test::SoundFolder folder;
    const auto first = folder.writeSine("a.wav", 22050, 1, 500, 440, 0.5);
    const auto second = folder.writeSine("b.wav", 48000, 2, 250, 880, 0.5);
    std::vector<std::string> skipped;
    PlaylistSource playlist({first, folder.path("missing.wav"), second}, 48000, 2,
                            [&](const std::filesystem::path& file, const std::string&) {
                                skipped.push_back(file.filename().string());
                            });
    std::vector<float> out(48000 * 2 * 2);
    ASSERT_EQ(playlist.read(out.data(), 48000 * 2), 48000u * 2);
    EXPECT_NEAR(toneLevel(channelOf(out, 2, 1, 2400, 19200), 440, 48000), 0.5, 0.01);
    EXPECT_NEAR(toneLevel(channelOf(out, 2, 1, 24000 + 1200, 9600), 880, 48000), 0.5, 0.01);
    EXPECT_NEAR(toneLevel(channelOf(out, 2, 1, 36000 + 2400, 19200), 440, 48000), 0.5, 0.01);
    EXPECT_EQ(skipped, (std::vector<std::string>{"missing.wav", "missing.wav"}));

    PlaylistSource nothing({folder.path("gone.wav"), folder.writeBytes("junk.wav", "not sound")},
                           48000, 2);
    EXPECT_EQ(nothing.read(out.data(), 1000), 0u);
}

} // namespace
} // namespace slidora
