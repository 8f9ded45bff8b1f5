#include "editor/browser/showgrid.h"

#include "editor/browser/slidepropertiesdialog.h"
#include "editor/shell/confirmdialog.h"
#include "editor/shell/editorwindows.h"
#include "editor/shell/mainwindow.h"
#include "editor/shell/waitwithmessages.h"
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
    painter.drawText(QRect(20, TileNameTop, TileWidth - 20, TileHeight - TileNameTop),
                     Qt::AlignLeft | Qt::AlignTop, "blank");
    return tile;
}

int positionOf(int row, int column) {
    return row * ShowGridColumns + column;
}

} // namespace

void showSlideLimitMessage() {
    QApplication::beep();
    if (ConfirmDialog* box = ConfirmBox())
        box->showMessage("Information",
                         "Maximum number of images is " + QString::number(MaxSlides) + "!");
}

ShowGridEditor::ShowGridEditor(MainWindow& main)
    : QObject(&main), mMain(main), mClock(&systemTickClock()) {
    connect(main.addSelectedButton, &QPushButton::clicked, this, [this] { addSelected(true); });
    connect(main.addAllButton, &QPushButton::clicked, this, [this] { addAll(true); });
    connect(main.deleteAction, &QAction::triggered, this, &ShowGridEditor::deleteSelection);
    main.showGrid->viewport()->installEventFilter(this);
    main.showGrid->installEventFilter(this);
    connect(main.propertiesAction, &QAction::triggered, this,
            [this] { showGridRightClicked({}, true); });
    openProperties = [this] {
        if (SlidePropertiesDialog* dialog = editorWindows().slidePropertiesDialog)
            dialog->openForSlide(mMain, mMain.currentPosition());
    };
}

int ShowGridEditor::insertionPosition() {
    const int count = mMain.document().slideCount();
    const int p = mMain.currentPosition();
    if (p <= count)
        return p;
    mMain.showGrid->setActiveCell(count / ShowGridColumns, count % ShowGridColumns);
    return count;
}

bool ShowGridEditor::insertListImage(int row, int p) {
    if (row < 0 || row >= mMain.ImagePathList.size())
        return false;
    const QString& path = mMain.ImagePathList[row];
    // The list makes its tile on first use, which may load the picture: take it before the
    // gap is opened, so nothing runs between opening the gap and filling it.
    const QImage tile = mMain.listTile ? mMain.listTile(row) : drawTile({}, path, false);
    const QByteArray bytes = QFile::encodeName(path);
    return mMain.document().insert(
        p, newSlideRecord(std::string_view(bytes.constData(), bytes.size()),
                          mMain.settings().value().slideDefaults()),
        tile);
}

void ShowGridEditor::addSelected(bool fromButton) {
    if (mMain.ImagePathList.isEmpty())
        return;
    BusyCursor busy;
    ShowDocument::Step step(mMain.document(), tr("Add Selected"));
    TileTable& grid = *mMain.showGrid;
    const int top = grid.topRow();
    mMain.addSelectedButton->setEnabled(false);
    const int p = insertionPosition();
    const QList<int> selected = mMain.imageList->selectedRows();
    if (!selected.isEmpty()) {
        // Every row goes to the same place, the last first, so they end up in list order.
        for (auto row = selected.crbegin(); row != selected.crend(); ++row) {
            if (mMain.document().isFull()) {
                busy.restore();
                showSlideLimitMessage();
                break;
            }
            if (insertListImage(*row, p))
                grid.setFocus();
        }
    } else if (mMain.document().isFull()) {
        busy.restore();
        showSlideLimitMessage();
    } else {
        insertListImage(mMain.imageList->activeRow(), p);
        if (fromButton)
            mMain.imageList->setFocus();
    }
    updateRowCount();
    grid.setTopRow(top);
    grid.refresh();
    updateCounterAndButtons();
}

void ShowGridEditor::addAll(bool fromButton) {
    if (mMain.ImagePathList.isEmpty())
        return;
    BusyCursor busy;
    ShowDocument::Step step(mMain.document(), tr("Add All"));
    mMain.addAllButton->setEnabled(false);
    const int p = insertionPosition();
    for (int row = int(mMain.ImagePathList.size()) - 1; row >= 0; --row) {
        if (mMain.document().isFull()) {
            busy.restore();
            showSlideLimitMessage();
            break;
        }
        insertListImage(row, p);
    }
    if (fromButton)
        mMain.imageList->setFocus();
    TileTable& grid = *mMain.showGrid;
    updateRowCount();
    // The last rows in view, however many the grid's height shows.
    grid.setTopRow(std::max(0, grid.rowCount() - grid.visibleRowCount()));
    grid.refresh();
    updateCounterAndButtons();
}

bool ShowGridEditor::insertBlankSlide() {
    BusyCursor busy;
    ShowDocument::Step step(mMain.document(), tr("Insert Blank Slide"));
    TileTable& grid = *mMain.showGrid;
    const int top = grid.topRow();
    const int p = insertionPosition();
    bool inserted = false;
    if (mMain.document().isFull()) {
        busy.restore();
        showSlideLimitMessage();
    } else {
        inserted = mMain.document().insert(
            p, newSlideRecord(BlankImage, mMain.settings().value().slideDefaults()),
            blankSlideTile(mMain.thumbs().readDevicePixelRatio(&mMain)));
    }
    updateRowCount();
    grid.setTopRow(top);
    grid.refresh();
    updateCounterAndButtons();
    return inserted;
}

