/*
 * Lets the user choose a folder, look through its pictures and drag them onto the show grid. A
 * folder from the dialog, the typed box or the start goes to readFolder(), which blanks the list
 * and starts the listing; showNewList() fills the list once the listing reports back. Events of
 * the controls come in through eventFilter(), which passes them to the handlers of the folder box,
 * the list or its viewport. A left press arms a drag, moves scroll the grid or switch the cursor,
 * and the release may end in drop(). The process's current directory and the image folder setting
 * are shared state that changes along the way.
 */
#include "editor/browser/imagebrowser.h"

#include "editor/browser/findimagedialog.h"
#include "editor/browser/folderdialog.h"
#include "editor/document/showgridmodel.h"
#include "editor/listing/folderlisting.h"
#include "editor/listing/imagefilelist.h"
#include "editor/shell/confirmdialog.h"
#include "editor/shell/editorsession.h"
#include "editor/shell/editorsettings.h"
#include "editor/shell/waitwithmessages.h"
#include "editor/show/countertext.h"
#include "editor/show/slidethumbs.h"
#include "editor/show/slidetile.h"
#include "editor/tiles/listtiles.h"
#include "editor/viewer/previewwindow.h"
#include "platform/busycursor.h"
#include "platform/table/tiletable.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolButton>

#include <utility>

namespace slidora {

namespace {

constexpr int MaxFolderText = 255;
constexpr int BlankedRows = 5;
// Pixels from the top and bottom edges of the grid's viewport.
constexpr int ScrollUpZone = 10;
constexpr int ScrollDownZone = 17;
// Must equal the show grid's column count, because drop() turns the slide count into a cell with
// it.
constexpr int GridColumns = 5;
const QString BlankSlideName = QStringLiteral("BLANK");

// True for focus changes caused by switching windows or opening a popup menu. The user has not
// left the control then, so neither a typed folder is applied nor the bevel changed.
bool isWindowSwitch(const QEvent* event) {
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

void showError(const QString& caption, const QString& text) {
    QApplication::beep();
    if (ConfirmDialog* box = confirmBox()) box->showMessage(caption, text);
}

// The drag cursor is shown over the whole application while a list drag goes on, as the
// press started it; the default cursor comes back when it is taken away.
class DragCursor {
public:
    // Qt stacks override cursors, and each one set needs its own restore. Mouse moves ask for the
    // same state again and again, so only a real change may reach Qt; otherwise one restore would
    // not bring the default cursor back.
    static void show(bool on) {
        if (on == shown()) return;
        if (on) QGuiApplication::setOverrideCursor(QCursor(Qt::DragCopyCursor));
        else QGuiApplication::restoreOverrideCursor();
        shown() = on;
    }

private:
    static bool& shown() {
        static bool value = false;
        return value;
    }
};

} // namespace

// The scroll zones are tested first and so win over OverGrid. With a height of 300, y = 9 scrolls
// up and y = 284 scrolls down, while 10 to 283 is plain grid. With the top row at 0, y = 5 is
// OverGrid and y = -5 is Outside.
DragZone dragZone(QPoint p, const DragGeometry& g) {
    const bool inColumns = p.x() >= 0 && p.x() < g.cellsWidth;
    if (inColumns && p.y() < ScrollUpZone && g.topRow > 0) return DragZone::ScrollUp;
    // With 10 rows, a top row of 7 can still scroll down and 8 cannot, even if the scroll bar
    // would allow it.
    if (inColumns && p.y() > g.height - ScrollDownZone && g.topRow < g.rowCount - 2 &&
        g.topRow < g.maxTopRow)
        return DragZone::ScrollDown;
    return inColumns && p.y() >= 0 && p.y() < g.height ? DragZone::OverGrid : DragZone::Outside;
}

// The scroll zones do not matter here: a release in one of them still drops, as long as it lies
// inside the viewport. Row y = 0 is left out, unlike in dragZone().
bool isDropPoint(QPoint p, const DragGeometry& g) {
    return p.x() >= 0 && p.x() < g.cellsWidth && p.y() >= 1 && p.y() < g.height;
}

ImageBrowser::ImageBrowser(BrowserControls controls, BrowserState state, BrowserWindows windows,
                           QObject* parent)
    : QObject(parent), mControls(controls), mState(state), mWindows(windows),
      mClock(&systemTickClock()) {
    setObjectName("ImageBrowser");
    TileTable& list = mControls.list.list;
    list.setCellData([this](int row, int column) { return listTileFor(row, column); });
    connect(&mState.listing, &FolderListing::listed, this, &ImageBrowser::showNewList);

    mControls.folderBox.setText(mState.settings.value().imageFolder);
    mControls.folderBox.installEventFilter(this);
    list.installEventFilter(this);
    // Focus and key events go to the table itself, mouse events to its viewport, so both need the
    // filter.
    list.viewport()->installEventFilter(this);
    connect(&mControls.chooseFolder, &QToolButton::clicked, this, [this] {
        // Like a button that takes the focus: the folder box is left (and a typed folder
        // applied) before the dialog opens.
        mControls.chooseFolder.setFocus(Qt::MouseFocusReason);
        chooseImageFolder();
    });

    listPopupMenu = new QMenu(&list);
    findImageAction = listPopupMenu->addAction("&Find Image...");
    list.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&list, &TileTable::customContextMenuRequested, this, [this, &list](QPoint pos) {
        listPopupMenu->popup(list.viewport()->mapToGlobal(pos));
    });
    connect(findImageAction, &QAction::triggered, this, &ImageBrowser::findImage);

