// Moving slides by dragging them inside the grid, with real presses, moves and releases on
// the grid's viewport, auto-scrolling through a clock that makes the waits end at once.
#include "gridfixture.h"

namespace slidora::test {
namespace {

// One drag through the eight slides s0 to s7: the slide at from is released over to, and expected
// is the order afterwards. In the cases below, activeAfter equals to when the slide moved and from
// when the drop changed nothing.
struct DragCase {
    const char* name;
    int from;
    int to; ///< a cell position, or -1 for the empty area below the last row
    const char* expected;
    int activeAfter;
    bool modified;
};

// GoogleTest finds this function by argument lookup, so it has to stay in the namespace of
// DragCase; a failure then shows the case name.
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class GridDrag : public GridTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(GridDrag, MovesTheSlideOntoTheCellUnderTheRelease) {
    fillShow(8);
    const DragCase& c = GetParam();
    // Eight slides fill two rows of five, so y = 2 * 73 + 20 = 166 lies 20 pixels past two rows of
    // 73 pixels and meets no cell.
    const QPoint release = c.to >= 0 ? cellCentre(c.to) : QPoint(30, 2 * 73 + 20);
    drag(c.from, release);
    EXPECT_EQ(order(), c.expected);
    EXPECT_EQ(main->currentPosition(), c.activeAfter);
    EXPECT_EQ(main->document().isModified(), c.modified);
    EXPECT_FALSE(editor->gridDragArmed());
    EXPECT_EQ(gridViewport()->cursor().shape(), Qt::ArrowCursor);
}

// Going forward from 2 to 6, s3 to s6 each step down one position to fill the gap; going back from
// 6 to 2, s2 to s5 step up one. Cell 9 exists in the second row but holds no slide, so a drop
// there leaves the show unmodified.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridDrag,
    ::testing::Values(DragCase{"forward", 2, 6, "s0 s1 s3 s4 s5 s6 s2 s7", 6, true},
                      DragCase{"back", 6, 2, "s0 s1 s6 s2 s3 s4 s5 s7", 2, true},
                      DragCase{"toLastSlide", 0, 7, "s1 s2 s3 s4 s5 s6 s7 s0", 7, true},
                      DragCase{"sameCell", 4, 4, "s0 s1 s2 s3 s4 s5 s6 s7", 4, false},
                      DragCase{"ontoEmptyCellAfterLast", 3, 9, "s0 s1 s2 s3 s4 s5 s6 s7", 3, false},
                      DragCase{"belowTheLastRow", 3, -1, "s0 s1 s2 s3 s4 s5 s6 s7", 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridTest, AClickWithoutMovementNeverReorders) {
    fillShow(8);
    QTest::mousePress(gridViewport(), Qt::LeftButton, {}, cellCentre(2));
    // No move event comes before this release, so the different cell alone must not count as a
    // drag.
    QTest::mouseRelease(gridViewport(), Qt::LeftButton, {}, cellCentre(6));
    EXPECT_EQ(order(), "s0 s1 s2 s3 s4 s5 s6 s7");
    EXPECT_EQ(main->currentPosition(), 2);
    EXPECT_FALSE(main->document().isModified());
}

TEST_F(GridTest, ADragFromAnEmptyCellEndsWithoutMoving) {
    fillShow(8);
    // The slides end at position 7, so cell 9 in the same row is empty.
    drag(9, cellCentre(1));
    EXPECT_EQ(order(), "s0 s1 s2 s3 s4 s5 s6 s7");
    EXPECT_FALSE(main->document().isModified());
}

TEST_F(GridTest, APressOffEveryCellNeverMovesASlide) {
    // The active cell still holds a slide, so the drag cursor shows; the origin is no slide.
    fillShow(8);
    clickCell(1);
    const QPoint offCells(30, 2 * 73 + 20);
    QTest::mousePress(gridViewport(), Qt::LeftButton, {}, offCells);
    QTest::mouseMove(gridViewport(), cellCentre(3));
    QTest::mouseRelease(gridViewport(), Qt::LeftButton, {}, cellCentre(3));
    EXPECT_EQ(order(), "s0 s1 s2 s3 s4 s5 s6 s7");
}

TEST_F(GridTest, DraggingIntoTheBottomZoneScrollsDownAndTheSlideLandsInTheNewView) {
    fillShow(30);
    ASSERT_EQ(grid().topRow(), 0);
    QTest::mousePress(gridViewport(), Qt::LeftButton, {}, cellCentre(1));
    QTest::mouseMove(gridViewport(), cellCentre(7));
    QTest::mouseMove(gridViewport(), QPoint(100, grid().height() - 18));
    QTest::mouseMove(gridViewport(), QPoint(100, grid().height() - 18));
    EXPECT_EQ(grid().topRow(), 2);
    // Cell rectangles are relative to the viewport, so the target has to be taken after the
    // scroll. Moving s1 from 1 to 25 brings positions 2 to 25 down by one, which is why s25 then
    // stands at 24.
    const QPoint target = grid().cellRect(5, 0).center(); // position 25
    QTest::mouseMove(gridViewport(), target);
    QTest::mouseRelease(gridViewport(), Qt::LeftButton, {}, target);
    EXPECT_EQ(nameAt(25), "s1");
    EXPECT_EQ(nameAt(1), "s2");
    EXPECT_EQ(nameAt(24), "s25");
    EXPECT_EQ(main->currentPosition(), 25);
    EXPECT_TRUE(main->document().isModified());
}

TEST_F(GridTest, DraggingIntoTheTopZoneScrollsUpAndStopsAtTheTop) {
    fillShow(30);
    grid().setTopRow(2);
    // Row 4, column 3 is position 4 * 5 + 3 = 23, which is in view because the top row is 2.
    QTest::mousePress(gridViewport(), Qt::LeftButton, {}, grid().cellRect(4, 3).center());
    ASSERT_EQ(main->currentPosition(), 23);
    // Only two rows lie above the view, so the further moves check that the top row stays at 0.
    for (int i = 0; i < 4; ++i)
        QTest::mouseMove(gridViewport(), QPoint(100, 4));
    EXPECT_EQ(grid().topRow(), 0);
    QTest::mouseMove(gridViewport(), cellCentre(0));
    QTest::mouseRelease(gridViewport(), Qt::LeftButton, {}, cellCentre(0));
    EXPECT_EQ(nameAt(0), "s23");
    EXPECT_EQ(nameAt(1), "s0");
}

TEST_F(GridTest, AReleaseDuringTheScrollWaitEndsTheDrag) {
    // The wait pumps events: a release that arrives while it runs is handled nested.
    fillShow(30);
    class ReleasingClock : public TickClock {
    public:
        QWidget* viewport = nullptr;
        QPoint at;
        std::int32_t now = 0;
        // Time jumps by 3000 on each reading, so a wait needs few of them. The release is sent
        // once: the pointer is cleared before the event goes out, because handling the release may
        // read the clock again.
        std::int32_t tickCount() override {
            if (viewport && now > 0) {
                QWidget* v = std::exchange(viewport, nullptr);
                QTest::mouseRelease(v, Qt::LeftButton, {}, at);
            }
            return now += 3000;
        }
    } releasing;
    editor->setTickClock(releasing);
    QTest::mousePress(gridViewport(), Qt::LeftButton, {}, cellCentre(1));
    QTest::mouseMove(gridViewport(), cellCentre(3));
    // Armed after the press and the first move, so that neither of them can set off the release.
    releasing.viewport = gridViewport();
    releasing.at = cellCentre(3);
    QTest::mouseMove(gridViewport(), QPoint(100, grid().height() - 18));
    EXPECT_FALSE(editor->gridDragArmed());
    // The view scrolled one row before the release, so the point of cell 3 is now cell 8.
    EXPECT_EQ(nameAt(8), "s1");
    EXPECT_EQ(nameAt(1), "s2");
}

} // namespace
} // namespace slidora::test
