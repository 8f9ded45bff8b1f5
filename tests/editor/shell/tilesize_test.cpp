// View > Tile Size: the image list's cells and the grid's five columns at each size, tiles
// made at the size shown, Fit to Window following the window's width, and the choice kept.
#include "editor/shell/tilelayout.h"
#include "editor/tiles/gridtiles.h"
#include "editor/tiles/listtiles.h"
#include "platform/table/tiletable.h"
#include "tests/editor/editorfixture.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace slidora::test {
namespace {

struct SizeCase {
    const char* name;
    int item; ///< in the Tile Size menu
    QSize listCell, gridCell;
    qreal zoom;
};

class TileSizeTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        picture = makePicture("photo.png", {400, 300});
        // Stored before the window is made, so that the image list opens on this folder and has an
        // entry 0 to ask a tile for.
        store.values["IMAGE DIRECTORY"] = dir.path();
        makeMainWindow();
        showWindow();
    }

    QMenu* tileSizeMenu() {
        // The menu is found by its place in the menu bar and the submenu by its exact text with
        // the shortcut mark, so moving the menu or changing the mark makes this return null.
        QMenu* view = main->windowWidget()->menuBar()->actions()[2]->menu();
        for (QAction* a : view->actions())
            if (a->menu() && a->text() == "Tile Si&ze") return a->menu();
        return nullptr;
    }
    void choose(int item) {
        QMenu* sizes = tileSizeMenu();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(sizes, nullptr);
        sizes->actions().at(item)->trigger();
    }
    // Cell sizes are read from the live tables, not from the layout code, so the tests see what
    // was really applied.
    QSize listCell() const { return {main->imageList->columnWidth(), main->imageList->rowHeight()}; }
    QSize gridCell() const { return {main->showGrid->columnWidth(), main->showGrid->rowHeight()}; }
    int clientWidth() const { return main->windowWidget()->centralWidget()->width(); }

    QString picture;
};

class TileSizes : public TileSizeTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(TileSizes, CellsAndTilesFollowTheChosenSize) {
    const SizeCase c = GetParam();
    choose(c.item);
    EXPECT_TRUE(tileSizeMenu()->actions().at(c.item)->isChecked());
    EXPECT_EQ(listCell(), c.listCell);
    EXPECT_EQ(gridCell(), c.gridCell);
    EXPECT_EQ(main->showGrid->columnCount(), 5);
    EXPECT_LE(main->showGridPanel->geometry().right(), clientWidth()) << "the grid fits";
    // Five whole cells must fit in the visible part, so no column is cut off or needs scrolling.
    EXPECT_GE(main->showGrid->viewport()->width(), 5 * c.gridCell.width());
    for (const QLabel* label : main->windowWidget()->findChildren<QLabel*>()) {
        if (label->buddy() == main->showGrid) {
            EXPECT_EQ(label->x(), main->showGridPanel->x()) << "the grid's caption stays above it";
        }
    }

    // The list's tile and a slide's tile at the size shown, each pixel its own.
    main->listTiles().setSynchronous(true);
    // Asked for in synchronous mode, so the tile is expected from this call without running the
    // event loop.
    const QImage* listTile = main->listTiles().tileFor(0, 1.0);
    ASSERT_NE(listTile, nullptr);
    // At Medium this is 80 × 1.5 by 70 × 1.5, so 120 × 105 real pixels. A ratio of 1.0 shows that
    // nothing is scaled again when it is drawn.
    EXPECT_EQ(listTile->size(), QSize(80, 70) * c.zoom);
    EXPECT_EQ(listTile->devicePixelRatio(), 1.0);
    // The slide is given a tile of its own next to the one the grid makes. The document's tile
    // must stay 80 × 70 at every zoom, while the grid's grows.
    appendOpenedSlide(main->document(), newSlideRecord(picture.toStdString(), {}),
                      main->listTiles().tileNow(0, 1.0));
    main->gridTiles().setSynchronous(true);
    const QImage* slideTile = main->gridTiles().tileFor(0, 0, 1.0);
    ASSERT_NE(slideTile, nullptr);
    EXPECT_EQ(slideTile->size(), QSize(80, 70) * c.zoom);
    EXPECT_EQ(main->document().tile(0).size(), QSize(80, 70)) << "the slide keeps its own tile";
}

