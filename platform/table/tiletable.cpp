/*
 * Draws a scrolling grid of equally sized cells and tracks one active cell and, optionally, a set
 * of selected rows. The row count comes from a model or, without one, from setRowCount(). With a
 * selection model, a new active cell is sent there and returns through followCurrent(); otherwise
 * setActiveCell() stores it directly. The scroll bar counts rows, not pixels, so its value is the
 * top row, on which cellAt() and cellRect() base their conversions. While mSuspended is above zero
 * nothing is painted, and the last resumePainting() repaints the whole view.
 */
#include "platform/table/tiletable.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace slidora {

TileTable::TileTable(int columns, int columnWidth, int rowHeight, QWidget* parent)
    : QAbstractScrollArea(parent), mColumns(columns), mColumnWidth(columnWidth),
      mRowHeight(rowHeight) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    updateScrollRange();
}

// Both objects are required and must belong together. The row count is taken over first, which
// brings mActive within a filled model; then the selection's current cell wins if there is one,
// otherwise the table's own active cell becomes the current one.
void TileTable::setModel(QAbstractItemModel* model, QItemSelectionModel* selection) {
    Q_ASSERT(model && selection && selection->model() == model);
    mModel = model;
    mSelection = selection;
    connect(model, &QAbstractItemModel::rowsInserted, this, &TileTable::followModelRows);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TileTable::followModelRows);
    connect(model, &QAbstractItemModel::modelReset, this, &TileTable::followModelRows);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TileTable::followModelRows);
    connect(model, &QAbstractItemModel::dataChanged, this, &TileTable::modelCellsChanged);
    connect(selection, &QItemSelectionModel::currentChanged, this, &TileTable::followCurrent);
    followModelRows();
    if (selection->currentIndex().isValid())
        followCurrent(selection->currentIndex());
    else
        selection->setCurrentIndex(model->index(mActive.row, mActive.column),
                                   QItemSelectionModel::NoUpdate);
}

// Ignored once a model is set, as the model then decides the count.
void TileTable::setRowCount(int rows) {
    if (!mModel) applyRowCount(rows);
}

void TileTable::followModelRows() {
    applyRowCount(mModel->rowCount());
}

// The comparison stops a repeated signal for the same cell. An invalid index, meaning no current
// cell, leaves the active cell where it was.
void TileTable::followCurrent(const QModelIndex& current) {
    if (!current.isValid()) return;
    const TableCell cell{current.row(), current.column()};
    if (mActive == cell) return;
    refreshCell(mActive.row, mActive.column);
    mActive = cell;
    refreshCell(cell.row, cell.column);
    emit activeCellChanged(cell.row, cell.column);
}

// Repaints whole rows, whichever columns changed. Nothing needs remembering while suspended, since
// resuming repaints everything.
void TileTable::modelCellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (mSuspended > 0) return;
    const QRect first = cellRect(topLeft.row(), 0);
    const QRect last = cellRect(bottomRight.row(), mColumns - 1);
    viewport()->update(first.united(last));
}

// Data that is no QImage gives a null image, which paintEvent() treats as no picture.
QImage TileTable::modelImage(int row, int column) const {
    return mModel->index(row, column).data(Qt::DecorationRole).value<QImage>();
}

// Counts below 1 are ignored, so this never makes the upper bound in setActiveCell()'s clamp fall
// below the lower. Going from 10 rows to 4 moves an active row 7 to row 3 and drops selected rows
// from 4 up.
void TileTable::applyRowCount(int rows) {
    if (rows <= 0 || rows == mRowCount) return;
    mRowCount = rows;
    if (mActive.row >= rows) mActive.row = rows - 1;
    for (auto it = mSelectedRows.begin(); it != mSelectedRows.end();)
        it = *it >= rows ? mSelectedRows.erase(it) : std::next(it);
    updateScrollRange();
    viewport()->update();
}