    if (mWindows.findImageDialog)
        connect(mWindows.findImageDialog, &FindImageDialog::nameSelected, this,
                &ImageBrowser::moveToSearchName);
    if (mWindows.folderDialog)
        mWindows.folderDialog->setFolderBox(&mControls.folderBox);
    if (mWindows.previewWindow) {
        const auto repaintGrids = [this] {
            mControls.list.list.refresh();
            mControls.grid.refresh();
        };
        connect(mWindows.previewWindow, &PreviewWindow::shown, this, repaintGrids);
        connect(mWindows.previewWindow, &PreviewWindow::closed, this, repaintGrids);
    }
}

// When the window deletes its children, its QMainWindow part is already destroyed, so the cast of
// the parent gives null and the list is not touched.
ImageBrowser::~ImageBrowser() {
    // The override cursor belongs to the application and would outlive a browser destroyed in the
    // middle of a drag.
    DragCursor::show(false);
    // While the main window is being destroyed its controls are gone already; otherwise
    // leave the list without callbacks into this object.
    if (!qobject_cast<QMainWindow*>(parent()))
        return;
    mControls.list.list.setCellData({});
}

void ImageBrowser::listFolderAtStart() {
    // With the flag set, chooseImageFolder() makes a single pass over the box's text and stops
    // after an error message.
    skipFolderDialog = true;
    chooseImageFolder();
    skipFolderDialog = false;
}

bool ImageBrowser::isTileMade(int row) const {
    return mState.tiles.isShown(row);
}

int ImageBrowser::tilesMade() const {
    return mState.tiles.madeCount();
}

// ---- Choosing and reading a folder

void ImageBrowser::chooseImageFolder() {
    // Each pass is one try. With the dialog, a failed read shows the message and opens the dialog
    // again, until a folder is read or the dialog leaves the folder as it was.
    for (;;) {
        QString previous = mControls.folderBox.text().left(MaxFolderText);
        FolderDialog* dialog = mWindows.folderDialog;
        if (dialog)
            dialog->prepare(mControls.folderBox.text());
        if (!skipFolderDialog) {
            if (!dialog) return;
            if (dialog->execute())
                mControls.folderBox.setText(folderOfPickedFile(dialog->fileName()));
            else if (dialog->result() == QDialog::Accepted) previous.clear(); // always re-read
            // After a cancel the box still holds the earlier text, so the loop ends here without
            // reading.
            if (samePath(mControls.folderBox.text(), previous))
                return;
            mControls.list.list.window()->update();
        }
        if (readFolder(mControls.folderBox.text()))
            return;
        showError("Error", "Invalid Directory or Directory Read Error!");
        // Without the dialog nothing would change on a second try: stop after the message.
        if (skipFolderDialog) return;
    }
}

bool ImageBrowser::readFolder(const QString& text) {
    if (text.isEmpty()) return false;
    // Made absolute before the current folder changes. From /home/a, "pics" gives /home/a/pics;
    // resolved after the next step it would give /home/a/pics/pics.
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(text));
    // Entering the folder is also the test that it can be used. On failure nothing has been
    // cleared yet, so the old list stays.
    if (!QDir::setCurrent(text))
        return false;
    clearList();
    setCounterText(mControls.list.counter, fileCounterText(0));
    mState.thumbs.prepareForFolder(mControls.list.list.window());
    mCurrentFolder = folder;
    // The folder last read is what the settings keep at exit.
    mState.settings.setImageFolder(folder);
    // The files are listed on a worker; showNewList follows.
    mState.listing.read(folder);
    return true;
}

