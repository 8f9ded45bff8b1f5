// The show's whole sound rendered offline: music and slide sounds on the timeline, measured
// in the written WAV. Sounds are made in the test with libsndfile.
#include "slideshow/soundtrack/musicfit.h"
#include "slideshow/soundtrack/soundtrackfile.h"

#include "tests/platform/media/signalmeasures.h"
#include "tests/platform/media/soundfiles.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>

namespace slidora {
namespace {

using test::channelOf;
using test::largestStep;
using test::toneLevel;
using test::zeroCrossingHz;

constexpr int Rate = 48000;
constexpr double MusicHz = 300, VoiceHz = 1700, Level = 0.3;

struct Wav {
    int rate = 0, channels = 0;
    std::vector<float> frames;
    std::size_t frameCount() const { return frames.size() / std::size_t(std::max(1, channels)); }
    /// The level of `hz` on the left channel over 100 ms from `seconds`.
    double levelAt(double hz, double seconds) const {
        return toneLevel(channelOf(frames, channels, 0, std::size_t(seconds * rate), rate / 10), hz, rate);
    }
};

Wav readWav(const std::filesystem::path& file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    Wav wav;
    if (sound == nullptr) return wav;
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    wav.frames.resize(std::size_t(info.frames * info.channels));
    sf_readf_float(sound, wav.frames.data(), info.frames);
    sf_close(sound);
    return wav;
}

/// Three slides of 3 s; the second speaks for 2 s (22.05 kHz mono) over 4 s of 48 kHz stereo
/// music that fades in over 1 s and out over 2 s.
struct NarratedShow {
    test::SoundFolder folder;
    Timeline timeline;
    ShowSound sound;

    NarratedShow() {
        sound.music.tracks = {folder.writeSine("music.wav", 48000, 2, 4000, MusicHz, Level).string()};
        sound.music.fadeInMs = 1000;
        sound.music.fadeOutMs = 2000;
        sound.music.duckDb = 12;
        sound.slideSounds = {{}, folder.writeSine("voice.wav", 22050, 1, 2000, VoiceHz, Level), {}};
        std::vector<TimelineSlideInput> slides(3);
        for (auto& s : slides) s.delaySeconds = 3;
        timeline = Timeline(slides);
    }

