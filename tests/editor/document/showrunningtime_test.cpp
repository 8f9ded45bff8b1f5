// The show's running time: delays at normal speed, held sounds that outlast their delay, and
// every edit of the show followed.
#include "editor/document/showdocument.h"
#include "editor/document/showrunningtime.h"
#include "soundfiles.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sndfile.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace slidora {
namespace {

// The delay is in whole seconds, while the sound's length is in milliseconds.
struct SlideCase {
    int delay;
    bool hold;
    qint64 soundMs; ///< -1: no sound; -2: a sound named that does not exist
};

struct RunningCase {
    const char* name;
    std::vector<SlideCase> slides;
    qint64 expectedMs;
};

class ShowRunningTimeTest : public ::testing::TestWithParam<RunningCase> {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    /// A slide whose sound file exists (its bytes do not matter: `lengths` measures it).
    TSlideRecord slide(const SlideCase& c, int index) {
        // Three cases: -1 leaves the name empty, -2 names a file that is never made, and 0 or more
        // makes an empty file and notes its length. The index keeps the names apart.
        std::string sound;
        if (c.soundMs != -1) sound = dir.filePath(QString("s%1.wav").arg(index)).toStdString();
        if (c.soundMs >= 0) {
            QFile file(QString::fromStdString(sound));
            // An ASSERT would not compile here, because it returns without a value and this
            // function returns a record.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            lengths[sound] = c.soundMs;
        }
        TSlideRecord r = newSlideRecord("/p.jpg", {std::uint8_t(c.delay), c.hold, false});
        r.AudioFile.assign(sound);
        return r;
    }

    // Stands in for reading real sounds: it looks the length up under the same path text that
    // slide() stored, and counts its calls so that a test can see repeated measuring.
    ShowRunningTime::SoundLength measure() {
        return [this](const std::filesystem::path& file) {
            ++measured;
            return lengths[file.string()];
        };
    }

    QTemporaryDir dir;
    std::map<std::string, qint64> lengths;
    int measured = 0;
};

TEST_P(ShowRunningTimeTest, IsTheShowOnceThroughAtNormalSpeed) {
    std::vector<TSlideRecord> records;
    for (const SlideCase& c : GetParam().slides) records.push_back(slide(c, int(records.size())));
    ShowDocument document;
    document.reset(records);
    // Made after the show is filled, so the time must be worked out from the slides already there,
    // not only from later signals.
    const ShowRunningTime time(document, measure());
    EXPECT_EQ(time.ms(), GetParam().expectedMs);
}

// A held slide lasts as long as the longer of its delay and its sound: 4500 over 2000, plus 5000,
// is 9500. A sound that is not held, or whose file is missing, leaves the delay alone.
INSTANTIATE_TEST_SUITE_P(
    Shows, ShowRunningTimeTest,
    ::testing::Values(
        RunningCase{"Empty", {}, 0},
        RunningCase{"Delays", {{5, false, -1}, {3, false, -1}, {0, false, -1}}, 8000},
        RunningCase{"HeldLongerSound", {{2, true, 4500}, {5, false, -1}}, 9500},
        RunningCase{"HeldShorterSound", {{5, true, 1200}}, 5000},
        RunningCase{"SoundNotHeld", {{2, false, 9000}}, 2000},
        RunningCase{"HeldMissingSound", {{3, true, -2}}, 3000}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST_F may use this parameterised fixture as long as its body does not call GetParam().
TEST_F(ShowRunningTimeTest, FollowsEveryEditAndMeasuresEachSoundOnce) {
    ShowDocument document;
    ShowRunningTime time(document, measure());
    QSignalSpy changes(&time, &ShowRunningTime::changed);
    const TSlideRecord held = slide({2, true, 7000}, 0);
    ASSERT_TRUE(document.insert(0, held, {}));
    ASSERT_TRUE(document.insert(1, slide({4, false, -1}, 1), {}));
    EXPECT_EQ(time.ms(), 11000);
    // The same record and so the same sound file a second time: 7000 + 4000 + 7000 = 18000, with
    // the length taken from the first measurement.
    ASSERT_TRUE(document.insert(2, held, {}));
    EXPECT_EQ(time.ms(), 18000);
    EXPECT_EQ(measured, 1) << "a sound already measured is not read again";

    document.applyDefaults({10, false, false});
    // The defaults also turn holding off, so the 7000 ms sounds no longer count: three slides of
    // 10 seconds each.
    EXPECT_EQ(time.ms(), 30000) << "no slide holds for its sound any more";
    document.undo();
    EXPECT_EQ(time.ms(), 18000);
    document.remove(0);
    // One held slide is left beside the plain one: 4000 + 7000.
    EXPECT_EQ(time.ms(), 11000);
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().at(0).toLongLong(), 11000);
    document.reset({});
    EXPECT_EQ(time.ms(), 0);
}

// Uses the default way of measuring, without the fixture's made-up lengths, on a tone written to
// disk.
TEST(ShowRunningTime, MeasuresARealSoundAsTheViewerPlaysIt) {
    test::SoundFolder sounds;
    const std::filesystem::path wav =
        sounds.writeTone("narration.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 6250);
    ASSERT_FALSE(wav.empty());
    TSlideRecord r = newSlideRecord("/p.jpg", {3, true, false});
    r.AudioFile.assign(wav.string());
    ShowDocument document;
    document.reset(std::vector{r, newSlideRecord("/q.jpg", {4, true, false})});
    // The tone of 6250 ms outlasts its delay of 3000. The second slide is held too but has no
    // sound, so its delay of 4000 counts.
    EXPECT_EQ(ShowRunningTime(document).ms(), 6250 + 4000);
}

struct TextCase {
    qint64 ms;
    const char* text;
};

class RunningTimeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RunningTimeText, ReadsInMinutesAndSeconds) {
    EXPECT_EQ(runningTimeText(GetParam().ms).toStdString(), GetParam().text);
}

// The time is rounded to the nearest second before it is split, so 59500 ms becomes 60 seconds and
// reads 1:00, not 0:60. Hours appear from 3600 seconds on, and the minutes then take two digits:
// 3725 seconds is 1:02:05.
INSTANTIATE_TEST_SUITE_P(Times, RunningTimeText,
                         ::testing::Values(TextCase{0, "Running time: 0:00"},
                                           TextCase{59499, "Running time: 0:59"},
                                           TextCase{59500, "Running time: 1:00"},
                                           TextCase{754000, "Running time: 12:34"},
                                           TextCase{3600000, "Running time: 1:00:00"},
                                           TextCase{3725000, "Running time: 1:02:05"}));

} // namespace
} // namespace slidora