// Covers the time between the start of a read and showNewList(): the table shows a few blank rows,
// scrolled to the top and with nothing selected.
void ImageBrowser::clearList() {
    // No picture of the previous folder may stay in view, and none is made for it any more.
    mState.tiles.forget();
    TileTable& list = mControls.list.list;
    list.clearSelection();
    list.setRowCount(BlankedRows);
    list.setActiveCell(0, 0);
    list.setTopRow(0);
    list.refresh();
}

void ImageBrowser::showNewList() {
    const QStringList& paths = mState.listing.paths();
    setCounterText(mControls.list.counter, fileCounterText(int(paths.size())));
    if (mWindows.findImageDialog)
        mWindows.findImageDialog->setNames(searchListNames(paths));
    TileTable& list = mControls.list.list;
    mState.tiles.forget();
    list.setRowCount(int(paths.size())); // an empty folder keeps its five blank rows
    list.setActiveCell(0, 0);
    list.setTopRow(0);
    // Tiles are made when the rows are painted.
    list.refresh();
    list.window()->update();
}

// ---- The folder box

void ImageBrowser::commitImageFolder() {
    // The settings hold the text the box had when it got the focus, stored by
    // imageFolderFocusIn(). They are both the value to compare with and the one to go back to.
    QLineEdit& box = mControls.folderBox;
    const QString trimmed = box.text().trimmed();
    box.setText(trimmed);
    if (samePath(trimmed, mState.settings.value().imageFolder))
        return;
    QString folder = tidyTypedFolder(trimmed.left(MaxFolderText));
    // A relative folder names the same place before and after the read changes the current
    // folder only when it is made absolute first.
    const QString previousCurrent = QDir::currentPath();
    if (!folder.isEmpty() && QDir::isRelativePath(folder))
        folder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    if (folder != box.text()) box.setText(folder);
    // Only try the folder here; the read enters it.
    const bool enterable = !folder.isEmpty() && QDir::setCurrent(folder);
    // Put back whether or not the try worked, so a refused folder leaves the current directory
    // unchanged.
    QDir::setCurrent(previousCurrent);
    // A folder that cannot be entered, or an empty box, silently brings the earlier text back.
    if (!enterable) {
        box.setText(mState.settings.value().imageFolder);
        return;
    }
    skipFolderDialog = true;
    chooseImageFolder();
    skipFolderDialog = false;
    // readFolder() has stored its cleaned absolute path; the box's own text replaces it, so the
    // next comparison is with what the user sees.
    mState.settings.setImageFolder(box.text());
}

void ImageBrowser::imageFolderFocusIn() {
    mState.settings.setImageFolder(mControls.folderBox.text().trimmed());
}

void ImageBrowser::imageFolderFocusOut() { commitImageFolder(); }

// ---- Tiles

const QImage* ImageBrowser::listTileFor(int row, int column) {
    // Also reached for blank rows, which have no file behind them; they get no picture.
    if (column != 0 || row < 0 || row >= mState.listing.count())
        return nullptr;
    // Tiles are kept per pixel density, so the list never shows a blown-up tile after the
    // window moved to another screen or the screen's scale changed.
    return mState.tiles.tileFor(row, listDevicePixelRatio());
}

qreal ImageBrowser::listDevicePixelRatio() const {
    return mState.thumbs.readDevicePixelRatio(mControls.list.list.window());
}

// ---- Keyboard

void ImageBrowser::imageListKeyReleased(int key, Qt::KeyboardModifiers modifiers) {
    const QStringList& paths = mState.listing.paths();
    if (paths.isEmpty()) return;
    if (key == Qt::Key_Home) jumpToRow(0, false);
    else if (key == Qt::Key_End) jumpToRow(int(paths.size()) - 1, false);
    else if (!(modifiers & Qt::AltModifier) && key >= 0x20 && key <= 0xFF) {
        // Qt's key codes in this range equal the Latin-1 characters, with letters in upper case:
        // the A key gives 0x41 with or without Shift. Home, End, arrows and function keys have far
        // larger codes. A negative row means no name matches, and the list stays put.
        const int row = rowStartingWith(paths, QChar(key));
        if (row >= 0) jumpToRow(row, true);
    }
}

void ImageBrowser::jumpToRow(int row, bool toTop) {
    TileTable& list = mControls.list.list;
    // The active cell is set first, since the selection is then taken from it. Searches put the
    // row at the top; Home and End scroll only as far as needed to show it.
    list.setActiveCell(row, 0);
    list.selectActiveRowOnly();
    if (toTop) list.setTopRow(row);
    else list.ensureActiveVisible();
}

