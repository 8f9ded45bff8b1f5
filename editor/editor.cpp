/*
 * Builds the editor and wires its parts together. The constructor reads the settings, makes the
 * main window from them, adds dialogs, views and commands, and lastly connects the menus and the
 * recent shows; each step uses pointers that earlier ones set. The parts share one document,
 * session and folder listing, and reach each other through the signals and callbacks set up here.
 * Later calls are mostly passed on to the window, the slide adder or the viewer.
 */
#include "editor/editor.h"

#include "editor/browser/findimagedialog.h"
#include "editor/browser/folderdialog.h"
#include "editor/browser/imagebrowser.h"
#include "editor/browser/showgrid.h"
#include "editor/browser/slidepropertiesdialog.h"
#include "editor/document/showrunningtime.h"
#include "editor/motion/showsettingsdialog.h"
#include "editor/printing/printcommands.h"
#include "editor/printing/printshowdialog.h"
#include "editor/shell/aboutdialog.h"
#include "editor/shell/confirmdialog.h"
#include "editor/shell/editorwindow.h"
#include "editor/shell/preferencesdialog.h"
#include "editor/shell/recentshows.h"
#include "editor/show/addbyname.h"
#include "editor/show/showfilecommands.h"
#include "editor/show/slideclipboard.h"
#include "editor/standalone/exportcommand.h"
#include "editor/standalone/exportdialog.h"
#include "editor/tiles/gridtiles.h"
#include "editor/tiles/listtiles.h"
#include "editor/viewer/previewwindow.h"
#include "editor/viewer/viewerwindow.h"
#include "platform/table/tiletable.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace slidora {

// The window is made in the body, not the initialiser list, because it takes the settings that
// readSettings() fills. The order of the calls is fixed: createDialogs() needs the window,
// createViews() hands on the dialogs and listens to the viewer, createCommands() dereferences the
// grid editor and the print dialog, and the last two steps connect to the commands.
Editor::Editor(SettingsStore& store)
    : mSettings(std::make_unique<EditorSettings>(store)),
      mRecentShows(std::make_unique<RecentShows>(store)) {
    readSettings();
    mWindow = createEditorWindow(store, mDocument, *mSettings, mSession, mListing,
                                 {mGridCells, mGridSelection});
    createDialogs();
    createViews();
    createCommands();
    connectMenus();
    connectRecentShows();
}

// The confirm box is withdrawn first, as the dialog is a child of the window and dies with it. The
// slide adder and the viewer were handed the window or widgets inside it, so both go while it
// still exists. The document is the first member declared and so is destroyed last, after the
// parts that refer to it.
Editor::~Editor() {
    setConfirmBox(nullptr);
    mSlideAdder.reset();
    mRunningTime.reset();
    mViewer.reset(); // a window of its own; it plays the document the window shows
    mWindow.reset(); // owns every dialog, view and command
}

void Editor::readSettings() {
    mSettings->read(defaultFolder());
    // Comes after read(), so that enterStartFolders() works on the settings as read.
    // applicationDirPath() needs the application object, so an Editor can be built only once that
    // exists.
    mSettings->update(
        [](Settings& s) { enterStartFolders(s, QCoreApplication::applicationDirPath()); });
}

void Editor::createDialogs() {
    // Owned by the main window, so they centre on it and close with it.
    EditorWindow* w = mWindow.get();
    mConfirmDialog = new ConfirmDialog(w);
    setConfirmBox(mConfirmDialog);
    mPropertiesDialog = new SlidePropertiesDialog(mDocument, w->thumbs(), w);
    mExportDialog = new ExportDialog(w);
    mFindImageDialog = new FindImageDialog(w);
    mFolderDialog = new FolderDialog(w);
    mAboutDialog = new AboutDialog(w);
    // Has to exist before the viewer, which is given this pointer below.
    mPreferencesDialog = new PreferencesDialog(*mSettings, mDocument, w);
    mPreviewWindow = new PreviewWindow(w);
    mPrintShowDialog = new PrintShowDialog(w);
    mShowSettingsDialog = new ShowSettingsDialog(mDocument, w);
    // No parent: a window disabled with the main window would disable its child windows too.
    mViewer = std::make_unique<ViewerWindow>(mDocument, *mSettings, *w, mPreferencesDialog);
}

