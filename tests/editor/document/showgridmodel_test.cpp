// The show grid's model over the document: its cells follow every kind of edit (and their
// undo), its rows are its own, and the active cell is the selection's current index.
#include "editor/document/showgridmodel.h"

#include "editor/document/showdocument.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace slidora {
namespace {

// The colour serves as the slide's mark: the fixture gives slide i a red of i, so a tile read from
// a cell tells which slide it belongs to.
QImage tileOf(QRgb colour) {
    QImage tile(8, 7, QImage::Format_RGB32);
    tile.fill(colour);
    return tile;
}

class ShowGridModelTest : public testing::Test {
protected:
    ShowGridModelTest() {
        // Seven slides fill one row of five and two cells of the next, so edits can touch a full
        // row, a part row and empty cells.
        for (int i = 0; i < 7; ++i) add("p" + std::to_string(i) + ".jpg", qRgb(i, 0, 0));
        // The seven adds stay in the history as steps of their own; a test that undoes once takes
        // back only its own edit.
        document.markSaved();
    }

    void add(const std::string& name, QRgb colour) {
        ShowDocument::Step step(document, "Add");
        document.insert(document.slideCount(), newSlideRecord(name, {}), tileOf(colour));
    }

    /// The names the model shows, cell by cell up to the last slide's row.
    std::string names() const {
        // Goes through all cells of all rows. An empty cell adds just its space, so with two rows
        // the text ends in three more spaces than the names need.
        std::string text;
        for (int p = 0; p < model.rowCount() * ShowGridModel::Columns; ++p)
            text += model.cellOf(p).data().toString().toStdString() + " ";
        return text;
    }

    /// The rows the last dataChanged signals covered, as "first-last".
    std::string changedRows() const {
        // The signal's first two arguments are the top left and bottom right cells, so each signal
        // gives one range of rows.
        std::string text;
        for (const QList<QVariant>& signal : changes)
            text += std::to_string(signal[0].toModelIndex().row()) + "-" +
                    std::to_string(signal[1].toModelIndex().row()) + " ";
        return text;
    }

    // The order of these members matters: the model refers to the document, and the tester and the
    // spy watch the model, so each is built after what it uses and destroyed before it.
    ShowDocument document;
    ShowGridModel model{document};
    // Checks the model's signals and indexes against Qt's rules during every test here, and ends
    // the program at the first breach.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy changes{&model, &QAbstractItemModel::dataChanged};
};

TEST_F(ShowGridModelTest, CellsShowTheSlidesInPlayOrderWithTheirTiles) {
    model.fitRowsToSlides();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(names(), "p0.jpg p1.jpg p2.jpg p3.jpg p4.jpg p5.jpg p6.jpg    ");
    const QImage tile = model.index(1, 1).data(Qt::DecorationRole).value<QImage>();
    // Row 1, column 1 is position 1 * 5 + 1 = 6, the last slide. Column 3 of that row is position
    // 8, which has no slide and so no tile.
    EXPECT_EQ(tile.pixel(0, 0), qRgb(6, 0, 0));
    EXPECT_FALSE(model.index(1, 3).data(Qt::DecorationRole).isValid());
}

TEST_F(ShowGridModelTest, EveryKindOfEditAndItsUndoTellsTheCellsThatChanged) {
    model.setRowCount(3);
    struct Case {
        const char* what;
        std::function<void(ShowDocument&)> edit;
        const char* namesAfter;
        const char* rowsChanged;
    };
    // Inserting and removing shift all later slides, so the rows from the edit to the last one
    // change: an insert at 6 gives 6 / 5 = 1, hence "1-2". A move from 6 to 5 stays within row 1.
    const std::vector<Case> cases = {
        {"insert", [](ShowDocument& d) { d.insert(6, newSlideRecord("n.jpg", {}), tileOf(1)); },
         "p0.jpg p1.jpg p2.jpg p3.jpg p4.jpg p5.jpg n.jpg p6.jpg", "1-2 "},
        {"remove", [](ShowDocument& d) { d.remove(1); },
         "p0.jpg p2.jpg p3.jpg p4.jpg p5.jpg p6.jpg", "0-2 "},
        {"move", [](ShowDocument& d) { d.move(6, 5); },
         "p0.jpg p1.jpg p2.jpg p3.jpg p4.jpg p6.jpg p5.jpg", "1-1 "},
        {"replace", [](ShowDocument& d) { d.replace(0, newSlideRecord("r.jpg", {}), tileOf(2)); },
         "r.jpg p1.jpg p2.jpg p3.jpg p4.jpg p5.jpg p6.jpg", "0-0 "},
        {"defaults", [](ShowDocument& d) { d.applyDefaults({9, false, true}); },
         "p0.jpg p1.jpg p2.jpg p3.jpg p4.jpg p5.jpg p6.jpg", "0-2 "},
    };
    const std::string before = names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changes.clear();
        {
            ShowDocument::Step step(document, c.what);
            c.edit(document);
        }
        std::string after = names();
        // The number of empty cells at the end depends on the edit, so trailing spaces are cut
        // before comparing.
        after.erase(after.find_last_not_of(' ') + 1);
        EXPECT_EQ(after, c.namesAfter);
        EXPECT_EQ(changedRows(), c.rowsChanged);
        changes.clear();
        document.undo();
        EXPECT_EQ(names(), before);
        EXPECT_FALSE(changes.isEmpty()) << "undo told no cell";
    }
}

TEST_F(ShowGridModelTest, RowsAreTheGridsOwnAndNeverNone) {
    EXPECT_EQ(model.rowCount(), ShowGridModel::InitialRows);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fitRowsToSlides(); // 7 slides: 2 rows
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(removed.count(), 1);
    // Asking for no rows is ignored and leaves the two there were.
    model.setRowCount(0);
    EXPECT_EQ(model.rowCount(), 2);
    model.setRowCount(5);
    EXPECT_EQ(model.rowCount(), 5);
    // Three rows are added, but as one range with one signal.
    EXPECT_EQ(inserted.count(), 1);
    document.reset({});
    // Fitting to zero slides would leave a grid without any row, so it does nothing here.
    model.fitRowsToSlides(); // an empty show keeps its rows
    EXPECT_EQ(model.rowCount(), 5);
}

TEST_F(ShowGridModelTest, TheActivePositionIsTheSelectionsCurrentCell) {
    QItemSelectionModel selection(&model);
    // Without a current cell the position is 0, the first cell.
    EXPECT_EQ(activeGridPosition(selection), 0);
    // NoUpdate moves only the current cell and leaves the selection alone, so the position must
    // come from the current cell: 2 * 5 + 3 = 13.
    selection.setCurrentIndex(model.index(2, 3), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(activeGridPosition(selection), 13);
    EXPECT_EQ(model.cellOf(13), model.index(2, 3));
    model.setRowCount(2); // the current row goes: the current cell moves up with it
    // Qt moves the current cell from the removed row 2 to row 1 in the same column: 1 * 5 + 3 = 8.
    EXPECT_EQ(activeGridPosition(selection), 8);
}

} // namespace
} // namespace slidora
