// Cut, Copy, Paste and Select All on the focused control: whole slides through the editor's
// own clipboard in the grid, text through the system clipboard in the path boxes.
#include "gridfixture.h"

#include <QClipboard>
#include <QTemporaryDir>

#include <cstring>

namespace slidora::test {
namespace {

// Sends the clipboard shortcuts to the grid itself, so the tests go through the key handling and
// not straight to the commands.
class SlideClipboardTest : public GridTest {
protected:
    void copyKey() { key(&grid(), Qt::Key_C, Qt::ControlModifier); }
    void cutKey() { key(&grid(), Qt::Key_X, Qt::ControlModifier); }
    void pasteKey() { key(&grid(), Qt::Key_V, Qt::ControlModifier); }

    // Compares all the bytes, including any padding and unused text space, so it holds for a
    // record that was copied whole; two records with equal fields could still differ here.
    static bool sameRecord(const TSlideRecord& a, const TSlideRecord& b) {
        return std::memcmp(&a, &b, sizeof(TSlideRecord)) == 0;
    }
};

TEST_F(SlideClipboardTest, CopySlide3PasteOnSlide7InsertsAnIdenticalSlide) {
    fillShow(10);
    TSlideRecord three = show().slide(3);
    // The caption sets this record apart from a freshly made one, so the comparison after the
    // paste covers more than the file name.
    three.CaptionText.assign("caption of three");
    rewriteOpenedSlide(main->document(), 3, three);
    clickCell(3);
    copyKey();
    clickCell(7);
    pasteKey();
    EXPECT_EQ(order(), "s0 s1 s2 s3 s4 s5 s6 s3 s7 s8 s9");
    EXPECT_TRUE(sameRecord(show().slide(7), three));
    // Equal cache keys mean that both slides share one image and the paste did not draw the tile
    // again.
    EXPECT_EQ(show().thumb(7).cacheKey(), show().thumb(3).cacheKey());
    EXPECT_TRUE(main->document().isModified());
    EXPECT_EQ(counter(), slideCounterText(11));
    EXPECT_EQ(grid().rowCount(), 3);
    // The clipboard keeps the slide: it can be pasted again.
    pasteKey();
    EXPECT_EQ(show().slideCount, 12);
    EXPECT_EQ(nameAt(7), "s3");
    EXPECT_EQ(nameAt(8), "s3");
}

TEST_F(SlideClipboardTest, CutTheLastSlideAndPasteAfterTheNewLastRestoresTheOrder) {
    fillShow(7);
    clickCell(6);
    cutKey();
    EXPECT_EQ(order(), "s0 s1 s2 s3 s4 s5");
    EXPECT_EQ(counter(), slideCounterText(6));
    // After the cut, cell 6 is the empty cell directly behind the last slide, and pasting there
    // appends. The show still counts as modified, although its order is back to where it started.
    clickCell(6);
    pasteKey();
    EXPECT_EQ(order(), "s0 s1 s2 s3 s4 s5 s6");
    EXPECT_TRUE(main->document().isModified());
}

TEST_F(SlideClipboardTest, PasteTwoOrMoreBeyondTheEndAppendsAndMovesTheActiveCell) {
    fillShow(7);
    clickCell(0);
    copyKey();
    // Seven slides end at position 6, so cell 9 leaves 7 and 8 free before it. The slide must go
    // to 7 without a gap, and the active cell moves there: row 1, column 2.
    clickCell(9);
    pasteKey();
    EXPECT_EQ(order(), "s0 s1 s2 s3 s4 s5 s6 s0");
    EXPECT_EQ(main->currentPosition(), 7);
    EXPECT_EQ(grid().activeRow(), 1);
    EXPECT_EQ(grid().activeColumn(), 2);
}

TEST_F(SlideClipboardTest, PasteGivesTheSlideAsItWasWhenCopied) {
    fillShow(4);
    const TSlideRecord before = show().slide(2);
    const QImage tileBefore = show().thumb(2);
    clickCell(2);
    copyKey();
    // Edit the slide's properties and redraw its tile in place.
    TSlideRecord edited = show().slide(2);
    edited.CaptionText.assign("new caption");
    edited.DelaySeconds = 42;
    QImage redrawn = show().thumb(2);
    // Images share their pixels until one is written to, so this fill gives redrawn its own copy
    // and leaves tileBefore and the stored thumbnail as they were.
    redrawn.fill(Qt::red);
    {
        // The braces end the step's lifetime before the paste begins.
        ShowDocument::Step step(main->document(), "Image Properties");
        main->document().replace(2, edited, redrawn);
    }
    clickCell(0);
    pasteKey();
    // Slide 2 now has the new caption and a red tile, so a clipboard that merely remembered the
    // position would fail these checks.
    EXPECT_TRUE(sameRecord(show().slide(0), before));
    EXPECT_EQ(show().thumb(0).pixelColor(0, 0), tileBefore.pixelColor(0, 0));
    EXPECT_NE(show().thumb(0).pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(SlideClipboardTest, ASlideWhoseFileWasDeletedIsStillPastedWithItsTile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("photo.png");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(file));
    listImages(1);
    // listImages sets made-up paths of its own, so the real file has to replace them afterwards.
    main->listing().setPaths({file});
    main->addSelectedButton->click();
    ASSERT_EQ(show().slideCount, 1);
    const QImage tile = show().thumb(0);
    grid().setFocus();
    clickCell(0);
    copyKey();
    // The file disappears between copy and paste, so the paste has to manage with the record and
    // tile it already holds. The equal cache key below shows that the tile was not made anew.
    ASSERT_TRUE(QFile::remove(file));
    clickCell(1);
    pasteKey();
    ASSERT_EQ(show().slideCount, 2);
    EXPECT_EQ(show().slide(1).ImageFile.str(), QFile::encodeName(file).toStdString());
    EXPECT_EQ(show().thumb(1).cacheKey(), tile.cacheKey());
}

TEST_F(SlideClipboardTest, NothingToCopyOrCutOnAnEmptyCell) {
    fillShow(3);
    clickCell(0);
    copyKey();
    // With three slides, cell 4 is empty. Neither the copy nor the cut may clear the clipboard,
    // which keeps s0 from the first copy.
    clickCell(4);
    copyKey();
    cutKey();
    EXPECT_EQ(show().slideCount, 3);
    EXPECT_EQ(main->session().slideClipboard.record.ImageFile.str(), "s0");
}

TEST_F(SlideClipboardTest, PasteWithAnEmptyClipboardChangesNothing) {
    fillShow(3);
    clickCell(1);
    pasteKey();
    EXPECT_EQ(order(), "s0 s1 s2");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SlideClipboardTest, PasteOnAFullShowGivesTheLimitMessageOnly) {
    fillShow(500);
    clickCell(2);
    copyKey();
    pasteKey();
    EXPECT_EQ(show().slideCount, 500);
    // Copying works on a full show; it is the paste that is refused, and s3 still directly follows
    // s2.
    EXPECT_EQ(nameAt(2), "s2");
    EXPECT_EQ(nameAt(3), "s3");
    EXPECT_EQ(messages, QStringList{LimitMessage});
}

TEST_F(SlideClipboardTest, CutAtTheLimitEnablesTheAddButtons) {
    fillShow(500);
    // Filling the show does not disable the buttons, so the test does, and the cut has to enable
    // them again.
    main->addSelectedButton->setEnabled(false);
    main->addAllButton->setEnabled(false);
    clickCell(0);
    cutKey();
    EXPECT_EQ(show().slideCount, 499);
    EXPECT_EQ(order().section(' ', 0, 1), "s1 s2");
    EXPECT_TRUE(addButtonsEnabled());
    EXPECT_TRUE(main->document().isModified());
}

TEST_F(SlideClipboardTest, SlidesNeverGoToTheSystemClipboard) {
    QGuiApplication::clipboard()->setText("outside text");
    fillShow(2);
    // Both commands run on a real slide, yet the text placed on the system clipboard beforehand
    // must survive them.
    clickCell(1);
    copyKey();
    cutKey();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "outside text");
}

TEST_F(SlideClipboardTest, PathBoxesUseTheSystemClipboardForText) {
    fillShow(2);
    main->imageFolderEdit->setText("/home/pictures");
    main->imageFolderEdit->setFocus();
    // In "/home/pictures" the three characters from index 6 are "pic", so the cut leaves
    // "/home/tures". The paste then puts them at caret position 0 of the other box, before
    // "show.sdx".
    main->imageFolderEdit->setSelection(6, 3);
    main->cutAction->trigger();
    EXPECT_EQ(main->imageFolderEdit->text(), "/home/tures");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "pic");
    main->showPathEdit->setText("show.sdx");
    main->showPathEdit->setFocus();
    main->showPathEdit->setCursorPosition(0);
    main->pasteAction->trigger();
    EXPECT_EQ(main->showPathEdit->text(), "picshow.sdx");
    main->selectAllAction->trigger();
    EXPECT_EQ(main->showPathEdit->selectedText(), "picshow.sdx");
    main->copyAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "picshow.sdx");
    // The show is not touched by any of them.
    EXPECT_EQ(order(), "s0 s1");
    EXPECT_TRUE(main->session().slideClipboard.isEmpty());
}

TEST_F(SlideClipboardTest, SelectAllInTheImageListFeedsTheAddCommand) {
    fillShow(1);
    listImages(4);
    list().setFocus();
    main->selectAllAction->trigger();
    EXPECT_EQ(list().selectedRows(), (QList<int>{0, 1, 2, 3}));
    // The click moves the focus to the grid, but the list keeps its selected rows, and the add
    // takes all four.
    clickCell(0);
    main->addSelectedButton->click();
    EXPECT_EQ(order(), "img0 img1 img2 img3 s0");
    // Select All in the grid does nothing.
    grid().setFocus();
    // The selection left from the first half is cleared, so any selected row afterwards could only
    // come from the action.
    list().clearSelection();
    main->selectAllAction->trigger();
    EXPECT_TRUE(list().selectedRows().isEmpty());
}

} // namespace
} // namespace slidora::test
