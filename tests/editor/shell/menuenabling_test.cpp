#include "editor/shell/menuenabling.h"

#include <gtest/gtest.h>

namespace slidora {
namespace {

TEST(MenuEnabling, EmptyShowDisablesShowCommands) {
    MenuState s;
    s.focus = FocusTarget::ShowGrid;
    const MenuEnabling e = computeMenuEnabling(s);
    EXPECT_FALSE(e.save);
    EXPECT_FALSE(e.standalone);
    EXPECT_FALSE(e.printShow);
    EXPECT_FALSE(e.viewShow);
    EXPECT_FALSE(e.clearAll);
    EXPECT_TRUE(e.preferences);
}

TEST(MenuEnabling, EmptyCellAfterTheLastSlideDisablesSlideCommands) {
    MenuState s;
    s.focus = FocusTarget::ShowGrid;
    s.slideCount = 3;
    s.currentPosition = 3;
    const MenuEnabling e = computeMenuEnabling(s);
    EXPECT_FALSE(e.cut);
    EXPECT_FALSE(e.copy);
    EXPECT_FALSE(e.clear);
    EXPECT_FALSE(e.properties);
    EXPECT_FALSE(e.viewImage);
    EXPECT_FALSE(e.printImage);
    EXPECT_TRUE(e.clearAll);
    EXPECT_TRUE(e.save);

    s.currentPosition = 2;
    const MenuEnabling onSlide = computeMenuEnabling(s);
    EXPECT_TRUE(onSlide.cut && onSlide.copy && onSlide.clear && onSlide.properties);
    EXPECT_TRUE(onSlide.viewImage && onSlide.printImage);
    EXPECT_FALSE(onSlide.paste);
    s.slideClipboardHasImage = true;
    EXPECT_TRUE(computeMenuEnabling(s).paste);
}

TEST(MenuEnabling, PathBoxesOfferTextCommands) {
    MenuState s;
    s.focus = FocusTarget::ShowPathBox;
    s.boxTextEmpty = true;
    MenuEnabling e = computeMenuEnabling(s);
    EXPECT_FALSE(e.cut);
    EXPECT_TRUE(e.copy && e.clear && e.selectAll);
    EXPECT_FALSE(e.paste);
    EXPECT_FALSE(e.properties || e.clearAll);

    s.focus = FocusTarget::ImageFolderBox;
    s.boxTextEmpty = false;
    s.clipboardHasText = true;
    e = computeMenuEnabling(s);
    EXPECT_TRUE(e.cut && e.paste);
}

TEST(MenuEnabling, ImageListEnablesSelectAllAndImageCommandsWhenItListsFiles) {
    MenuState s;
    s.focus = FocusTarget::ImageList;
    EXPECT_FALSE(computeMenuEnabling(s).selectAll);
    EXPECT_FALSE(computeMenuEnabling(s).viewImage);
    s.listedFiles = 4;
    const MenuEnabling e = computeMenuEnabling(s);
    EXPECT_TRUE(e.selectAll && e.viewImage && e.printImage);
    EXPECT_FALSE(e.cut || e.copy || e.paste || e.clear);
}

} // namespace
} // namespace slidora
