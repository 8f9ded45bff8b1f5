#pragma once
// A main window with its image browser and dialogs, answered questions, a clock that ends
// every wait at once, and picture files made in a sandbox at test time.

#include "editor/browser/findimagedialog.h"
#include "editor/browser/folderdialog.h"
#include "editor/browser/imagebrowser.h"
#include "editor/shell/waitwithmessages.h"
#include "editor/tiles/listtiles.h"
#include "editor/viewer/previewwindow.h"
#include "model/sliderecord.h"
#include "platform/table/tiletable.h"
#include "tests/editor/editorfixture.h"
#include "tests/support/fastclock.h"

#include <QLayout>
#include <QLineEdit>

// Qt's QTRY_ macros report to Qt's test log, not to GoogleTest: these wait the same way and
// fail the test.
#define EXPECT_SOON(cond) EXPECT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, 5000)) << #cond
#define ASSERT_SOON(cond) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, 5000)) << #cond
#define EXPECT_EQ_SOON(a, b)                                                                    \
    do {                                                                                        \
        (void)QTest::qWaitFor([&] { return (a) == (b); }, 5000); /* checked just below */      \
        EXPECT_EQ(a, b);                                                                        \
    } while (false)

namespace slidora::test {

class BrowserTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        savedCurrent = QDir::currentPath();
        store.values["IMAGE DIRECTORY"] = dir.path();
        makeMainWindow();
        srch = &main->findImageDialog();
        select = &main->folderDialog();
        preview = &main->previewWindow();
        browser = &main->browser();
        browser->setTickClock(clock);
        // Tiles are made as rows are painted, so a test can read them right after a paint;
        // the thumbnails they share go to a folder of the test's own.
        browser->listTiles().setSynchronous(true);
        browser->listTiles().setThumbnailFolder(thumbnails.filePath("thumbnails"));
    }
    void TearDown() override {
        EditorTest::TearDown();
        main.reset();
        QDir::setCurrent(savedCurrent);
    }

    QString folder(const QString& name) {
        EXPECT_TRUE(QDir().mkpath(path(name)));
        return path(name);
    }

    /// Reads `folderPath` into the list as a typed folder or the first activation does.
    void read(const QString& folderPath) {
        startRead(folderPath);
        EXPECT_TRUE(waitForListing());
    }
    /// The same, without waiting for the files to be listed.
    void startRead(const QString& folderPath) {
        main->imageFolderEdit->setText(folderPath);
        browser->listFolderAtStart();
    }

    TileTable& list() { return *main->imageList; }
    TileTable& grid() { return *main->showGrid; }
    /// The grid's rows are its model's.
    ShowGridModel& gridCells() { return *main->showGridCells; }
    QWidget* listViewport() { return list().viewport(); }
    QWidget* gridViewport() { return grid().viewport(); }
    QPoint rowCentre(int row) { return list().cellRect(row, 0).center(); }
    /// A point of the grid's viewport in the list's viewport coordinates.
    QPoint fromGrid(QPoint gridPos) {
        return listViewport()->mapFromGlobal(gridViewport()->mapToGlobal(gridPos));
    }

    void addSlides(int count) {
        const QString picture = makePicture("slides/s.png");
        for (int i = 0; i < count; ++i)
            appendOpenedSlide(main->document(), newSlideRecord(picture.toUtf8().toStdString(), {}));
        gridCells().setRowCount(count / 5 + 1);
    }

    /// A double click as the mouse makes it: press, release, double-click press, release.
    static void doubleClick(QWidget* widget, QPoint pos) {
        QTest::mousePress(widget, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
        QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
    }

    QString files(int n) const { return "Files: " + QString::number(n) + QString(24, ' '); }

    QString savedCurrent;
    QTemporaryDir thumbnails;
    FindImageDialog* srch = nullptr;
    FolderDialog* select = nullptr;
    PreviewWindow* preview = nullptr;
    ImageBrowser* browser = nullptr;
    FastClock clock;
};

} // namespace slidora::test
