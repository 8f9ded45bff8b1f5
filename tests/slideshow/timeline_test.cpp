// The timeline: each slide's due moment and length with and without transitions, hold for
// audio, speed, loops, and the choices that must be the same each time the show plays.
#include "slideshow/timeline/timeline.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace slidora {
namespace {

// Builds one slide's input for the tests below. Hold, sound and pan-and-zoom stay at their
// defaults, so a test that needs them sets them on the returned value.
TimelineSlideInput slide(int delay, TransitionKind kind = TransitionKind::Cut, int ms = 1000) {
    TimelineSlideInput in;
    in.delaySeconds = delay;
    in.motion.transition = {kind, ms};
    return in;
}

// Collects the due moments in show order, so one comparison checks the whole layout and a wrong
// slide count fails too.
std::vector<std::int64_t> starts(const Timeline& t) {
    std::vector<std::int64_t> s;
    for (int i = 0; i < t.slideCount(); ++i) s.push_back(t.slide(i).startMs);
    return s;
}

std::vector<std::int64_t> lengths(const Timeline& t) {
    std::vector<std::int64_t> s;
    for (int i = 0; i < t.slideCount(); ++i) s.push_back(t.slide(i).lengthMs);
    return s;
}

TEST(Timeline, SlidesFollowEachOtherByTheirDelays) {
    const std::vector<TimelineSlideInput> show = {slide(5), slide(3), slide(2)};
    const Timeline t(show);
    EXPECT_EQ(starts(t), (std::vector<std::int64_t>{0, 5000, 8000}));
    EXPECT_EQ(lengths(t), (std::vector<std::int64_t>{5000, 3000, 2000}));
    EXPECT_EQ(t.lengthMs(), 10000);
    // A slide owns its time from its start up to, but not including, the next start: 4999 is still
    // slide 0 and 5000 is slide 1. Past the end of a show that does not loop, the last slide
    // stays, as 20000 in a 10000 ms show gives slide 2.
    EXPECT_EQ(t.slideAt(4999), 0);
    EXPECT_EQ(t.slideAt(5000), 1);
    EXPECT_EQ(t.slideAt(20000), 2);
    EXPECT_FALSE(t.stateAt(7000).inTransition());
}

TEST(Timeline, TransitionsTakeTheStartOfTheirSlideAndLeaveTheLengthAlone) {
    const std::vector<TimelineSlideInput> show = {slide(5, TransitionKind::Crossfade),
                                                  slide(3, TransitionKind::WipeLeft, 2000),
                                                  slide(2, TransitionKind::Iris, 500)};
    const Timeline t(show);
    EXPECT_EQ(starts(t), (std::vector<std::int64_t>{0, 5000, 8000}));
    EXPECT_EQ(t.lengthMs(), 10000) << "a show's length does not change";
    EXPECT_EQ(t.slide(1).transitionMs, 2000);

    // The first slide comes in without its transition.
    EXPECT_FALSE(t.stateAt(0).inTransition());
    EXPECT_EQ(t.stateAt(0).incoming.slide, 0);

    // Slide 1 is due at 5000 with a 2000 ms wipe, so at 6000 progress is (6000 - 5000) / 2000 =
    // 0.5.
    const FrameState halfway = t.stateAt(6000);
    ASSERT_TRUE(halfway.inTransition());
    EXPECT_EQ(halfway.incoming.slide, 1);
    EXPECT_EQ(halfway.outgoing.slide, 0);
    EXPECT_EQ(halfway.transition, TransitionKind::WipeLeft);
    EXPECT_DOUBLE_EQ(halfway.progress, 0.5);
    // The end is exclusive: 5000 + 2000 = 7000 already shows slide 1 alone.
    EXPECT_FALSE(t.stateAt(7000).inTransition()) << "the transition is over";
    EXPECT_EQ(t.stateAt(8250).transition, TransitionKind::Iris);
    EXPECT_DOUBLE_EQ(t.stateAt(8250).progress, 0.5);
}

TEST(Timeline, ATransitionIsNeverLongerThanItsSlidesDelay) {
    // The 5000 ms asked for is cut to the slide's own 1000 ms, and the total stays 5000 + 1000.
    const std::vector<TimelineSlideInput> show = {slide(5), slide(1, TransitionKind::Crossfade, 5000)};
    const Timeline t(show);
    EXPECT_EQ(t.slide(1).transitionMs, 1000);
    EXPECT_EQ(t.lengthMs(), 6000);
}

// A held slide lasts for the longer of its delay and its sound, and later starts shift with it:
// slide 1 is due at 7250 instead of 5000.
TEST(Timeline, HoldForAudioStaysForTheSoundWhenItIsLonger) {
    std::vector<TimelineSlideInput> show = {slide(5), slide(5), slide(5), slide(5)};
    show[0].holdForAudio = true;
    show[0].soundMs = 7250;  // longer: the sound decides
    show[1].holdForAudio = true;
    show[1].soundMs = 2000;  // shorter: the delay decides
    show[2].soundMs = 9000;  // no hold: the delay decides
    show[3].holdForAudio = true; // no sound
    const Timeline t(show);
    EXPECT_EQ(lengths(t), (std::vector<std::int64_t>{7250, 5000, 5000, 5000}));
    EXPECT_EQ(t.lengthMs(), 22250);
    EXPECT_EQ(t.slide(1).startMs, 7250);
}

// Expected results for a show of two 5-second slides at one speed: `length` is the whole show,
// `transition` what is left of the second slide's 1500 ms crossfade.
struct SpeedCase {
    int speed;
    std::int64_t length;
    std::int64_t transition;
};

class TimelineSpeed : public testing::TestWithParam<SpeedCase> {};

TEST_P(TimelineSpeed, ScalesTheDelaysAsTheViewersSliderDoes) {
    const SpeedCase c = GetParam();
    const std::vector<TimelineSlideInput> show = {slide(5), slide(5, TransitionKind::Crossfade, 1500)};
    const Timeline t(show, {.speed = c.speed});
    EXPECT_EQ(t.lengthMs(), c.length);
    EXPECT_EQ(t.slide(1).transitionMs, c.transition);
    // Both slides have the same delay, so each takes half of the show's length.
    EXPECT_EQ(Timeline::delayTimeMs(c.speed, 5), c.length / 2);
}

// The delays here scale by (20 - speed) / 10: 10 leaves them alone, 0 doubles them and 20 brings
// them to zero. The transition does not scale but is capped by its slide's scaled time: at 15 the
// slide still has 2500 ms and keeps all 1500, at 19 it has 500 and the transition is cut to that.
INSTANTIATE_TEST_SUITE_P(Timeline, TimelineSpeed,
                         testing::Values(SpeedCase{10, 10000, 1500}, SpeedCase{0, 20000, 1500},
                                         SpeedCase{15, 5000, 1500}, SpeedCase{19, 1000, 500},
                                         SpeedCase{20, 0, 0}));

TEST(Timeline, RandomDrawsTheSameMovingKindsEachTimeAndNeverTheSameTwiceInARow) {
    std::vector<TimelineSlideInput> show(40, slide(3, TransitionKind::Random));
    // Two timelines built separately from the same input must agree, so the draw may not depend on
    // anything that changes between runs.
    const Timeline first(show), again(show);
    std::set<TransitionKind> drawn;
    // Starts at 1 because each slide is compared with the one before it.
    for (int i = 1; i < first.slideCount(); ++i) {
        const TransitionKind k = first.slide(i).transition;
        EXPECT_EQ(k, again.slide(i).transition);
        EXPECT_NE(k, TransitionKind::Cut);
        EXPECT_NE(k, TransitionKind::Random);
        EXPECT_NE(k, first.slide(i - 1).transition) << "slide " << i;
        drawn.insert(k);
    }
    EXPECT_GE(drawn.size(), 8u) << "a different one per slide";
}

TEST(Timeline, AutomaticPanZoomIsAGentleZoomVariedFromSlideToSlide) {
    std::vector<TimelineSlideInput> show(12, slide(4));
    for (TimelineSlideInput& s : show) s.motion.panZoom.mode = PanZoomMode::Auto;
    const Timeline t(show);
    for (int i = 0; i < t.slideCount(); ++i) {
        const PanZoom& p = t.slide(i).panZoom;
        ASSERT_EQ(p.mode, PanZoomMode::Frames);
        // Larger scale over smaller, so zooming in and zooming out both measure as 1.15.
        const double zoom = std::max(p.start.scale, p.end.scale) / std::min(p.start.scale, p.end.scale);
        EXPECT_NEAR(zoom, 1.15, 0.001);
        // The path follows from the slide's index alone, which is what makes it repeatable.
        EXPECT_EQ(p, Timeline::automaticPath(i)) << "the same each time";
        if (i > 0) {
            EXPECT_NE(p, t.slide(i - 1).panZoom) << "slide " << i;
        }
    }
}

TEST(Timeline, PanZoomRunsFromTheDueMomentUntilTheNextTransitionEnds) {
    std::vector<TimelineSlideInput> show = {slide(4), slide(4, TransitionKind::Crossfade, 1000)};
    show[0].motion.panZoom.mode = PanZoomMode::Auto;
    const Timeline t(show);
    // Slide 0 stays visible as the outgoing picture while slide 1 fades in: 4000 + 1000 ms. The
    // last slide has no successor here and keeps its 4000.
    EXPECT_EQ(t.slide(0).visibleMs, 5000);
    EXPECT_EQ(t.slide(1).visibleMs, 4000);
    EXPECT_DOUBLE_EQ(t.stateAt(0).incoming.panProgress, 0.0);
    // Each slide's progress runs over its own visible time: 4500 / 5000 = 0.9 for the outgoing
    // one, (4500 - 4000) / 4000 = 0.125 for the incoming one. These values are linear; `ease` is
    // checked separately below.
    const FrameState crossing = t.stateAt(4500);
    EXPECT_DOUBLE_EQ(crossing.outgoing.panProgress, 0.9);
    EXPECT_DOUBLE_EQ(crossing.incoming.panProgress, 0.125);
    EXPECT_DOUBLE_EQ(t.stateAt(t.lengthMs()).incoming.panProgress, 1.0) << "the last frame";
    EXPECT_DOUBLE_EQ(Timeline::ease(0.0), 0.0);
    EXPECT_DOUBLE_EQ(Timeline::ease(0.5), 0.5);
    EXPECT_DOUBLE_EQ(Timeline::ease(1.0), 1.0);
    EXPECT_LT(Timeline::ease(0.1), 0.1) << "eased in";
    EXPECT_GT(Timeline::ease(0.9), 0.9) << "eased out";
}

TEST(Timeline, ALoopingShowGoesRoundWithTheFirstSlidesTransition) {
    const std::vector<TimelineSlideInput> show = {slide(2, TransitionKind::FadeThroughBlack),
                                                  slide(3)};
    const Timeline t(show, {.loop = true});
    EXPECT_EQ(t.lengthMs(), 5000);
    // In the first round there is no slide to come from, so the 1000 ms fade is left out even
    // though 500 falls within it.
    EXPECT_FALSE(t.stateAt(500).inTransition());
    // 5500 is 500 ms into the second round, halfway through the first slide's fade, with the last
    // slide going out.
    const FrameState round = t.stateAt(5500);
    ASSERT_TRUE(round.inTransition());
    EXPECT_EQ(round.incoming.slide, 0);
    EXPECT_EQ(round.outgoing.slide, 1);
    EXPECT_EQ(round.transition, TransitionKind::FadeThroughBlack);
    EXPECT_DOUBLE_EQ(round.progress, 0.5);
    // When looping, the last slide also stays through the transition after it: 3000 + 1000 ms.
    EXPECT_EQ(t.slide(1).visibleMs, 4000);
}

// With no slides the index is -1, so callers must check it before looking up a slide.
TEST(Timeline, AnEmptyShowHasNoSlideAtAnyTime) {
    const Timeline t;
    EXPECT_EQ(t.lengthMs(), 0);
    EXPECT_EQ(t.slideAt(0), -1);
    EXPECT_EQ(t.stateAt(0).incoming.slide, -1);
}

} // namespace
} // namespace slidora
