#pragma once
// The show as its grid shows it: an item model of five columns, one slide per cell in play
// order, cells past the last slide empty. A selection model over it holds the active cell.
//
// How many rows the grid shows is the model's own state, not the document's: four empty rows
// before the first edit, a row a drop opened past the end, the rows undo puts back. Edits ask
// for `fitRowsToSlides`; the model never shrinks to no row at all.
//
// Widget-free, user-interface thread only.

#include <QAbstractTableModel>

class QItemSelectionModel;

namespace slidora {

class ShowDocument;

class ShowGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int Columns = 5;
    /// The empty rows a new editor shows until the first edit.
    static constexpr int InitialRows = 4;

    explicit ShowGridModel(const ShowDocument& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    /// DisplayRole: the slide's picture file name; DecorationRole: its tile (a QImage), also
    /// for the spare cells past the last slide that have one.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Rows to show; a count of 0 or less is ignored.
    void setRowCount(int rows);
    /// Just the rows the slides need (an empty show keeps the rows it has).
    void fitRowsToSlides();

    /// The cell of a show position (which may lie past the rows shown).
    static int positionOf(const QModelIndex& index) { return index.row() * Columns + index.column(); }
    QModelIndex cellOf(int position) const { return index(position / Columns, position % Columns); }

private:
    /// Cells from `position`'s to the last shown changed (slides shifted into them).
    void cellsChangedFrom(int position);
    void cellsChangedBetween(int first, int last);

    const ShowDocument& mDocument;
    int mRows = InitialRows;
};

/// The show position of the grid's active cell (row × 5 + column); it may lie past the last
/// slide.
int activeGridPosition(const QItemSelectionModel& selection);

} // namespace slidora
