#pragma once
// The main window's controls as the views and commands that drive them see them. The
// composition root hands each one the few controls it works with; none of them sees the
// window itself.

#include "editor/shell/menuenabling.h"

class QAction;
class QItemSelectionModel;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace slidora {

class ShowGridModel;
class TileTable;

/// The two path boxes at the top of the window and the buttons beside them.
struct PathBoxes {
    QLineEdit& showPath;
    QToolButton& openShow;
    QLineEdit& imageFolder;
    QToolButton& chooseFolder;
};

/// The image list in its panel, with its "Files: " counter.
struct ImageListControls {
    QFrame& panel;
    TileTable& list;
    QLabel& counter;
};

/// The show grid in its panel, with its slide counter and the two add buttons, and the models
/// it shows: its cells and their rows, and the active cell as the selection's current index.
struct ShowGridControls {
    QFrame& panel;
    TileTable& grid;
    ShowGridModel& cells;
    QItemSelectionModel& selection;
    QLabel& counter;
    QPushButton& addSelected; ///< ">"
    QPushButton& addAll;      ///< ">>"
};

/// The show grid's models, made by the composition root before the window that shows them.
struct ShowGridModels {
    ShowGridModel& cells;
    QItemSelectionModel& selection;
};

/// The menu items. The window enables them as its menus open; the composition root connects
/// them to the commands.
struct EditorActions {
    QAction *newShow, *openShow, *save, *saveShowAs, *exportShow, *showSettings;
    QAction *printImage, *printShow, *printSetup, *exit;
    QAction *undo, *redo; ///< "&Undo <step>", "Re&do <step>"
    QAction *cut, *copy, *paste, *clear, *clearAll, *selectAll, *properties, *preferences;
    QAction *viewImage, *viewShow;
    QAction *helpTopics, *about;
};

/// Which of the window's four working controls has the focus: the window's focus widget,
/// which stays while a dialog or another window is active.
class FocusTargets {
public:
    FocusTargets(PathBoxes boxes, const TileTable& list, const TileTable& grid)
        : mBoxes(boxes), mList(list), mGrid(grid) {}

    FocusTarget current() const;
    /// The focused path box; nullptr when neither has the focus.
    QLineEdit* focusedPathBox() const;
    const PathBoxes& pathBoxes() const { return mBoxes; }

private:
    PathBoxes mBoxes;
    const TileTable& mList;
    const TileTable& mGrid;
};

} // namespace slidora