// Cells are the Small ones times the zoom. At Medium the grid's 73 gives 109.5, which is rounded
// up to 110.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TileSizes,
    testing::Values(SizeCase{"Small", 0, {76, 72}, {76, 73}, 1.0},
                    SizeCase{"Medium", 1, {114, 108}, {114, 110}, 1.5},
                    SizeCase{"Large", 2, {152, 144}, {152, 146}, 2.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TileSizeTest, FitToWindowSharesTheWidthAndFollowsAResize) {
    choose(3);
    QWidget* window = main->windowWidget();
    // QRect::right() is the last column inside the panel, hence the extra 1: a panel ending at 555
    // in a client area 562 wide leaves 6 pixels empty.
    const auto leftOver = [this] { return clientWidth() - 1 - main->showGridPanel->geometry().right(); };
    // Narrower after wider and then wider again, so the tiles have to shrink as well as grow.
    for (const QSize size : {QSize(1600, 1000), QSize(1000, 700), QSize(1300, 800)}) {
        window->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(clientWidth(), size.width());
        EXPECT_EQ(listCell().width(), gridCell().width());
        EXPECT_GT(gridCell().width(), 76);
        EXPECT_GE(leftOver(), 0) << size.width();
        // One list column and five grid columns share the width equally, so one more pixel per
        // cell costs six. Rounding down can thus leave at most five, beside the margin.
        EXPECT_LT(leftOver(), 8 + 6) << "at most the margin and the rounding stay empty";
        // The zoom comes from the rounded cell width, so tiles are made for the cell really shown;
        // a cell of 114 gives exactly 1.5.
        EXPECT_EQ(main->listTiles().zoom(), qreal(gridCell().width()) / 76);
    }
    window->resize(SmallestClientWidth, 500);
    QCoreApplication::processEvents();
    EXPECT_GE(gridCell().width(), 76) << "never smaller than the Small tiles";
    EXPECT_GE(leftOver(), 0);
}

TEST_F(TileSizeTest, ALargerSizeWidensANarrowWindowAndIsKept) {
    choose(2);
    EXPECT_GE(clientWidth(), tileColumns(2.0).neededWidth());
    main->windowWidget()->close();
    EXPECT_EQ(store.values.value("TILE SIZE"), "2");
    // The old editor is gone before the next one is built on the same store, so the size can come
    // back only through the stored value.
    main.reset();
    makeMainWindow();
    EXPECT_TRUE(tileSizeMenu()->actions().at(2)->isChecked());
    EXPECT_EQ(gridCell(), QSize(152, 146));

    choose(0);
    main->windowWidget()->show();
    main->windowWidget()->close();
    // The store held "2" from the first close, so going back to Small has to remove the key, not
    // just skip writing it.
    EXPECT_FALSE(store.values.contains("TILE SIZE")) << "Small is stored as no value";
}

TEST(TileLayout, TheSmallSizeIsTodaysLayout) {
    // Both panels are 26 wider than their cells: 76 + 26 is 102 for the list, and 5 × 76 + 26 is
    // 406 for the grid.
    const TileColumns c = tileColumns(1.0);
    EXPECT_EQ(c.listPanelLeft, 6);
    EXPECT_EQ(c.listPanelWidth, 102);
    EXPECT_EQ(c.addButtonsLeft, 112);
    EXPECT_EQ(c.gridPanelLeft, 150);
    EXPECT_EQ(c.gridPanelWidth, 406);
    EXPECT_LE(c.neededWidth(), SmallestClientWidth);
    EXPECT_GE(tileZoom(TileSize::FitToWindow, SmallestClientWidth), 1.0);
    EXPECT_EQ(tileZoom(TileSize::FitToWindow, 300), 1.0) << "never below Small";
    // A stored number that names no size falls back to Small, while 3 is the same number as the
    // item's place in the menu.
    EXPECT_EQ(tileSizeFromValue(7), TileSize::Small);
    EXPECT_EQ(tileSizeFromValue(3), TileSize::FitToWindow);
}

} // namespace
} // namespace slidora::test
