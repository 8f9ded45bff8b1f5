#pragma once
// A small grid of fixed-size bitmap cells, offering the operations the editor's image list
// and show grid need: row count, active cell, top-left cell, suspended painting, row
// selection, point-to-cell and a cell-data callback. Painting asks the callback for each
// visible cell only, so callers can make tiles lazily.

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QSet>

#include <functional>

class QAbstractItemModel;
class QItemSelectionModel;
class QModelIndex;
class QPainter;

namespace slidora {

struct TableCell {
    int row = -1;
    int column = -1;
    bool isValid() const { return row >= 0 && column >= 0; }
    bool operator==(const TableCell&) const = default;
};

class TileTable : public QAbstractScrollArea {
    Q_OBJECT
public:
    /// Hands out the picture of a cell, or nullptr for a blank cell. Called while painting.
    using CellDataFn = std::function<const QImage*(int row, int column)>;

    TileTable(int columns, int columnWidth, int rowHeight, QWidget* parent = nullptr);

    /// Cell pictures from `fn`; while it is set it is asked even when a model is shown (the
    /// model keeps the rows and the active cell). An empty function: the model's again.
    void setCellData(CellDataFn fn) { mCellData = std::move(fn); }

    /// Shows an item model instead: a cell's picture is its index's DecorationRole image, the
    /// rows are the model's and the active cell is `selection`'s current index, so whoever
    /// holds the models steers the table and hears of every move in it. Both outlive the table.
    void setModel(QAbstractItemModel* model, QItemSelectionModel* selection);

    /// Paints one cell's picture into its rectangle after the background was painted; the
    /// default draws the picture at the cell's top-left corner, clipped to the cell.
    using CellPainterFn = std::function<void(QPainter&, const QRect& cell, const QImage* tile)>;
    void setCellPainter(CellPainterFn fn) { mCellPainter = std::move(fn); }

    int rowCount() const { return mRowCount; }
    /// A count of 0 or less is ignored, so the table always keeps at least one row. A table
    /// that shows a model takes the model's rows instead.
    void setRowCount(int rows);
    int columnCount() const { return mColumns; }
    int columnWidth() const { return mColumnWidth; }
    int rowHeight() const { return mRowHeight; }
    /// Cells of another size (the columns stay); the top row stays where it was.
    void setCellSize(int columnWidth, int rowHeight);

    int activeRow() const { return mActive.row; }
    int activeColumn() const { return mActive.column; }
    void setActiveCell(int row, int column);

    int topRow() const;
    /// Scrolls so that `row` is the first visible row (the column is always 0 here).
    void setTopRow(int row);
    int visibleRowCount() const;

    /// While suspended the table does not paint; resuming repaints once.
    void suspendPainting() { ++mSuspended; }
    void resumePainting();
    bool isPaintingSuspended() const { return mSuspended > 0; }

    /// Row selection (the image list selects whole rows).
    void setRowSelectionEnabled(bool on) { mRowSelection = on; }
    bool isRowSelected(int row) const { return mSelectedRows.contains(row); }
    void setRowSelected(int row, bool selected);
    void selectAllRows();
    void clearSelection();
    QList<int> selectedRows() const;
    /// Makes the active row the only selected one, as moving with the arrow keys does.
    void selectActiveRowOnly();
    /// Scrolls as little as needed to show the active row.
    void ensureActiveVisible();

    /// The cell under a point given in viewport coordinates, or an invalid cell.
    TableCell cellAt(QPoint viewportPos) const;
    QRect cellRect(int row, int column) const;

    /// Repaints the cell of (row, column) if it is visible.
    void refreshCell(int row, int column);
    void refresh() { viewport()->update(); }

signals:
    void activeCellChanged(int row, int column);
    void topRowChanged(int row);
    void cellDoubleClicked(int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void applyRowCount(int rows);
    void followModelRows();
    void followCurrent(const QModelIndex& current);
    void modelCellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    QImage modelImage(int row, int column) const;
    void updateScrollRange();
    void moveActiveBy(int rows, int columns);

    int mColumns;
    int mColumnWidth;
    int mRowHeight;
    int mRowCount = 1;
    TableCell mActive{0, 0};
    int mSuspended = 0;
    bool mRowSelection = false;
    int mSelectionAnchor = 0;
    QSet<int> mSelectedRows;
    CellDataFn mCellData;
    QAbstractItemModel* mModel = nullptr;
    QItemSelectionModel* mSelection = nullptr;
    CellPainterFn mCellPainter;
};

} // namespace slidora
