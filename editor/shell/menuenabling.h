#pragma once
// Which menu items are enabled, worked out from the state of the main window each time a
// menu opens. Pure, so every rule is tested without a window.

namespace slidora {

enum class FocusTarget { Other, ShowPathBox, ImageFolderBox, ImageList, ShowGrid };

struct MenuState {
    FocusTarget focus = FocusTarget::Other;
    int slideCount = 0;
    int currentPosition = 0;   ///< active row × 5 + active column of the show grid
    int listedFiles = 0;       ///< files in the image list
    bool boxTextEmpty = true;  ///< text of the focused path box
    bool clipboardHasText = false;
    bool slideClipboardHasImage = false;
    bool canUndo = false; ///< the show's undo stack has a step to undo
    bool canRedo = false;
};

struct MenuEnabling {
    bool save = false, standalone = false, printShow = false, printImage = false;
    bool undo = false, redo = false;
    bool cut = false, copy = false, paste = false, clear = false, clearAll = false;
    bool selectAll = false, properties = false, preferences = true;
    bool viewImage = false, viewShow = false;
};

MenuEnabling computeMenuEnabling(const MenuState& state);

} // namespace slidora
