/*
 * Turns button presses, commands and mouse events into changes of the show document, and then
 * brings the grid's rows, scroll position, counter and add buttons into line with it. Adding and
 * inserting share one path: an insertion position is fixed first, records and tiles go in there,
 * and the rows are refitted before the view is scrolled and refreshed. A drag is a small state
 * machine over the armed flag, the origin cell and the drag cursor, advanced by press, move and
 * release. Because auto-scrolling runs a nested event loop, drag state and slide count have to be
 * read afresh after it.
 */
#include "editor/browser/showgrid.h"

#include "editor/listing/folderlisting.h"
#include "editor/shell/confirmdialog.h"
#include "editor/shell/editorsession.h"
#include "editor/shell/editorsettings.h"
#include "editor/shell/waitwithmessages.h"
#include "editor/show/countertext.h"
#include "editor/show/slidethumbs.h"
#include "editor/show/slidetile.h"
#include "platform/busycursor.h"
#include "platform/table/tiletable.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <optional>

namespace slidora {

namespace {

/// The tile of a new blank slide: white, with "blank" written at (20, 50), at `dpr`.
QImage blankSlideTile(qreal dpr) {
    QImage tile = blankScratch(dpr);
    QPainter painter(&tile);
    painter.setFont(tileFont());
    painter.setPen(Qt::black);
    // The rectangle starts at x = 20 and is narrowed by the same 20, so it ends at the tile's
    // right edge.
    painter.drawText(QRect(20, TileNameTop, TileWidth - 20, TileHeight - TileNameTop),
                     Qt::AlignLeft | Qt::AlignTop, "blank");
    return tile;
}

// Row-major index of a cell, the inverse of the division and remainder in insertionPosition. A
// negative row or column gives a meaningless index, so moveDraggedSlide checks the origin itself.
int positionOf(int row, int column) {
    return row * ShowGridColumns + column;
}

} // namespace

void showSlideLimitMessage() {
    QApplication::beep();
    // Without a box the beep is the only notice.
    if (ConfirmDialog* box = confirmBox())
        box->showMessage("Information",
                         "Maximum number of images is " + QString::number(MaxSlides) + "!");
}

ShowGridEditor::ShowGridEditor(ShowDocument& document, const EditorSettings& settings,
                               EditorSession& session, SlideThumbs& thumbs, ShowGridControls grid,
                               ImageListSource images, const FocusTargets& focus, QObject* parent)
    : QObject(parent), mDocument(document), mSettings(settings), mSession(session), mThumbs(thumbs),
      mGrid(grid), mImages(images), mFocus(focus), mClock(&systemTickClock()) {
    setObjectName("ShowGridEditor");
    // The lambdas drop the checked flag that clicked carries; connected directly, it would arrive
    // as fromButton and be false for a plain button.
    connect(&grid.addSelected, &QPushButton::clicked, this, [this] { addSelected(true); });
    connect(&grid.addAll, &QPushButton::clicked, this, [this] { addAll(true); });
    connect(&document, &ShowDocument::slideCountChanged, this, &ShowGridEditor::showSlideCount);
    // Mouse events arrive at the viewport and focus events at the table itself, so both are
    // watched and eventFilter tells them apart.
    grid.grid.viewport()->installEventFilter(this);
    grid.grid.installEventFilter(this);
}

int ShowGridEditor::insertionPosition() {
    const int count = mDocument.slideCount();
    const int p = activePosition();
    // A position equal to the count is valid and appends. With 7 slides and the active cell at 12,
    // the cell of position 7 becomes active and 7 is returned, so the show never gets a gap.
    if (p <= count)
        return p;
    mGrid.grid.setActiveCell(count / ShowGridColumns, count % ShowGridColumns);
    return count;
}

bool ShowGridEditor::insertListImage(int row, int p) {
    // Also covers a list without a usable active row, since addSelected passes activeRow() on
    // unchecked.
    if (row < 0 || row >= mImages.listing.count())
        return false;
    const QString path = mImages.listing.path(row);
    // The list makes its tile on first use, which may load the picture: take it before the
    // gap is opened, so nothing runs between opening the gap and filling it.
    const QImage tile = listTile ? listTile(row) : drawTile({}, path, false);
    // The encoded bytes need a named variable: the string_view below only points into them and
    // must stay valid until the record is built.
    const QByteArray bytes = QFile::encodeName(path);
    return mDocument.insert(p,
                            newSlideRecord(std::string_view(bytes.constData(), bytes.size()),
                                           mSettings.value().slideDefaults()),
                            tile);
}

// Empty listings return before the step is opened or the button disabled, so nothing has to be
// undone. With several rows the grid takes the focus, while the single active image can hand it
// back to the list.
void ShowGridEditor::addSelected(bool fromButton) {
    if (mImages.listing.isEmpty())
        return;
    BusyCursor busy;
    ShowDocument::Step step(mDocument, tr("Add Selected"));
    TileTable& grid = mGrid.grid;
    // Read before insertionPosition can move the active cell and put back after the rows are
    // refitted, so the view stays where the user had it.
    const int top = grid.topRow();
    mGrid.addSelected.setEnabled(false);
    const int p = insertionPosition();
    const QList<int> selected = mImages.list.selectedRows();
    // With rows 2, 5 and 7 going to position 3, row 7 lands there first, 5 pushes it to 4, and 2
    // pushes both on, giving 2, 5, 7 at positions 3 to 5.
    if (!selected.isEmpty()) {
        // Every row goes to the same place, the last first, so they end up in list order.
        for (auto row = selected.crbegin(); row != selected.crend(); ++row) {
            // Checked before each insert, because the show can fill up halfway. As the rows run
            // backwards, it is the earlier ones that are then left out.
            if (mDocument.isFull()) {
                // Gives the normal cursor back before the message waits for the user.
                busy.restore();
                showSlideLimitMessage();
                break;
            }
            if (insertListImage(*row, p))
                grid.setFocus();
        }
    } else if (mDocument.isFull()) {
        busy.restore();
        showSlideLimitMessage();
    } else {
        insertListImage(mImages.list.activeRow(), p);
        if (fromButton)
            mImages.list.setFocus();
    }
    updateRowCount();
    grid.setTopRow(top);
    grid.refresh();
    updateCounterAndButtons();
}

// Works like addSelected without a selection: all rows go to one position from last to first, and
// a full show leaves out the first files of the list. The view moves to the end of the grid
// instead of staying in place.
void ShowGridEditor::addAll(bool fromButton) {
    if (mImages.listing.isEmpty())
        return;
    BusyCursor busy;
    ShowDocument::Step step(mDocument, tr("Add All"));
    mGrid.addAll.setEnabled(false);
    const int p = insertionPosition();
    for (int row = int(mImages.listing.count()) - 1; row >= 0; --row) {
        if (mDocument.isFull()) {
            busy.restore();
            showSlideLimitMessage();
            break;
        }
        insertListImage(row, p);
    }
    if (fromButton)
        mImages.list.setFocus();
    TileTable& grid = mGrid.grid;
    updateRowCount();
    // The last rows in view, however many the grid's height shows.
    grid.setTopRow(std::max(0, grid.rowCount() - grid.visibleRowCount()));
    grid.refresh();
    updateCounterAndButtons();
}

// Returns true only if the document took the slide; the grid is refitted and refreshed either way.
bool ShowGridEditor::insertBlankSlide() {
    BusyCursor busy;
    ShowDocument::Step step(mDocument, tr("Insert Blank Slide"));
    TileTable& grid = mGrid.grid;
    const int top = grid.topRow();
    const int p = insertionPosition();
    bool inserted = false;
    if (mDocument.isFull()) {
        busy.restore();
        showSlideLimitMessage();
    } else {
        inserted =
            mDocument.insert(p, newSlideRecord(BlankImage, mSettings.value().slideDefaults()),
                             blankSlideTile(mThumbs.readDevicePixelRatio(mGrid.grid.window())));
    }
    updateRowCount();
    grid.setTopRow(top);
    grid.refresh();
    updateCounterAndButtons();
    return inserted;
}

// The focus decides what is deleted, so the same command can edit a path box without touching the
// show. With the focus anywhere else nothing happens.
void ShowGridEditor::deleteSelection() {
    switch (mFocus.current()) {
    case FocusTarget::ShowPathBox:
        mFocus.pathBoxes().showPath.del();
        break;
    case FocusTarget::ImageFolderBox:
        mFocus.pathBoxes().imageFolder.del();
        break;
    case FocusTarget::ShowGrid:
        deleteActiveSlide();
        break;
    default:
        break;
    }
}

void ShowGridEditor::deleteActiveSlide() {
    TileTable& grid = mGrid.grid;
    const ShowDocument& document = mDocument;
    const int top = grid.topRow();
    const int b = activePosition();
    // Optional, so the busy cursor appears only once a slide is really being removed. Declared
    // before the step, it is also destroyed after it.
    std::optional<BusyCursor> busy;
    ShowDocument::Step step(mDocument, tr("Delete"));
    if (document.slideCount() > 0) {
        // The active cell may be an empty one behind the last slide; there is nothing to remove or
        // redraw then.
        if (b >= document.slideCount())
            return;
        busy.emplace();
        mDocument.remove(b);
    }
    // Refitting the rows and restoring the top row would otherwise be able to paint in between;
    // the two calls have to stay paired.
    grid.suspendPainting();
    updateRowCount();
    grid.setTopRow(top);
    grid.resumePainting();
    grid.refresh();
    updateCounterAndButtons();
}

void ShowGridEditor::updateRowCount() {
    mGrid.cells.fitRowsToSlides();
}

void ShowGridEditor::updateCounterAndButtons() {
    // The document tells the counter and buttons of a changed count; an add that changed
    // nothing still takes its buttons back from the state it set while it ran.
    showSlideCount(mDocument.slideCount());
}

// Reached both from the document's signal and from the end of each edit, so it must depend on the
// count alone. The buttons go off exactly when the count reaches MaxSlides.
void ShowGridEditor::showSlideCount(int count) {
    setCounterText(mGrid.counter, slideCounterText(count));
    const bool room = count < MaxSlides;
    mGrid.addSelected.setEnabled(room);
    mGrid.addAll.setEnabled(room);
}

// Mouse and focus in the grid.

bool ShowGridEditor::eventFilter(QObject* watched, QEvent* event) {
    TileTable& grid = mGrid.grid;
    if (watched == &grid) {
        if (event->type() == QEvent::FocusIn)
            mGrid.panel.setFrameShadow(QFrame::Raised);
        else if (event->type() == QEvent::FocusOut)
            mGrid.panel.setFrameShadow(QFrame::Sunken);
        return false;
    }
    // Mouse events are handled before the table sees them, so during a press the active cell is
    // still the old one. That is why the press handlers ask cellAt for the cell under the pointer.
    if (watched != grid.viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        showGridPressed(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            showGridDoubleClicked();
        break;
    case QEvent::MouseMove:
        showGridMouseMoved(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
        showGridReleased(static_cast<QMouseEvent*>(event));
        break;
    default:
        break;
    }
    // The table still sees every event: a press also makes the pressed cell active.
    return false;
}

void ShowGridEditor::showGridPressed(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        showGridRightClicked(pos, false);
    } else if (event->button() == Qt::LeftButton) {
        const TableCell cell = mGrid.grid.cellAt(pos);
        mDragOriginRow = cell.row;
        mDragOriginColumn = cell.column;
        // Only arms the drag. Until a move sets the drag cursor, a release moves nothing, so a
        // plain click leaves the order alone.
        mGridDragArmed = true;
    }
}

void ShowGridEditor::showGridDoubleClicked() {
    mGrid.grid.setFocus();
    const int p = activePosition();
    const ShowDocument& document = mDocument;
    // The index test has to come first, since slide(p) is only meaningful below the count. The
    // callback may be unset.
    if (p >= document.slideCount() || document.slide(p).isBlank() || !previewImage)
        return;
    previewImage(QFile::decodeName(QByteArray::fromStdString(document.slide(p).ImageFile.str())));
}

void ShowGridEditor::showGridRightClicked(QPoint viewportPos, bool fromMenu) {
    TileTable& grid = mGrid.grid;
    grid.setFocus();
    // From the menu the position is ignored. A click off every cell keeps the active cell too.
    if (!fromMenu) {
        const TableCell cell = grid.cellAt(viewportPos);
        if (cell.isValid())
            grid.setActiveCell(cell.row, cell.column);
    }
    if (activePosition() < mDocument.slideCount() && openProperties)
        openProperties();
}

void ShowGridEditor::showGridMouseMoved(QMouseEvent* event) {
    if (!mGridDragArmed)
        return;
    const QPoint pos = event->position().toPoint();
    // After a scroll nothing more is done with this event: the wait may already have handled the
    // release and ended the drag.
    if (autoScroll(pos.y()))
        return;
    const int count = mDocument.slideCount();
    if (count == 0 || activePosition() >= count) {
        mGridDragArmed = false;
        return;
    }
    const TileTable& grid = mGrid.grid;
    // The cursor doubles as the permission to drop. In a grid 400 wide and 300 high, x from 0 to
    // 381 and y from 0 to 294 allow it.
    setDragCursor(pos.x() >= 0 && pos.x() <= grid.width() - 19 && pos.y() >= 0 &&
                  pos.y() <= grid.height() - 6);
}

bool ShowGridEditor::autoScroll(int y) {
    TileTable& grid = mGrid.grid;
    const int top = grid.topRow();
    int step = 0;
    // One row per call. At a height of 300, y below 10 scrolls up and y above 279 scrolls down;
    // with 10 rows the last downward step goes from top row 7 to 8.
    if (y < 10 && top > 0)
        step = -1;
    else if (y > grid.height() - 21 && top < grid.rowCount() - 2)
        step = 1;
    if (step == 0)
        return false;
    grid.setTopRow(top + step);
    grid.refresh();
    // Keeps the window alive; a release during the wait runs nested and ends the drag.
    waitWithMessages(AutoScrollWaitMs, mSession.stopRequested, *mClock);
    return true;
}

void ShowGridEditor::showGridReleased(QMouseEvent* event) {
    if (!mGridDragArmed)
        return;
    const TableCell cell = mGrid.grid.cellAt(event->position().toPoint());
    // The move comes before the reset because it depends on the drag cursor and the origin cell.
    // The reset then runs whether or not a slide was moved.
    if (cell.isValid() && mDragCursor)
        moveDraggedSlide(cell.row, cell.column);
    setDragCursor(false);
    mGridDragArmed = false;
}

void ShowGridEditor::moveDraggedSlide(int row, int column) {
    const int count = mDocument.slideCount();
    const int s = positionOf(mDragOriginRow, mDragOriginColumn);
    const int t = positionOf(row, column);
    // The press may have been off every cell, and the show may have changed during an
    // auto-scroll wait: only a slide that is still there is moved.
    if (mDragOriginRow < 0 || mDragOriginColumn < 0 || s >= count)
        return;
    // Dropping behind the last slide is refused: with 5 slides, 1 can go to 4 but not to 5. The
    // step is opened only after these checks, so a refused drop records none.
    if (t > s && t >= count)
        return;
    ShowDocument::Step step(mDocument, tr("Move"));
    mDocument.move(s, t);
    mGrid.grid.setActiveCell(row, column);
}

void ShowGridEditor::setDragCursor(bool drag) {
    // The flag is read by showGridReleased, so it must change together with the visible cursor.
    mDragCursor = drag;
    QWidget* viewport = mGrid.grid.viewport();
    if (drag)
        viewport->setCursor(Qt::DragMoveCursor);
    else
        viewport->unsetCursor();
}

} // namespace slidora
