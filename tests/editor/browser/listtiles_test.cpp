// The image list with tiles made on worker threads: painting shows placeholders at once and
// never makes a tile, arriving tiles repaint their rows, and rows scrolled away before their
// tiles started never get them.

#include "browserfixture.h"

#include "editor/show/slidetile.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>

namespace slidora::test {
namespace {

constexpr int Deadline = 5000;

class ListTilesTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        browser->listTiles().setSynchronous(false);
        // Tiles of a solid colour, made only when the test lets them.
        browser->listTiles().cache().setMaker([this](const TileKey& key) {
            {
                QMutexLocker lock(&mutex);
                made << QFileInfo(key.path).fileName();
                threads << QThread::currentThread();
            }
            go.tryAcquire(1, Deadline);
            QImage tile(tilePixelSize(key.dpr), QImage::Format_RGB32);
            tile.fill(Qt::blue);
            tile.setDevicePixelRatio(key.dpr);
            return TileResult{tile, TileOutcome::Picture, {}, {}};
        });
        for (int i = 0; i < 30; ++i) makePicture(QString("p%1.png").arg(i, 2, 10, QChar('0')));
    }
    void TearDown() override {
        go.release(1000); // no worker may wait on a finished test
        BrowserTest::TearDown();
    }
    QStringList madeSoFar() {
        QMutexLocker lock(&mutex);
        return made;
    }
    QColor shownAt(int row) {
        const QImage screen = listViewport()->grab().toImage();
        const QPoint inCell = list().cellRect(row, 0).topLeft() + QPoint(10, 10);
        return screen.pixelColor(inCell * screen.devicePixelRatio());
    }

    QMutex mutex;
    QStringList made;
    QList<QThread*> threads;
    QSemaphore go;
};

TEST_F(ListTilesTest, PaintingShowsPlaceholdersAndArrivingTilesRepaintTheirRows) {
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !madeSoFar().isEmpty(); }, Deadline));
    const QString first = main->listing().paths().first();
    EXPECT_FALSE(browser->isTileMade(0));
    const QImage* placeholder = browser->listTileFor(0, 0);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(*placeholder, drawTile({}, first, false, placeholder->devicePixelRatio()));
    for (QThread* thread : threads) EXPECT_NE(thread, QThread::currentThread());

    go.release(1000);
    // No one repaints the list but the arriving tiles.
    EXPECT_SOON(browser->isTileMade(0));
    EXPECT_EQ(shownAt(0), QColor(Qt::blue));
    EXPECT_SOON(browser->listTiles().cache().pendingCount() == 0);
}

TEST_F(ListTilesTest, RowsScrolledAwayBeforeTheirTilesStartNeverGetThem) {
    showWindow();
    const int perPage = list().visibleRowCount();
    ASSERT_GT(perPage, QThread::idealThreadCount());
    ASSERT_TRUE(QTest::qWaitFor([&] { return madeSoFar().size() == QThread::idealThreadCount(); },
                                Deadline));
    const QStringList started = madeSoFar();
    list().setTopRow(20); // a page down and more: rows 0.. are out of view
    listViewport()->repaint();
    go.release(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->listTiles().cache().pendingCount() == 0; },
                                Deadline));
    for (const QString& name : madeSoFar()) {
        const int row = main->listing().paths().indexOf(QDir(dir.path()).filePath(name));
        EXPECT_TRUE(started.contains(name) || row >= 20) << name.toStdString();
    }
    EXPECT_SOON(browser->isTileMade(20));
    EXPECT_FALSE(browser->isTileMade(started.size()));
}

TEST_F(ListTilesTest, AnAddGetsTheTileAtOnce) {
    go.release(1000);
    read(dir.path());
    const QImage tile = main->gridEditor().listTile(3);
    EXPECT_EQ(tile.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_TRUE(browser->isTileMade(3));
    EXPECT_EQ(tile.cacheKey(), main->gridEditor().listTile(3).cacheKey()); // kept
}

} // namespace
} // namespace slidora::test