void Editor::createViews() {
    EditorWindow* w = mWindow.get();
    const PathBoxes boxes = w->pathBoxes();
    const ImageListControls list = w->imageListControls();
    const ShowGridControls grid = w->showGridControls();
    mListTiles = new ListTiles(list.list, mListing.paths(), w);
    mBrowser =
        new ImageBrowser({boxes.imageFolder, boxes.chooseFolder, list, grid.grid, grid.cells},
                         {mListing, *mListTiles, *mSettings, mSession, mDocument, w->thumbs()},
                         {mFindImageDialog, mFolderDialog, mPreviewWindow}, w);
    mGridEditor = new ShowGridEditor(mDocument, *mSettings, mSession, w->thumbs(), grid,
                                     {mListing, list.list}, w->focusTargets(), w);
    // The pixel ratio is read on each call and not captured once, as it can change while the
    // window lives, for example on a move to another screen.
    mGridEditor->listTile = [this, w](int row) {
        return mListTiles->tileNow(row, w->thumbs().readDevicePixelRatio(w));
    };
    mGridEditor->previewImage = [this](const QString& path) { mBrowser->previewImage(path); };
    mGridEditor->openProperties = [this] {
        mPropertiesDialog->openForSlide(activeGridPosition(mGridSelection));
    };
    QObject::connect(mBrowser, &ImageBrowser::imagesDropped, mGridEditor,
                     [this] { mGridEditor->addSelected(true); });
    QObject::connect(w, &EditorWindow::imageFolderListRequested, mBrowser,
                     &ImageBrowser::listFolderAtStart);
    mGridTiles = new GridTiles(grid.grid, mDocument, w);
    // The signal connected below brings only later changes, so the zoom in force now is taken by
    // hand. Both tile makers must exist by this point, since followTileZoom() uses them.
    followTileZoom(w->tileZoom());
    QObject::connect(w, &EditorWindow::tileZoomChanged, mListTiles,
                     [this](qreal zoom) { followTileZoom(zoom); });
    mRunningTime = std::make_unique<ShowRunningTime>(mDocument);
    QLabel& runningTimeLabel = w->runningTimeLabel();
    // Shows the value already there before the connection is made; changed() brings the later
    // ones. A show of 75000 ms reads "Running time: 1:15".
    runningTimeLabel.setText(runningTimeText(mRunningTime->ms()));
    QObject::connect(mRunningTime.get(), &ShowRunningTime::changed, &runningTimeLabel,
                     [&runningTimeLabel](qint64 ms) { runningTimeLabel.setText(runningTimeText(ms)); });
    // The control sets are captured by value because these locals are gone when the viewer closes;
    // the copies still refer to the same widgets. The viewports are updated, not the views
    // themselves, because a scrolling view paints its contents on its viewport.
    QObject::connect(mViewer.get(), &ViewerWindow::editorBack, w, [list, grid] {
        list.list.viewport()->update();
        grid.grid.viewport()->update();
    });
}

void Editor::createCommands() {
    EditorWindow* w = mWindow.get();
    const ShowGridControls grid = w->showGridControls();
    const ShowGridView show{mDocument, grid.grid, grid.cells, w};
    mShowCommands = new ShowFileCommands(show, w->thumbs(), *mSettings, mSession,
                                         w->pathBoxes().showPath, grid.counter, w);
    mSlideAdder = std::make_unique<SlideAdder>(show, w->thumbs(), *mSettings);
    mClipboard =
        new SlideClipboardCommands(mDocument, mSession, w->focusTargets(),
                                   w->imageListControls().list, grid.selection, *mGridEditor, w);
    mPrintCommands = new PrintCommands(
        {mDocument, mListing, w->focusTargets(), w->imageListControls().list, grid.grid,
         grid.selection},
        w->printer(), *mPrintShowDialog, w);
    w->setCloseQuestion([this] { return mShowCommands->confirmClose(); });
    QObject::connect(w, &EditorWindow::filesDropped, mShowCommands,
                     [this](const QStringList& names) { mSlideAdder->addDroppedFiles(names); });
    QObject::connect(w, &EditorWindow::nameHandedOver, mShowCommands,
                     [this](const QString& name) { mSlideAdder->receiveHandOffName(name); });
}

