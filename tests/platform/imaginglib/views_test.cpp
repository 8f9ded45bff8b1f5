// Views through the built library, by ordinal: where the picture lies for each scale word and
// alignment, rotation and mirroring, callbacks, bad paint targets, and loading on a worker
// thread while another view paints.
#include "fixtures.h"
#include "librarytable.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <ostream>
#include <thread>

namespace slidora::imaginglib::test {
namespace {

using imaging::test::TempDir;

// Builds small pictures in memory, passes them through the library as files, and checks the
// painted pixels and the rectangle the paint callback reports. Most tests follow one path:
// loadPicture gives a buffer, showInNewView ties it to a view and window, and paintAndReportRect
// draws into a PaintTarget. View settings must be applied between showing and painting to affect
// the result. Rectangles are half-open and spare space is split in the middle unless alignment
// flags say otherwise. The three colours are opaque and distinct, so exact comparison tells
// picture from background.
constexpr std::uint32_t Background = 0xFF202020u;
constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Blue = 0xFF0000FFu;

/// A lossless picture in a file of its own, loaded into a new buffer.
class ViewTest : public ::testing::Test {
protected:
    // The counter gives every call its own file, so a test can load several pictures. PNG keeps
    // each pixel unchanged, which is what lets the callers compare colours exactly. The load is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value; the
    // buffer is returned even after a failed load.
    std::int32_t loadPicture(const imaging::Image& picture) {
        const std::string path = mDir.path("picture" + std::to_string(++mCount) + ".png").string();
        writeFile(path, encodePng(picture));
        const std::int32_t buffer = mLibrary.newBuffer();
        EXPECT_EQ(mLibrary.loadFileAt(buffer, path, 0), IM_OK);
        return buffer;
    }

