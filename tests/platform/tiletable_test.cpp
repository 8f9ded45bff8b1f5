// The tile table over an item model: rows, pictures and the active cell come from the model and
// its selection, and a move in the table is a move of the selection.
#include "platform/table/tiletable.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace slidora {
namespace {

constexpr int CellSize = 20;

QImage filled(QRgb colour) {
    QImage image(CellSize, CellSize, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class TileTableModelTest : public testing::Test {
protected:
    TileTableModelTest() {
        model.setRowCount(3);
        model.setColumnCount(2);
        table.resize(2 * CellSize + 40, 4 * CellSize + 10);
        table.setModel(&model, &selection);
        table.show();
    }

    QRgb pixelOfCell(int row, int column) {
        const QImage shot = table.viewport()->grab().toImage();
        const QRect cell = table.cellRect(row, column);
        return shot.pixel(cell.topLeft() + QPoint(CellSize / 2, CellSize / 2));
    }

    QStandardItemModel model;
    QItemSelectionModel selection{&model};
    TileTable table{2, CellSize, CellSize};
};

TEST_F(TileTableModelTest, RowsFollowTheModelAndTheTableCannotSetThem) {
    EXPECT_EQ(table.rowCount(), 3);
    model.insertRows(3, 4);
    EXPECT_EQ(table.rowCount(), 7);
    table.setRowCount(2);
    EXPECT_EQ(table.rowCount(), 7);
    model.removeRows(1, 5);
    EXPECT_EQ(table.rowCount(), 2);
}

TEST_F(TileTableModelTest, TheActiveCellIsTheSelectionsCurrentIndexBothWays) {
    QSignalSpy moved(&table, &TileTable::activeCellChanged);
    table.setActiveCell(2, 1);
    EXPECT_EQ(selection.currentIndex(), model.index(2, 1));
    selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(table.activeRow(), 1);
    EXPECT_EQ(table.activeColumn(), 0);
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved[1], (QList<QVariant>{1, 0}));
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(selection.currentIndex(), model.index(2, 0));
    model.removeRows(2, 1); // the current row goes: the active cell goes up with the selection
    EXPECT_EQ(table.activeRow(), 1);
}

TEST_F(TileTableModelTest, CellsShowTheirPictureAndRepaintWhenItChanges) {
    model.setData(model.index(1, 1), filled(qRgb(200, 0, 0)), Qt::DecorationRole);
    EXPECT_EQ(pixelOfCell(1, 1), qRgb(200, 0, 0));
    EXPECT_NE(pixelOfCell(1, 0), qRgb(200, 0, 0));
    model.setData(model.index(1, 1), filled(qRgb(0, 0, 200)), Qt::DecorationRole);
    EXPECT_EQ(pixelOfCell(1, 1), qRgb(0, 0, 200));
}

} // namespace
} // namespace slidora