// ---- Find image

void ImageBrowser::findImage() {
    FindImageDialog* search = mWindows.findImageDialog;
    if (!search) return;
    search->move(mControls.list.list.window()->x() + 120, mControls.list.list.window()->y() + 128);
    // If the folder box had the focus, leaving it here applies a typed folder before the search
    // opens.
    mControls.list.list.setFocus(Qt::OtherFocusReason);
    // Blocks until the window closes; meanwhile each selected name comes back through
    // moveToSearchName() and moves the list behind it.
    search->exec();
}

void ImageBrowser::moveToSearchName(const QString& name) {
    const int row = rowNamed(mState.listing.paths(), name);
    if (row >= 0) jumpToRow(row, true);
}

// ---- Preview

void ImageBrowser::previewImage(const QString& path) {
    PreviewWindow* preview = mWindows.previewWindow;
    if (path == BlankSlideName || !preview) return;
    preview->setWindowTitle(fileNameOf(path).toUpper());
    preview->pictureView->setFileName(path);
    // Lets pending events run between naming the file and asking for the error code.
    QCoreApplication::processEvents();
    if (preview->pictureView->FXError() != 0) {
        showError("Information", "This image is password protected.");
        return;
    }
    // Placed only after the error check, when there is a picture to place for.
    preview->placeForPicture();
    preview->exec();
}

// The empty position is never looked at, because the menu path skips the search for the cell under
// the pointer.
void ImageBrowser::previewActiveRow() { imageListPressed(Qt::LeftButton, true, {}, true); }

// ---- Mouse and dragging

void ImageBrowser::imageListPressed(Qt::MouseButton button, bool doubleClick, QPoint pos,
                                      bool fromMenu) {
    if (button != Qt::LeftButton) return;
    TileTable& list = mControls.list.list;
    const QStringList& paths = mState.listing.paths();
    if (doubleClick && !paths.isEmpty()) {
        if (!fromMenu) {
            list.setFocus(Qt::MouseFocusReason);
            const TableCell cell = list.cellAt(pos);
            // A double click beside the cells keeps the active row, and that row is previewed.
            if (cell.isValid()) list.setActiveCell(cell.row, 0);
        }
        const int row = list.activeRow();
        if (row >= 0 && row < paths.size()) previewImage(paths[row]);
        return;
    }
    if (paths.isEmpty()) return;
    DragCursor::show(true);
    // Qt keeps sending moves and the release to the widget that was pressed, so the rest of the
    // drag arrives here even when the pointer is over the grid.
    listDragArmed = true;
}

void ImageBrowser::imageListMouseMoved(QPoint pos) {
    if (!listDragArmed) return;
    // The geometry is read afresh for each move, since scrolling changes the top row.
    switch (dragZone(toGridViewport(pos), dragGeometry())) {
    case DragZone::ScrollUp: autoScroll(-1); break;
    case DragZone::ScrollDown: autoScroll(1); break;
    case DragZone::OverGrid: DragCursor::show(true); break;
    case DragZone::Outside: DragCursor::show(false); break;
    }
}

// Can run nested inside the wait of autoScroll(). The flag is cleared before the drop, so moves
// handled after that do nothing.
void ImageBrowser::imageListReleased(QPoint pos) {
    DragCursor::show(false);
    // Only a drag that a left press in the list started drops anything.
    if (!std::exchange(listDragArmed, false)) return;
    const QPoint gridPos = toGridViewport(pos);
    if (isDropPoint(gridPos, dragGeometry())) drop(gridPos);
}

DragGeometry ImageBrowser::dragGeometry() const {
    const TileTable& grid = mControls.grid;
    // The values are in the order of DragGeometry's fields. Five columns of 100 pixels give a
    // width of 500; space to the right of them counts as outside. The scroll bar's maximum is used
    // as a row number, like the top row.
    return {grid.columnCount() * grid.columnWidth(), grid.viewport()->height(), grid.topRow(),
            grid.verticalScrollBar()->maximum(), grid.rowCount()};
}

QPoint ImageBrowser::toGridViewport(QPoint listPos) const {
    // The two viewports are separate widgets, so the point goes through screen coordinates.
    // Negative results are normal: the pointer is then left of or above the grid.
    const QPoint global = mControls.list.list.viewport()->mapToGlobal(listPos);
    return mControls.grid.viewport()->mapFromGlobal(global);
}

