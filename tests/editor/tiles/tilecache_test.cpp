// The tile cache: tiles made on worker threads and announced, kept within the cost limit,
// made again for a changed file, and queued tiles dropped once they leave the view.

#include "editor/tiles/tilecache.h"
#include "tests/editor/show/showfixtures.h"

#include <QDateTime>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace slidora {
namespace {

// Milliseconds, as the waits of QSignalSpy, QTest and QSemaphore take them. It is an upper bound:
// each wait returns as soon as its condition holds.
constexpr int Deadline = 5000;

// A maker that records its calls and, when gated, waits (at most the deadline) for a go.
struct CountingMaker {
    // Guards calls and threads, which the workers append to while the test may be reading.
    QMutex mutex;
    QStringList calls;
    QList<QThread*> threads;
    // Starts with no permits, so a gated maker stops until the test releases some.
    QSemaphore go;
    // Read on the workers without the lock, so it must be set before the first request.
    bool gated = false;

    // The returned function keeps a pointer to this object, which must therefore outlive the
    // cache. The tests declare it before the cache, so it is destroyed after it.
    TileCache::Maker maker() {
        return [this](const TileKey& key) {
            {
                // The lock ends with this block, before the wait. If it were held while waiting,
                // no second worker could record its call and called() would block the test.
                QMutexLocker lock(&mutex);
                calls << key.path;
                threads << QThread::currentThread();
            }
            if (gated) go.tryAcquire(1, Deadline);
            QImage tile(80, 70, QImage::Format_RGB32);
            // The path's length goes into the blue channel, so a tile tells which key it was made
            // for: "a" gives 1 and "bb" gives 2.
            tile.fill(qRgb(0, 0, key.path.size()));
            return TileResult{tile, TileOutcome::Picture, {}, {}};
        };
    }
    QStringList called() {
        QMutexLocker lock(&mutex);
        return calls;
    }
};

// The keys differ in the name alone. No such file has to exist, because the counting maker never
// opens one.
TileKey key(const QString& name) { return {name, 1, 1.0, false}; }

TEST(TileCache, TilesAreMadeOnWorkersAnnouncedAndKept) {
    CountingMaker counting;
    TileCache cache(counting.maker());
    QSignalSpy ready(&cache, &TileCache::tileReady);
    // A null image means not ready yet: the request returns at once and the tile is made in the
    // background.
    EXPECT_TRUE(cache.request(key("a")).isNull());
    EXPECT_TRUE(cache.request(key("a")).isNull()); // queued once
    // The wait runs the event loop, through which the worker's result reaches this thread.
    ASSERT_TRUE(ready.wait(Deadline));
    EXPECT_EQ(ready.first().first().value<TileKey>(), key("a"));
    EXPECT_EQ(cache.request(key("a")).size(), QSize(80, 70));
    // One call for two requests: the second one joined the first instead of queuing another.
    EXPECT_EQ(counting.called(), QStringList({"a"}));
    EXPECT_NE(counting.threads.first(), QThread::currentThread());
    EXPECT_EQ(cache.pendingCount(), 0);
    // The synchronous call hands out the kept tile, or makes one on this thread.
    EXPECT_EQ(cache.tileNow(key("a")), cache.find(key("a")));
    EXPECT_EQ(cache.tileNow(key("bb")).pixel(0, 0), qRgb(0, 0, 2));
    EXPECT_EQ(counting.called(), QStringList({"a", "bb"}));
    EXPECT_EQ(counting.threads.last(), QThread::currentThread());
}

TEST(TileCache, TheCostLimitEvictsTheLeastRecentlyUsed) {
    CountingMaker counting;
    TileCache cache(counting.maker());
    // An RGB32 tile of 80 × 70 takes 22,400 bytes, so the limit set below is 67,200 and holds
    // exactly three.
    const qint64 tileBytes = 80 * 70 * 4;
    cache.setCostLimit(3 * tileBytes);
    for (const char* name : {"a", "b", "c", "d", "e"}) cache.tileNow(key(name));
    EXPECT_LE(cache.totalCost(), 3 * tileBytes);
    // find looks without making anything, which is why the total at the end of the test is five
    // calls plus one.
    EXPECT_TRUE(cache.find(key("a")).isNull());
    EXPECT_TRUE(cache.find(key("b")).isNull());
    for (const char* name : {"c", "d", "e"}) EXPECT_FALSE(cache.find(key(name)).isNull()) << name;
    cache.tileNow(key("a")); // made again
    EXPECT_EQ(counting.called().size(), 6);
}

TEST(TileCache, AChangedFileGetsANewTile) {
    QTemporaryDir dir;
    const QString path = test::writeSolidPicture(QDir(dir.path()), "a.png", 100, 80, Qt::red);
    CountingMaker counting;
    TileCache cache(counting.maker());
    const TileKey before = TileKey::forFile(path, 1.0);
    cache.tileNow(before);
    EXPECT_EQ(TileKey::forFile(path, 1.0), before);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Sixty seconds ahead of now surely differs from the time at which the picture was just
    // written, even where times are kept in whole seconds.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
    const TileKey after = TileKey::forFile(path, 1.0);
    EXPECT_NE(after, before);
    // The old tile is not updated. The new key simply does not match it, so the next request makes
    // another.
    EXPECT_TRUE(cache.find(after).isNull());
    cache.tileNow(after);
    EXPECT_EQ(counting.called().size(), 2);
    // Ratio and audio mark are part of the key too.
    EXPECT_NE(TileKey::forFile(path, 2.0), after);
    EXPECT_NE(TileKey::forFile(path, 1.0, true), after);
}

TEST(TileCache, QueuedTilesThatLeftTheViewAreNeverMadeAndTheVisibleGoFirst) {
    CountingMaker counting;
    counting.gated = true;
    TileCache cache(counting.maker());
    QList<TileKey> keys;
    // Zero-padded names, k00 to k11, in the order in which they are requested.
    for (int i = 0; i < 12; ++i) keys << key(QString("k%1").arg(i, 2, 10, QChar('0')));
    for (const TileKey& k : keys) cache.request(k);
    // The pool took as many as it has threads; the rest wait in the queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counting.called().size() == QThread::idealThreadCount(); },
                                Deadline));
    // Workers may record their calls in any order, so the later checks build on this snapshot
    // instead of a fixed list.
    const QStringList started = counting.called();
    // The list's order is the order of making: k11 comes before k10, although k10 was requested
    // first.
    cache.setVisible({keys[11], keys[10]});
    // Tiles being made cannot be called back and still count, as do the two visible ones; the rest
    // have left the queue. With 4 threads that is 4 + 2 = 6.
    EXPECT_EQ(cache.pendingCount(), started.size() + 2);
    // More permits than there are keys, so no later call has to wait at the gate.
    counting.go.release(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.pendingCount() == 0; }, Deadline));
    EXPECT_EQ(counting.called(), started + QStringList({"k11", "k10"}));
    // These were requested but neither started nor visible; with 4 threads they are k04 to k09.
    for (int i = started.size(); i < 10; ++i) EXPECT_TRUE(cache.find(keys[i]).isNull()) << i;
    // A dropped tile is queued again when it is asked for again.
    EXPECT_TRUE(cache.request(keys[9]).isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cache.find(keys[9]).isNull(); }, Deadline));
}

