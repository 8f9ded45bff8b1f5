/*
 * Presents the document as a table, reading slides and tiles from it on each request and keeping
 * no copy. The document's signals become dataChanged ranges over the cells shown. Slides going in
 * or out alter what cells hold, not how many rows there are; that takes a call to setRowCount or
 * fitRowsToSlides.
 */
#include "editor/document/showgridmodel.h"

#include "editor/document/showdocument.h"

#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>

#include <algorithm>

namespace slidora {

ShowGridModel::ShowGridModel(const ShowDocument& document, QObject* parent)
    : QAbstractTableModel(parent), mDocument(document) {
    connect(&document, &ShowDocument::slideInserted, this, &ShowGridModel::cellsChangedFrom);
    connect(&document, &ShowDocument::slideRemoved, this, &ShowGridModel::cellsChangedFrom);
    // A move from 7 to 3 shifts what lies between, so cells 3 to 7 are refreshed.
    connect(&document, &ShowDocument::slideMoved, this,
            [this](int from, int to) { cellsChangedBetween(std::min(from, to), std::max(from, to)); });
    connect(&document, &ShowDocument::slideChanged, this,
            [this](int position) { cellsChangedBetween(position, position); });
    connect(&document, &ShowDocument::slidesChanged, this, [this] { cellsChangedFrom(0); });
    connect(&document, &ShowDocument::slidesReset, this, [this] { cellsChangedFrom(0); });
}

int ShowGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : mRows;
}

int ShowGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant ShowGridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const int position = positionOf(index);
    switch (role) {
    case Qt::DisplayRole:
        if (position >= mDocument.slideCount()) return {};
        return QFileInfo(QFile::decodeName(
                             QByteArray::fromStdString(mDocument.slide(position).ImageFile.str())))
            .fileName();
    case Qt::DecorationRole: {
        // Bounded by the capacity, not the slide count, so spare tiles past the last slide are
        // found.
        if (position >= SlideShowList::Capacity) return {};
        const QImage& tile = mDocument.tile(position);
        return tile.isNull() ? QVariant() : QVariant(tile);
    }
    default:
        return {};
    }
}

Qt::ItemFlags ShowGridModel::flags(const QModelIndex& index) const {
    // Empty cells can be selected too, so the active cell may lie past the last slide.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ShowGridModel::setRowCount(int rows) {
    if (rows <= 0 || rows == mRows) return;
    if (rows > mRows) {
        beginInsertRows({}, mRows, rows - 1);
        mRows = rows;
        endInsertRows();
    } else {
        // Qt wants the last row inclusive: going from 6 rows to 4 removes rows 4 to 5.
        beginRemoveRows({}, rows, mRows - 1);
        mRows = rows;
        endRemoveRows();
    }
}

void ShowGridModel::fitRowsToSlides() {
    const int count = mDocument.slideCount();
    // Rounds up: 10 slides need 2 rows, 11 need 3. No slides give 0, which setRowCount ignores.
    setRowCount(count / Columns + (count % Columns != 0 ? 1 : 0));
}

void ShowGridModel::cellsChangedFrom(int position) {
    cellsChangedBetween(position, mRows * Columns - 1);
}

void ShowGridModel::cellsChangedBetween(int first, int last) {
    last = std::min(last, mRows * Columns - 1);
    // A change below the rows shown is dropped: with 4 rows the last cell is 19, so position 20
    // emits nothing.
    if (first > last || first < 0) return;
    // Whole rows: a shift moves every cell after the first, and views repaint by rows anyway.
    emit dataChanged(index(first / Columns, 0), index(last / Columns, Columns - 1),
                     {Qt::DisplayRole, Qt::DecorationRole});
}

int activeGridPosition(const QItemSelectionModel& selection) {
    const QModelIndex current = selection.currentIndex();
    // With no current cell, the first position stands in.
    return current.isValid() ? ShowGridModel::positionOf(current) : 0;
}

} // namespace slidora