// Values outside the table are clamped, which moveActiveBy() relies on: from row 2, ten rows up
// asks for -8 and gets 0.
void TileTable::setActiveCell(int row, int column) {
    row = std::clamp(row, 0, mRowCount - 1);
    column = std::clamp(column, 0, mColumns - 1);
    if (mActive == TableCell{row, column}) return;
    if (mSelection) {
        // The selection model tells the table back (followCurrent), as it tells everyone.
        mSelection->setCurrentIndex(mModel->index(row, column), QItemSelectionModel::NoUpdate);
        return;
    }
    refreshCell(mActive.row, mActive.column);
    mActive = {row, column};
    refreshCell(row, column);
    emit activeCellChanged(row, column);
}

void TileTable::setCellSize(int columnWidth, int rowHeight) {
    if (columnWidth <= 0 || rowHeight <= 0) return;
    if (columnWidth == mColumnWidth && rowHeight == mRowHeight) return;
    // Read before the new range is set, since that may move the bar. setTopRow() then restores the
    // row as far as the new range allows.
    const int top = topRow();
    mColumnWidth = columnWidth;
    mRowHeight = rowHeight;
    updateScrollRange();
    setTopRow(top);
    viewport()->update();
}

int TileTable::topRow() const { return verticalScrollBar()->value(); }

void TileTable::setTopRow(int row) {
    verticalScrollBar()->setValue(std::clamp(row, 0, verticalScrollBar()->maximum()));
}

// Only whole rows count: 95 pixels at 20 a row give 4. The minimum of 1 keeps paging moving in a
// very low view.
int TileTable::visibleRowCount() const {
    return std::max(1, viewport()->height() / mRowHeight);
}

// Suspensions nest: with two open, only the second call repaints. A call without one does nothing.
void TileTable::resumePainting() {
    if (mSuspended > 0 && --mSuspended == 0) viewport()->update();
}

void TileTable::setRowSelected(int row, bool selected) {
    if (selected) mSelectedRows.insert(row);
    else mSelectedRows.remove(row);
    refreshCell(row, 0);
}

void TileTable::selectAllRows() {
    for (int r = 0; r < mRowCount; ++r) mSelectedRows.insert(r);
    viewport()->update();
}

void TileTable::clearSelection() {
    mSelectedRows.clear();
    viewport()->update();
}

QList<int> TileTable::selectedRows() const {
    // The set has no order of its own, so the rows are sorted for the caller.
    QList<int> rows(mSelectedRows.begin(), mSelectedRows.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// With columns 50 wide, rows 20 high and top row 10, the point (120, 45) is column 2, row 12.
// Points outside the cells give a default TableCell, which the mouse handlers sort out with
// isValid().
TableCell TileTable::cellAt(QPoint pos) const {
    if (pos.x() < 0 || pos.y() < 0) return {};
    const int column = pos.x() / mColumnWidth;
    const int row = topRow() + pos.y() / mRowHeight;
    if (column >= mColumns || row >= mRowCount) return {};
    return {row, column};
}

QRect TileTable::cellRect(int row, int column) const {
    return {column * mColumnWidth, (row - topRow()) * mRowHeight, mColumnWidth, mRowHeight};
}

void TileTable::refreshCell(int row, int column) {
    if (mSuspended == 0) viewport()->update(cellRect(row, column));
}

void TileTable::paintEvent(QPaintEvent* event) {
    if (mSuspended > 0) return;
    QPainter painter(viewport());
    const QColor grid = palette().color(QPalette::Mid);
    // Only rows that meet the area to paint ask for their cell data, so a caller that makes
    // pictures lazily never makes one for a row out of view.
    const QRect area = event->rect() & viewport()->rect();
    if (area.isEmpty()) return;
    const int first = topRow() + area.top() / mRowHeight;
    // QRect's bottom() is the last row of pixels inside the area, so a table row starting just
    // below it is not painted.
    const int last = std::min(mRowCount - 1, topRow() + area.bottom() / mRowHeight);
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < mColumns; ++column) {
            const QRect r = cellRect(row, column);
            painter.fillRect(r, palette().color(QPalette::Base));
            QImage modelTile;
            // mCellData takes precedence, and the model is then not asked for a picture. modelTile
            // is declared outside the condition because `image` may point to it until the cell is
            // drawn.
            if (mModel && !mCellData) modelTile = modelImage(row, column);
            const QImage* image = mCellData ? mCellData(row, column)
                                  : modelTile.isNull() ? nullptr
                                                       : &modelTile;
            // A custom painter is called even with a null image, so it must handle one.
            if (mCellPainter) mCellPainter(painter, r, image);
            else if (image) painter.drawImage(r.topLeft(), *image, QRect(0, 0, r.width(), r.height()));
            // Painted over the picture and partly transparent, so the picture shows through.
            if (mRowSelection && mSelectedRows.contains(row))
                painter.fillRect(r, QColor(0, 0, 128, 70));
            painter.setPen(grid);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
            if (mActive == TableCell{row, column} && hasFocus()) {
                painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
                // Pulled in so that the two-pixel pen stays within the cell: a 50 by 20 cell gets
                // a 47 by 17 rectangle.
                painter.drawRect(r.adjusted(1, 1, -2, -2));
            }
        }
    }
}

