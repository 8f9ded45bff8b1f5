/*
 * Finds which working control has the focus by comparing widget addresses; focusedPathBox() turns
 * that answer into the box itself.
 */
#include "editor/shell/windowparts.h"

#include "editor/show/gridgeometry.h"
#include "platform/table/tiletable.h"

#include <QLineEdit>

namespace slidora {

FocusTarget FocusTargets::current() const {
    const QWidget* focused = mGrid.window()->focusWidget();
    if (focused == &mBoxes.showPath)
        return FocusTarget::ShowPathBox;
    if (focused == &mBoxes.imageFolder)
        return FocusTarget::ImageFolderBox;
    if (focused == &mList)
        return FocusTarget::ImageList;
    if (focused == &mGrid)
        return FocusTarget::ShowGrid;
    // Also the answer for no focus widget at all, or for a child inside a table, since only the
    // table itself matches.
    return FocusTarget::Other;
}

QLineEdit* FocusTargets::focusedPathBox() const {
    switch (current()) {
    case FocusTarget::ShowPathBox:
        return &mBoxes.showPath;
    case FocusTarget::ImageFolderBox:
        return &mBoxes.imageFolder;
    default:
        return nullptr;
    }
}

} // namespace slidora
