/*
 * Hands out the one EditorWindows table, built on the first call.
 */
#include "editor/shell/editorwindows.h"

namespace slidora {

EditorWindows& editorWindows() {
    static EditorWindows windows;
    return windows;
}

} // namespace slidora
