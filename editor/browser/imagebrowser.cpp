#include "editor/browser/imagebrowser.h"

#include "editor/browser/imagefilelist.h"
#include "editor/browser/selectdlg.h"
#include "editor/browser/srchform.h"
#include "editor/shell/busycursor.h"
#include "editor/shell/confirmbox.h"
#include "editor/shell/mainform.h"
#include "editor/shell/waitwithmessages.h"
#include "editor/show/slidethumbs.h"
#include "editor/viewer/previewfrm.h"
#include "imaging/photo.h"
#include "platform/table/ovctable.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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
constexpr int ScrollUpZone = 10;
constexpr int ScrollDownZone = 17;
constexpr int GridColumns = 5;
const QString BlankSlideName = QStringLiteral("BLANK");

bool isWindowSwitch(const QEvent* event) {
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

void showError(const QString& caption, const QString& text) {
    QApplication::beep();
    if (Tconfirmfrm* box = ConfirmBox()) box->showMessage(caption, text);
}

// The drag cursor is shown over the whole application while a list drag goes on, as the
// press started it; the default cursor comes back when it is taken away.
class DragCursor {
public:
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

DragZone dragZone(QPoint p, const DragGeometry& g) {
    const bool inColumns = p.x() >= 0 && p.x() < g.cellsWidth;
    if (inColumns && p.y() < ScrollUpZone && g.topRow > 0) return DragZone::ScrollUp;
    if (inColumns && p.y() > g.height - ScrollDownZone && g.topRow < g.rowCount - 2 &&
        g.topRow < g.maxTopRow)
        return DragZone::ScrollDown;
    return inColumns && p.y() >= 0 && p.y() < g.height ? DragZone::OverGrid : DragZone::Outside;
}

bool isDropPoint(QPoint p, const DragGeometry& g) {
    return p.x() >= 0 && p.x() < g.cellsWidth && p.y() >= 1 && p.y() < g.height;
}

ImageBrowser::ImageBrowser(TMainFormslidora& main, BrowserWindows windows)
    : QObject(&main), mMain(main), mWindows(windows), mClock(&systemTickClock()),
      mTiles(MaxListedFiles), mTileMade(MaxListedFiles, false) {
    setObjectName("ImageBrowser");
    OvcTable& list = *mMain.OvcTable1;
    list.setCellData([this](int row, int column) { return OvcTable1GetCellData(row, column); });
    mMain.listTile = [this](int row) -> const QImage& { return listTile(row); };

    mMain.Edit1->installEventFilter(this);
    list.installEventFilter(this);
    list.viewport()->installEventFilter(this);
    connect(mMain.BitBtn5, &QToolButton::clicked, this, [this] {
        // Like a button that takes the focus: the folder box is left (and a typed folder
        // applied) before the dialog opens.
        mMain.BitBtn5->setFocus(Qt::MouseFocusReason);
        Button1Click();
    });
    connect(&mMain, &TMainFormslidora::imageFolderListRequested, this, [this] {
        SkipFolderDialog = true;
        Button1Click();
        SkipFolderDialog = false;
    });

    PopupMenu1 = new QMenu(&list);
    Findimage1 = PopupMenu1->addAction("&Find Image...");
    list.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&list, &OvcTable::customContextMenuRequested, this, [this, &list](QPoint pos) {
        PopupMenu1->popup(list.viewport()->mapToGlobal(pos));
    });
    connect(Findimage1, &QAction::triggered, this, &ImageBrowser::Findimage1Click);

    if (mWindows.srchform)
        connect(mWindows.srchform, &Tsrchform::nameSelected, this,
                &ImageBrowser::moveToSearchName);
    if (mWindows.SelectDlg) mWindows.SelectDlg->setFolderBox(mMain.Edit1);
    if (mWindows.previewfrm) {
        const auto repaintGrids = [this] {
            mMain.OvcTable1->refresh();
            mMain.OvcTable2->refresh();
        };
        connect(mWindows.previewfrm, &Tpreviewfrm::shown, this, repaintGrids);
        connect(mWindows.previewfrm, &Tpreviewfrm::closed, this, repaintGrids);
    }
}

ImageBrowser::~ImageBrowser() {
    DragCursor::show(false);
    // While the main window is being destroyed its members are gone already; otherwise
    // leave it without callbacks into this object.
    if (!qobject_cast<TMainFormslidora*>(parent())) return;
    mMain.OvcTable1->setCellData({});
    mMain.listTile = {};
}

bool ImageBrowser::isTileMade(int row) const {
    return row >= 0 && row < int(mTileMade.size()) && mTileMade[row];
}

// ---- Choosing and reading a folder

void ImageBrowser::Button1Click() {
    for (;;) {
        QString previous = mMain.Edit1->text().left(MaxFolderText);
        TselectDlg* dialog = mWindows.SelectDlg;
        if (dialog) dialog->prepare(mMain.Edit1->text());
        if (!SkipFolderDialog) {
            if (!dialog) return;
            if (dialog->execute()) mMain.Edit1->setText(folderOfPickedFile(dialog->fileName()));
            else if (dialog->result() == QDialog::Accepted) previous.clear(); // always re-read
            if (samePath(mMain.Edit1->text(), previous)) return;
            mMain.update();
        }
        if (readFolder(mMain.Edit1->text())) return;
        showError("Error", "Invalid Directory or Directory Read Error!");
        // Without the dialog nothing would change on a second try: stop after the message.
        if (SkipFolderDialog) return;
    }
}

bool ImageBrowser::readFolder(const QString& text) {
    BusyCursor busy;
    if (text.isEmpty()) return false;
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(text));
    if (!QDir::setCurrent(text)) return false;
    OvcTable& list = *mMain.OvcTable1;
    list.suspendPainting();
    const QStringList names = listImageFiles(folder);
    clearList();
    mMain.Label6->setText(counterText("Files: ", int(names.size())));
    mMain.Label6->repaint();
    mMain.Photo1->setPICThumbnail(1);
    mMain.thumbs().ScreenBitsPerPixel = mMain.thumbs().readScreenDepth(&mMain);
    for (const QString& name : names) mMain.ImagePathList << joinFolderAndName(folder, name);
    mCurrentFolder = folder;
    // The folder last read is what the settings keep at exit.
    mMain.AppSettings.ImageFolder = folder;
    if (mWindows.srchform) mWindows.srchform->setNames(searchListNames(mMain.ImagePathList));
    showNewList(names);
    return true;
}

