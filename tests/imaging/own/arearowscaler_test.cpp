// The row-streaming shrink gives what scaleArea gives for the whole picture, whichever order
// the rows come in, and refuses what it cannot do.

#include "imaging/codecs/scale.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <array>

namespace slidora::imaging::test {
namespace {

using Order = AreaRowScaler::RowOrder;

/// Feeds `source` row by row in the given order.
Image streamed(const Image& source, int width, int height, Order order, bool opaque,
               ShrinkFilter filter) {
    AreaRowScaler scaler(source.width, source.height, width, height, order, opaque, filter);
    EXPECT_TRUE(scaler.valid());
    // BottomUp hands over the last source row first: with 48 rows, k = 0 sends row 47. The result
    // must still be the right way up, as it is compared with the same reference as the top-down
    // run.
    for (int k = 0; k < source.height; ++k)
        scaler.addRow(source.row(order == Order::TopDown ? k : source.height - 1 - k));
    return scaler.take();
}

// A source pattern with its size and the size to shrink it to. The height may stay the same but
// not grow, as the scaler refuses that; the width may do either.
struct StreamCase {
    const char* name;
    Pattern pattern;
    int srcWidth, srcHeight, width, height;
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class AreaRowScalerMatches : public ::testing::TestWithParam<StreamCase> {};

// scaleArea on the whole picture is the reference. Each case is streamed four times, with both
// filters and both row orders.
TEST_P(AreaRowScalerMatches, ScaleAreaOfTheWholePicture) {
    const StreamCase& c = GetParam();
    const Image source = makePattern(c.pattern, c.srcWidth, c.srcHeight);
    // Only the Alpha pattern is streamed as not opaque, so the cases cover both settings of the
    // flag.
    const bool opaque = c.pattern != Pattern::Alpha;
    for (ShrinkFilter filter : {ShrinkFilter::Area, ShrinkFilter::Smooth}) {
        const Image expected = scaleArea(source, c.width, c.height, filter);
        // Stops the case if there is no reference to compare with.
        ASSERT_FALSE(expected.isNull());
        for (Order order : {Order::TopDown, Order::BottomUp})
            EXPECT_TRUE(samePicture(expected, streamed(source, c.width, c.height, order, opaque, filter)))
                << (order == Order::TopDown ? "top-down" : "bottom-up")
                << (filter == ShrinkFilter::Smooth ? ", smooth" : "");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Scale, AreaRowScalerMatches, ::testing::Values(
    StreamCase{"whole_rows_per_target", Pattern::TrueColour, 64, 48, 16, 12},
    StreamCase{"fractional_rows", Pattern::TrueColour, 61, 43, 7, 5},
    StreamCase{"rows_shared_by_two_targets", Pattern::Grey, 30, 29, 30, 20},
    // Smoothed, a row counts in up to four targets.
    StreamCase{"hardly_shrinks", Pattern::TrueColour, 23, 41, 21, 40},
    StreamCase{"same_size", Pattern::TrueColour, 13, 11, 13, 11},
    StreamCase{"only_width_shrinks", Pattern::Colours40, 97, 31, 10, 31},
    StreamCase{"width_grows_height_shrinks", Pattern::TrueColour, 37, 100, 80, 9},
    StreamCase{"to_one_pixel", Pattern::TrueColour, 19, 23, 1, 1},
    // Hundreds of whole rows of white per target: sums past what 16 bits hold.
    StreamCase{"many_rows_per_target", Pattern::Grey, 5, 1300, 3, 2},
    StreamCase{"thumbnail", Pattern::TrueColour, 997, 613, 80, 50},
    StreamCase{"alpha_weights_colours", Pattern::Alpha, 71, 53, 9, 7}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(AreaRowScaler, PictureOnlyOnceEveryRowArrived) {
    const Image source = makePattern(Pattern::TrueColour, 8, 6);
    // The filter is left at its default here and in the scaleArea call below, so the comparison
    // relies on the two defaults being the same.
    AreaRowScaler scaler(8, 6, 4, 3, Order::TopDown, true);
    for (int y = 0; y < 5; ++y)
        scaler.addRow(source.row(y));
    // Five of six rows are in. Asking too early gives a null picture but loses nothing: the sixth
    // row still completes the shrink.
    EXPECT_TRUE(scaler.take().isNull());
    scaler.addRow(source.row(5));
    scaler.addRow(source.row(5)); // one too many: ignored
    EXPECT_TRUE(samePicture(scaleArea(source, 4, 3), scaler.take()));
    // The picture is handed out once. After that the scaler is spent, so a second take gives a
    // null picture and valid() turns false.
    EXPECT_TRUE(scaler.take().isNull());
    EXPECT_FALSE(scaler.valid());
}

// The sizes are source width and height, then target width and height. In turn they try a height
// growing from 4 to 5, a source and a target width of zero, and a source and a target width one
// above the limit.
TEST(AreaRowScaler, RefusesGrowthInHeightAndOutOfRangeSizes) {
    for (const auto& [sw, sh, dw, dh] :
         {std::array{4, 4, 4, 5}, std::array{0, 4, 2, 2}, std::array{4, 4, 0, 2},
          std::array{MaxImageDimension + 1, 4, 2, 2}, std::array{4, 4, MaxImageDimension + 1, 2}}) {
        AreaRowScaler scaler(sw, sh, dw, dh);
        EXPECT_FALSE(scaler.valid()) << sw << "x" << sh << " to " << dw << "x" << dh;
        // A refused scaler can still be asked for its picture and answers with a null one.
        EXPECT_TRUE(scaler.take().isNull());
    }
}

} // namespace
} // namespace slidora::imaging::test
