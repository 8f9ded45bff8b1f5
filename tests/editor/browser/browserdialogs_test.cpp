// The select images dialog behind the folder button and the find image dialog, driven with
// mouse and key events while they run modally.

#include "browserfixture.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace slidora::test {
namespace {

// Drives the folder dialog and the find image dialog as a user would, and compares the browser's
// folder, listing and active row with what was picked. Opening a dialog blocks until it closes, so
// a test first hands its steps to whenModal and only then triggers the dialog; the steps must end
// by closing it. Values that exist only while the dialog is open are copied into locals and
// checked afterwards. Folder reading runs on after a call returns, which is why many checks wait
// with the SOON macros.
class SelectDialogTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        makePicture("a.png");
        makePicture("sub/b.png");
        makePicture("sub/C.JPG", {40, 30}, "JPG");
        makeFile("sub/notes.txt", "text");
        folder("empty");
        showWindow();
        // Each test starts with a.png listed and its tile made, so later changes can be told from
        // the first read.
        EXPECT_SOON(browser->isTileMade(0));
    }

    // "listView" is the object name inside Qt's own file dialog widget. A native system dialog has
    // no such child, and the lookup would give null.
    QListView* panelList() { return select->filePanel->findChild<QListView*>("listView"); }

    /// The rect of `name` in the panel's file list once the panel has read its folder.
    QRect entryRect(const QString& name) {
        QListView* view = panelList();
        QModelIndex index;
        // The panel's model fills in the background, so the search is repeated for up to five
        // seconds. The root index is fetched anew on each try, because entering a folder changes
        // it.
        const auto find = [&] {
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r) {
                const QModelIndex i = view->model()->index(r, 0, root);
                if (i.data().toString() == name) index = i;
            }
            return index.isValid();
        };
        EXPECT_TRUE(QTest::qWaitFor(find, 5000)) << name.toStdString();
        return view->visualRect(index);
    }

    // Takes the names the model holds at this moment without waiting, so call entryRect() for an
    // expected entry first. The sort is case-sensitive, which puts "C.JPG" before "b.png".
    QStringList panelNames() {
        QListView* view = panelList();
        QStringList names;
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            names << view->model()->index(r, 0, root).data().toString();
        names.sort();
        return names;
    }

    void openEntry(const QString& name) {
        doubleClick(panelList()->viewport(), entryRect(name).center());
    }

    /// Clicks the folder button and waits for a read it started.
    void clickFolderButton() {
        // Returns only once the modal dialog has closed, so the steps given to whenModal have
        // already run when the wait for the listing begins.
        QTest::mouseClick(main->chooseFolderButton, Qt::LeftButton);
        EXPECT_TRUE(waitForListing());
    }
};

TEST_F(SelectDialogTest, SelectReadsTheShownFolderEvenWhenUnchanged) {
    // Set up after the fixture's first read, so it counts only reads that the dialog causes.
    QSignalSpy reads(&main->listing(), &FolderListing::listed);
    QString shown;
    whenModal([&](QWidget&) {
        shown = select->directoryEdit->text();
        QTest::mouseClick(select->selectButton, Qt::LeftButton);
    });
    clickFolderButton();
    EXPECT_EQ(shown, dir.path());
    EXPECT_EQ_SOON(main->listing().paths(), QStringList({path("a.png")}));
    EXPECT_EQ(reads.count(), 1); // read again
}

TEST_F(SelectDialogTest, EnteringAFolderShowsItAndSelectReadsItWithoutImages) {
    QString shown;
    whenModal([&](QWidget&) {
        openEntry("empty");
        // Select takes the folder shown in the edit, so the click has to wait until the
        // double-click has arrived there.
        EXPECT_EQ_SOON(select->directoryEdit->text(), path("empty"));
        shown = select->directoryEdit->text();
        QTest::mouseClick(select->selectButton, Qt::LeftButton);
    });
    clickFolderButton();
    EXPECT_EQ(shown, path("empty"));
    EXPECT_EQ(main->imageFolderEdit->text(), path("empty"));
    EXPECT_EQ_SOON(main->fileCountLabel->text(), files(0));
    EXPECT_EQ(browser->currentFolder(), path("empty"));
}

