// The image list: reading folders (first activation, typed folders), lazy tiles, the
// keyboard, the preview request and the focus bevel, driven through the main window.

#include "browserfixture.h"

#include "imaging/photo.h"

#include <QFocusEvent>
#include <QScrollBar>
#include <QSignalSpy>

namespace slidora::test {
namespace {

TEST_F(BrowserTest, FirstActivationListsTheImageFolderWithoutTheDialog) {
    makePicture("b.png");
    makePicture("A.jpg", {40, 30}, "JPG");
    // Three entries that must stay out of the list: a file of another type, a hidden file, and a
    // folder named like a picture.
    makeFile("notes.txt", "text");
    makeFile(".hidden.png");
    folder("sub.png");
    showWindow();
    EXPECT_EQ_SOON(main->listing().paths(), QStringList({path("A.jpg"), path("b.png")}));
    EXPECT_EQ_SOON(main->fileCountLabel->text(), files(2));
    // The dialog holds bare names in lower case, in the order of the list, while the listed paths
    // keep the case they have on disk.
    EXPECT_EQ(srch->names(), QStringList({"a.jpg", "b.png"}));
    EXPECT_EQ(browser->currentFolder(), dir.path());
    // Compared in canonical form, because the temporary folder may be reached through a symbolic
    // link that the current directory has already resolved.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrowserTest, TilesAreMadeOnlyForPaintedRowsAndOnlyOnce) {
    for (int i = 0; i < 12; ++i) makePicture(QString("p%1.png").arg(i, 2, 10, QChar('0')));
    showWindow();
    EXPECT_SOON(browser->isTileMade(0));
    // Divides the last pixel, not the height: with rows of 70 pixels and a height of 280, 279 / 70
    // gives row 3, while 280 / 70 would name row 4, which is just out of sight.
    const int lastVisible = (listViewport()->height() - 1) / list().rowHeight();
    // If all twelve rows fitted in the window, the loop below could not show that unpainted rows
    // get no tile.
    ASSERT_LT(lastVisible, 11);
    for (int row = 0; row < 12; ++row) EXPECT_EQ(browser->isTileMade(row), row <= lastVisible) << row;
    EXPECT_EQ(browser->tilesMade(), lastVisible + 1);

    list().setTopRow(8);
    EXPECT_SOON(browser->isTileMade(11));
    const int afterScroll = browser->tilesMade();
    // Goes up and back down over rows that already have tiles; painting them again must leave the
    // counter where it was.
    list().setTopRow(0);
    listViewport()->repaint();
    list().setTopRow(8);
    listViewport()->repaint();
    EXPECT_EQ(browser->tilesMade(), afterScroll);

    // A new read forgets the tiles and decodes nothing itself: the kept tiles come back.
    startRead(dir.path());
    // Holds because no events have run since startRead. The next line runs the event loop, and the
    // row gets its tile back once it is painted again.
    EXPECT_FALSE(browser->isTileMade(0));
    EXPECT_SOON(browser->isTileMade(0));
    EXPECT_EQ(browser->tilesMade(), afterScroll);
}

TEST_F(BrowserTest, AnEmptyFolderShowsFiveBlankRows) {
    makePicture("a.png");
    // Lists one file first, so that the empty results below are a change made by the second read
    // and not the starting state.
    read(dir.path());
    ASSERT_EQ(srch->names().size(), 1);
    read(folder("empty"));
    EXPECT_EQ_SOON(main->fileCountLabel->text(), files(0));
    EXPECT_EQ(list().rowCount(), 5);
    EXPECT_TRUE(main->listing().paths().isEmpty());
    EXPECT_TRUE(srch->names().isEmpty());
    // The window is not shown, so no row has been painted. Asking for the tile of a blank row
    // gives a null image and counts as no tile made.
    EXPECT_TRUE(main->gridEditor().listTile(0).isNull());
    EXPECT_EQ(browser->tilesMade(), 0);
}

TEST_F(BrowserTest, ListsTheFirst500FilesInSortOrder) {
    const QString many = folder("many");
    // Odd numbers get a capital P. Ignoring case, the order follows the numbers, so the 500 kept
    // files run from p000 to P499; a case-sensitive sort would put P001 first and mix up which
    // files are kept.
    for (int i = 0; i < 600; ++i)
        makeFile(QString("many/%1%2.jpg").arg(i % 2 ? "P" : "p").arg(i, 3, 10, QChar('0')));
    read(many);
    ASSERT_EQ(main->listing().paths().size(), 500);
    EXPECT_EQ(main->listing().paths().front(), many + "/p000.jpg");
    EXPECT_EQ(main->listing().paths().back(), many + "/P499.jpg");
    EXPECT_EQ_SOON(main->fileCountLabel->text(), files(500));
    EXPECT_EQ(list().rowCount(), 500);
}

TEST_F(BrowserTest, AFileThatCannotBeLoadedKeepsItsRowWithANameOnlyTile) {
    makeFile("broken.jpg", "no picture in here");
    makePicture("good.png", {40, 30}, "PNG", Qt::red);
    read(dir.path());
    ASSERT_EQ(main->listing().paths().size(), 2);
    // With no window to paint, these requests are what make the tiles. The broken file's tile
    // counts as made too, hence the two below.
    const QImage broken = main->gridEditor().listTile(0), good = main->gridEditor().listTile(1);
    ASSERT_EQ(broken.size(), QSize(80, 70));
    EXPECT_EQ(broken.pixel(33, 25), qRgb(255, 255, 255));
    EXPECT_EQ(good.pixel(33, 25), qRgb(255, 0, 0));
    // Looks for one dark pixel in the bottom twenty rows of the tile, where the name goes. The
    // exact pixels depend on the font, so they are not compared.
    bool nameDrawn = false;
    for (int y = 50; y < 70; ++y)
        for (int x = 0; x < 80; ++x) nameDrawn |= qGray(broken.pixel(x, y)) < 128;
    EXPECT_TRUE(nameDrawn);
    EXPECT_EQ(browser->tilesMade(), 2);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrowserTest, AReadWithoutTheDialogOfAMissingFolderGivesOneMessageAndStops) {
    makePicture("a.png");
    read(dir.path());
    read(path("missing"));
    EXPECT_EQ(messages, QStringList({"Error: Invalid Directory or Directory Read Error!"}));
    // The failed read leaves the earlier listing in place.
    EXPECT_EQ_SOON(main->listing().paths(), QStringList({path("a.png")}));
    EXPECT_EQ(box->windowTitle(), "Confirm");
    // The error path must resume painting as well, or the list would stay frozen after the
    // message.
    EXPECT_FALSE(list().isPaintingSuspended());
}

struct TypedCase {
    const char* typed;   ///< relative to the sandbox; "@" stands for the sandbox's path
    const char* shown;   ///< imageFolderEdit afterwards
    const char* listed;  ///< the folder then listed
};

// GoogleTest finds this by its name and uses it to show the parameter of a failing case; otherwise
// it would print the bytes of the struct.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

// BrowserTest already brings GoogleTest's Test base, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class TypedFolderTest : public BrowserTest, public ::testing::WithParamInterface<TypedCase> {
protected:
    QString expand(const char* text) { return QString(text).replace("@", dir.path()); }
};

TEST_P(TypedFolderTest, EnterAppliesTheTypedFolder) {
    makePicture("a.png");
    makePicture("sub/b.png");
    showWindow();
    // The sandbox must be listed before anything is typed: the case "sub" is relative to it, and
    // the cases that name no folder fall back to it.
    EXPECT_EQ_SOON(browser->currentFolder(), dir.path());
    main->imageFolderEdit->setFocus(Qt::MouseFocusReason);
    main->imageFolderEdit->selectAll();
    QTest::keyClicks(main->imageFolderEdit, expand(GetParam().typed));
    QTest::keyClick(main->imageFolderEdit, Qt::Key_Return);
    // Checked without waiting: the box and the current folder are settled when the key press
    // returns, whether or not the files are listed yet.
    EXPECT_EQ(main->imageFolderEdit->text(), expand(GetParam().shown));
    EXPECT_EQ(browser->currentFolder(), expand(GetParam().listed));
    EXPECT_TRUE(main->imageFolderEdit->hasFocus());
    EXPECT_TRUE(messages.isEmpty());
}

// The first three are different ways to type the same folder: a trailing slash, spaces around it,
// a relative name. The last two find no folder, so the box goes back to the listed one without a
// message.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedFolderTest,
    ::testing::Values(TypedCase{"@/sub/", "@/sub", "@/sub"},
                      TypedCase{"  @/sub  ", "@/sub", "@/sub"},
                      TypedCase{"sub", "@/sub", "@/sub"},
                      // Another letter case names another folder here; it does not exist.
                      TypedCase{"@/SUB", "@", "@"},
                      TypedCase{"@/missing", "@", "@"}));