    Wav render() {
        const auto out = folder.path("show.wav");
        const SoundtrackResult written = writeSoundtrack(out, timeline, sound);
        EXPECT_TRUE(written.ok) << written.message;
        EXPECT_TRUE(written.notes.empty());
        return readWav(out);
    }
};

TEST(Soundtrack, IsAsLongAsTheTimelineAtTheOutputRate) {
    NarratedShow show;
    const Wav wav = show.render();
    EXPECT_EQ(wav.rate, Rate);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.frameCount(), std::size_t(show.timeline.lengthMs() * Rate / 1000));
    EXPECT_EQ(show.timeline.lengthMs(), 9000);
}

// The 22.05 kHz narration alone comes out at 48 kHz on both channels with its pitch, its
// level, and no step a click would make.
TEST(Soundtrack, NarrationAtAnotherRateKeepsItsPitchWithoutClicks) {
    NarratedShow show;
    show.sound.music = {};
    const Wav wav = show.render();
    for (int channel = 0; channel < 2; ++channel) {
        const auto voice = channelOf(wav.frames, 2, channel, 3 * Rate + Rate / 10, Rate * 18 / 10);
        EXPECT_NEAR(zeroCrossingHz(voice, Rate), VoiceHz, VoiceHz * 0.001);
        EXPECT_NEAR(toneLevel(voice, VoiceHz, Rate), Level, 0.005);
    }
    // Across the whole file, starts and ends included: no step beyond the tone's own
    // (with room for 16-bit rounding).
    EXPECT_LT(largestStep(channelOf(wav.frames, 2, 0)), 2 * M_PI * VoiceHz * Level / Rate * 1.05 + 1e-4);
    EXPECT_LT(wav.levelAt(VoiceHz, 1.0), 1e-3);
    EXPECT_LT(wav.levelAt(VoiceHz, 5.2), 1e-3);
}

TEST(Soundtrack, MusicIsDuckedUnderTheNarrationAndComesBackAfter) {
    NarratedShow show;
    const Wav wav = show.render();
    const double before = wav.levelAt(MusicHz, 2.0);
    EXPECT_NEAR(before, Level, 0.005);
    EXPECT_NEAR(20 * std::log10(wav.levelAt(MusicHz, 3.5) / before), -12.0, 0.25);
    EXPECT_NEAR(20 * std::log10(wav.levelAt(MusicHz, 4.7) / before), -12.0, 0.25);
    EXPECT_NEAR(wav.levelAt(VoiceHz, 4.0), Level, 0.005);
    // Back after the narration's end at 5 s; at 6 s the 4-second track is playing again.
    EXPECT_NEAR(wav.levelAt(MusicHz, 5.3), Level, 0.005);
    EXPECT_NEAR(wav.levelAt(MusicHz, 6.0), Level, 0.005);
    EXPECT_LT(largestStep(channelOf(wav.frames, 2, 0)),
              2 * M_PI * (MusicHz + VoiceHz) * Level / Rate * 1.1);
}

TEST(Soundtrack, FadesHaveTheirSetLengths) {
    NarratedShow show;
    show.sound.slideSounds.clear();
    const Wav wav = show.render();
    const auto levelAround = [&](double s) {
        return toneLevel(channelOf(wav.frames, 2, 1, std::size_t((s - 0.01) * Rate), Rate / 50), MusicHz, Rate);
    };
    // In: 1 s from silence, linear. Out: the last 2 s, reaching silence at the end (9 s).
    EXPECT_NEAR(levelAround(0.5), Level / 2, 0.01);
    EXPECT_NEAR(levelAround(0.98), Level, 0.015);
    EXPECT_NEAR(levelAround(1.5), Level, 0.005);
    EXPECT_NEAR(levelAround(6.9), Level, 0.005);
    EXPECT_NEAR(levelAround(8.0), Level / 2, 0.01);
    EXPECT_NEAR(levelAround(8.5), Level / 4, 0.01);
    EXPECT_LT(levelAround(8.98), 0.01);
}

// A track that is missing is left out with its name; the other still plays.
TEST(Soundtrack, MissingTrackIsLeftOutWithANote) {
    NarratedShow show;
    show.sound.music.tracks.insert(show.sound.music.tracks.begin(), show.folder.path("gone.ogg").string());
    const auto out = show.folder.path("show.wav");
    const SoundtrackResult written = writeSoundtrack(out, show.timeline, show.sound);
    ASSERT_TRUE(written.ok);
    ASSERT_EQ(written.notes.size(), 1u);
    EXPECT_NE(written.notes[0].find("gone.ogg"), std::string::npos);
    EXPECT_NEAR(readWav(out).levelAt(MusicHz, 2.0), Level, 0.005);
}

TEST(Soundtrack, UnwritableTargetLeavesNoFile) {
    NarratedShow show;
    const auto out = show.folder.path("no/such/folder/show.wav");
    const SoundtrackResult written = writeSoundtrack(out, show.timeline, show.sound);
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(written.message.empty());
    EXPECT_FALSE(std::filesystem::exists(out.parent_path()));
}

struct FitCase {
    const char* name;
    std::vector<int> delays;
    std::vector<std::int64_t> heldSoundMs; ///< 0: the slide does not hold
    std::int64_t musicMs;
    std::vector<int> expected;
    bool fits;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitToMusic : public testing::TestWithParam<FitCase> {};

// Free slides share the music's length in whole seconds, the longer shares first; held
// slides keep their time; the show then ends with the music (within half a second).
TEST_P(FitToMusic, SpreadsTheFreeSlidesOverTheMusic) {
    const FitCase& c = GetParam();
    std::vector<TimelineSlideInput> slides(c.delays.size());
    for (std::size_t i = 0; i < slides.size(); ++i) {
        slides[i].delaySeconds = c.delays[i];
        slides[i].holdForAudio = c.heldSoundMs[i] > 0;
        slides[i].soundMs = c.heldSoundMs[i];
    }
    const MusicFit fit = fitToMusic(slides, c.musicMs);
    EXPECT_EQ(fit.delaySeconds, c.expected);
    EXPECT_EQ(fit.fits, c.fits);
    if (c.fits) {
        EXPECT_LE(std::abs(fit.lengthMs - c.musicMs), 500);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Soundtrack, FitToMusic,
    testing::Values(FitCase{"EvenShares", {5, 5, 5}, {0, 0, 0}, 30000, {10, 10, 10}, true},
                    FitCase{"LongerSharesFirst", {5, 5, 5}, {0, 0, 0}, 31600, {11, 11, 10}, true},
                    FitCase{"HeldSlideKeepsItsSoundsTime", {5, 2, 5}, {0, 7000, 0}, 27000, {10, 2, 10}, true},
                    FitCase{"MusicTooShort", {5, 5}, {0, 0}, 800, {1, 1}, false},
                    FitCase{"MusicTooLong", {5}, {0}, 400000, {255}, false},
                    FitCase{"OnlyHeldSlides", {2}, {4000}, 60000, {2}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace slidora
