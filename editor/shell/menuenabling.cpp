/*
 * Turns a snapshot of the main window's state into a full set of menu flags. computeMenuEnabling
 * sets the flags that depend on the slide count, lets the two helpers decide those that depend on
 * the focus, and filters undo and redo last.
 */
#include "editor/shell/menuenabling.h"

namespace slidora {

namespace {

bool currentImageAvailable(const MenuState& s) {
    if (s.focus == FocusTarget::ImageList) return s.listedFiles > 0;
    // Positions count from 0: with 7 slides, row 1, column 1 is position 6, the last slide, and
    // column 2 is position 7, past the end.
    return s.focus == FocusTarget::ShowGrid && s.slideCount > 0 &&
           s.currentPosition < s.slideCount;
}

void enableEditItems(const MenuState& s, MenuEnabling& e) {
    switch (s.focus) {
    case FocusTarget::ShowPathBox:
    case FocusTarget::ImageFolderBox:
        e.cut = !s.boxTextEmpty;
        e.copy = e.clear = e.selectAll = true;
        e.paste = s.clipboardHasText;
        break;
    case FocusTarget::ImageList:
        e.selectAll = s.listedFiles > 0;
        break;
    case FocusTarget::ShowGrid: {
        const bool onSlide = s.slideCount > 0 && s.currentPosition < s.slideCount;
        e.cut = e.copy = e.clear = e.properties = onSlide;
        e.clearAll = s.slideCount > 0;
        e.paste = s.slideClipboardHasImage;
        break;
    }
    // Leaves the edit flags at their false defaults.
    case FocusTarget::Other:
        break;
    }
}

} // namespace

MenuEnabling computeMenuEnabling(const MenuState& s) {
    MenuEnabling e;
    e.save = e.standalone = e.printShow = e.viewShow = s.slideCount > 0;
    e.printImage = e.viewImage = currentImageAvailable(s);
    enableEditItems(s, e);
    // In a path box the keys undo the typing, so the show's steps stay out of the way there.
    const bool inPathBox =
        s.focus == FocusTarget::ShowPathBox || s.focus == FocusTarget::ImageFolderBox;
    e.undo = s.canUndo && !inPathBox;
    e.redo = s.canRedo && !inPathBox;
    e.preferences = true;
    return e;
}

} // namespace slidora