TEST_F(BrowserTest, RetypingTheListedFolderReadsNothing) {
    makePicture("a.png");
    showWindow();
    EXPECT_SOON(browser->isTileMade(0));
    main->imageFolderEdit->setFocus(Qt::MouseFocusReason);
    main->imageFolderEdit->selectAll();
    QTest::keyClicks(main->imageFolderEdit, dir.path() + " ");
    QTest::keyClick(main->imageFolderEdit, Qt::Key_Enter);
    EXPECT_EQ(main->imageFolderEdit->text(), dir.path());
    // A new read would have forgotten the tile at once, so a tile still marked as made shows that
    // none was started. The space typed after the path is trimmed before the comparison.
    EXPECT_TRUE(browser->isTileMade(0));
}

TEST_F(BrowserTest, LeavingTheBoxAppliesTheTypedFolder) {
    makePicture("sub/b.png");
    showWindow();
    EXPECT_EQ_SOON(browser->currentFolder(), dir.path());
    QTest::mouseClick(main->imageFolderEdit, Qt::LeftButton);
    ASSERT_TRUE(main->imageFolderEdit->hasFocus());
    main->imageFolderEdit->selectAll();
    QTest::keyClicks(main->imageFolderEdit, path("sub"));
    // No Enter is pressed here. The click gives the focus to the list, and it is the box losing it
    // that applies the folder.
    QTest::mouseClick(listViewport(), Qt::LeftButton, {}, rowCentre(0));
    EXPECT_EQ_SOON(main->listing().paths(), QStringList({path("sub/b.png")}));
    EXPECT_EQ(main->settings().value().imageFolder, path("sub"));
}

