#pragma once
// The whole editor as the tests drive it, put together by the editor's own composition root:
// its controls and menu items under their names, the state behind them, and the window.

#include "editor/browser/showgrid.h"
#include "editor/document/showgridmodel.h"
#include "editor/editor.h"
#include "editor/shell/windowparts.h"
#include "editor/show/addbyname.h"
#include "editor/show/showfilecommands.h"

#include <QMainWindow>

namespace slidora::test {

class TestEditor : public Editor {
public:
    explicit TestEditor(SettingsStore& store) : Editor(store) {}

    /// The main window.
    QMainWindow* windowWidget() { return static_cast<QMainWindow*>(&window()); }

    QLineEdit* const showPathEdit = &pathBoxes().showPath;
    QToolButton* const openShowButton = &pathBoxes().openShow;
    QLineEdit* const imageFolderEdit = &pathBoxes().imageFolder;
    QToolButton* const chooseFolderButton = &pathBoxes().chooseFolder;
    QPushButton* const playButton = &Editor::playButton();
    QFrame* const imageListPanel = &imageListControls().panel;
    TileTable* const imageList = &imageListControls().list;
    QLabel* const fileCountLabel = &imageListControls().counter;
    QFrame* const showGridPanel = &showGridControls().panel;
    TileTable* const showGrid = &showGridControls().grid;
    ShowGridModel* const showGridCells = &showGridControls().cells;
    QLabel* const slideCountLabel = &showGridControls().counter;
    QPushButton* const addSelectedButton = &showGridControls().addSelected;
    QPushButton* const addAllButton = &showGridControls().addAll;
    QLabel* const runningTimeLabel = &Editor::runningTimeLabel();

    QAction* const newShowAction = actions().newShow;
    QAction* const openShowAction = actions().openShow;
    QAction* const saveAction = actions().save;
    QAction* const saveShowAsAction = actions().saveShowAs;
    QAction* const exportAction = actions().exportShow;
    QAction* const printImageAction = actions().printImage;
    QAction* const printShowAction = actions().printShow;
    QAction* const printSetupAction = actions().printSetup;
    QAction* const exitAction = actions().exit;
    QAction* const undoAction = actions().undo;
    QAction* const redoAction = actions().redo;
    QAction* const cutAction = actions().cut;
    QAction* const copyAction = actions().copy;
    QAction* const pasteAction = actions().paste;
    QAction* const deleteAction = actions().clear;
    QAction* const clearAllAction = actions().clearAll;
    QAction* const selectAllAction = actions().selectAll;
    QAction* const propertiesAction = actions().properties;
    QAction* const preferencesAction = actions().preferences;
    QAction* const viewImageAction = actions().viewImage;
    QAction* const viewShowAction = actions().viewShow;
    QAction* const helpTopicsAction = actions().helpTopics;
    QAction* const aboutAction = actions().about;

    /// The grid's active cell as a show position.
    int currentPosition() const { return activeGridPosition(showGridControls().selection); }
    FocusTarget focusTarget() const { return focus().current(); }
    /// The question asked before the window closes: true when it may close.
    bool confirmClose() { return showCommands().confirmClose(); }
    /// A second editor handed over `name`.
    void handOffReceived(const QByteArray& name) { receiveHandOff(name); }
    /// Files dropped on the window (the grid passes its drops on to it).
    void filesDropped(const QStringList& names) { slideAdder().addDroppedFiles(names); }
};

} // namespace slidora::test
