#include "editor/viewer/previewwindow.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << "x" << s.height(); }
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace slidora {
namespace {

struct PlacementCase {
    QSize picture;
    QSize frame;
    QSize client;
    QRect window;
    int scrollBars;
};

class PreviewPlacementRule : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PreviewPlacementRule, SizesAndCentresTheWindow) {
    const PlacementCase& c = GetParam();
    const PreviewPlacement p = previewPlacement(c.picture, {1024, 768}, c.frame);
    EXPECT_EQ(p.client, c.client);
    EXPECT_EQ(p.window, c.window);
    EXPECT_EQ(p.scrollBars, c.scrollBars);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewPlacementRule,
    ::testing::Values(
        // Fits: the picture's own size, centred.
        PlacementCase{{640, 480}, {0, 0}, {640, 480}, {192, 144, 640, 480}, 0},
        // With a frame of 8 × 30 the window, not the client, is centred.
        PlacementCase{{640, 480}, {8, 30}, {640, 480}, {188, 129, 648, 510}, 0},
        // Taller than the screen: room for a vertical bar, the screen's height.
        PlacementCase{{300, 2000}, {0, 0}, {316, 768}, {354, 0, 316, 768}, 2},
        // Wider than the screen: the screen's width, room for a horizontal bar.
        PlacementCase{{3000, 200}, {0, 0}, {1024, 216}, {0, 276, 1024, 216}, 1},
        PlacementCase{{3000, 2000}, {0, 0}, {1024, 768}, {0, 0, 1024, 768}, 3},
        // A window just short of the screen's height less 10 grows to the whole height.
        PlacementCase{{400, 760}, {0, 0}, {400, 768}, {312, 0, 400, 768}, 0},
        PlacementCase{{400, 758}, {0, 0}, {400, 758}, {312, 5, 400, 758}, 0},
        // Tiny pictures get at least 100 × 20 of client.
        PlacementCase{{10, 5}, {0, 0}, {100, 20}, {462, 374, 100, 20}, 0},
        PlacementCase{{1, 1}, {6, 20}, {100, 20}, {459, 364, 106, 40}, 0}));

} // namespace
} // namespace slidora
