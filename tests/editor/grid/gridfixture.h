#pragma once
// A shown, active main window with the show grid editor and the slide clipboard connected,
// an image list filled by hand (paths and tiles, no picture files needed), and answered
// messages. Slides and tiles carry their names, so a test can check that every tile moved
// with its record.

#include "editor/browser/showgrid.h"
#include "editor/shell/waitwithmessages.h"
#include "editor/show/countertext.h"
#include "editor/show/slideclipboard.h"
#include "platform/table/tiletable.h"
#include "tests/editor/editorfixture.h"
#include "tests/support/fastclock.h"

#include <QLineEdit>

#include <vector>

namespace slidora::test {

/// A small tile that remembers whose it is.
inline QImage namedTile(const QString& name) {
    QImage tile(80, 70, QImage::Format_RGB32);
    tile.fill(Qt::darkCyan);
    tile.setText("name", name);
    return tile;
}

class GridTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        makeMainWindow();
        editor = &main->gridEditor();
        editor->setTickClock(clock);
        clipboard = &main->clipboard();
        showWindow();
    }

    TileTable& grid() { return *main->showGrid; }
    /// The grid's rows are its model's.
    ShowGridModel& gridCells() { return *main->showGridCells; }
    TileTable& list() { return *main->imageList; }
    const SlideShowList& show() { return main->document().slides(); }

    /// Lists `count` images named img0.png ... in the image list; their tiles are made on
    /// first use, counted in tilesMade.
    void listImages(int count) {
        QStringList paths;
        listTiles.clear();
        for (int i = 0; i < count; ++i) {
            paths << QString("/pictures/img%1.png").arg(i);
            listTiles.push_back(QImage());
        }
        main->listing().setPaths(paths);
        editor->listTile = [this](int row) -> QImage {
            if (listTiles[row].isNull()) {
                ++tilesMade;
                listTiles[row] = namedTile(QString("img%1").arg(row));
            }
            return listTiles[row];
        };
        list().setRowCount(count);
        list().clearSelection();
        list().setActiveCell(0, 0);
    }

    /// Appends slides named "s0" ... "s<count-1>" with their tiles and sets the grid's rows,
    /// leaving the show unmodified, as if it had just been opened.
    void fillShow(int count) {
        std::vector<TSlideRecord> records;
        std::vector<QImage> tiles;
        for (int i = show().slideCount; i < count; ++i) {
            records.push_back(newSlideRecord("s" + std::to_string(i), {}));
            tiles.push_back(namedTile(QString("s%1").arg(i)));
        }
        ASSERT_TRUE(appendOpenedSlides(main->document(), records, tiles));
        gridCells().setRowCount(gridRowsFor(count));
        main->slideCountLabel->setText(slideCounterText(count));
    }

    QString nameAt(int p) {
        const QString file = QString::fromStdString(show().slide(p).ImageFile.str());
        return file.section('/', -1).section('.', 0, 0);
    }

    /// The slide names in show order, with '!' after any slide whose tile is not its own.
    QString order() {
        QStringList names;
        for (int p = 0; p < show().slideCount; ++p) {
            if (show().slide(p).isBlank()) {
                const QImage& t = show().thumb(p);
                names << (!t.isNull() && t.text("name").isEmpty() ? "blank" : "blank!");
                continue;
            }
            const QString name = nameAt(p);
            names << (show().thumb(p).text("name") == name ? name : name + "!");
        }
        return names.join(' ');
    }

    QPoint cellCentre(int position) {
        return grid().cellRect(position / ShowGridColumns, position % ShowGridColumns).center();
    }
    QWidget* gridViewport() { return grid().viewport(); }

    void clickCell(int position) {
        QTest::mouseClick(gridViewport(), Qt::LeftButton, {}, cellCentre(position));
    }

    /// Presses on one cell, moves through the grid and releases on `releaseAt`.
    void drag(int from, QPoint releaseAt) {
        QTest::mousePress(gridViewport(), Qt::LeftButton, {}, cellCentre(from));
        QTest::mouseMove(gridViewport(), cellCentre(from) + QPoint(8, 8));
        QTest::mouseMove(gridViewport(), releaseAt);
        QTest::mouseRelease(gridViewport(), Qt::LeftButton, {}, releaseAt);
    }

    void key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(target, k, mods);
    }

    QString counter() { return main->slideCountLabel->text(); }
    bool addButtonsEnabled() { return main->addSelectedButton->isEnabled() && main->addAllButton->isEnabled(); }
    bool addButtonsDisabled() { return !main->addSelectedButton->isEnabled() && !main->addAllButton->isEnabled(); }

    static inline const QString LimitMessage = "Information: Maximum number of images is 500!";

    ShowGridEditor* editor = nullptr;
    SlideClipboardCommands* clipboard = nullptr;
    FastClock clock;
    std::vector<QImage> listTiles;
    int tilesMade = 0;
};

} // namespace slidora::test
