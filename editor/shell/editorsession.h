#pragma once
// What the editor keeps beside the show document while it runs: the one-slide clipboard of
// Cut, Copy and Paste, and the two flags that steer New and Save (and end the waits that
// watch them).

#include "model/showlist.h"

#include <QImage>

namespace slidora {

struct EditorSession {
    SlideClipboardEntry<QImage> slideClipboard;
    /// Set when a save wrote the document (New's "Yes" went through) or a wait must end.
    bool stopRequested = false;
    /// Whether New, once the slides are gone, also resets the grid, counter and buttons.
    bool resetAfterClear = true;
};

} // namespace slidora