void Editor::connectMenus() {
    EditorWindow* w = mWindow.get();
    const EditorActions& a = w->actions();
    ShowFileCommands* files = mShowCommands;
    QObject::connect(a.newShow, &QAction::triggered, files, &ShowFileCommands::newShow);
    QObject::connect(a.clearAll, &QAction::triggered, files, &ShowFileCommands::newShow);
    QObject::connect(a.openShow, &QAction::triggered, files, &ShowFileCommands::openShow);
    QObject::connect(&w->pathBoxes().openShow, &QToolButton::clicked, files,
                     &ShowFileCommands::openShow);
    QObject::connect(a.saveShowAs, &QAction::triggered, files, &ShowFileCommands::saveShowFile);
    QObject::connect(a.save, &QAction::triggered, files, &ShowFileCommands::save);
    QObject::connect(a.exportShow, &QAction::triggered, w, [this, w] {
        runStandaloneExport({mDocument, *mSettings, mSession, w->showGridControls().counter},
                            *mExportDialog);
    });
    QObject::connect(a.showSettings, &QAction::triggered, mShowSettingsDialog,
                     &ShowSettingsDialog::openForShow);
    QObject::connect(a.printShow, &QAction::triggered, mPrintCommands, &PrintCommands::printShow);
    QObject::connect(a.printImage, &QAction::triggered, mPrintCommands, &PrintCommands::printImage);

    SlideClipboardCommands* clipboard = mClipboard;
    QObject::connect(a.cut, &QAction::triggered, clipboard, &SlideClipboardCommands::cut);
    QObject::connect(a.copy, &QAction::triggered, clipboard, &SlideClipboardCommands::copy);
    QObject::connect(a.paste, &QAction::triggered, clipboard, &SlideClipboardCommands::paste);
    QObject::connect(a.selectAll, &QAction::triggered, clipboard,
                     &SlideClipboardCommands::selectAll);
    QObject::connect(a.clear, &QAction::triggered, mGridEditor, &ShowGridEditor::deleteSelection);
    // Takes the same path as a right click on the grid. A menu item has no click to report, so the
    // first argument is left empty.
    QObject::connect(a.properties, &QAction::triggered, mGridEditor,
                     [this] { mGridEditor->showGridRightClicked({}, true); });
    QObject::connect(a.preferences, &QAction::triggered, mPreferencesDialog,
                     &PreferencesDialog::openFromMainWindow);
    QObject::connect(a.about, &QAction::triggered, mAboutDialog, &AboutDialog::exec);

    // The focus is looked up when the action fires, as it decides which picture is meant: the
    // list's active row, or the grid's slide as if double-clicked. With the focus anywhere else
    // nothing happens.
    QObject::connect(a.viewImage, &QAction::triggered, mBrowser, [this, w] {
        const FocusTarget focus = w->focusTargets().current();
        if (focus == FocusTarget::ImageList)
            mBrowser->previewActiveRow();
        else if (focus == FocusTarget::ShowGrid)
            mGridEditor->showGridDoubleClicked();
    });
    // The viewer is the receiver of both connections, so they end when ~Editor() resets it, before
    // the window with the action and the button goes. The argument is true where the show should
    // also start playing.
    ViewerWindow* viewer = mViewer.get();
    QObject::connect(a.viewShow, &QAction::triggered, viewer,
                     [viewer] { viewer->openShow(false); });
    QObject::connect(&w->playButton(), &QPushButton::clicked, viewer,
                     [viewer] { viewer->openShow(true); });
}

void Editor::followTileZoom(qreal zoom) {
    // Both makers get the new zoom before the grid is refreshed below, so tiles fetched for that
    // redraw already have the new size.
    mListTiles->setZoom(zoom);
    mGridTiles->setZoom(zoom);
    // At the Small size the grid shows the slides' own tiles; larger ones are made apart.
    TileTable& grid = mWindow->showGridControls().grid;
    // An exact comparison: any other value, even one very close to 1.0, installs the callback. The
    // empty callback set here removes one left from an earlier, larger zoom.
    if (zoom == 1.0) {
        grid.setCellData({});
    } else {
        EditorWindow* w = mWindow.get();
        grid.setCellData([this, w](int row, int column) {
            return mGridTiles->tileFor(row, column, w->thumbs().readDevicePixelRatio(w));
        });
    }
    grid.refresh();
}

// Closes a circle: a show chosen in the window goes to the file commands, their report of a used
// or missing file goes to the recent shows, and changed() takes the new list back to the window.
// The first list is set by hand, as no change announces it.
void Editor::connectRecentShows() {
    EditorWindow* w = mWindow.get();
    RecentShows* recent = mRecentShows.get();
    w->setRecentShows(recent->paths());
    QObject::connect(recent, &RecentShows::changed, w, &EditorWindow::setRecentShows);
    QObject::connect(mShowCommands, &ShowFileCommands::showFileUsed, recent, &RecentShows::used);
    QObject::connect(mShowCommands, &ShowFileCommands::recentShowMissing, recent,
                     &RecentShows::forget);
    QObject::connect(w, &EditorWindow::recentShowChosen, mShowCommands,
                     &ShowFileCommands::openRecentShow);
}

// This and the accessors below use mWindow unchecked: it is set from the constructor's second step
// until ~Editor() resets it.
QWidget& Editor::window() {
    return *mWindow;
}
PathBoxes Editor::pathBoxes() const {
    return mWindow->pathBoxes();
}
ImageListControls Editor::imageListControls() const {
    return mWindow->imageListControls();
}
ShowGridControls Editor::showGridControls() const {
    return mWindow->showGridControls();
}
const EditorActions& Editor::actions() const {
    return mWindow->actions();
}
const FocusTargets& Editor::focus() const {
    return mWindow->focusTargets();
}
SlideThumbs& Editor::thumbs() {
    return mWindow->thumbs();
}

QPushButton& Editor::playButton() const {
    return mWindow->playButton();
}

QLabel& Editor::runningTimeLabel() const {
    return mWindow->runningTimeLabel();
}

void Editor::processCommandLine(const QStringList& parameters) {
    mSlideAdder->processCommandLine(*mShowCommands, parameters);
}

// The name goes in through the window because the slide adder is fed by the window's
// nameHandedOver signal, connected in createCommands(). The viewer is told second, so a slide
// added during the first call is already in the document when it looks.
void Editor::receiveHandOff(const QByteArray& name) {
    mWindow->handOffReceived(name);
    // A name handed over while a show plays changes the show under the viewer.
    mViewer->showChanged();
}

void Editor::raiseWindow() {
    mWindow->restoreAndRaise();
}

} // namespace slidora