TEST_F(BrowserTest, KeysJumpToTheFirstTheLastAndALetter) {
    for (const char* name : {"apple.png", "banana.png", "Cherry.png", "cider.png", "date.png",
                             "elder.png", "fig.png", "grape.png"})
        makePicture(name);
    showWindow();
    EXPECT_EQ_SOON(main->listing().paths().size(), 8);
    list().setFocus(Qt::MouseFocusReason);

    QTest::keyClick(&list(), Qt::Key_End);
    EXPECT_EQ(list().activeRow(), 7);
    EXPECT_GE(list().topRow() + list().visibleRowCount(), 8);
    QTest::keyClick(&list(), Qt::Key_Home);
    EXPECT_EQ(list().activeRow(), 0);
    EXPECT_EQ(list().topRow(), 0);

    // Cherry.png in row 2 and cider.png in row 3 both match, since case is ignored; the first one
    // wins.
    QTest::keyClick(&list(), Qt::Key_C);
    EXPECT_EQ(list().activeRow(), 2);
    // The row found goes to the top unless the list cannot scroll that far: with a maximum of 1,
    // the top row stays at 1.
    EXPECT_EQ(list().topRow(), std::min(2, list().verticalScrollBar()->maximum()));
    EXPECT_EQ(list().selectedRows(), QList<int>({2}));
    // No name starts with Z, so the active row stays. Alt+A below must not count as a letter
    // either, or it would jump to apple.png in row 0.
    QTest::keyClick(&list(), Qt::Key_Z);
    EXPECT_EQ(list().activeRow(), 2);
    QTest::keyClick(&list(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(list().activeRow(), 2);
    QTest::keyClick(&list(), Qt::Key_F);
    EXPECT_EQ(list().activeRow(), 6);
}

TEST_F(BrowserTest, KeysDoNothingOnAnEmptyList) {
    folder("empty");
    read(path("empty"));
    // Row 3 is one of the blank rows an empty list shows. Home would move to row 0 if it acted on
    // them.
    list().setActiveCell(3, 0);
    QTest::keyClick(&list(), Qt::Key_Home);
    EXPECT_EQ(list().activeRow(), 3);
}

TEST_F(BrowserTest, DoubleClickPreviewsTheRowUnderThePointer) {
    makePicture("a.png", {30, 10});
    makePicture("b.png", {300, 200});
    showWindow();
    EXPECT_EQ_SOON(main->listing().paths().size(), 2);
    QSignalSpy shown(preview, &PreviewWindow::shown);
    QString title;
    QSize client;
    // Set up before the double click, which does not return until the modal preview is closed. The
    // title and size are taken while it is open and compared afterwards.
    whenModal([&](QWidget& modal) {
        title = modal.windowTitle();
        client = modal.size();
        QTest::keyClick(&modal, Qt::Key_Space); // any key closes it
    });
    doubleClick(listViewport(), rowCentre(1));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(title, "B.PNG");
    EXPECT_EQ(client, QSize(300, 200));
    EXPECT_EQ(preview->pictureView->FileName(), path("b.png"));
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(list().activeRow(), 1);
    EXPECT_EQ(main->windowWidget()->focusWidget(), &list());
    // A left press on a row arms a drag, so the double click must not leave one armed once the
    // preview has closed.
    EXPECT_FALSE(browser->listDragArmed);

    // A small picture gets the smallest client; a click closes it too.
    whenModal([&](QWidget& modal) {
        client = modal.size();
        QTest::mouseClick(preview->pictureView->viewport(), Qt::LeftButton);
    });
    doubleClick(listViewport(), rowCentre(0));
    EXPECT_EQ(client, QSize(100, 20));
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(BrowserTest, APreviewThatCannotLoadGivesTheMessageAndNoWindow) {
    makeFile("locked.jpg", "not a picture");
    showWindow();
    EXPECT_EQ_SOON(main->listing().paths().size(), 1);
    QSignalSpy shown(preview, &PreviewWindow::shown);
    doubleClick(listViewport(), rowCentre(0));
    // The file holds plain text; this is the message shown when a picture fails to load.
    EXPECT_EQ(messages, QStringList({"Information: This image is password protected."}));
    EXPECT_EQ(shown.count(), 0);
    // The name BLANK is passed over silently, unlike a file that fails to load: the message count
    // stays at 1 and no window appears.
    browser->previewImage("BLANK");
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(shown.count(), 0);
}

TEST_F(BrowserTest, TheImageMenuPreviewsTheActiveRow) {
    makePicture("a.png");
    makePicture("b.png", {120, 90});
    showWindow();
    EXPECT_EQ_SOON(main->listing().paths().size(), 2);
    // Row 1 and not row 0, so the title proves that the active row was used and not simply the
    // first.
    list().setActiveCell(1, 0);
    QString title;
    whenModal([&](QWidget& modal) {
        title = modal.windowTitle();
        QTest::keyClick(&modal, Qt::Key_Escape);
    });
    browser->previewActiveRow();
    EXPECT_EQ(title, "B.PNG");
}

TEST_F(BrowserTest, TheListShowsItsFocusAsARaisedBevel) {
    makePicture("a.png");
    showWindow();
    QTest::mouseClick(listViewport(), Qt::LeftButton, {}, rowCentre(0));
    // The bevel belongs to the panel around the list, raised while the list has the focus and
    // sunken once the folder box takes it.
    EXPECT_EQ(main->imageListPanel->frameShadow(), QFrame::Raised);
    QTest::mouseClick(main->imageFolderEdit, Qt::LeftButton);
    EXPECT_EQ(main->imageListPanel->frameShadow(), QFrame::Sunken);
}

} // namespace
} // namespace slidora::test