TEST_F(SelectDialogTest, ThePanelListsOnlyTheTenPatternsInAnyLetterCase) {
    QStringList names;
    whenModal([&](QWidget&) {
        openEntry("sub");
        // Called only for its wait: once b.png is there, the panel has read "sub" and its names
        // can be collected.
        entryRect("b.png");
        names = panelNames();
        select->reject();
    });
    clickFolderButton();
    // notes.txt is filtered out, while the upper-case extension of C.JPG still matches a
    // lower-case pattern.
    EXPECT_EQ(names, QStringList({"C.JPG", "b.png"}));
}

TEST_F(SelectDialogTest, DoubleClickingAFileReadsItsFolder) {
    whenModal([&](QWidget&) {
        openEntry("sub");
        // No click on Select follows: opening a file has to close the whole dialog, or the test
        // would never leave the modal run.
        openEntry("b.png");
    });
    clickFolderButton();
    EXPECT_EQ(main->imageFolderEdit->text(), path("sub"));
    // The listing ignores case in its order, so b.png comes before C.JPG here, the reverse of
    // panelNames().
    EXPECT_EQ_SOON(main->listing().paths(), QStringList({path("sub/b.png"), path("sub/C.JPG")}));
    // A QFileDialog hides itself when it accepts. Inside another dialog it must be shown again, or
    // the next run would open without its panel.
    EXPECT_TRUE(select->filePanel->isVisibleTo(select));
}

TEST_F(SelectDialogTest, PickingAFileOfTheListedFolderReadsNothing) {
    // a.png lies in the folder already listed, so the folder text stays and tile 0 is checked
    // without waiting for it to be made.
    whenModal([&](QWidget&) { openEntry("a.png"); });
    clickFolderButton();
    EXPECT_EQ(main->imageFolderEdit->text(), dir.path());
    EXPECT_TRUE(browser->isTileMade(0));
}

TEST_F(SelectDialogTest, CancelChangesNothing) {
    whenModal([&](QWidget&) {
        openEntry("sub");
        EXPECT_EQ_SOON(select->directoryEdit->text(), path("sub"));
        // The button belongs to the embedded file dialog, yet pressing it has to close the window
        // around it too.
        auto* buttons = select->filePanel->findChild<QDialogButtonBox*>("buttonBox");
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    clickFolderButton();
    EXPECT_FALSE(select->isVisible());
    EXPECT_EQ(main->imageFolderEdit->text(), dir.path());
    EXPECT_EQ_SOON(main->listing().paths(), QStringList({path("a.png")}));
    EXPECT_TRUE(browser->isTileMade(0));

    // The next run starts again in the listed folder.
    QString shown;
    whenModal([&](QWidget&) {
        shown = select->directoryEdit->text();
        select->reject();
    });
    clickFolderButton();
    EXPECT_EQ(shown, dir.path());
}

TEST_F(SelectDialogTest, AChosenFolderThatCannotBeReadAsksAgain) {
    int runs = 0;
    // The folder must exist before the dialog opens so that it can be entered; it is removed only
    // after that, which makes the read fail on Select.
    const QString doomed = folder("doomed");
    std::function<void(QWidget&)> firstRun = [&](QWidget&) {
        ++runs;
        openEntry("doomed");
        EXPECT_EQ_SOON(select->directoryEdit->text(), doomed);
        QDir(doomed).removeRecursively();
        // Set before Select is clicked, because the dialog comes back within the same call to
        // clickFolderButton(). Without a step to reject it, the second run would stay open.
        whenModal([&](QWidget&) { // the dialog again, after the message
            ++runs;
            select->reject();
        });
        QTest::mouseClick(select->selectButton, Qt::LeftButton);
    };
    whenModal(firstRun);
    clickFolderButton();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(messages, QStringList({"Error: Invalid Directory or Directory Read Error!"}));
    EXPECT_EQ_SOON(main->listing().paths(), QStringList({path("a.png")}));
}

TEST(SelectDialog, FiltersThePicturePatterns) {
    FolderDialog dialog;
    EXPECT_EQ(FolderDialog::filterText(),
              "All Files (*.bmp;*.jpg;*.pic;*.kqp;*.dib;*.jif;*.pcx;*.png;*.tga;*.tif;"
              "*.jpeg;*.jpe;*.jfif;*.tiff;*.heic;*.heif;*.avif;*.webp)");
    // Compares only the start, as the selected filter may carry more text after it.
    EXPECT_EQ(dialog.filePanel->selectedNameFilter().left(FolderDialog::filterText().size()),
              FolderDialog::filterText());
    EXPECT_TRUE(dialog.directoryEdit->isReadOnly());
    EXPECT_EQ(dialog.selectButton->text(), "&Select");
}

TEST(SelectDialog, IsOneWindowWithTheBrowserInside) {
    FolderDialog dialog;
    dialog.prepare(QDir::tempPath());
    dialog.show();
    // A QFileDialog is a window of its own by default, so these checks hold it to being a plain
    // child that shares the outer dialog's window.
    EXPECT_FALSE(dialog.filePanel->isWindow());
    EXPECT_TRUE(dialog.filePanel->isVisible());
    EXPECT_EQ(dialog.filePanel->window(), &dialog);
    dialog.reject();
}

class FindImageTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        // The names are in alphabetical order, so rows can be counted from 0: "Cherry.PNG" is 2
        // and "cider.png" is 3. Those two share a first letter for the typing test.
        for (const char* name : {"apple.png", "banana.png", "Cherry.PNG", "cider.png",
                                 "date.png", "elder.png", "fig.png", "grape.png"})
            makePicture(name);
        showWindow();
        EXPECT_EQ_SOON(main->listing().paths().size(), 8);
    }
    QListWidget* names() { return srch->nameList; }
};

