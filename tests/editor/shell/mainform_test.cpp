/*
 * Builds the main form on a settings store held in memory and checks its look, its menus, the
 * enabling of menu items, the settings written at closing and the request made on first
 * activation. No user is needed: menus are prepared by emitting aboutToShow, and activation is an
 * event sent straight to the form. Each test declares the store before the form, which keeps a
 * reference to it or its data within reach until the form is destroyed.
 */
#include "editor/shell/mainform.h"
#include "memorysettingsstore.h"
#include "platform/table/ovctable.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

namespace slidora {
namespace {

// Turns a menu into plain strings that can be compared in one step. A separator becomes "-", and a
// shortcut follows its text in brackets, as in "Cu&t [Ctrl+X]". Hidden actions are listed as well.
QStringList menuItems(QMenu* menu) {
    QStringList items;
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? QString("-")
                                   : a->text() + (a->shortcut().isEmpty()
                                                      ? QString()
                                                      : " [" + a->shortcut().toString() + "]"));
    return items;
}

TEST(MainForm, HasItsCaptionClientSizeControlsAndCounters) {
    test::MemorySettingsStore store;
    TMainFormslidora main(store);
    EXPECT_EQ(main.windowTitle(), "Tolvane Slidora");
    EXPECT_EQ(main.centralWidget()->size(), QSize(588, 414));
    // The counters carry 24 trailing spaces as part of their text, so the comparison has to
    // include them.
    EXPECT_EQ(main.Label6->text(), "Files: 0" + QString(24, ' '));
    EXPECT_EQ(main.Label7->text(), "Images: 0" + QString(24, ' '));
    EXPECT_EQ(main.BitBtn2->text(), "&Play Slidora");
    EXPECT_EQ(main.BitBtn2->toolTip(), "Play the current Slidora");
    EXPECT_EQ(main.BitBtn4->toolTip(), "Open Slide Show file");
    EXPECT_EQ(main.BitBtn5->toolTip(), "Select Photos folder");
    EXPECT_EQ(main.BitBtn1->toolTip(), "Add selected photo");
    EXPECT_EQ(main.BitBtn3->toolTip(), "Add all photos");
    EXPECT_EQ(main.Edit1->maxLength(), 255);
    EXPECT_EQ(main.OvcTable2->columnCount(), 5);
    EXPECT_EQ(main.OvcTable2->columnWidth(), 76);
    EXPECT_EQ(main.OvcTable2->rowHeight(), 73);
    EXPECT_EQ(main.OvcTable1->rowHeight(), 72);
}

TEST(MainForm, MenusHoldEveryItemInOrder) {
    test::MemorySettingsStore store;
    TMainFormslidora main(store);
    const QList<QAction*> menus = main.menuBar()->actions();
    // An assertion that stops the test, because the menus are indexed up to 3 below.
    ASSERT_EQ(menus.size(), 4);
    // Whole lists are compared, so an item added, renamed or moved has to be changed here too,
    // including the place of its "&" mnemonic.
    EXPECT_EQ(menuItems(menus[0]->menu()),
              QStringList({"Create &New Slidora", "&Open Existing Slidora...",
                           "&Save Slidora...", "Sa&ve Stand-alone Slidora...", "-",
                           "Print &Image...", "Print Sli&dora...", "P&rint Setup...", "-",
                           "E&xit"}));
    EXPECT_EQ(menuItems(menus[1]->menu()),
              QStringList({"Cu&t [Ctrl+X]", "&Copy [Ctrl+C]", "&Paste [Ctrl+V]", "Cle&ar [Del]",
                           "Cl&ear All", "Select A&ll", "-", "Image Pr&operties...",
                           "Slidora P&references..."}));
    EXPECT_EQ(menuItems(menus[2]->menu()), QStringList({"&Image", "Sli&dora"}));
    EXPECT_EQ(menuItems(menus[3]->menu()),
              QStringList({"&Help Topics [F1]", "-", "&About Slidora..."}));
    EXPECT_EQ(main.Save1->statusTip(), "Save current file under a new name");
    EXPECT_EQ(main.HelpTopics1->statusTip(), "Display the help contents screen");
}

TEST(MainForm, OpeningMenusAppliesTheEnablingRules) {
    test::MemorySettingsStore store;
    TMainFormslidora main(store);
    main.show();
    main.OvcTable2->setFocus();
    const QList<QAction*> menus = main.menuBar()->actions();
    emit menus[0]->menu()->aboutToShow();
    EXPECT_FALSE(main.Save1->isEnabled());
    main.Show.append(newSlideRecord("/a.jpg", {}));
    // The signal is emitted again after the slide is added, since the enabling rules are applied
    // when a menu is about to open. The same menu that left Save1 disabled for an empty show must
    // now enable it.
    emit menus[0]->menu()->aboutToShow();
    EXPECT_TRUE(main.Save1->isEnabled());
    emit menus[2]->menu()->aboutToShow();
    EXPECT_TRUE(main.Image1->isEnabled());
    EXPECT_TRUE(main.Slideshow1->isEnabled());
}

TEST(MainForm, ClosingWritesAllEightSettings) {
    test::MemorySettingsStore store;
    // The stored delay does not fit in one byte: 300 - 256 = 44, which is the value the form holds
    // and later writes back.
    store.values["DEFAULT DELAY"] = "300";
    {
        TMainFormslidora main(store);
        EXPECT_EQ(main.AppSettings.DefaultDelay, 44);
        main.show();
        main.close();
    }
    // The store began with a single key, so the other seven were written at closing although
    // nobody changed them.
    EXPECT_EQ(store.values.size(), 8);
    EXPECT_EQ(store.values.value("DEFAULT DELAY"), "44");
    EXPECT_EQ(store.values.value("LOOP SLIDE SHOW"), "1");
    // The sync has to be the last entry, after the values were set; a value set later would not be
    // covered by it.
    EXPECT_EQ(store.log.last(), "sync");
}

TEST(MainForm, FirstActivationAsksOnceForTheImageFolder) {
    test::MemorySettingsStore store;
    TMainFormslidora main(store);
    // The spy is connected before the events are sent, or the first request would be missed. It
    // counts the request alone; the test lists no folder.
    QSignalSpy spy(&main, &TMainFormslidora::imageFolderListRequested);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&main, &activate);
    QCoreApplication::sendEvent(&main, &activate);
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
} // namespace slidora