// Scrolls one step per mouse move; no timer repeats it, so a resting pointer stops the scrolling.
// The repaint shows the new rows before the wait begins.
void ImageBrowser::autoScroll(int rows) {
    TileTable& grid = mControls.grid;
    grid.setTopRow(grid.topRow() + rows);
    grid.viewport()->repaint();
    // Further moves over the zone run inside this wait and scroll again.
    waitWithMessages(AutoScrollWaitMs, mState.session.stopRequested, *mClock);
}

void ImageBrowser::drop(QPoint gridPos) {
    TileTable& grid = mControls.grid;
    const TableCell cell = grid.cellAt(gridPos);
    int row = cell.row, column = cell.column;
    if (!cell.isValid()) { // not on a cell: the cell just after the last slide
        // With 12 slides this is row 2, column 2; with 10 it is row 2, column 0.
        row = mState.document.slideCount() / GridColumns;
        column = mState.document.slideCount() % GridColumns;
    }
    // The cell after the last slide can start a new row only in column 0; in other columns its row
    // already holds slides. With 10 slides in a grid of two rows, the grid grows to three.
    if (column == 0 && row > grid.rowCount() - 1) mControls.gridCells.setRowCount(row + 1);
    // Must come before the signal, whose receivers find the drop's place in the active cell.
    grid.setActiveCell(row, column);
    emit imagesDropped();
    grid.setFocus(Qt::OtherFocusReason);
}

// ---- Focus bevel

void ImageBrowser::imageListFocusIn() {
    mControls.list.panel.setFrameShadow(QFrame::Raised);
}

void ImageBrowser::imageListFocusOut() {
    mControls.list.panel.setFrameShadow(QFrame::Sunken);
    QPalette palette = mControls.list.panel.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    mControls.list.panel.setPalette(palette);
}

// ---- Events of the controls

bool ImageBrowser::eventFilter(QObject* watched, QEvent* event) {
    // While the main window is being destroyed its controls send focus events from their
    // base-class destructors; their own parts (and the window's state) are gone by then.
    if (!qobject_cast<QMainWindow*>(parent()))
        return false;
    // The address alone is not enough: a control being destroyed still has it, but the cast fails
    // once its derived part is gone.
    if (watched == &mControls.folderBox && qobject_cast<QLineEdit*>(watched))
        return filterImageFolderEdit(event);
    if (watched == &mControls.list.list && qobject_cast<TileTable*>(watched))
        return filterList(event);
    if (watched == mControls.list.list.viewport())
        return filterListViewport(event);
    return false;
}

bool ImageBrowser::filterImageFolderEdit(QEvent* event) {
    if (mInBoxHandler || isWindowSwitch(event)) return false;
    // Applying a folder can open an error box, which takes the focus and would send FocusOut back
    // here for a second commit. The guard blocks that and is undone on each way out.
    const QScopedValueRollback guard(mInBoxHandler, true);
    switch (event->type()) {
    case QEvent::FocusIn: imageFolderFocusIn(); return false;
    case QEvent::FocusOut: imageFolderFocusOut(); return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        commitImageFolder();
        // Return and Enter end here and do not reach the line edit.
        return true;
    }
    default: return false;
    }
}

bool ImageBrowser::filterList(QEvent* event) {
    if (isWindowSwitch(event)) return false;
    switch (event->type()) {
    case QEvent::FocusIn: imageListFocusIn(); break;
    case QEvent::FocusOut: imageListFocusOut(); break;
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Jumping on release means the table has already handled the press, so this jump has the
        // last word. A held key jumps once, because its repeats are skipped.
        if (!key->isAutoRepeat()) imageListKeyReleased(key->key(), key->modifiers());
        break;
    }
    default: break;
    }
    return false;
}

bool ImageBrowser::filterListViewport(QEvent* event) {
    // Only mouse events are looked at; the cast waits until the type is known.
    const auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        imageListPressed(mouse()->button(), false, mouse()->position().toPoint());
        break;
    // Qt sends press, release, double click, release. The first press arms a drag and its release
    // ends it; the double click arms nothing, so the last release drops nothing.
    case QEvent::MouseButtonDblClick:
        imageListPressed(mouse()->button(), true, mouse()->position().toPoint());
        break;
    case QEvent::MouseMove: imageListMouseMoved(mouse()->position().toPoint()); break;
    case QEvent::MouseButtonRelease: imageListReleased(mouse()->position().toPoint()); break;
    default: break;
    }
    // Nothing is swallowed: the table still does its own selecting and scrolling after these
    // handlers.
    return false;
}

} // namespace slidora