TEST_F(FindImageTest, ListsTheLowerCasedNamesInListOrder) {
    EXPECT_EQ(srch->names(), QStringList({"apple.png", "banana.png", "cherry.png", "cider.png",
                                          "date.png", "elder.png", "fig.png", "grape.png"}));
}

TEST_F(FindImageTest, ClickingTheThirdNameMovesTheListThereAtOnce) {
    int activeWhileOpen = -1, topWhileOpen = -1;
    QPoint placed;
    whenModal([&](QWidget& modal) {
        // Measured from the main window, so the expected offset doesn't depend on where the
        // desktop puts that window.
        placed = modal.pos() - main->windowWidget()->pos();
        const QRect third = names()->visualItemRect(names()->item(2));
        QTest::mouseClick(names()->viewport(), Qt::LeftButton, {}, third.center());
        // Read before the dialog closes; afterwards the test couldn't tell an immediate move from
        // one made on closing.
        activeWhileOpen = list().activeRow();
        topWhileOpen = list().topRow();
        modal.close();
    });
    main->imageList->setFocus();
    browser->findImageAction->trigger();
    EXPECT_EQ(placed, QPoint(120, 128));
    EXPECT_EQ(activeWhileOpen, 2);
    EXPECT_EQ(topWhileOpen, 2);
}

TEST_F(FindImageTest, TypingAndArrowKeysMoveTheList) {
    std::vector<int> rows;
    whenModal([&](QWidget& modal) {
        names()->setFocus();
        // "c" alone would stop at cherry.png in row 2; the second letter takes the search on to
        // cider.png in row 3. Down then gives 4, and two steps up give 2.
        QTest::keyClicks(names(), "ci");
        rows.push_back(list().activeRow());
        QTest::keyClick(names(), Qt::Key_Down);
        rows.push_back(list().activeRow());
        QTest::keyClick(names(), Qt::Key_Up);
        QTest::keyClick(names(), Qt::Key_Up);
        rows.push_back(list().activeRow());
        modal.close();
    });
    browser->findImage();
    EXPECT_EQ(rows, std::vector<int>({3, 4, 2}));
}

TEST_F(FindImageTest, AnEmptyFolderLeavesNothingToSelect) {
    read(folder("empty"));
    EXPECT_EQ(names()->count(), 0);
    // Row 3 serves as a marker: it must still be active after a selection change that has no
    // selected name behind it.
    list().setActiveCell(3, 0);
    // Sent by hand, since an empty list has no item whose click could cause it.
    emit names()->itemSelectionChanged();
    EXPECT_EQ(list().activeRow(), 3);
}

} // namespace
} // namespace slidora::test