    const LibraryTable& mLibrary = LibraryTable::get();
    TempDir mDir;
    int mCount = 0;
};

// Right and bottom lie one past the last painted pixel, so {40, 45, 60, 55} is 20 wide and 10
// high.
bool sameRect(const ImRect& a, const ImRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string describe(const ImRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// The tighter side decides: 100/400 is less than 100/200, so the picture becomes 100 × 50 and
// starts at row (100 - 50) / 2 = 25. Rows 24 and 75 are the nearest ones outside it.
TEST_F(ViewTest, ShrinkToFitReducesALargerPictureKeepingItsProportions) {
    const std::int32_t buffer = loadPicture(solidPicture(400, 200, Red));
    PaintTarget target(100, 100, Background);
    const ImRect rect = paintAndReportRect(mLibrary, showInNewView(mLibrary, buffer), target);
    EXPECT_TRUE(sameRect(rect, {0, 25, 100, 75})) << describe(rect);
    EXPECT_EQ(target.at(50, 50), Red);
    EXPECT_EQ(target.at(0, 25), Red);
    EXPECT_EQ(target.at(50, 24), Background);
    EXPECT_EQ(target.at(99, 75), Background);
}

// Shrinking never enlarges: 20 × 10 stays as it is, with left (100 - 20) / 2 = 40 and top (100 -
// 10) / 2 = 45. The seam between the halves then falls at column 50.
TEST_F(ViewTest, ShrinkToFitShowsASmallerPictureAtItsOwnSizeInTheMiddle) {
    const std::int32_t buffer = loadPicture(halvesPicture(20, 10, Red, Blue));
    PaintTarget target(100, 100, Background);
    const ImRect rect = paintAndReportRect(mLibrary, showInNewView(mLibrary, buffer), target);
    EXPECT_TRUE(sameRect(rect, {40, 45, 60, 55})) << describe(rect);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 40 && x < 60 && y >= 45 && y < 55;
            const std::uint32_t expected = !inside ? Background : x < 50 ? Red : Blue;
            // ASSERT stops at the first wrong pixel; EXPECT could report up to 10000 of them.
            ASSERT_EQ(target.at(x, y), expected) << x << "," << y;
        }
}

// One row of the placement table. A positive scale is a percentage, while the IM_SCALE_ words
// choose a way of fitting; flags of 0 leave the picture centred.
struct PlacementCase {
    const char* what;
    int pictureWidth, pictureHeight;
    int viewWidth, viewHeight;
    std::int32_t scale;
    std::uint32_t flags;
    ImRect expected; ///< as the paint callback reports it: the visible part
};

// Found by GoogleTest through argument-dependent lookup, so a failure shows the case's name
// instead of the raw bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.what;
}

class ViewPlacementTest : public ViewTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ViewPlacementTest, PlacesThePictureByScaleWordAndAlignment) {
    const PlacementCase& c = GetParam();
    const std::int32_t buffer = loadPicture(solidPicture(c.pictureWidth, c.pictureHeight, Red));
    PaintTarget target(c.viewWidth, c.viewHeight, Background);
    const ImRect rect =
        paintAndReportRect(mLibrary, showInNewView(mLibrary, buffer, c.scale, c.flags), target);
    EXPECT_TRUE(sameRect(rect, c.expected)) << describe(rect);
    // The first and last pixels inside the rectangle must be painted; as the edges are half-open,
    // the last one is at right - 1, bottom - 1.
    EXPECT_EQ(target.at(c.expected.left, c.expected.top), Red);
    EXPECT_EQ(target.at(c.expected.right - 1, c.expected.bottom - 1), Red);
    // A rectangle that touches the view's edge has no neighbour there, and reading one would leave
    // the target. The same holds for the bottom edge below.
    if (c.expected.left > 0) {
        EXPECT_EQ(target.at(c.expected.left - 1, c.expected.top), Background);
    }
    if (c.expected.bottom < c.viewHeight) {
        EXPECT_EQ(target.at(c.expected.left, c.expected.bottom), Background);
    }
}

// Sizes are worked out first, then placed, then clipped to the view. At 50 percent, 40 × 20
// becomes 20 × 10 at 40,45. At 300 percent it would be 120 × 60, too wide for 100, so it is
// reduced to 100 × 50. In a view of 101, (101 - 40) / 2 = 30.5 is cut to 30. Growing 20 × 40 to
// the width gives 100 × 200, of which 100 rows are reported. The names become parts of test names,
// so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    ScaleWords, ViewPlacementTest,
    ::testing::Values(
        PlacementCase{"scale0CountsAs100", 40, 20, 100, 100, 0, 0, {30, 40, 70, 60}},
        PlacementCase{"scale50", 40, 20, 100, 100, 50, 0, {40, 45, 60, 55}},
        PlacementCase{"scale300Fits", 40, 20, 100, 100, 300, 0, {0, 25, 100, 75}},
        PlacementCase{"oddSpaceTruncates", 40, 20, 101, 101, 100, 0, {30, 40, 70, 60}},
        PlacementCase{"topLeft", 40, 20, 100, 100, 100, IM_VIEW_ALIGN_TOP | IM_VIEW_ALIGN_LEFT, {0, 0, 40, 20}},
        PlacementCase{"bottomRight", 40, 20, 100, 100, 100, IM_VIEW_ALIGN_BOTTOM | IM_VIEW_ALIGN_RIGHT, {60, 80, 100, 100}},
        PlacementCase{"otherFlagsChangeNothing", 40, 20, 100, 100, 100, 0xEF80, {30, 40, 70, 60}},
        PlacementCase{"growToFit", 40, 20, 100, 100, IM_SCALE_GROW_TO_FIT, 0, {0, 25, 100, 75}},
        PlacementCase{"growToFitTall", 20, 40, 100, 100, IM_SCALE_GROW_TO_FIT, 0, {25, 0, 75, 100}},
        PlacementCase{"stretch", 40, 20, 100, 60, IM_SCALE_STRETCH_TO_FIT, 0, {0, 0, 100, 60}},
        PlacementCase{"growToWidth", 40, 20, 100, 100, IM_SCALE_GROW_TO_WIDTH, 0, {0, 25, 100, 75}},
        PlacementCase{"growToWidthCropsHeight", 20, 40, 100, 100, IM_SCALE_GROW_TO_WIDTH, 0, {0, 0, 100, 100}},
        PlacementCase{"growToHeight", 20, 40, 100, 100, IM_SCALE_GROW_TO_HEIGHT, 0, {25, 0, 75, 100}},
        PlacementCase{"growToHeightCropsWidthTopLeft", 40, 20, 100, 100, IM_SCALE_GROW_TO_HEIGHT, IM_VIEW_ALIGN_LEFT, {0, 0, 100, 100}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.what; });

TEST_F(ViewTest, GrowToHeightShowsTheMiddleOfAPictureWiderThanTheView) {
    // 40 × 20 grown to 200 × 100 in a 100 × 100 view: the middle half shows, red then blue.
    const std::int32_t buffer = loadPicture(halvesPicture(40, 20, Red, Blue));
    PaintTarget target(100, 100, Background);
    paintAndReportRect(mLibrary, showInNewView(mLibrary, buffer, IM_SCALE_GROW_TO_HEIGHT), target);
    // The seam lies at column 50. The samples at 45 and 55 keep clear of it, because enlarging
    // blends the colours close to the seam.
    EXPECT_EQ(target.at(10, 50), Red);
    EXPECT_EQ(target.at(45, 50), Red);
    EXPECT_EQ(target.at(55, 50), Blue);
    EXPECT_EQ(target.at(90, 50), Blue);
}

// Each source pixel covers 20 columns, with centres near 10 and 30. Column 20 lies about halfway
// between them and must hold both colours, while the outermost columns keep the pure ones.
TEST_F(ViewTest, StretchAndGrowingInterpolateBetweenPixels) {
    const std::int32_t buffer = loadPicture(halvesPicture(2, 1, Red, Blue));
    PaintTarget target(40, 10, Background);
    paintAndReportRect(mLibrary, showInNewView(mLibrary, buffer, IM_SCALE_STRETCH_TO_FIT), target);
    EXPECT_EQ(target.at(0, 5), Red);
    EXPECT_EQ(target.at(39, 5), Blue);
    const std::uint32_t middle = target.at(20, 5); // a blend, not a hard edge
    // The red byte is at bits 16 to 23 and the blue byte at bits 0 to 7. With a hard edge, one of
    // the two would be 0 and fail its check.
    EXPECT_GT((middle >> 16) & 0xFF, 0x40u);
    EXPECT_GT(middle & 0xFF, 0x40u);
}

// The rotation counts quarter turns clockwise, 0 to 3. The mirror flags apply to the picture as it
// appears after the turn.
struct OrientationCase {
    const char* what;
    int rotation;
    bool mirrorH;
    bool mirrorV;
    std::array<char, 4> expected; ///< the 2 × 2 view's pixels, row by row
};

void PrintTo(const OrientationCase& c, std::ostream* out) {
    *out << c.what;
}

class ViewOrientationTest : public ViewTest, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(ViewOrientationTest, TurnsClockwiseThenMirrorsAsSeen) {
    const OrientationCase& c = GetParam();
    // a b
    // c d
    const std::map<char, std::uint32_t> colours = {
        {'a', 0xFFFF0000u}, {'b', 0xFF00FF00u}, {'c', 0xFF0000FFu}, {'d', 0xFFFFFF00u}};
    // Picture and view are both 2 × 2, so the default fit maps pixel to pixel and no blending
    // disturbs the comparison.
    imaging::Image picture(2, 2);
    picture.pixels = {colours.at('a'), colours.at('b'), colours.at('c'), colours.at('d')};
    const std::int32_t buffer = loadPicture(picture);
    const ShownView shown = showInNewView(mLibrary, buffer);
    mLibrary.op<ImRotateViewFn>(ImOrdRotateView)(shown.view, c.rotation, 0);
    // The values 0 and 1 clear and set the left-right mirror; 0x40 and 0x41 do the same for the
    // top-bottom one. Both calls are made in every case, so clearing an unset mirror must leave
    // the picture alone.
    mLibrary.op<ImMirrorViewFn>(ImOrdMirrorView)(shown.view, c.mirrorH ? 1 : 0);
    mLibrary.op<ImMirrorViewFn>(ImOrdMirrorView)(shown.view, c.mirrorV ? 0x41 : 0x40);
    PaintTarget target(2, 2, Background);
    paintAndReportRect(mLibrary, shown, target);
    // Index i runs row by row: i = 2 is column 0 of row 1, where the upright picture has 'c'.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(target.at(i % 2, i / 2), colours.at(c.expected[i])) << "pixel " << i;
}

// A right turn makes "ab/cd" into "ca/db", and mirroring that left to right gives "ac/bd".
// Mirroring first and turning afterwards would give "db/ca", so rightMirrorH fixes the order of
// the two steps.
INSTANTIATE_TEST_SUITE_P(
    Turns, ViewOrientationTest,
    ::testing::Values(OrientationCase{"upright", 0, false, false, {'a', 'b', 'c', 'd'}},
                      OrientationCase{"right", 1, false, false, {'c', 'a', 'd', 'b'}},
                      OrientationCase{"flip", 2, false, false, {'d', 'c', 'b', 'a'}},
                      OrientationCase{"left", 3, false, false, {'b', 'd', 'a', 'c'}},
                      OrientationCase{"mirrorH", 0, true, false, {'b', 'a', 'd', 'c'}},
                      OrientationCase{"mirrorV", 0, false, true, {'c', 'd', 'a', 'b'}},
                      OrientationCase{"rightMirrorH", 1, true, false, {'a', 'c', 'b', 'd'}},
                      OrientationCase{"rightMirrorBoth", 1, true, true, {'b', 'd', 'a', 'c'}}),
    [](const ::testing::TestParamInfo<OrientationCase>& info) { return info.param.what; });

// The 2 × 1 picture is placed as 1 × 2: left is (4 - 1) / 2 = 1 after truncation and top is (4 -
// 2) / 2 = 1. Its left half, red, ends up on top.
TEST_F(ViewTest, AQuarterTurnSwapsTheSidesOfThePlacement) {
    const std::int32_t buffer = loadPicture(halvesPicture(2, 1, Red, Blue));
    const ShownView shown = showInNewView(mLibrary, buffer);
    mLibrary.op<ImRotateViewFn>(ImOrdRotateView)(shown.view, 1, 0);
    PaintTarget target(4, 4, Background);
    const ImRect rect = paintAndReportRect(mLibrary, shown, target);
    EXPECT_TRUE(sameRect(rect, {1, 1, 2, 3})) << describe(rect);
    EXPECT_EQ(target.at(1, 1), Red);
    EXPECT_EQ(target.at(1, 2), Blue);
}

// The getters must return the very number that was set, even -1 for the flags, so setters may not
// mask or clamp it. The view has no buffer here; settings do not depend on a picture.
TEST_F(ViewTest, KeepsSettingsExactlyAndRefusesOutOfRangeOnes) {
    const std::int32_t view = mLibrary.newView();
    const auto setFlags = mLibrary.op<ImSetViewFlagsFn>(ImOrdSetViewFlags);
    const auto setScale = mLibrary.op<ImSetViewScaleFn>(ImOrdSetViewScale);
    for (const std::int32_t flags : {0x2F80, 0xCD80, 0, -1}) {
        EXPECT_EQ(setFlags(view, flags), IM_OK);
        EXPECT_EQ(mLibrary.query(ImOrdGetViewFlags, view), flags);
    }
    for (const std::int32_t scale : {100, 0, -4, -77, 12345}) {
        EXPECT_EQ(setScale(view, scale), IM_OK);
        EXPECT_EQ(mLibrary.query(ImOrdGetViewScale, view), scale);
    }
    // The first value past each range is tried: turns end at 3 and tools at 3.
    EXPECT_EQ(mLibrary.op<ImRotateViewFn>(ImOrdRotateView)(view, 4, 0), IM_ERROR_BAD_ARGUMENT);
    EXPECT_EQ(mLibrary.op<ImMirrorViewFn>(ImOrdMirrorView)(view, 2), IM_ERROR_BAD_ARGUMENT);
    EXPECT_EQ(mLibrary.op<ImSetViewToolFn>(ImOrdSetViewTool)(view, 3, 1), IM_OK);
    EXPECT_EQ(mLibrary.op<ImSetViewToolFn>(ImOrdSetViewTool)(view, 4, 1), IM_ERROR_BAD_ARGUMENT);
}

TEST_F(ViewTest, BadPaintTargetsAndWindowsWithoutAViewPaintNothing) {
    const std::int32_t buffer = loadPicture(solidPicture(8, 8, Red));
    const ShownView shown = showInNewView(mLibrary, buffer);
    const auto paint = mLibrary.op<ImPaintViewFn>(ImOrdPaintView);
    PaintTarget target(8, 8, Background);
    EXPECT_EQ(paint(shown.window, nullptr, 0), IM_ERROR_BAD_ARGUMENT);
    EXPECT_EQ(paint(-12345, &target.dc, 0), IM_ERROR_NO_VIEW);
    struct BadSize {
        int width, height, stride;
    };
    // Each entry breaks one rule: no width, a negative height, a stride shorter than a row, and a
    // width over the limit although its stride would hold it. The pixels behind the target are
    // only 8 × 8, so the call must refuse before it writes.
    for (const BadSize bad : {BadSize{0, 8, 8}, BadSize{8, -1, 8}, BadSize{8, 8, 7},
                              BadSize{40000, 1, 40000}}) {
        // Only a copy is spoiled, so every case starts from the valid target.
        ImDeviceContext dc = target.dc;
        dc.width = bad.width;
        dc.height = bad.height;
        dc.stride = bad.stride;
        EXPECT_EQ(paint(shown.window, &dc, 0), IM_ERROR_BAD_ARGUMENT);
    }
    ImDeviceContext noPixels = target.dc;
    noPixels.pixels = nullptr;
    EXPECT_EQ(paint(shown.window, &noPixels, 0), IM_ERROR_BAD_ARGUMENT);
    // This is the value the target's pixels hold before a paint. It differs from Background, so a
    // call that merely cleared the target would be noticed too.
    for (const std::uint32_t pixel : target.pixels) EXPECT_EQ(pixel, 0x12345678u);
}

// Covers a view that never had a buffer and one whose buffer is freed while it is shown. The
// second still refers to the old buffer number, and painting must treat it like the first.
TEST_F(ViewTest, AViewWithoutAPicturePaintsItsBackground) {
    const ShownView empty = showInNewView(mLibrary, -1);
    const std::int32_t freed = loadPicture(solidPicture(8, 8, Red));
    const ShownView showingFreed = showInNewView(mLibrary, freed);
    mLibrary.op<ImFreeBufferFn>(ImOrdFreeBuffer)(freed, "");
    for (const ShownView& shown : {empty, showingFreed}) {
        PaintTarget target(6, 4, Background);
        const ImRect rect = paintAndReportRect(mLibrary, shown, target);
        EXPECT_EQ(rect.right - rect.left, 0);
        for (const std::uint32_t pixel : target.pixels) EXPECT_EQ(pixel, Background);
    }
}

struct StatusEvent {
    std::int32_t view, typeCode, data;
};

// The user pointer brings back the vector given at registration, so that vector has to outlive the
// registration.
void recordStatus(void* user, std::int32_t view, std::int32_t typeCode, std::int32_t data) {
    static_cast<std::vector<StatusEvent>*>(user)->push_back({view, typeCode, data});
}

TEST_F(ViewTest, ReportsTheEndOfLoadsIntoTheBufferItShows) {
    const std::int32_t shownBuffer = mLibrary.newBuffer();
    const std::int32_t otherBuffer = mLibrary.newBuffer();
    const ShownView shown = showInNewView(mLibrary, shownBuffer);
    std::vector<StatusEvent> events;
    mLibrary.op<ImSetStatusCallbackFn>(ImOrdSetStatusCallback)(shown.view, &recordStatus, &events);
    const std::string path = mDir.path("p.png").string();
    writeFile(path, encodePng(solidPicture(4, 4, Red)));

    // A load into a buffer the view does not show must stay silent. The events are read straight
    // after each load, so they must have arrived by the time it returns.
    mLibrary.loadFileAt(otherBuffer, path, 0);
    EXPECT_TRUE(events.empty());
    mLibrary.loadFileAt(shownBuffer, path, 0);
    // The last argument makes this load fail. A failure has to be reported as well, which brings
    // the count to two.
    mLibrary.loadFileAt(shownBuffer, path, 9999);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].view, shown.view);
    EXPECT_EQ(events[0].typeCode, IM_STATUS_LOADED);
    EXPECT_EQ(events[0].data, shownBuffer);
    EXPECT_EQ(events[1].typeCode, IM_STATUS_FAILED);
    mLibrary.op<ImSetStatusCallbackFn>(ImOrdSetStatusCallback)(shown.view, nullptr, nullptr);
}