void ShowGridEditor::deleteSelection() {
    switch (mMain.focusTarget()) {
    case FocusTarget::ShowPathBox:
        mMain.showPathEdit->del();
        break;
    case FocusTarget::ImageFolderBox:
        mMain.imageFolderEdit->del();
        break;
    case FocusTarget::ShowGrid:
        deleteActiveSlide();
        break;
    default:
        break;
    }
}

void ShowGridEditor::deleteActiveSlide() {
    TileTable& grid = *mMain.showGrid;
    const ShowDocument& document = mMain.document();
    const int top = grid.topRow();
    const int b = mMain.currentPosition();
    std::optional<BusyCursor> busy;
    ShowDocument::Step step(mMain.document(), tr("Delete"));
    if (document.slideCount() > 0) {
        if (b >= document.slideCount())
            return;
        busy.emplace();
        mMain.document().remove(b);
    }
    grid.suspendPainting();
    updateRowCount();
    grid.setTopRow(top);
    grid.resumePainting();
    grid.refresh();
    updateCounterAndButtons();
}

void ShowGridEditor::updateRowCount() {
    mMain.showGrid->setRowCount(gridRowsFor(mMain.document().slideCount()));
}

void ShowGridEditor::updateCounterAndButtons() {
    // The document tells the counter and buttons of a changed count; an add that changed
    // nothing still takes its buttons back from the state it set while it ran.
    mMain.showSlideCount(mMain.document().slideCount());
}

// Mouse and focus in the grid.

bool ShowGridEditor::eventFilter(QObject* watched, QEvent* event) {
    TileTable& grid = *mMain.showGrid;
    if (watched == &grid) {
        if (event->type() == QEvent::FocusIn)
            mMain.showGridPanel->setFrameShadow(QFrame::Raised);
        else if (event->type() == QEvent::FocusOut)
            mMain.showGridPanel->setFrameShadow(QFrame::Sunken);
        return false;
    }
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
        const TableCell cell = mMain.showGrid->cellAt(pos);
        mDragOriginRow = cell.row;
        mDragOriginColumn = cell.column;
        mGridDragArmed = true;
    }
}

void ShowGridEditor::showGridDoubleClicked() {
    mMain.showGrid->setFocus();
    const int p = mMain.currentPosition();
    const ShowDocument& document = mMain.document();
    if (p >= document.slideCount() || document.slide(p).isBlank() || !previewImage)
        return;
    previewImage(QFile::decodeName(QByteArray::fromStdString(document.slide(p).ImageFile.str())));
}

void ShowGridEditor::showGridRightClicked(QPoint viewportPos, bool fromMenu) {
    TileTable& grid = *mMain.showGrid;
    grid.setFocus();
    if (!fromMenu) {
        const TableCell cell = grid.cellAt(viewportPos);
        if (cell.isValid())
            grid.setActiveCell(cell.row, cell.column);
    }
    if (mMain.currentPosition() < mMain.document().slideCount() && openProperties)
        openProperties();
}

void ShowGridEditor::showGridMouseMoved(QMouseEvent* event) {
    if (!mGridDragArmed)
        return;
    const QPoint pos = event->position().toPoint();
    if (autoScroll(pos.y()))
        return;
    const int count = mMain.document().slideCount();
    if (count == 0 || mMain.currentPosition() >= count) {
        mGridDragArmed = false;
        return;
    }
    const TileTable& grid = *mMain.showGrid;
    setDragCursor(pos.x() >= 0 && pos.x() <= grid.width() - 19 && pos.y() >= 0 &&
                  pos.y() <= grid.height() - 6);
}

bool ShowGridEditor::autoScroll(int y) {
    TileTable& grid = *mMain.showGrid;
    const int top = grid.topRow();
    int step = 0;
    if (y < 10 && top > 0)
        step = -1;
    else if (y > grid.height() - 21 && top < grid.rowCount() - 2)
        step = 1;
    if (step == 0)
        return false;
    grid.setTopRow(top + step);
    grid.refresh();
    // Keeps the window alive; a release during the wait runs nested and ends the drag.
    WaitWithMessages(AutoScrollWaitMs, mMain.session().stopRequested, *mClock);
    return true;
}

void ShowGridEditor::showGridReleased(QMouseEvent* event) {
    if (!mGridDragArmed)
        return;
    const TableCell cell = mMain.showGrid->cellAt(event->position().toPoint());
    if (cell.isValid() && mDragCursor)
        moveDraggedSlide(cell.row, cell.column);
    setDragCursor(false);
    mGridDragArmed = false;
}

void ShowGridEditor::moveDraggedSlide(int row, int column) {
    const int count = mMain.document().slideCount();
    const int s = positionOf(mDragOriginRow, mDragOriginColumn);
    const int t = positionOf(row, column);
    // The press may have been off every cell, and the show may have changed during an
    // auto-scroll wait: only a slide that is still there is moved.
    if (mDragOriginRow < 0 || mDragOriginColumn < 0 || s >= count)
        return;
    if (t > s && t >= count)
        return;
    ShowDocument::Step step(mMain.document(), tr("Move"));
    mMain.document().move(s, t);
    mMain.showGrid->setActiveCell(row, column);
}

void ShowGridEditor::setDragCursor(bool drag) {
    mDragCursor = drag;
    QWidget* viewport = mMain.showGrid->viewport();
    if (drag)
        viewport->setCursor(Qt::DragMoveCursor);
    else
        viewport->unsetCursor();
}

} // namespace slidora
