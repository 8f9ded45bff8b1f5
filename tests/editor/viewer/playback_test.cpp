// The playback machine driven by a test clock: slide times, the end of the show, holding for
// a sound, and interrupts in every phase. No window and no real waiting.
#include "slideshow/playback/playback.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace slidora {
namespace {

// The slide list is public, so a test can shrink or clear it while a Playback is using it. slide()
// reads through at(), so an index left over from a longer show throws and fails the test instead
// of reading beyond the vector.
class FakeShow : public PlaybackShow {
public:
    std::vector<PlaybackSlide> slides;
    int slideCount() const override { return int(slides.size()); }
    PlaybackSlide slide(int index) const override { return slides.at(std::size_t(index)); }
};

/// A sound whose position follows the test's clock while it plays.
class FakeSound : public PlaybackSound {
public:
    // Keeps a reference to the clock, not a copy, so the position moves on whenever the test sets
    // the time. The clock variable must outlive the sound.
    explicit FakeSound(const std::int32_t& now) : mNow(now) {}
    std::map<std::string, std::int64_t> lengths; ///< the files that open, with their lengths
    std::vector<std::string> log;

    bool open(const std::filesystem::path& file) override {
        // Opening ends the previous sound without a "stop" entry, and does so even when the new
        // file fails. A "stop" in the log therefore comes only from a call to stop().
        mPlaying = false;
        const auto found = lengths.find(file.string());
        // A file missing from the map gets length 0, which play() takes as nothing being open.
        mLength = found == lengths.end() ? 0 : found->second;
        mPosition = 0;
        log.push_back("open " + file.string() + (found == lengths.end() ? " failed" : ""));
        return found != lengths.end();
    }
    bool play() override {
        if (mLength == 0) return false;
        mPlaying = true;
        // The start is set back by the position already played, so play() resumes after stop(). A
        // sound stopped at 300 and played again at 1000 gets the start 700, and positionMs() gives
        // 300 at that moment.
        mStartedAt = mNow - std::int32_t(mPosition);
        log.push_back("play");
        return true;
    }
    void stop() override {
        // The position must be read before the flag falls: once mPlaying is false, positionMs()
        // returns the stored mPosition, which would still be the old one.
        mPosition = positionMs();
        mPlaying = false;
        log.push_back("stop");
    }
    std::int64_t lengthMs() const override { return mLength; }
    std::int64_t positionMs() const override {
        // Capped at the length, so a sound left running stays at its end.
        return mPlaying ? std::min<std::int64_t>(mLength, std::int64_t(mNow) - mStartedAt) : mPosition;
    }
    // mPlaying stays true after the sound has run out, so the position decides. The comparison is
    // strict: a sound of 5000 ms started at 0 no longer plays at tick 5000.
    bool isPlaying() const override { return mPlaying && positionMs() < mLength; }

private:
    const std::int32_t& mNow;
    std::int64_t mLength = 0, mPosition = 0;
    std::int32_t mStartedAt = 0;
    bool mPlaying = false;
};

// The parameters put the sound before the hold flag so that most tests can leave the flag out; the
// braces follow the order of PlaybackSlide's fields, where hold comes first.
PlaybackSlide slide(int delay, std::string sound = {}, bool hold = false) {
    return {delay, hold, sound};
}

// One drawing: the slide's index and the tick at which it was asked for. Comparing whole lists of
// these checks order, times and unwanted redraws together.
struct Shown {
    int slide;
    std::int32_t at;
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a readable value when a
// comparison fails.
void PrintTo(const Shown& s, std::ostream* os) { *os << "slide " << s.slide << " at " << s.at; }

/// A driver as the windows have one: draws what the machine asks for, reports the end of
/// drawing, and moves the clock from one due time to the next.
class PlaybackRig {
public:
    explicit PlaybackRig(std::vector<PlaybackSlide> slides, PlaybackRules rules = {},
                         std::int32_t start = 0)
        : now(start) {
        show.slides = std::move(slides);
        playback = std::make_unique<Playback>(show, sound, rules);
    }

