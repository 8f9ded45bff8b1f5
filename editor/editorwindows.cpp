#include "editor/shell/editorwindows.h"

#include "editor/browser/findimagedialog.h"
#include "editor/browser/folderdialog.h"
#include "editor/browser/imagebrowser.h"
#include "editor/browser/showgrid.h"
#include "editor/browser/slidepropertiesdialog.h"
#include "editor/printing/printcommands.h"
#include "editor/printing/printshowdialog.h"
#include "editor/shell/aboutdialog.h"
#include "editor/shell/confirmdialog.h"
#include "editor/shell/mainwindow.h"
#include "editor/shell/preferencesdialog.h"
#include "editor/show/showfilecommands.h"
#include "editor/show/slideclipboard.h"
#include "editor/standalone/exportcommand.h"
#include "editor/standalone/exportdialog.h"
#include "editor/tiles/listtiles.h"
#include "editor/viewer/previewwindow.h"
#include "editor/viewer/viewerwindow.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

namespace slidora {

void createEditorWindows(SettingsStore& store) {
    EditorWindows& w = editorWindows();
    w.mainWindow = new MainWindow(store);
    w.showCommands = &attachShowCommands(*w.mainWindow);
    // Dialogs are owned by the main window so they centre on it and close with it.
    w.slidePropertiesDialog = new SlidePropertiesDialog(w.mainWindow);
    w.confirmDialog = new ConfirmDialog(w.mainWindow);
    setConfirmBox(w.confirmDialog);
    w.exportDialog = new ExportDialog(w.mainWindow);
    w.findImageDialog = new FindImageDialog(w.mainWindow);
    w.folderDialog = new FolderDialog(w.mainWindow);
    w.aboutDialog = new AboutDialog(w.mainWindow);
    w.preferencesDialog = new PreferencesDialog(w.mainWindow);
    w.viewerWindow = new ViewerWindow(*w.mainWindow, w.preferencesDialog);
    w.previewWindow = new PreviewWindow(w.mainWindow);
    w.printShowDialog = new PrintShowDialog(w.mainWindow);

    // The image list, the show grid and the slide clipboard; owned by the main window.
    MainWindow* main = w.mainWindow;
    auto* listTiles = new ListTiles(*main->imageList, main->ImagePathList, main);
    auto* browser = new ImageBrowser(*main, {w.findImageDialog, w.folderDialog, w.previewWindow},
                                     main->settings(), *listTiles);
    auto* grid = new ShowGridEditor(*w.mainWindow);
    new SlideClipboardCommands(*w.mainWindow, *grid);
    grid->previewImage = [browser](const QString& path) { browser->PreviewImage(path); };
    QObject::connect(main->exportAction, &QAction::triggered, main,
                     [main] { runStandaloneExport(*main); });
    QObject::connect(main->viewImageAction, &QAction::triggered, browser, [main, browser, grid] {
        if (main->focusTarget() == FocusTarget::ImageList) browser->previewActiveRow();
        else if (main->focusTarget() == FocusTarget::ShowGrid) grid->showGridDoubleClicked();
    });
    // The print commands; owned by the main window.
    auto* printing = new PrintCommands(*main, *w.printShowDialog);
    QObject::connect(main->printShowAction, &QAction::triggered, printing, &PrintCommands::printShow);
    QObject::connect(main->printImageAction, &QAction::triggered, printing, &PrintCommands::printImage);
    // The viewer: the menu opens it on the first slide, the play button also starts the show.
    ViewerWindow* viewer = w.viewerWindow;
    QObject::connect(main->viewShowAction, &QAction::triggered, viewer, [viewer] { viewer->openShow(false); });
    QObject::connect(main->playButton, &QPushButton::clicked, viewer, [viewer] { viewer->openShow(true); });
}

void destroyEditorWindows() {
    EditorWindows& w = editorWindows();
    setConfirmBox(nullptr);
    delete w.viewerWindow; // a window of its own, not owned by the main window
    delete w.mainWindow;   // owns every dialog
    w = EditorWindows{};
}

} // namespace slidora
