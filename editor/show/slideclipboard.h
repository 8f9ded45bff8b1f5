#pragma once
// The Edit menu's Cut, Copy, Paste and Select All. They act on the focused control: the two
// path boxes use the system clipboard for text; the show grid moves whole slides (record and
// tile) through the editor's own one-slide clipboard, never the system one; the image list
// takes Select All only. User-interface thread only.

#include "editor/shell/windowparts.h"

#include <QObject>

class QItemSelectionModel;

namespace slidora {

struct EditorSession;
class ShowDocument;

/// The show grid's insert and delete commands, which Paste and Cut reuse so that the limit
/// message, row count, counter and add buttons follow the grid's own rules.
class SlideGridCommands {
public:
    virtual ~SlideGridCommands() = default;
    /// Inserts a new blank slide before the active cell (at the end when the active cell
    /// lies beyond it, moving the active cell there). False when the show was full; the
    /// limit message has then been shown.
    virtual bool insertBlankSlide() = 0;
    /// Deletes the slide at the active cell, if there is one.
    virtual void deleteActiveSlide() = 0;
};

/// Each command checks its own conditions, since a shortcut can reach it while the menu's
/// enabled state is out of date.
class SlideClipboardCommands : public QObject {
    Q_OBJECT
public:
    /// Slides go through the session's clipboard; `list` takes Select All, the grid's active
    /// cell (`gridSelection`'s current index) is where slides are cut, copied and pasted,
    /// through `commands`.
    SlideClipboardCommands(ShowDocument& document, EditorSession& session,
                           const FocusTargets& focus, TileTable& list,
                           const QItemSelectionModel& gridSelection, SlideGridCommands& commands,
                           QObject* parent = nullptr);

    void cut();
    void copy();
    void paste();
    void selectAll();

    /// The grid's parts of the commands, callable whatever has the focus.
    /// Copies the slide at the current position; false when there is none.
    bool copySlide();
    void cutSlide();
    void pasteSlide();

private:
    bool gridHasFocus() const;

    ShowDocument& mDocument;
    EditorSession& mSession;
    const FocusTargets& mFocus;
    TileTable& mList;
    const QItemSelectionModel& mGridSelection;
    SlideGridCommands& mCommands;
};

} // namespace slidora