TEST_F(ViewTest, PaintCallbackGetsTheDcAndTheWholeDcAsUpdate) {
    const std::int32_t buffer = loadPicture(solidPicture(10, 10, Red));
    const ShownView shown = showInNewView(mLibrary, buffer);
    struct Seen {
        ImDeviceContext* dc = nullptr;
        ImRect update{};
    } seen;
    // The lambda captures nothing, since only then does it convert to a plain function pointer;
    // its results travel through the user pointer. The rectangle is copied, so the checks need no
    // pointer from the callback.
    mLibrary.op<ImSetPaintCallbackFn>(ImOrdSetPaintCallback)(
        shown.view,
        [](void* user, ImDeviceContext* dc, const ImRect*, const ImRect* update) {
            static_cast<Seen*>(user)->dc = dc;
            static_cast<Seen*>(user)->update = *update;
        },
        &seen);
    PaintTarget target(30, 20, Background);
    mLibrary.op<ImPaintViewFn>(ImOrdPaintView)(shown.window, &target.dc, 0);
    // Compares addresses: the callback must receive the caller's own device context, not a copy.
    EXPECT_EQ(seen.dc, &target.dc);
    EXPECT_TRUE(sameRect(seen.update, {0, 0, 30, 20})) << describe(seen.update);
    mLibrary.op<ImSetPaintCallbackFn>(ImOrdSetPaintCallback)(shown.view, nullptr, nullptr);
}