void ImageBrowser::clearList() {
    mMain.ImagePathList.clear();
    std::fill(mTileMade.begin(), mTileMade.end(), false);
    // No picture of the previous folder may stay in view.
    for (QImage& tile : mTiles) tile = QImage();
    OvcTable& list = *mMain.OvcTable1;
    list.clearSelection();
    list.setRowCount(BlankedRows);
}

void ImageBrowser::showNewList(const QStringList& names) {
    OvcTable& list = *mMain.OvcTable1;
    list.setActiveCell(0, 0);
    list.setTopRow(0);
    list.refresh();
    list.resumePainting();
    list.setRowCount(int(names.size())); // an empty folder keeps its five blank rows
    list.setActiveCell(0, 0);
    list.setTopRow(0);
    // Tiles are made when the rows are painted, after the read.
    mMain.update();
}

// ---- The folder box

void ImageBrowser::CommitImageFolder() {
    QLineEdit& box = *mMain.Edit1;
    const QString trimmed = box.text().trimmed();
    box.setText(trimmed);
    if (samePath(trimmed, mMain.AppSettings.ImageFolder)) return;
    QString folder = tidyTypedFolder(trimmed.left(MaxFolderText));
    // A relative folder names the same place before and after the read changes the current
    // folder only when it is made absolute first.
    const QString previousCurrent = QDir::currentPath();
    if (!folder.isEmpty() && QDir::isRelativePath(folder))
        folder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    if (folder != box.text()) box.setText(folder);
    // Only try the folder here; the read enters it.
    const bool enterable = !folder.isEmpty() && QDir::setCurrent(folder);
    QDir::setCurrent(previousCurrent);
    if (!enterable) {
        box.setText(mMain.AppSettings.ImageFolder);
        return;
    }
    SkipFolderDialog = true;
    Button1Click();
    SkipFolderDialog = false;
    mMain.AppSettings.ImageFolder = box.text();
}

void ImageBrowser::Edit1Enter() { mMain.AppSettings.ImageFolder = mMain.Edit1->text().trimmed(); }

void ImageBrowser::Edit1Exit() { CommitImageFolder(); }