    void drive() {
        // Taking a request also clears it, which is what ends the loop. It loops because reporting
        // a slide as shown may bring up the next request at the same tick.
        while (auto index = playback->takeDisplayRequest()) {
            shown.push_back({*index, now});
            // Only a slide drawn during playback is reported back. A step in a stopped show is
            // drawn as well, but its phase is not Showing, so no slide time starts.
            if (playback->phase() == PlaybackPhase::Showing) playback->slideShown(now);
        }
    }
    /// Lets time pass up to `until`, waking the machine at each due time on the way.
    void runUntil(std::int32_t until) {
        // Draws what play() or a step has left waiting while the clock still has its old value;
        // otherwise that slide would be recorded, and timed, from a later tick.
        drive();
        for (int steps = 0; auto due = playback->nextDue(); ++steps) {
            // Due times after the target stay pending, so a test can call this again and carry on
            // from there.
            if (!tickReached(until, *due)) break;
            // A show whose slides take no time keeps the clock where it is and never gets past the
            // target. This bound turns such an endless loop into a test failure.
            if (steps == 100000) {
                ADD_FAILURE() << "the show never waits";
                break;
            }
            // The clock moves before the machine is woken, because the fake sound works out its
            // position from the same variable.
            now = *due;
            playback->tick(now);
            drive();
        }
        // A wake before the next due time (a timer may fire early) must change nothing: the
        // machine compares the ticks itself, across their wrap too.
        now = until;
        playback->tick(now);
        drive();
    }
    void runFor(std::int32_t ms) {
        // Added as unsigned, since signed overflow is undefined in C++ and the wrap test goes past
        // the largest tick on purpose.
        runUntil(static_cast<std::int32_t>(static_cast<std::uint32_t>(now) + static_cast<std::uint32_t>(ms)));
    }

