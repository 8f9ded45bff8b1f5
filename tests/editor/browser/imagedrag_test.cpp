// Dragging tiles from the image list onto the show grid, with real mouse events on the
// list's viewport: the drop cell, the edges that scroll the grid, and drops that do nothing.

#include "browserfixture.h"

#include <QPushButton>
#include <QSignalSpy>

namespace slidora::test {
namespace {

class ImageDragTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        makePicture("a.png");
        makePicture("b.png");
        showWindow();
        EXPECT_EQ_SOON(main->listing().paths().size(), 2);
    }

    /// Presses on list row 0, moves to `gridPos` (grid viewport coordinates) and releases.
    void dragTo(QPoint gridPos) {
        QTest::mousePress(listViewport(), Qt::LeftButton, {}, rowCentre(0));
        QTest::mouseMove(listViewport(), fromGrid(gridPos));
        QTest::mouseRelease(listViewport(), Qt::LeftButton, {}, fromGrid(gridPos));
    }

    QPoint cellCentre(int row, int column) { return grid().cellRect(row, column).center(); }
};

// The add itself, before the slide of the active cell, is the grid editor's (ShowGridAdd).
TEST_F(ImageDragTest, DroppingOnAnOccupiedCellMakesItActiveAndAddsThere) {
    addSlides(3);
    QSignalSpy adds(browser, &ImageBrowser::imagesDropped);
    dragTo(cellCentre(0, 1));
    EXPECT_EQ(adds.count(), 1);
    EXPECT_EQ(grid().activeRow(), 0);
    EXPECT_EQ(grid().activeColumn(), 1);
    EXPECT_TRUE(grid().hasFocus());
    EXPECT_FALSE(browser->listDragArmed);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ImageDragTest, DroppingBelowTheLastRowTargetsTheCellAfterTheLastSlide) {
    addSlides(7); // two rows; the cell after the last slide is (1, 2)
    QSignalSpy adds(browser, &ImageBrowser::imagesDropped);
    dragTo({10, 2 * grid().rowHeight() + 20});
    EXPECT_EQ(adds.count(), 1);
    EXPECT_EQ(grid().activeRow(), 1);
    EXPECT_EQ(grid().activeColumn(), 2);
}

TEST_F(ImageDragTest, DroppingAfterAFullLastRowAddsARow) {
    addSlides(10);
    gridCells().setRowCount(2); // as if the grid showed only the two full rows
    dragTo({200, 2 * grid().rowHeight() + 20});
    EXPECT_EQ(grid().rowCount(), 3);
    EXPECT_EQ(grid().activeRow(), 2);
    EXPECT_EQ(grid().activeColumn(), 0);
}

TEST_F(ImageDragTest, DroppingOutsideTheGridDoesNothing) {
    addSlides(3);
    grid().setActiveCell(0, 2);
    QSignalSpy adds(browser, &ImageBrowser::imagesDropped);
    const int cellsWidth = grid().columnCount() * grid().columnWidth();
    dragTo({cellsWidth + 3, 50});     // on the grid's scroll bar
    dragTo(gridViewport()->mapFromGlobal(listViewport()->mapToGlobal(rowCentre(1))));
    dragTo({50, gridViewport()->height() + 30}); // below the grid
    EXPECT_EQ(adds.count(), 0);
    EXPECT_EQ(grid().activeColumn(), 2);
    EXPECT_FALSE(browser->listDragArmed);
}

TEST_F(ImageDragTest, APressWithoutFilesOrWithTheRightButtonArmsNoDrag) {
    QTest::mousePress(listViewport(), Qt::RightButton, {}, rowCentre(0));
    EXPECT_FALSE(browser->listDragArmed);
    QTest::mouseRelease(listViewport(), Qt::RightButton, {}, fromGrid(cellCentre(0, 0)));
    read(folder("empty"));
    QSignalSpy adds(browser, &ImageBrowser::imagesDropped);
    dragTo(cellCentre(0, 0));
    EXPECT_EQ(adds.count(), 0);
}

TEST_F(ImageDragTest, MovingNearTheGridsEdgesScrollsItOneRowPerMove) {
    gridCells().setRowCount(20);
    grid().setTopRow(5);
    QTest::mousePress(listViewport(), Qt::LeftButton, {}, rowCentre(0));
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragCopyCursor);
    QTest::mouseMove(listViewport(), rowCentre(1)); // over the list: the default cursor
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QTest::mouseMove(listViewport(), fromGrid({40, 3}));
    EXPECT_EQ(grid().topRow(), 4);
    QTest::mouseMove(listViewport(), fromGrid({40, -20}));
    EXPECT_EQ(grid().topRow(), 3);
    QTest::mouseMove(listViewport(), fromGrid({40, gridViewport()->height() - 5}));
    EXPECT_EQ(grid().topRow(), 4);
    QTest::mouseMove(listViewport(), fromGrid({40, 100}));
    EXPECT_EQ(grid().topRow(), 4);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragCopyCursor);
    QTest::mouseRelease(listViewport(), Qt::LeftButton, {}, rowCentre(0));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Without a press the same moves scroll nothing.
    QTest::mouseMove(listViewport(), fromGrid({40, 3}));
    EXPECT_EQ(grid().topRow(), 4);
}

TEST_F(ImageDragTest, TheAutoScrollWaitKeepsHandlingTheMouse) {
    // A real wait of the auto-scroll length; the release arrives during it and is handled
    // there, so the drag is over when the move returns.
    gridCells().setRowCount(20);
    grid().setTopRow(5);
    browser->setTickClock(systemTickClock());
    QTest::mousePress(listViewport(), Qt::LeftButton, {}, rowCentre(0));
    QTimer::singleShot(0, [this] {
        QTest::mouseRelease(listViewport(), Qt::LeftButton, {}, rowCentre(0));
    });
    QTest::mouseMove(listViewport(), fromGrid({40, 3}));
    EXPECT_EQ(grid().topRow(), 4);
    EXPECT_FALSE(browser->listDragArmed);
}

} // namespace
} // namespace slidora::test