// ---- Tiles

const QImage* ImageBrowser::OvcTable1GetCellData(int row, int column) {
    if (column != 0 || row < 0 || row >= mMain.ImagePathList.size()) return nullptr;
    if (!mTileMade[row]) MakeListTile(row);
    mTileMade[row] = true;
    return &mTiles[row];
}

void ImageBrowser::MakeListTile(int row) {
    if (row < 0 || row >= mMain.ImagePathList.size()) return;
    BusyCursor busy;
    // A file that cannot be loaded keeps its row: the tile then shows its name only.
    mTiles[row] = mMain.thumbs().tileForFile(mMain.ImagePathList[row], {}).tile;
    ++mTilesMade;
}

const QImage& ImageBrowser::listTile(int row) {
    static const QImage none;
    const QImage* tile = OvcTable1GetCellData(row, 0);
    return tile ? *tile : none;
}

// ---- Keyboard

void ImageBrowser::OvcTable1KeyUp(int key, Qt::KeyboardModifiers modifiers) {
    const QStringList& paths = mMain.ImagePathList;
    if (paths.isEmpty()) return;
    if (key == Qt::Key_Home) jumpToRow(0, false);
    else if (key == Qt::Key_End) jumpToRow(int(paths.size()) - 1, false);
    else if (!(modifiers & Qt::AltModifier) && key >= 0x20 && key <= 0xFF) {
        const int row = rowStartingWith(paths, QChar(key));
        if (row >= 0) jumpToRow(row, true);
    }
}

void ImageBrowser::jumpToRow(int row, bool toTop) {
    OvcTable& list = *mMain.OvcTable1;
    list.setActiveCell(row, 0);
    list.selectActiveRowOnly();
    if (toTop) list.setTopRow(row);
    else list.ensureActiveVisible();
}

// ---- Find image

void ImageBrowser::Findimage1Click() {
    Tsrchform* search = mWindows.srchform;
    if (!search) return;
    search->move(mMain.x() + 120, mMain.y() + 128);
    mMain.OvcTable1->setFocus(Qt::OtherFocusReason);
    search->exec();
}

void ImageBrowser::moveToSearchName(const QString& name) {
    const int row = rowNamed(mMain.ImagePathList, name);
    if (row >= 0) jumpToRow(row, true);
}

// ---- Preview

void ImageBrowser::PreviewImage(const QString& path) {
    Tpreviewfrm* preview = mWindows.previewfrm;
    if (path == BlankSlideName || !preview) return;
    preview->setWindowTitle(fileNameOf(path).toUpper());
    preview->Photo1->setFileName(path);
    QCoreApplication::processEvents();
    if (preview->Photo1->FXError() != 0) {
        showError("Information", "This image is password protected.");
        return;
    }
    preview->placeForPicture();
    preview->exec();
}

void ImageBrowser::previewActiveRow() { OvcTable1MouseDown(Qt::LeftButton, true, {}, true); }

// ---- Mouse and dragging

void ImageBrowser::OvcTable1MouseDown(Qt::MouseButton button, bool doubleClick, QPoint pos,
                                      bool fromMenu) {
    if (button != Qt::LeftButton) return;
    OvcTable& list = *mMain.OvcTable1;
    const QStringList& paths = mMain.ImagePathList;
    if (doubleClick && !paths.isEmpty()) {
        if (!fromMenu) {
            list.setFocus(Qt::MouseFocusReason);
            const TableCell cell = list.cellAt(pos);
            if (cell.isValid()) list.setActiveCell(cell.row, 0);
        }
        const int row = list.activeRow();
        if (row >= 0 && row < paths.size()) PreviewImage(paths[row]);
        return;
    }
    if (paths.isEmpty()) return;
    DragCursor::show(true);
    ListDragArmed = true;
}

void ImageBrowser::OvcTable1MouseMove(QPoint pos) {
    if (!ListDragArmed) return;
    switch (dragZone(toGridViewport(pos), dragGeometry())) {
    case DragZone::ScrollUp: autoScroll(-1); break;
    case DragZone::ScrollDown: autoScroll(1); break;
    case DragZone::OverGrid: DragCursor::show(true); break;
    case DragZone::Outside: DragCursor::show(false); break;
    }
}