TEST(TileCache, TilesOfAClearedCacheAreDroppedWhenTheyArrive) {
    CountingMaker counting;
    counting.gated = true;
    TileCache cache(counting.maker());
    QSignalSpy ready(&cache, &TileCache::tileReady);
    cache.request(key("a"));
    // Waits until a worker holds the tile at the gate. Cleared any earlier, it might still be
    // queued, which is a different case.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counting.called().size() == 1; }, Deadline));
    cache.clear();
    counting.go.release();
    // The cleared tile counts as pending until its worker is done, so reaching 0 means the result
    // has come in and been dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.pendingCount() == 0; }, Deadline));
    EXPECT_TRUE(ready.isEmpty());
    EXPECT_TRUE(cache.find(key("a")).isNull());
}

TEST(TileCache, TheDefaultMakerGivesTheTileMakersTiles) {
    QTemporaryDir dir;
    TileCache cache;
    QList<TileKey> keys;
    for (int i = 0; i < 6; ++i)
        keys << TileKey::forFile(test::writeSolidPicture(QDir(dir.path()), QString("p%1.jpg").arg(i),
                                                         300 + 40 * i, 200, QColor(i * 40, 90, 10),
                                                         "JPG"),
                                 i % 2 ? 2.0 : 1.0, i == 3);
    for (const TileKey& k : keys) cache.request(k);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.pendingCount() == 0; }, Deadline));
    for (const TileKey& k : keys)
        EXPECT_EQ(cache.find(k), makeTile({k.path, k.audioMark, k.dpr, 32, {}}).tile)
            << k.path.toStdString();
    // A low-colour screen forgets the tiles and makes reduced ones.
    cache.setScreenDepth(8);
    EXPECT_TRUE(cache.find(keys[0]).isNull());
    // The first key has ratio 1 and no audio mark, so the depth is the one difference from its
    // earlier tile.
    EXPECT_EQ(cache.tileNow(keys[0]), makeTile({keys[0].path, false, 1.0, 8, {}}).tile);
}

} // namespace
} // namespace slidora