    std::int32_t now;
    FakeShow show;
    FakeSound sound{now};
    // Declared after the show and the sound it is given, so it is destroyed before them.
    std::unique_ptr<Playback> playback;
    std::vector<Shown> shown;
};

// The expected times fit delay * (20 - speed) * 100 ms with the speed held to 0..20. Speed 15 and
// delay 3 give 3 * 5 * 100 = 1500; speed -4 counts as 0 and gives 2000 for delay 1; speed 99
// counts as 20 and gives 0.
struct SlideTimeCase {
    int speed;
    int delay;
    std::int32_t stays;
};

class SlideTime : public testing::TestWithParam<SlideTimeCase> {};

TEST_P(SlideTime, NextSlideFollowsAfterDelayScaledBySpeed) {
    const SlideTimeCase c = GetParam();
    PlaybackRig rig({slide(c.delay), slide(c.delay)}, {.loop = false});
    rig.playback->setSpeed(c.speed, 0);
    rig.playback->play();
    // With a time of 0 both slides appear at tick 0, so there is no earlier moment to check.
    if (c.stays > 0) {
        rig.runUntil(c.stays - 1);
        EXPECT_EQ(rig.shown, (std::vector<Shown>{{0, 0}})) << "too early";
    }
    rig.runUntil(c.stays);
    ASSERT_GE(rig.shown.size(), 2u);
    EXPECT_EQ(rig.shown[1], (Shown{1, c.stays}));
    EXPECT_EQ(Playback::slideTimeMs(c.speed, c.delay), c.stays);
}

INSTANTIATE_TEST_SUITE_P(Playback, SlideTime,
                         testing::Values(SlideTimeCase{10, 5, 5000}, SlideTimeCase{0, 5, 10000},
                                         SlideTimeCase{20, 5, 0}, SlideTimeCase{10, 0, 0},
                                         SlideTimeCase{15, 3, 1500}, SlideTimeCase{-4, 1, 2000},
                                         SlideTimeCase{99, 9, 0}),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so the speed is shifted by
                             // 100: -4 becomes 96.
                             return "speed" + std::to_string(info.param.speed + 100) + "delay" +
                                    std::to_string(info.param.delay);
                         });

TEST(Playback, AtFullSpeedEachSlideFollowsAsSoonAsItIsDrawnAndTheShowEnds) {
    // Looping is off because a looping show at this speed would go round for ever at tick 0.
    PlaybackRig rig({slide(5), slide(5), slide(5)}, {.loop = false});
    rig.playback->setSpeed(20, 0);
    rig.playback->play();
    rig.runUntil(0);
    EXPECT_EQ(rig.shown, (std::vector<Shown>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_FALSE(rig.playback->isPlaying());
    EXPECT_EQ(rig.playback->currentSlide(), 2);
}

TEST(Playback, ShowWithoutLoopEndsOnItsLastSlideWithItsSoundStopped) {
    PlaybackRig rig({slide(1), slide(1, "last.wav")}, {.loop = false});
    rig.sound.lengths["last.wav"] = 60000;
    rig.playback->play();
    rig.runUntil(1999);
    EXPECT_TRUE(rig.playback->isPlaying());
    // Slide 1 appears at 1000 and its second ends at 2000. Its sound is 60 s long but not held, so
    // it is cut off there.
    rig.runUntil(2000);
    EXPECT_FALSE(rig.playback->isPlaying());
    EXPECT_EQ(rig.playback->phase(), PlaybackPhase::Stopped);
    EXPECT_EQ(rig.playback->currentSlide(), 1);
    EXPECT_EQ(rig.sound.log, (std::vector<std::string>{"open last.wav", "play", "stop"}));
    EXPECT_FALSE(rig.sound.isPlaying());
    rig.runUntil(10000);
    EXPECT_EQ(rig.shown, (std::vector<Shown>{{0, 0}, {1, 1000}})) << "the last slide stays";

    // Play again starts from the slide on display.
    rig.playback->play();
    rig.drive();
    EXPECT_EQ(rig.shown.back(), (Shown{1, 10000}));
}

TEST(Playback, LoopingShowGoesBackToTheFirstSlide) {
    PlaybackRig rig({slide(1), slide(1)}, {.loop = true});
    rig.playback->play();
    rig.runUntil(4000);
    EXPECT_EQ(rig.shown, (std::vector<Shown>{{0, 0}, {1, 1000}, {0, 2000}, {1, 3000}, {0, 4000}}));
    EXPECT_TRUE(rig.playback->isPlaying());
}

struct HoldCase {
    const char* name;
    std::int64_t soundLength;
    bool hold;
    std::int32_t nextSlideAt;
};

class HoldForSound : public testing::TestWithParam<HoldCase> {};

// A held 8000 ms sound outlasts the 5000 ms slide and sets the change at 8000; a held 3000 ms
// sound is over by then and adds nothing. Without the flag the length does not matter.
TEST_P(HoldForSound, SlideStaysForTheLongerOfItsTimeAndItsHeldSound) {
    const HoldCase c = GetParam();
    PlaybackRig rig({slide(5, "a.wav", c.hold), slide(5)});
    rig.sound.lengths["a.wav"] = c.soundLength;
    rig.playback->play();
    rig.runUntil(c.nextSlideAt - 1);
    EXPECT_EQ(rig.shown.size(), 1u);
    rig.runUntil(c.nextSlideAt);
    ASSERT_EQ(rig.shown.size(), 2u);
    EXPECT_EQ(rig.shown[1], (Shown{1, c.nextSlideAt}));
}

INSTANTIATE_TEST_SUITE_P(Playback, HoldForSound,
                         testing::Values(HoldCase{"LongerSoundHeld", 8000, true, 8000},
                                         HoldCase{"ShorterSoundHeld", 3000, true, 5000},
                                         HoldCase{"LongerSoundNotHeld", 8000, false, 5000},
                                         HoldCase{"SoundAsLongAsTheDelay", 5000, true, 5000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Playback, SoundWithoutHoldRunsOnIntoTheFollowingSlides) {
    PlaybackRig rig({slide(1, "long.wav"), slide(1), slide(1), slide(1, "next.wav")});
    rig.sound.lengths = {{"long.wav", 10000}, {"next.wav", 500}};
    rig.playback->play();
    rig.runUntil(2500);
    EXPECT_EQ(rig.playback->currentSlide(), 2);
    EXPECT_TRUE(rig.sound.isPlaying());
    // The sound started with slide 0 at tick 0, so its position equals the clock although two
    // slides have followed.
    EXPECT_EQ(rig.sound.positionMs(), 2500);
    rig.runUntil(3000);
    EXPECT_EQ(rig.sound.log, (std::vector<std::string>{"open long.wav", "play", "open next.wav", "play"}))
        << "only the next sound closes it";
}

TEST(Playback, FailedSoundGivesNoHold) {
    PlaybackRig rig({slide(2, "broken.wav", true), slide(2)});
    rig.playback->play();
    // The file has no length in the map, so open() fails. The hold flag is set, yet the slide
    // leaves after its plain 2000 ms.
    rig.runUntil(2000);
    EXPECT_EQ(rig.shown.back(), (Shown{1, 2000}));
}

TEST(Playback, NextAndPreviousDuringPlaybackShowTheSlideAtOnceWithItsSoundAndFullTime) {
    PlaybackRig rig({slide(5), slide(5), slide(5, "c.wav")});
    rig.sound.lengths["c.wav"] = 1000;
    rig.playback->play();
    rig.runUntil(1200);
    rig.playback->next();
    rig.drive();
    EXPECT_EQ(rig.shown.back(), (Shown{1, 1200}));
    rig.runUntil(3000);
    rig.playback->next();
    rig.drive();
    EXPECT_EQ(rig.shown.back(), (Shown{2, 3000}));
    EXPECT_EQ(rig.sound.log.back(), "play");
    // Slide 2 came up at 3000, so it is due at 3000 + 5000. Previous at 4000 has to replace this
    // due time: slide 1 then runs until 9000, where a leftover 8000 would change slides too early.
    EXPECT_EQ(rig.playback->nextDue(), 8000);
    rig.runUntil(4000);
    rig.playback->previous();
    rig.drive();
    EXPECT_EQ(rig.shown.back(), (Shown{1, 4000}));
    rig.runUntil(9000);
    EXPECT_EQ(rig.shown.back(), (Shown{2, 9000})) << "the full time counts from Previous";
    EXPECT_TRUE(rig.playback->isPlaying());
}

struct EdgeStepCase {
    const char* name;
    int from;
    bool forward;
    bool playing;
};

class StepAtTheEnds : public testing::TestWithParam<EdgeStepCase> {};

TEST_P(StepAtTheEnds, KeepsTheSlideAndShowsItAgain) {
    const EdgeStepCase c = GetParam();
    PlaybackRig rig({slide(5), slide(5), slide(5)});
    // Must come before play(), since a selection is ignored during playback; play() then starts
    // from this slide.
    rig.playback->select(c.from);
    if (c.playing) rig.playback->play();
    rig.runUntil(2000);
    // Forgets the drawings so far, so the list below holds only what the step itself asked for.
    rig.shown.clear();
    c.forward ? rig.playback->next() : rig.playback->previous();
    rig.drive();
    EXPECT_EQ(rig.playback->currentSlide(), c.from);
    EXPECT_EQ(rig.shown, (std::vector<Shown>{{c.from, 2000}}));
    if (c.playing) EXPECT_EQ(rig.playback->nextDue(), 7000) << "the slide starts its time again";
    else EXPECT_FALSE(rig.playback->nextDue());
}

INSTANTIATE_TEST_SUITE_P(Playback, StepAtTheEnds,
                         testing::Values(EdgeStepCase{"NextOnLastStopped", 2, true, false},
                                         EdgeStepCase{"PreviousOnFirstStopped", 0, false, false},
                                         EdgeStepCase{"NextOnLastPlaying", 2, true, true},
                                         EdgeStepCase{"PreviousOnFirstPlaying", 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Playback, StopDuringTheHoldEndsPlaybackAtOnce) {
    PlaybackRig rig({slide(1, "a.wav", true), slide(1)});
    rig.sound.lengths["a.wav"] = 9000;
    rig.playback->play();
    rig.runUntil(1500);
    // The slide's own second ended at 1000 and the sound runs until 9000, so at 1500 only the
    // sound keeps the slide up.
    ASSERT_EQ(rig.playback->phase(), PlaybackPhase::Holding);
    rig.playback->stop();
    EXPECT_EQ(rig.playback->phase(), PlaybackPhase::Stopped);
    EXPECT_FALSE(rig.sound.isPlaying());
    EXPECT_FALSE(rig.playback->nextDue());
    rig.runUntil(20000);
    EXPECT_EQ(rig.shown, (std::vector<Shown>{{0, 0}})) << "nothing moves after Stop";
}

TEST(Playback, NextDuringTheHoldShowsTheNextSlideAtOnce) {
    PlaybackRig rig({slide(1, "a.wav", true), slide(1), slide(1)});
    rig.sound.lengths["a.wav"] = 9000;
    rig.playback->play();
    rig.runUntil(1500);
    ASSERT_EQ(rig.playback->phase(), PlaybackPhase::Holding);
    rig.playback->next();
    rig.drive();
    EXPECT_EQ(rig.shown.back(), (Shown{1, 1500}));
    // Slide 1 gets its own full second from the step: 1500 + 1000.
    EXPECT_EQ(rig.playback->nextDue(), 2500);
}

TEST(Playback, InterruptWhileASlideIsDrawnIsNotLost) {
    PlaybackRig rig({slide(5, "a.wav"), slide(5), slide(5)});
    rig.sound.lengths["a.wav"] = 9000;
    rig.playback->play();
    ASSERT_EQ(rig.playback->phase(), PlaybackPhase::Showing);
    // Stop arrives before the drawing ends: no sound starts and no time runs when the drawing
    // that was under way reports its end.
    (void)rig.playback->takeDisplayRequest();
    rig.playback->stop();
    rig.playback->slideShown(rig.now);
    EXPECT_FALSE(rig.playback->isPlaying());
    EXPECT_FALSE(rig.sound.isPlaying());
    EXPECT_FALSE(rig.playback->nextDue());

    // Next arrives while slide 0 is drawn: slide 1 is what ends up on display and timed.
    rig.playback->play();
    (void)rig.playback->takeDisplayRequest(); // slide 0 being drawn
    // The request for slide 0 is already taken, so this step has to raise a new one for slide 1,
    // and only that drawing is reported.
    rig.playback->next();
    rig.drive();
    EXPECT_EQ(rig.shown.back(), (Shown{1, 0}));
    EXPECT_EQ(rig.playback->nextDue(), 5000);
}

TEST(Playback, SteppingStopsTheSoundByEachProgramsRule) {
    for (bool editorRule : {true, false}) {
        PlaybackRig rig({slide(5), slide(5, "b.wav", false)},
                        {.loop = true, .stepStopsSoundOnlyWhenHeld = editorRule});
        rig.sound.lengths["b.wav"] = 1000;
        rig.playback->next();
        // Neither slide holds for its sound, so under the editor rule the step leaves the sound
        // alone and logs no "stop"; under the other rule "stop" is the last entry.
        const bool stopped = !rig.sound.log.empty() && rig.sound.log.back() == "stop";
        EXPECT_EQ(stopped, !editorRule) << "editor rule " << editorRule;
    }
}

TEST(Playback, ChangingTheSpeedRetimesTheRunningSlide) {
    PlaybackRig rig({slide(10), slide(10)});
    rig.playback->play();
    rig.runUntil(3000);
    // The new time counts from when the slide was shown, not from the change: 0 + 1000 is already
    // behind 3000.
    rig.playback->setSpeed(19, rig.now); // 1 s per slide now: already past, so on at once
    rig.drive();
    EXPECT_EQ(rig.shown.back(), (Shown{1, 3000}));
    EXPECT_EQ(rig.playback->nextDue(), 4000);
    rig.playback->setSpeed(0, rig.now);
    // Slide 1 was shown at 3000 and speed 0 gives it 10 * 20 * 100 = 20000 ms.
    EXPECT_EQ(rig.playback->nextDue(), 23000);
}

TEST(Playback, TimesHoldAcrossTheWrapOfTheTickCount) {
    const std::int32_t start = std::numeric_limits<std::int32_t>::max() - 1000;
    PlaybackRig rig({slide(5), slide(5)}, {}, start);
    rig.playback->play();
    // The clock is now one tick below the largest value, while the due time, start + 5000, has
    // wrapped to a negative number. A plain "now >= due" would change slides here.
    rig.runFor(999); // woken before the wrap, with the due time after it
    EXPECT_EQ(rig.shown.size(), 1u);
    rig.runFor(4000);
    EXPECT_EQ(rig.shown.size(), 1u);
    rig.runFor(1);
    ASSERT_EQ(rig.shown.size(), 2u);
    // Only the index is compared, as the tick itself has wrapped.
    EXPECT_EQ(rig.shown[1].slide, 1);
}

TEST(Playback, ShowThatBecomesEmptyStopsAndEmptyShowDoesNotPlay) {
    PlaybackRig rig({});
    rig.playback->play();
    EXPECT_FALSE(rig.playback->isPlaying());
    rig.playback->next();
    rig.playback->select(3);
    EXPECT_FALSE(rig.playback->takeDisplayRequest());

    PlaybackRig shrinking({slide(5), slide(5), slide(5)});
    shrinking.playback->select(2);
    shrinking.playback->play();
    shrinking.drive();
    shrinking.show.slides.resize(1);
    // The machine learns of a change only through this call, so the list is altered first. Slide 2
    // no longer exists and the position falls back to 0, the one slide left.
    shrinking.playback->showChanged();
    EXPECT_EQ(shrinking.playback->currentSlide(), 0);
    shrinking.show.slides.clear();
    shrinking.playback->showChanged();
    EXPECT_FALSE(shrinking.playback->isPlaying());
    // Nothing is compared here: waking the machine on an emptied show must simply not ask for a
    // slide, as at() would throw.
    shrinking.runUntil(10000);
}

TEST(Playback, SelectorIsIgnoredWhilePlaying) {
    PlaybackRig rig({slide(5), slide(5), slide(5)});
    rig.playback->play();
    rig.drive();
    rig.playback->select(2);
    EXPECT_EQ(rig.playback->currentSlide(), 0);
    rig.playback->stop();
    rig.playback->select(2);
    rig.drive();
    EXPECT_EQ(rig.shown.back(), (Shown{2, 0}));
    // The fake logs every open, play and stop, so one entry is all the sound saw in the whole
    // test.
    EXPECT_TRUE(rig.sound.log.size() == 1) << "stepping by the selector starts no sound";
}

} // namespace
} // namespace slidora