void TileTable::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void TileTable::updateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    // 100 rows with 10 visible give 0 to 90, so the last page is full; a table that fits gives 0.
    bar->setRange(0, std::max(0, mRowCount - visibleRowCount()));
    bar->setPageStep(visibleRowCount());
}

// Qt calls this when a scroll bar moves, so topRowChanged covers scrolling by user and by code
// alike.
void TileTable::scrollContentsBy(int, int) {
    viewport()->update();
    emit topRowChanged(topRow());
}

void TileTable::mousePressEvent(QMouseEvent* event) {
    const TableCell cell = cellAt(event->position().toPoint());
    if (cell.isValid() && event->button() == Qt::LeftButton) {
        if (mRowSelection) {
            const auto mods = event->modifiers();
            // The anchor stays put, so further Shift clicks span from the same row: anchor 5 and a
            // click on 8 select 5 to 8, then a click on 3 selects 3 to 5.
            if (mods & Qt::ShiftModifier) {
                mSelectedRows.clear();
                for (int r = std::min(mSelectionAnchor, cell.row);
                     r <= std::max(mSelectionAnchor, cell.row); ++r)
                    mSelectedRows.insert(r);
            } else if (mods & Qt::ControlModifier) {
                setRowSelected(cell.row, !isRowSelected(cell.row));
                mSelectionAnchor = cell.row;
            } else {
                mSelectedRows = {cell.row};
                mSelectionAnchor = cell.row;
            }
            viewport()->update();
        }
        // Comes after the selection change, so receivers of activeCellChanged already find the new
        // rows selected.
        setActiveCell(cell.row, cell.column);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void TileTable::mouseDoubleClickEvent(QMouseEvent* event) {
    const TableCell cell = cellAt(event->position().toPoint());
    if (cell.isValid()) emit cellDoubleClicked(cell.row, cell.column);
}

void TileTable::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up: moveActiveBy(-1, 0); break;
    case Qt::Key_Down: moveActiveBy(1, 0); break;
    case Qt::Key_Left: moveActiveBy(0, -1); break;
    case Qt::Key_Right: moveActiveBy(0, 1); break;
    case Qt::Key_PageUp: moveActiveBy(-visibleRowCount(), 0); break;
    case Qt::Key_PageDown: moveActiveBy(visibleRowCount(), 0); break;
    // Returns early, so that other keys leave the row selection alone.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    if (mRowSelection) selectActiveRowOnly();
}

// The anchor moves too, so a later Shift click spans from the row reached by keyboard.
void TileTable::selectActiveRowOnly() {
    mSelectedRows = {mActive.row};
    mSelectionAnchor = mActive.row;
    viewport()->update();
}

void TileTable::moveActiveBy(int rows, int columns) {
    setActiveCell(mActive.row + rows, mActive.column + columns);
    ensureActiveVisible();
}

// Scrolls no further than needed: with top row 10 and 5 rows visible, active row 15 makes the top
// row 11.
void TileTable::ensureActiveVisible() {
    if (mActive.row < topRow()) setTopRow(mActive.row);
    else if (mActive.row >= topRow() + visibleRowCount())
        setTopRow(mActive.row - visibleRowCount() + 1);
}

} // namespace slidora
