// The main window's size: today's fixed layout as its smallest size, growing controls when it
// is resized, and its size and place kept in the settings store between runs.

#include "editor/shell/settings.h"
#include "platform/table/tiletable.h"
#include "tests/editor/testeditor.h"
#include "tests/support/memorysettingsstore.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace slidora {
namespace {

// The available area leaves out taskbars and docks, so its top left need not be 0,0; the placement
// tests therefore offset from it instead of using fixed screen positions.
QRect screenArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(MainWindowSize, OpensAtItsSmallestSizeWithTheFixedLayout) {
    test::MemorySettingsStore store;
    test::TestEditor main(store);
    // The window has not been shown here, so these sizes and positions must already hold once the
    // editor is constructed.
    EXPECT_EQ(main.windowWidget()->size(), main.windowWidget()->minimumSize());
    EXPECT_EQ(main.windowWidget()->centralWidget()->size(), QSize(588, 414));
    EXPECT_EQ(main.showPathEdit->geometry(), QRect(72, 8, 322, 22));
    EXPECT_EQ(main.chooseFolderButton->geometry(), QRect(398, 36, 26, 22));
    EXPECT_EQ(main.playButton->geometry(), QRect(440, 8, 140, 50));
    EXPECT_EQ(main.imageListPanel->geometry(), QRect(6, 84, 102, 296));
    EXPECT_EQ(main.showGridPanel->geometry(), QRect(150, 84, 406, 300));
    // Measured inside showGridPanel, unlike the panel itself: a 2 pixel margin on each side turns
    // the panel's 406 by 300 into 402 by 296.
    EXPECT_EQ(main.showGrid->geometry(), QRect(2, 2, 402, 296));
    EXPECT_EQ(main.slideCountLabel->pos(), QPoint(150, 384));
    EXPECT_EQ(main.addAllButton->pos(), QPoint(112, 226));
    EXPECT_TRUE(main.windowWidget()->windowFlags() & Qt::WindowMaximizeButtonHint);
    // This flag would give the window a fixed-size frame on Windows, so it has to be absent for
    // resizing to work there.
    EXPECT_FALSE(main.windowWidget()->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
}

TEST(MainWindowSize, GrowingStretchesTheBoxesTheListAndTheGrid) {
    test::MemorySettingsStore store;
    test::TestEditor main(store);
    main.windowWidget()->show();
    // A row is 73 pixels high, so dy is 146 and the grid goes from 296 to 442 pixels: 6 rows take
    // 438 and leave the same 4 spare pixels that 4 rows (292) leave in 296.
    const int dx = 120, dy = 2 * 73; // two more grid rows
    main.windowWidget()->resize(main.windowWidget()->size() + QSize(dx, dy));
    // The resize reaches the child widgets through events, so they have to be delivered before any
    // geometry is read.
    QCoreApplication::processEvents();
    // The expectations below all add dx and dy to the fixed layout, so they mean nothing unless
    // the central widget grew by exactly that much.
    ASSERT_EQ(main.windowWidget()->centralWidget()->size(), QSize(588 + dx, 414 + dy));

    EXPECT_EQ(main.showPathEdit->geometry(), QRect(72, 8, 322 + dx, 22));
    EXPECT_EQ(main.imageFolderEdit->geometry(), QRect(72, 36, 322 + dx, 22));
    EXPECT_EQ(main.openShowButton->pos(), QPoint(398 + dx, 8));
    EXPECT_EQ(main.chooseFolderButton->pos(), QPoint(398 + dx, 36));
    EXPECT_EQ(main.playButton->geometry(), QRect(440 + dx, 8, 140, 50));
    EXPECT_EQ(main.imageList->height(), 292 + dy);
    EXPECT_EQ(main.showGrid->geometry(), QRect(2, 2, 402, 296 + dy)); // still five columns
    EXPECT_EQ(main.fileCountLabel->pos(), QPoint(8, 384 + dy));
    EXPECT_EQ(main.slideCountLabel->pos(), QPoint(150, 384 + dy));
    // This button sits between the list and the grid and keeps its place, whereas the labels under
    // them move down by dy.
    EXPECT_EQ(main.addSelectedButton->pos(), QPoint(112, 190));
    EXPECT_EQ(main.showGrid->visibleRowCount(), 6);

    // A full show: the last slide can be reached, by scrolling and by paging.
    TileTable& grid = *main.showGrid;
    // The rows are set on the cells directly, with no slides added to the document: 100 rows of 5
    // columns, the last cell being row 99, column 4.
    main.showGridCells->setRowCount(100);
    // Row 100 is past the end on purpose. The grid has to limit it to the last top row that still
    // fills the view, 100 - 6 = 94.
    grid.setTopRow(grid.rowCount());
    EXPECT_EQ(grid.topRow(), 94);
    // A top row of 94 is not enough by itself; the bottom row must also fit wholly inside the
    // viewport and not be cut off.
    EXPECT_LE(grid.cellRect(99, 4).bottom(), grid.viewport()->height());
    grid.setTopRow(0);
    grid.setActiveCell(0, 0);
    grid.setFocus();
    // A page is the number of visible rows, so from row 0 the active cell lands on row 6, which
    // was just below the view.
    QTest::keyClick(&grid, Qt::Key_PageDown);
    EXPECT_EQ(grid.activeRow(), 6);
    // Scrolling to the active cell must stop at the same limit as scrolling by row number, with
    // row 99 as the sixth visible row.
    grid.setActiveCell(99, 4);
    grid.ensureActiveVisible();
    EXPECT_EQ(grid.topRow(), 94);

    // And back: the smallest size is today's layout again.
    main.windowWidget()->resize(main.windowWidget()->minimumSize());
    QCoreApplication::processEvents();
    EXPECT_EQ(main.showPathEdit->geometry(), QRect(72, 8, 322, 22));
    EXPECT_EQ(main.showGrid->visibleRowCount(), 4);
}

TEST(MainWindowSize, CannotBeMadeSmallerThanTheFixedLayout) {
    test::MemorySettingsStore store;
    test::TestEditor main(store);
    main.windowWidget()->show();
    const QSize smallest = main.windowWidget()->size();
    // Both dimensions are below the minimum, so Qt has to hold the window at its smallest size in
    // each direction.
    main.windowWidget()->resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(main.windowWidget()->size(), smallest);
    EXPECT_EQ(main.windowWidget()->centralWidget()->size(), QSize(588, 414));
}

TEST(MainWindowPlacement, AClosedWindowOpensAgainWhereItWas) {
    test::MemorySettingsStore store;
    const QRect area = screenArea();
    QRect kept;
    {
        // This editor lives only inside the block, so it is destroyed before the second one is
        // built on the same store, as between two runs.
        test::TestEditor main(store);
        main.windowWidget()->show();
        // The size is 30 by 40 over the minimum, so it cannot be mistaken for the first-start
        // place, which uses the smallest size.
        kept = QRect(area.topLeft() + QPoint(10, 20),
                     main.windowWidget()->minimumSize() + QSize(30, 40));
        // A place that reaches past the screen would be moved or cut when restored, and the
        // comparison below would then fail for the wrong reason.
        ASSERT_TRUE(area.contains(kept));
        main.windowWidget()->setGeometry(kept);
        QCoreApplication::processEvents();
        main.windowWidget()->close();
    }
    // The text is left, top, width, height and a maximised flag, here 0.
    EXPECT_EQ(
        store.values.value("WINDOW PLACEMENT"),
        QString("%1,%2,%3,%4,0").arg(kept.x()).arg(kept.y()).arg(kept.width()).arg(kept.height()));
    test::TestEditor again(store);
    // The second window is never shown, so the stored place must have been applied during
    // construction.
    EXPECT_EQ(again.window().geometry(), kept);
    EXPECT_FALSE(again.window().windowState() & Qt::WindowMaximized);
}

TEST(MainWindowPlacement, AMaximisedWindowOpensMaximisedOverItsNormalPlace) {
    test::MemorySettingsStore store;
    const QRect area = screenArea();
    test::TestEditor probe(store);
    // The probe editor is there to give the minimum size, which has to be known before the
    // placement text for the real one can be put in the store.
    const QRect normal(area.topLeft() + QPoint(5, 5), probe.window().minimumSize());
    store.values["WINDOW PLACEMENT"] = QString("%1,%2,%3,%4,1")
                                           .arg(normal.x())
                                           .arg(normal.y())
                                           .arg(normal.width())
                                           .arg(normal.height());
    test::TestEditor main(store);
    EXPECT_TRUE(main.windowWidget()->windowState() & Qt::WindowMaximized);
    // The state says maximised while the geometry is still the normal rectangle, so the window has
    // a place to go back to when it is restored.
    EXPECT_EQ(main.windowWidget()->geometry(), normal);
}

TEST(MainWindowPlacement, AWindowAtItsFirstStartPlaceLeavesNothingBehind) {
    test::MemorySettingsStore store;
    // Text that cannot be parsed sends the window to its first-start place, and also leaves an
    // entry that closing has to clear.
    store.values["WINDOW PLACEMENT"] = "not a place";
    {
        test::TestEditor main(store);
        main.windowWidget()->show();
        main.windowWidget()->close();
    }
    // Closing without having moved the window removes the entry, instead of writing the centred
    // place over it.
    EXPECT_FALSE(store.values.contains("WINDOW PLACEMENT"));
}

struct StoredPlacementCase {
    const char* name;
    QString stored; ///< "%L" and "%T" stand for the screen's left and top
};

// GoogleTest finds this by its name and argument type and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const StoredPlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusablePlacement : public testing::TestWithParam<StoredPlacementCase> {};

TEST_P(UnusablePlacement, OpensCentredAtTheSmallestSize) {
    const QRect area = screenArea();
    test::MemorySettingsStore store;
    // The parameter is const and replace() changes its string in place, so it works on a copy.
    store.values["WINDOW PLACEMENT"] = QString(GetParam().stored)
                                           .replace("%L", QString::number(area.left()))
                                           .replace("%T", QString::number(area.top()));
    test::TestEditor main(store);
    // At its smallest size, centred on the primary screen's available area.
    QRect firstStart(QPoint(), main.windowWidget()->minimumSize());
    firstStart.moveCenter(area.center());
    EXPECT_EQ(main.windowWidget()->geometry(), firstStart);
    EXPECT_EQ(main.windowWidget()->size(), main.windowWidget()->minimumSize());
    EXPECT_TRUE(area.contains(main.windowWidget()->geometry()));
    EXPECT_FALSE(main.windowWidget()->windowState() & Qt::WindowMaximized);
}

// The cases with %L and %T start on the screen, so only their size or flag can be the reason for
// refusal. In the sliver case the window covers x from -690 to 9, which on a screen starting at 0
// leaves 10 pixels showing, too few to keep. The case right of every screen carries flag 1, so a
// refused place must not maximise the window either.
INSTANTIATE_TEST_SUITE_P(
    Stored, UnusablePlacement,
    testing::Values(StoredPlacementCase{"garbage", "\x01qz,,"}, StoredPlacementCase{"empty", ""},
                    StoredPlacementCase{"too_few_numbers", "%L,%T,700"},
                    StoredPlacementCase{"zero_size", "%L,%T,0,0,0"},
                    StoredPlacementCase{"negative_size", "%L,%T,-700,-500,0"},
                    StoredPlacementCase{"absurd_size", "%L,%T,99999999,99999999,0"},
                    StoredPlacementCase{"bad_maximised_flag", "%L,%T,700,500,2"},
                    StoredPlacementCase{"right_of_every_screen", "50000,10,700,500,1"},
                    StoredPlacementCase{"above_every_screen", "10,-20000,700,500,0"},
                    StoredPlacementCase{"only_a_sliver_on_screen", "-690,10,700,500,0"}),
    [](const testing::TestParamInfo<StoredPlacementCase>& info) { return info.param.name; });

struct FitCase {
    const char* name;
    QRect stored;
    QList<QRect> screens;
    std::optional<QRect> fitted; ///< nothing: the first-start place is used
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class PlacementFit : public testing::TestWithParam<FitCase> {};

TEST_P(PlacementFit, KeepsMovesOrRefusesThePlace) {
    const FitCase& c = GetParam();
    // The minimum of 600 by 450 is passed in, so these cases do not depend on the real window's
    // layout or on the screens of the machine running them.
    const auto fitted = fitWindowPlacement({c.stored, true}, c.screens, QSize(600, 450));
    // This must be fatal: the lines below dereference both optionals, which is valid only when
    // both hold a value.
    ASSERT_EQ(fitted.has_value(), c.fitted.has_value());
    if (!fitted)
        return;
    EXPECT_EQ(fitted->normal, *c.fitted);
    // Each case goes in as maximised, so moving, cutting or growing the rectangle must not lose
    // the flag.
    EXPECT_TRUE(fitted->maximized);
}

// The two screens touch at x = 1600 and differ in height. With Left alone, a window at x = 1700
// has no part on any screen and is refused. One at 1400,900 sized 800 by 600 would end at
// 2200,1500, so it moves back to 1600 - 800 = 800 and 1200 - 600 = 600.
const QRect Left(0, 0, 1600, 1200), Right(1600, 0, 1920, 1080);

// Cutting to the screen comes before the minimum: on a 500 by 400 screen the window still gets 600
// by 450, placed at 0,0 so that its top left corner shows and the rest runs off.
INSTANTIATE_TEST_SUITE_P(
    Screens, PlacementFit,
    testing::Values(
        FitCase{"on_the_second_screen",
                {1700, 100, 800, 600},
                {Left, Right},
                QRect(1700, 100, 800, 600)},
        FitCase{"second_screen_unplugged", {1700, 100, 800, 600}, {Left}, std::nullopt},
        FitCase{"screen_below_the_minimum_shows_the_corner",
                {100, 100, 700, 500},
                {QRect(0, 0, 500, 400)},
                QRect(0, 0, 600, 450)},
        FitCase{
            "half_off_the_edge_moves_on", {1400, 900, 800, 600}, {Left}, QRect(800, 600, 800, 600)},
        FitCase{"larger_than_the_screen_is_cut",
                {-50, -50, 4000, 3000},
                {Left},
                QRect(0, 0, 1600, 1200)},
        FitCase{"below_the_minimum_grows", {100, 100, 200, 100}, {Left}, QRect(100, 100, 600, 450)},
        FitCase{"no_screens", {100, 100, 800, 600}, {}, std::nullopt}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(MainWindowPlacement, PlacementTextRoundTrips) {
    // The negative left edge is a valid value, as on a screen placed left of the primary one, so
    // the minus sign must survive the trip.
    const WindowPlacement p{QRect(-1200, 35, 900, 700), true};
    EXPECT_EQ(windowPlacementText(p), "-1200,35,900,700,1");
    EXPECT_EQ(parseWindowPlacement(windowPlacementText(p)), p);
    // Spaces around the numbers are accepted, although windowPlacementText writes none.
    EXPECT_EQ(parseWindowPlacement(" 1, 2, 700, 500, 0"),
              (WindowPlacement{QRect(1, 2, 700, 500), false}));
}

} // namespace
} // namespace slidora