void ImageBrowser::OvcTable1MouseUp(QPoint pos) {
    DragCursor::show(false);
    // Only a drag that a left press in the list started drops anything.
    if (!std::exchange(ListDragArmed, false)) return;
    const QPoint gridPos = toGridViewport(pos);
    if (isDropPoint(gridPos, dragGeometry())) drop(gridPos);
}

DragGeometry ImageBrowser::dragGeometry() const {
    const OvcTable& grid = *mMain.OvcTable2;
    return {grid.columnCount() * grid.columnWidth(), grid.viewport()->height(), grid.topRow(),
            grid.verticalScrollBar()->maximum(), grid.rowCount()};
}

QPoint ImageBrowser::toGridViewport(QPoint listPos) const {
    const QPoint global = mMain.OvcTable1->viewport()->mapToGlobal(listPos);
    return mMain.OvcTable2->viewport()->mapFromGlobal(global);
}

void ImageBrowser::autoScroll(int rows) {
    OvcTable& grid = *mMain.OvcTable2;
    grid.setTopRow(grid.topRow() + rows);
    grid.viewport()->repaint();
    // Further moves over the zone run inside this wait and scroll again.
    WaitWithMessages(AutoScrollWaitMs, mMain.Show.StopRequested, *mClock);
}

void ImageBrowser::drop(QPoint gridPos) {
    OvcTable& grid = *mMain.OvcTable2;
    const TableCell cell = grid.cellAt(gridPos);
    int row = cell.row, column = cell.column;
    if (!cell.isValid()) { // not on a cell: the cell just after the last slide
        row = mMain.SlideCount() / GridColumns;
        column = mMain.SlideCount() % GridColumns;
    }
    if (column == 0 && row > grid.rowCount() - 1) grid.setRowCount(row + 1);
    grid.setActiveCell(row, column);
    // A disabled button (the show is full) still gives its limit message for a drop.
    if (mMain.BitBtn1->isEnabled()) mMain.BitBtn1->click();
    else emit mMain.BitBtn1->clicked(false);
    grid.setFocus(Qt::OtherFocusReason);
}

// ---- Focus bevel

void ImageBrowser::OvcTable1Enter() { mMain.Panel6->setFrameShadow(QFrame::Raised); }

void ImageBrowser::OvcTable1Exit() {
    mMain.Panel6->setFrameShadow(QFrame::Sunken);
    QPalette palette = mMain.Panel6->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    mMain.Panel6->setPalette(palette);
}

// ---- Events of the controls

bool ImageBrowser::eventFilter(QObject* watched, QEvent* event) {
    // While the main window is being destroyed its controls send focus events from their
    // base-class destructors; their own parts (and the window's state) are gone by then.
    if (!qobject_cast<TMainFormslidora*>(parent())) return false;
    if (watched == mMain.Edit1 && qobject_cast<QLineEdit*>(watched)) return filterEdit1(event);
    if (watched == mMain.OvcTable1 && qobject_cast<OvcTable*>(watched)) return filterList(event);
    if (watched == mMain.OvcTable1->viewport()) return filterListViewport(event);
    return false;
}

bool ImageBrowser::filterEdit1(QEvent* event) {
    if (mInBoxHandler || isWindowSwitch(event)) return false;
    const QScopedValueRollback guard(mInBoxHandler, true);
    switch (event->type()) {
    case QEvent::FocusIn: Edit1Enter(); return false;
    case QEvent::FocusOut: Edit1Exit(); return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        CommitImageFolder();
        return true;
    }
    default: return false;
    }
}

bool ImageBrowser::filterList(QEvent* event) {
    if (isWindowSwitch(event)) return false;
    switch (event->type()) {
    case QEvent::FocusIn: OvcTable1Enter(); break;
    case QEvent::FocusOut: OvcTable1Exit(); break;
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) OvcTable1KeyUp(key->key(), key->modifiers());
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
        OvcTable1MouseDown(mouse()->button(), false, mouse()->position().toPoint());
        break;
    case QEvent::MouseButtonDblClick:
        OvcTable1MouseDown(mouse()->button(), true, mouse()->position().toPoint());
        break;
    case QEvent::MouseMove: OvcTable1MouseMove(mouse()->position().toPoint()); break;
    case QEvent::MouseButtonRelease: OvcTable1MouseUp(mouse()->position().toPoint()); break;
    default: break;
    }
    return false;
}

} // namespace slidora