TEST_F(ViewTest, LoadsOnAWorkerWhileAnotherViewPaints) {
    const std::int32_t shownBuffer = loadPicture(solidPicture(64, 48, Red));
    const ShownView shown = showInNewView(mLibrary, shownBuffer);
    const std::string nextPath = mDir.path("next.jpg").string();
    writeFile(nextPath, encodeJpeg(solidPicture(640, 480, Blue)));

    // Set before the worker starts, so the paint loop cannot take a worker that has not begun for
    // one that has finished.
    std::atomic<bool> loading{true};
    // Only the worker touches this until join, so it needs no lock. It is declared before the
    // thread and therefore outlives it on an early return.
    std::vector<std::int32_t> loaded;
    // Joined however the test leaves, also when an assertion below returns early.
    std::jthread worker([&] {
        for (int i = 0; i < 8; ++i) {
            const std::int32_t buffer = mLibrary.newBuffer();
            mLibrary.loadFileAt(buffer, nextPath, 0);
            loaded.push_back(buffer);
        }
        loading = false;
    });
    int paints = 0;
    // The second condition guarantees four paints even if the worker finishes first.
    while (loading || paints < 4) {
        PaintTarget target(32, 32, Background);
        paintAndReportRect(mLibrary, shown, target);
        // Both pictures shrink to 32 × 24 and cover rows 4 to 27, so 16,16 lies inside.
        ASSERT_EQ(target.at(16, 16), Red);
        ++paints;
    }
    // After this the list of buffers can be read from this thread.
    worker.join();
    for (const std::int32_t buffer : loaded) {
        mLibrary.op<ImSetViewBufferFn>(ImOrdSetViewBuffer)(shown.view, buffer);
        PaintTarget target(32, 32, Background);
        paintAndReportRect(mLibrary, shown, target);
        // JPEG does not keep colours exactly, hence the tolerance.
        EXPECT_TRUE(closeColour(target.at(16, 16), Blue, 8));
        mLibrary.op<ImFreeBufferFn>(ImOrdFreeBuffer)(buffer, "");
    }
}

} // namespace
} // namespace slidora::imaginglib::test
