#include "editor/show/thumbscaling.h"

#include <gtest/gtest.h>

#include <ostream>

namespace slidora {

void PrintTo(const ResizeTarget& t, std::ostream* os) { *os << t.width << "x" << t.height; }

namespace {

struct ScalingCase {
    int width;
    int height;
    std::vector<ResizeTarget> steps;
};

void PrintTo(const ScalingCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class ThumbnailScaling : public testing::TestWithParam<ScalingCase> {};

TEST_P(ThumbnailScaling, GivesTheResizesOfTheRule) {
    const ScalingCase& c = GetParam();
    EXPECT_EQ(thumbnailResizeSteps(std::int16_t(c.width), std::int16_t(c.height)), c.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ThumbnailScaling,
    testing::Values(
        ScalingCase{60, 40, {}},                       // fits: drawn as it is
        ScalingCase{72, 48, {}},                       // the largest picture left alone
        ScalingCase{640, 480, {{64, 48}}},             // 480 × 64 / 640 = 48, not above 49
        ScalingCase{640, 600, {{56, 52}, {51, 48}}},   // 60 > 49: 56 wide, then 48 high
        ScalingCase{300, 600, {{24, 48}}},             // portrait
        ScalingCase{100, 100, {{48, 48}}},             // square counts as portrait
        ScalingCase{73, 48, {{64, 42}}},               // one pixel too wide
        ScalingCase{72, 49, {{64, 43}}},               // one pixel too high, landscape
        ScalingCase{4000, 3000, {{64, 48}}},
        ScalingCase{3000, 4000, {{36, 48}}},
        ScalingCase{4000, 3600, {{56, 50}, {53, 48}}}, // still above 49 after the first pass
        ScalingCase{1000, 1, {{64, 1}}},               // a sliver keeps one pixel
        ScalingCase{1, 1000, {{1, 48}}},
        ScalingCase{0, 0, {}},
        ScalingCase{-5, 10, {}}));

} // namespace
} // namespace slidora
