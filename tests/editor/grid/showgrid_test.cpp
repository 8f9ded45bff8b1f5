// Adding listed images, inserting blank slides and deleting slides in the show grid, through
// the add buttons, clicks on the grid and the Del key.
#include "gridfixture.h"

namespace slidora::test {
namespace {

using ShowGridAdd = GridTest;

// No list row is selected, so the add takes the list's active row, img2, and puts it at the grid's
// active position, pushing s1 and s2 up by one.
TEST_F(ShowGridAdd, AddSelectedInsertsTheActiveListImageBeforeTheActiveSlide) {
    fillShow(3);
    listImages(4);
    list().setActiveCell(2, 0);
    clickCell(1);
    QTest::mouseClick(main->addSelectedButton, Qt::LeftButton);
    EXPECT_EQ(order(), "s0 img2 s1 s2");
    EXPECT_TRUE(main->document().isModified());
    EXPECT_EQ(counter(), slideCounterText(4));
    EXPECT_TRUE(addButtonsEnabled());
    EXPECT_EQ(grid().rowCount(), 1);
    // The list's tile is shared, not drawn again; the list gets the focus back.
    EXPECT_EQ(show().thumb(1).cacheKey(), listTiles[2].cacheKey());
    EXPECT_EQ(tilesMade, 1);
    EXPECT_EQ(main->focusTarget(), FocusTarget::ImageList);
    // The path keeps its letter case and the slide takes the default values.
    EXPECT_EQ(show().slide(1).ImageFile.str(), "/pictures/img2.png");
    EXPECT_EQ(show().slide(1).DelaySeconds, main->settings().value().slideDefaults().delaySeconds);
}

TEST_F(ShowGridAdd, AddOnAnEmptyCellFarAfterTheLastSlideAppendsAndMovesTheActiveCell) {
    fillShow(3);
    // Three slides need one row; four rows make cell 17 (row 3, column 2) exist so that it can be
    // clicked.
    gridCells().setRowCount(4);
    listImages(2);
    clickCell(17);
    QTest::mouseClick(main->addSelectedButton, Qt::LeftButton);
    EXPECT_EQ(order(), "s0 s1 s2 img0");
    // The new slide lands at position 3, directly after s2, and the active cell follows it there
    // instead of staying on 17. The surplus rows are dropped again, since four slides fit in one
    // row.
    EXPECT_EQ(main->currentPosition(), 3);
    EXPECT_EQ(grid().rowCount(), 1);
}

TEST_F(ShowGridAdd, SelectedRowsGoInListOrderToTheInsertionPosition) {
    fillShow(2);
    listImages(9);
    // The rows are selected out of order on purpose: the slides must follow the list's order, not
    // the order of selection.
    for (int row : {7, 2, 5})
        list().setRowSelected(row, true);
    clickCell(0);
    // click() sends no mouse event and does not move the focus, so the grid keeps what
    // clickCell(0) gave it. The tests that use QTest::mouseClick end with the focus in the image
    // list instead.
    main->addSelectedButton->click();
    EXPECT_EQ(order(), "img2 img5 img7 s0 s1");
    EXPECT_EQ(main->focusTarget(), FocusTarget::ShowGrid);
    EXPECT_EQ(tilesMade, 3);
}

TEST_F(ShowGridAdd, AddAllPutsTheListInOrderAtTheActiveCellAndScrollsToTheEnd) {
    fillShow(24);
    listImages(3);
    clickCell(1);
    QTest::mouseClick(main->addAllButton, Qt::LeftButton);
    EXPECT_EQ(order().section(' ', 0, 5), "s0 img0 img1 img2 s1 s2");
    EXPECT_EQ(show().slideCount, 27);
    // 27 slides in rows of five need six rows, 0 to 5. Top row 2 then leaves rows 2 to 5 in view,
    // so the end of the show is visible although the images went in at position 1.
    EXPECT_EQ(grid().rowCount(), 6);
    EXPECT_EQ(grid().topRow(), 2);
    EXPECT_TRUE(main->document().isModified());
    EXPECT_EQ(main->focusTarget(), FocusTarget::ImageList);
}

TEST_F(ShowGridAdd, AddAllAt498TakesTheLastRowsAndGivesTheLimitMessageOnce) {
    fillShow(498);
    listImages(10);
    // Cell 3 must be in view for the click that follows.
    grid().setTopRow(0);
    clickCell(3);
    QTest::mouseClick(main->addAllButton, Qt::LeftButton);
    EXPECT_EQ(show().slideCount, 500);
    // With 498 slides there is room for two, and the last two list rows, img8 and img9, are taken
    // rather than the first. They go in at position 3, so positions 2 to 6 read s2 img8 img9 s3
    // s4.
    EXPECT_EQ(order().section(' ', 2, 6), "s2 img8 img9 s3 s4");
    EXPECT_EQ(messages, QStringList{LimitMessage});
    EXPECT_EQ(box->windowTitle(), "Confirm");
    // Tiles are made for the two images that were added and not for the eight left out.
    EXPECT_EQ(tilesMade, 2);
    EXPECT_TRUE(addButtonsDisabled());
    EXPECT_EQ(counter(), slideCounterText(500));
    // 500 slides make 100 rows, and top row 96 shows the last four of them, 96 to 99.
    EXPECT_EQ(grid().topRow(), 96);
}

TEST_F(ShowGridAdd, AddSelectedOnAFullShowGivesTheMessageAndAddsNothing) {
    fillShow(500);
    listImages(3);
    list().setRowSelected(0, true);
    list().setRowSelected(1, true);
    // Both forms of the command are refused on a full show: first with two selected rows, then
    // with no selection, where the active row would be used. The messages are cleared in between,
    // so each call has to give exactly one.
    editor->addSelected();
    EXPECT_EQ(show().slideCount, 500);
    EXPECT_EQ(messages, QStringList{LimitMessage});
    EXPECT_FALSE(main->document().isModified());
    EXPECT_TRUE(addButtonsDisabled());
    messages.clear();
    list().clearSelection();
    // Called on the editor directly, since the add button is disabled by now and a click on it
    // would do nothing.
    editor->addSelected();
    EXPECT_EQ(messages, QStringList{LimitMessage});
}

TEST_F(ShowGridAdd, NothingHappensWithAnEmptyList) {
    fillShow(2);
    listImages(0);
    main->addSelectedButton->click();
    main->addAllButton->click();
    EXPECT_EQ(order(), "s0 s1");
    EXPECT_FALSE(main->document().isModified());
}

TEST_F(ShowGridAdd, ListTileDropBelowTheLastSlideAppends) {
    // The image list's drop makes the cell after the last slide active (adding a row when
    // it starts one) and presses the add button.
    fillShow(5);
    listImages(2);
    list().setActiveCell(1, 0);
    // Five slides fill the first row, so position 5 is row 1, column 0, and that row has to be
    // created before its cell can become active.
    gridCells().setRowCount(grid().rowCount() + 1);
    grid().setActiveCell(1, 0);
    main->addSelectedButton->click();
    EXPECT_EQ(order(), "s0 s1 s2 s3 s4 img1");
    EXPECT_EQ(grid().rowCount(), 2);
    // The list's active row is still img1, so the second add inserts the same image again, this
    // time before the slide at position 2.
    grid().setActiveCell(0, 2);
    main->addSelectedButton->click();
    EXPECT_EQ(order(), "s0 s1 img1 s2 s3 s4 img1");
}

using ShowGridInsertBlank = GridTest;

TEST_F(ShowGridInsertBlank, InsertsABlankSlideAndMarksTheShowChanged) {
    fillShow(3);
    clickCell(1);
    EXPECT_TRUE(editor->insertBlankSlide());
    // The order helper writes "blank" only if the slide has a tile that carries no name; a missing
    // tile or one left from another slide would read "blank!".
    EXPECT_EQ(order(), "s0 blank s1 s2");
    EXPECT_EQ(show().slide(1).ImageFile.str(), "BLANK");
    EXPECT_TRUE(main->document().isModified());
    EXPECT_EQ(counter(), slideCounterText(4));
    // Beyond the end it appends and moves the active cell there.
    clickCell(4);
    gridCells().setRowCount(2);
    // Row 1, column 3 is position 8 while the show has four slides, so the blank slide goes to
    // position 4 and the active cell moves back to it.
    grid().setActiveCell(1, 3);
    EXPECT_TRUE(editor->insertBlankSlide());
    EXPECT_EQ(order(), "s0 blank s1 s2 blank");
    EXPECT_EQ(main->currentPosition(), 4);
}

TEST_F(ShowGridInsertBlank, RefusesAFullShowWithTheLimitMessage) {
    fillShow(500);
    // The result tells the caller whether a slide went in; here it must be false, with the show
    // still at 500.
    EXPECT_FALSE(editor->insertBlankSlide());
    EXPECT_EQ(show().slideCount, 500);
    EXPECT_EQ(messages, QStringList{LimitMessage});
}

using ShowGridDelete = GridTest;

TEST_F(ShowGridDelete, DelDeletesTheActiveSlideAndTheSpareComesDown) {
    fillShow(7);
    main->document().setSpareTiles(namedTile("spare"), 8);
    clickCell(2);
    key(&grid(), Qt::Key_Delete);
    EXPECT_EQ(order(), "s0 s1 s3 s4 s5 s6");
    // Six slides remain at 0 to 5, so position 6 lies just behind the last one. It must hold the
    // spare tile that stood at 7 before, not the old tile of s6.
    EXPECT_EQ(show().thumb(6).text("name"), "spare");
    EXPECT_TRUE(main->document().isModified());
    EXPECT_EQ(counter(), slideCounterText(6));
    EXPECT_EQ(grid().rowCount(), 2);
    // On the empty cell after the last slide nothing is deleted.
    clickCell(6);
    key(&grid(), Qt::Key_Delete);
    EXPECT_EQ(show().slideCount, 6);
}

TEST_F(ShowGridDelete, DeletingTheOnlySlideLeavesOneBlankRowAndEnabledButtons) {
    fillShow(1);
    // The buttons are switched off by hand, so finding them enabled later shows that the delete
    // did it.
    main->addSelectedButton->setEnabled(false);
    main->addAllButton->setEnabled(false);
    clickCell(0);
    key(&grid(), Qt::Key_Delete);
    EXPECT_EQ(show().slideCount, 0);
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(counter(), slideCounterText(0));
    EXPECT_TRUE(addButtonsEnabled());
    // An empty show still updates the grid and does not fail.
    key(&grid(), Qt::Key_Delete);
    EXPECT_EQ(show().slideCount, 0);
}

TEST_F(ShowGridDelete, DeleteAtTheLimitEnablesTheAddButtonsAgain) {
    fillShow(500);
    listImages(1);
    main->addSelectedButton->click(); // refused: the limit message, buttons disabled
    ASSERT_TRUE(addButtonsDisabled());
    // The delete action works on the control that has the focus, so the grid needs it for a slide
    // to be deleted.
    grid().setFocus();
    main->deleteAction->trigger();
    EXPECT_EQ(show().slideCount, 499);
    EXPECT_TRUE(addButtonsEnabled());
}

// One press of Del on the text "/home/pics". A selectionLength of 0 means that only the caret is
// placed and selectionStart is not used.
struct PathBoxDelete {
    const char* name;
    int cursor, selectionStart, selectionLength;
    const char* expected;
    int expectedCursor;
};

void PrintTo(const PathBoxDelete& c, std::ostream* os) {
    *os << c.name;
}

class PathBoxDel : public GridTest, public ::testing::WithParamInterface<PathBoxDelete> {};

TEST_P(PathBoxDel, DeletesTheCharacterAfterTheCaretOrTheSelection) {
    // Inside this loop box is the path box and hides the fixture's member of the same name, the
    // message window.
    for (QLineEdit* box : {main->imageFolderEdit, main->showPathEdit}) {
        box->setText("/home/pics");
        box->setFocus();
        box->setCursorPosition(GetParam().cursor);
        // The selection comes after the caret, because setting the caret position clears any
        // selection.
        if (GetParam().selectionLength > 0)
            box->setSelection(GetParam().selectionStart, GetParam().selectionLength);
        // On the second pass the show already has its two slides and nothing is appended, so the
        // final count of 2 holds for both boxes.
        fillShow(2);
        key(box, Qt::Key_Delete);
        EXPECT_EQ(box->text(), GetParam().expected) << box->objectName().toStdString();
        EXPECT_EQ(box->cursorPosition(), GetParam().expectedCursor);
        // The menu command does the same, and never touches the show.
        box->setText("/home/pics");
        box->setCursorPosition(GetParam().cursor);
        if (GetParam().selectionLength > 0)
            box->setSelection(GetParam().selectionStart, GetParam().selectionLength);
        // The text, caret and selection were set anew because the key press had already changed
        // them; the focus is still in the box, which is what the action goes by.
        main->deleteAction->trigger();
        EXPECT_EQ(box->text(), GetParam().expected);
        EXPECT_EQ(show().slideCount, 2);
    }
}

// With the caret at 2, the character at index 2, the "o", goes: "/hme/pics". At 10 the caret
// stands after the last character, so nothing changes. The selection of 4 from index 1 covers
// "home", which leaves "//pics" with the caret at 1.
INSTANTIATE_TEST_SUITE_P(Cases, PathBoxDel,
                         ::testing::Values(PathBoxDelete{"caret", 2, 0, 0, "/hme/pics", 2},
                                           PathBoxDelete{"end", 10, 0, 0, "/home/pics", 10},
                                           PathBoxDelete{"selection", 0, 1, 4, "//pics", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The frame follows the focus both ways: raised when the grid gains it, sunken again once a path
// box takes it.
TEST_F(GridTest, FocusInTheGridRaisesItsPanel) {
    grid().setFocus();
    EXPECT_EQ(main->showGridPanel->frameShadow(), QFrame::Raised);
    main->imageFolderEdit->setFocus();
    EXPECT_EQ(main->showGridPanel->frameShadow(), QFrame::Sunken);
}

} // namespace
} // namespace slidora::test
