/*
 * Drives the whole editor through TestEditor on a settings store held in memory, and checks the
 * main window's look, menus, counters, closing and first activation. Slides enter through the
 * document, and the labels and menu items are expected to follow it. Menus are prepared by
 * emitting aboutToShow, and activation is sent as an event, so no user is needed. Stored values
 * must be in place before the editor is built, because it already holds its settings when the
 * constructor returns.
 */
#include "editor/shell/confirmdialog.h"
#include "platform/table/tiletable.h"
#include "tests/editor/testeditor.h"
#include "tests/support/memorysettingsstore.h"
#include "tests/support/openedshow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace slidora {
namespace {

/// The items the user sees (the recent shows' places are hidden while unused).
QStringList menuItems(QMenu* menu) {
    // Separators pass the same visibility test, so a hidden one leaves no "-" behind. A shortcut
    // follows its text in brackets, as in "S&ave [Ctrl+S]".
    QStringList items;
    for (QAction* a : menu->actions())
        if (a->isVisible()) items << (a->isSeparator() ? QString("-")
                                   : a->text() + (a->shortcut().isEmpty()
                                                      ? QString()
                                                      : " [" + a->shortcut().toString() + "]"));
    return items;
}

TEST(MainWindow, HasItsCaptionClientSizeControlsAndCounters) {
    test::MemorySettingsStore store;
    test::TestEditor main(store);
    EXPECT_EQ(main.windowWidget()->windowTitle(), "Tolvane Slidora");
    // The central widget is measured rather than the window, so the height of the menu bar and the
    // frame do not enter into it.
    EXPECT_EQ(main.windowWidget()->centralWidget()->size(), QSize(588, 414));
    // The 24 trailing spaces belong to the label's text. Its accessible name is expected without
    // them, so the two must not be compared with each other.
    EXPECT_EQ(main.fileCountLabel->text(), "Files: 0" + QString(24, ' '));
    EXPECT_EQ(main.slideCountLabel->text(), "Images: 0" + QString(24, ' '));
    EXPECT_EQ(main.playButton->text(), "&Play Slidora");
    EXPECT_EQ(main.playButton->toolTip(), "Play the current Slidora");
    EXPECT_EQ(main.openShowButton->toolTip(), "Open Slide Show file");
    EXPECT_EQ(main.chooseFolderButton->toolTip(), "Select Photos folder");
    EXPECT_EQ(main.addSelectedButton->toolTip(), "Add selected photo");
    EXPECT_EQ(main.addAllButton->toolTip(), "Add all photos");
    EXPECT_EQ(main.imageFolderEdit->maxLength(), 255);
    EXPECT_EQ(main.showGrid->columnCount(), 5);
    EXPECT_EQ(main.showGrid->columnWidth(), 76);
    EXPECT_EQ(main.showGrid->rowHeight(), 73);
    EXPECT_EQ(main.imageList->rowHeight(), 72);
}

TEST(MainWindow, MenusHoldEveryItemInOrder) {
    test::MemorySettingsStore store;
    test::TestEditor main(store);
    const QList<QAction*> menus = main.windowWidget()->menuBar()->actions();
    // Stops the test if a menu is missing, because the menus are indexed up to 3 below.
    ASSERT_EQ(menus.size(), 4);
    // The order and every "&" mnemonic count, since whole lists are compared. A new visible item
    // has to be added here at its place.
    EXPECT_EQ(menuItems(menus[0]->menu()),
              QStringList({"Create &New Slidora", "&Open Existing Slidora...",
                           "S&ave [Ctrl+S]", "&Save Slidora...", "Sa&ve Stand-alone Slidora...",
                           "Show Se&ttings...", "-",
                           "Print &Image...", "Print Sli&dora...", "P&rint Setup...", "-",
                           "E&xit"}));
    EXPECT_EQ(menuItems(menus[1]->menu()),
              QStringList({"&Undo [Ctrl+Z]", "Re&do [Ctrl+Shift+Z]", "-",
                           "Cu&t [Ctrl+X]", "&Copy [Ctrl+C]", "&Paste [Ctrl+V]", "Cle&ar [Del]",
                           "Cl&ear All", "Select A&ll", "-", "Image Pr&operties...",
                           "Slidora P&references..."}));
    EXPECT_EQ(menuItems(menus[2]->menu()),
              QStringList({"&Image", "Sli&dora", "-", "Tile Si&ze"}));
    EXPECT_EQ(menuItems(menus[3]->menu()),
              QStringList({"&Help Topics [F1]", "-", "&About Slidora..."}));
    EXPECT_EQ(main.saveShowAsAction->statusTip(), "Save current file under a new name");
    EXPECT_EQ(main.helpTopicsAction->statusTip(), "Display the help contents screen");
}

TEST(MainWindow, TheRunningTimeStandsBesideTheSlideCounterAndFollowsTheShow) {
    test::MemorySettingsStore store;
    test::TestEditor main(store);
    // A reference to the label itself, not a copy of its text, so each check below reads what it
    // shows at that moment.
    const QLabel& time = *main.runningTimeLabel;
    EXPECT_EQ(time.text(), "Running time: 0:00");
    // Positions are relative to the parent widget, so these comparisons hold only while the label,
    // the counter and the grid's panel share one parent.
    EXPECT_EQ(time.y(), main.slideCountLabel->y());
    EXPECT_GT(time.x(), main.slideCountLabel->x());
    EXPECT_EQ(time.geometry().right(), main.showGridPanel->geometry().right())
        << "it ends under the grid's right edge";
    test::appendOpenedSlide(main.document(), newSlideRecord("/a.jpg", {40, false, false}));
    test::appendOpenedSlide(main.document(), newSlideRecord("/b.jpg", {35, false, false}));
    // 40 and 35 seconds make 75, shown as 1:15. Removing the first slide leaves 35 seconds, shown
    // as 0:35 with the minutes kept.
    EXPECT_EQ(time.text(), "Running time: 1:15");
    main.document().remove(0);
    EXPECT_EQ(time.text(), "Running time: 0:35");
}

TEST(MainWindow, OpeningMenusAppliesTheEnablingRules) {
    test::MemorySettingsStore store;
    test::TestEditor main(store);
    main.windowWidget()->show();
    main.showGrid->setFocus();
    const QList<QAction*> menus = main.windowWidget()->menuBar()->actions();
    emit menus[0]->menu()->aboutToShow();
    EXPECT_FALSE(main.saveShowAsAction->isEnabled());
    test::appendOpenedSlide(main.document(), newSlideRecord("/a.jpg", {}));
    // The signal is emitted a second time because the enabling rules are applied when a menu is
    // about to open. With one slide in the show, the item that was disabled above must be enabled.
    emit menus[0]->menu()->aboutToShow();
    EXPECT_TRUE(main.saveShowAsAction->isEnabled());
    emit menus[2]->menu()->aboutToShow();
    EXPECT_TRUE(main.viewImageAction->isEnabled());
    EXPECT_TRUE(main.viewShowAction->isEnabled());
}

TEST(MainWindow, ClosingWritesAllEightSettings) {
    test::MemorySettingsStore store;
    // Too large for one byte: 300 - 256 = 44, the delay the editor holds and writes back at
    // closing.
    store.values["DEFAULT DELAY"] = "300";
    {
        test::TestEditor main(store);
        EXPECT_EQ(main.settings().value().defaultDelay, 44);
        main.windowWidget()->show();
        main.windowWidget()->close();
    }
    // Only one key was there at the start, so closing must have written the other seven with the
    // values in use.
    EXPECT_EQ(store.values.size(), 8);
    EXPECT_EQ(store.values.value("DEFAULT DELAY"), "44");
    EXPECT_EQ(store.values.value("LOOP SLIDE SHOW"), "1");
    // Nothing may be set after the sync, or the flush would not cover it.
    EXPECT_EQ(store.log.last(), "sync");
}

TEST(MainWindow, ASettingsWriteThatFailsAtCloseIsReported) {
    test::MemorySettingsStore store;
    // Makes the store report a failed sync, with the reason that must reach the user's message.
    store.syncResult = {false, "Read-only file system"};
    QStringList messages;
    // Installed before the editor closes, because the error box would otherwise wait for a user.
    // It records each message with its title and answers at once.
    ConfirmDialog::setAnswerer([&](ConfirmDialog& box) {
        messages << box.windowTitle() + ": " + box.messageLabel->text();
        return int(ConfirmDialog::No);
    });
    {
        // The editor lives in an inner scope, so messages raised while it is destroyed are
        // recorded too before the answerer is cleared.
        test::TestEditor main(store);
        main.windowWidget()->show();
        main.windowWidget()->close();
    }
    ConfirmDialog::setAnswerer({});
    // The list must hold exactly one entry: the failure is reported, and reported once.
    EXPECT_EQ(messages,
              QStringList{"Error: The settings could not be saved: Read-only file system"});
}

TEST(MainWindow, FirstActivationListsTheImageFolderOnce) {
    test::MemorySettingsStore store;
    // The folder is real but empty, so the listing is announced even when it finds nothing.
    QTemporaryDir folder;
    store.values["IMAGE DIRECTORY"] = folder.path();
    test::TestEditor main(store);
    QSignalSpy spy(&main.listing(), &FolderListing::listed);
    QEvent activate(QEvent::WindowActivate);
    // Both activations are sent before any waiting, so a second listing, if one were started,
    // could still turn up in the waits below.
    QCoreApplication::sendEvent(main.windowWidget(), &activate);
    QCoreApplication::sendEvent(main.windowWidget(), &activate);
    // The listing is announced later from the event loop, not during the activation, hence the
    // wait of up to five seconds.
    EXPECT_TRUE(spy.wait(5000));
    // Here the wait is expected to run out, so the test spends these 200 milliseconds whenever it
    // passes.
    EXPECT_FALSE(spy.wait(200)) << "a second activation lists nothing";
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(main.listing().folder(), folder.path());
}

} // namespace
} // namespace slidora
