// Area-averaging shrink and bilinear growth: exact values on small rows, colour and
// orientation kept for any size, and alpha that lends no colour.

#include "imaging/codecs/scale.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace slidora::imaging::test {
namespace {

Image greyRow(const std::vector<int>& levels) {
    Image image(int(levels.size()), 1);
    int x = 0;
    for (int v : levels)
        image.pixels[x++] = argb(std::uint8_t(v), std::uint8_t(v), std::uint8_t(v));
    return image;
}

std::vector<int> greyLevels(const Image& image) {
    std::vector<int> levels;
    for (std::uint32_t px : image.pixels)
        levels.push_back(int(px & 0xFF));
    return levels;
}

struct RowCase {
    const char* name;
    std::vector<int> source;
    int width;
    std::vector<int> expected;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

class ScaleRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(ScaleRow, ExactValues) {
    const RowCase& c = GetParam();
    const Image row = greyRow(c.source);
    EXPECT_EQ(greyLevels(scaleArea(row, c.width, 1)), c.expected);
    // The same along the other axis.
    Image column(1, row.width);
    column.pixels = row.pixels;
    EXPECT_EQ(greyLevels(scaleArea(column, 1, c.width)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Scale, ScaleRow,
                         ::testing::Values(
                             // Whole pixels per target: plain averages.
                             RowCase{"halve", {0, 100, 200, 50}, 2, {50, 125}},
                             // 1.5 source pixels per target: the middle one is shared.
                             RowCase{"two_thirds", {0, 90, 180}, 2, {30, 150}},
                             RowCase{"to_one", {10, 20, 30, 40, 50}, 1, {30}},
                             // Growth interpolates between centres and clamps at the ends.
                             RowCase{"double", {0, 200}, 4, {0, 50, 150, 200}},
                             RowCase{"one_to_three", {77}, 3, {77, 77, 77}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scale, CheckerboardAveragesToMidGrey) {
    Image board(2, 2);
    board.pixels = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
    EXPECT_EQ(scaleArea(board, 1, 1).pixels[0], 0xFF808080u);
}

// One-pixel black and white stripes, across (columns) or down (rows).
Image stripes(int width, int height, bool columns) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.row(y)[x] = ((columns ? x : y) % 2) ? 0xFFFFFFFFu : 0xFF000000u;
    return image;
}

int spread(const Image& image) {
    const std::vector<int> levels = greyLevels(image);
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    return *high - *low;
}

// The area average folds stripes into bands at fractional ratios; smoothed, they come out
// flat grey at every ratio, edges included.
TEST(Scale, SmoothShrinkMakesStripesFlatGreyAtEveryRatio) {
    int worstArea = 0;
    for (const int source : {7, 64, 101, 200}) {
        for (int target = 1; target < source; ++target) {
            const Image across = scaleArea(stripes(source, 3, true), target, 3, ShrinkFilter::Smooth);
            const Image down = scaleArea(stripes(3, source, false), 3, target, ShrinkFilter::Smooth);
            ASSERT_LE(spread(across), 1) << source << " to " << target;
            ASSERT_LE(spread(down), 1) << source << " to " << target;
            EXPECT_NEAR(across.pixels[0] & 0xFF, 128, 1);
            worstArea = std::max(worstArea, spread(scaleArea(stripes(source, 3, true), target, 3)));
        }
    }
    EXPECT_GT(worstArea, 100); // what the plain area average makes of them
}

class ScaleSizes : public ::testing::TestWithParam<std::pair<int, int>> {};

// Four coloured quadrants of 60 × 40: whatever the target size, a flat picture stays flat
// and each corner keeps its quadrant's colour.
TEST_P(ScaleSizes, KeepsFlatColoursAndOrientation) {
    const auto [width, height] = GetParam();
    const std::uint32_t quadrant[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    Image source(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            source.row(y)[x] = quadrant[(y >= 20) * 2 + (x >= 30)];

    const Image scaled = scaleArea(source, width, height);
    ASSERT_EQ(scaled.width, width);
    ASSERT_EQ(scaled.height, height);
    EXPECT_EQ(scaled.row(0)[0], quadrant[0]);
    EXPECT_EQ(scaled.row(0)[width - 1], quadrant[1]);
    EXPECT_EQ(scaled.row(height - 1)[0], quadrant[2]);
    EXPECT_EQ(scaled.row(height - 1)[width - 1], quadrant[3]);

    const Image flat = scaleArea(Image(60, 40, 0xFF336699), width, height);
    for (std::uint32_t px : flat.pixels)
        ASSERT_EQ(px, 0xFF336699u);
}

INSTANTIATE_TEST_SUITE_P(Scale, ScaleSizes,
                         ::testing::Values(std::pair(60, 40), std::pair(30, 20), std::pair(7, 5),
                                           std::pair(56, 37), std::pair(200, 150),
                                           std::pair(10, 90), std::pair(97, 3), std::pair(2, 2)));

TEST(Scale, TransparentPixelsLendNoColour) {
    Image source(2, 1);
    source.pixels = {0x00FF0000, 0xFF0000FF}; // clear red beside opaque blue
    EXPECT_EQ(scaleArea(source, 1, 1).pixels[0], 0x800000FFu);

    Image grown = scaleArea(source, 4, 1);
    for (std::uint32_t px : grown.pixels) {
        if (px >> 24) {
            EXPECT_EQ(px & 0xFFFFFF, 0x0000FFu) << px;
        }
    }

    EXPECT_EQ(scaleArea(Image(3, 3, 0), 2, 2).pixels[0], 0u);
}

TEST(Scale, KeepsPartialAlphaOfAFlatPicture) {
    const Image scaled = scaleArea(Image(9, 7, 0x4020A0C0), 4, 11);
    for (std::uint32_t px : scaled.pixels)
        ASSERT_EQ(px, 0x4020A0C0u);
}

TEST(Scale, RefusesNullAndOutOfRangeSizes) {
    EXPECT_TRUE(scaleArea(Image(), 10, 10).isNull());
    EXPECT_TRUE(scaleArea(Image(4, 4), 0, 10).isNull());
    EXPECT_TRUE(scaleArea(Image(4, 4), 10, -1).isNull());
    EXPECT_TRUE(scaleArea(Image(4, 4), MaxImageDimension + 1, 1).isNull());
}

TEST(Scale, LargePictureToThumbnail) {
    const Image source = makePattern(Pattern::TrueColour, 4000, 3000);
    const Image thumb = scaleArea(source, 64, 48);
    ASSERT_EQ(thumb.width, 64);
    ASSERT_EQ(thumb.height, 48);
    // The red ramp runs left to right, the green one top to bottom.
    EXPECT_LT(thumb.row(0)[0] >> 16 & 0xFF, 10u);
    EXPECT_GT(thumb.row(0)[63] >> 16 & 0xFF, 245u);
    EXPECT_GT(thumb.row(47)[0] >> 8 & 0xFF, 245u);
}

} // namespace
} // namespace slidora::imaging::test
