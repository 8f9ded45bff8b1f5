/*
 * Makes tiles on a thread pool and keeps them in a cost-limited QCache. A miss in request() enters
 * both mQueue and mQueued, startMore() hands waiting keys to free workers, and finished() stores a
 * result that is still current and refills the pool. Workers run the maker and post back through
 * the event loop, so the containers are touched on the owner's thread alone and need no lock.
 */
#include "editor/tiles/tilecache.h"

#include "editor/tiles/thumbnailcache.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <exception>

namespace slidora {

// A file with a new modification time gets a new key, so its old tile is no longer found and ages
// out.
TileKey TileKey::forFile(const QString& path, qreal dpr, bool audioMark, qreal zoom) {
    const QFileInfo info(path);
    const qint64 modified = info.isFile() ? info.lastModified().toMSecsSinceEpoch() : 0;
    return {path, modified, dpr, audioMark, zoom};
}

size_t qHash(const TileKey& key, size_t seed) noexcept {
    return qHashMulti(seed, key.path, key.modified, key.dpr, key.audioMark, key.zoom);
}

TileCache::TileCache(std::shared_ptr<const ThumbnailCache> thumbnails, QObject* parent)
    : QObject(parent), mScreenDepth(std::make_shared<std::atomic<int>>(32)) {
    setThumbnails(std::move(thumbnails));
    mTiles.setMaxCost(DefaultCostLimit);
    mPool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

TileCache::TileCache(Maker maker, QObject* parent)
    : QObject(parent), mScreenDepth(std::make_shared<std::atomic<int>>(32)),
      mMaker(std::move(maker)) {
    mTiles.setMaxCost(DefaultCostLimit);
    mPool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

TileCache::~TileCache() {
    // Workers post their tiles to this object; none may still be running when it goes.
    mQueue.clear();
    // Results posted meanwhile are queued events that ~QObject discards, so finished() does not
    // run for them.
    mPool.waitForDone();
}

void TileCache::setThumbnails(std::shared_ptr<const ThumbnailCache> thumbnails) {
    // The maker holds its own shares of the thumbnail cache and the depth, so a worker never
    // reads one that was replaced or freed.
    setMaker([thumbnails = std::move(thumbnails), depth = mScreenDepth](const TileKey& key) {
        return makeTile({key.path, key.audioMark, key.dpr, depth->load(), {}, key.zoom}, std::nullopt,
                        thumbnails.get());
    });
}

void TileCache::setMaker(Maker maker) {
    mMaker = std::move(maker);
    clear();
}

void TileCache::setCostLimit(qint64 bytes) { mTiles.setMaxCost(std::max<qint64>(0, bytes)); }

void TileCache::setScreenDepth(int bitsPerPixel) {
    if (mScreenDepth->exchange(bitsPerPixel) != bitsPerPixel) clear();
}

QImage TileCache::find(const TileKey& key) const {
    const QImage* tile = mTiles.object(key);
    return tile ? *tile : QImage();
}

QImage TileCache::request(const TileKey& key) {
    if (const QImage* tile = mTiles.object(key)) return *tile;
    // mQueued also holds keys being made, so repeated paints do not start the same tile twice.
    if (!mQueued.contains(key)) {
        mQueued.insert(key, true);
        mQueue.push_back(key);
        startMore();
    }
    return {};
}

QImage TileCache::tileNow(const TileKey& key) {
    if (const QImage* tile = mTiles.object(key)) return *tile;
    const auto queued = std::find(mQueue.begin(), mQueue.end(), key);
    if (queued != mQueue.end()) {
        mQueue.erase(queued);
        mQueued.remove(key);
    }
    const QImage tile = mMaker(key).tile;
    ++mMade;
    keep(key, tile);
    emit tileReady(key);
    return tile;
}

// Filters the waiting keys without adding new ones: with A, B, C queued, the list C, D, A, C
// leaves C, A. B is unmarked too, so a later request() can queue it again; running keys stay
// marked.
void TileCache::setVisible(const QList<TileKey>& keys) {
    const QSet<TileKey> waiting(mQueue.begin(), mQueue.end());
    std::deque<TileKey> queue;
    QSet<TileKey> kept;
    for (const TileKey& key : keys)
        if (waiting.contains(key) && !kept.contains(key)) {
            queue.push_back(key);
            kept.insert(key);
        }
    for (const TileKey& key : mQueue)
        if (!kept.contains(key)) mQueued.remove(key);
    mQueue = std::move(queue);
}

void TileCache::clear() {
    mTiles.clear();
    mQueue.clear();
    mQueued.clear();
    // mRunning is not reset, since workers still out will report and lower it.
    ++mGeneration;
}

void TileCache::startMore() {
    // Handing over no more keys than there are threads keeps the rest in mQueue, where
    // setVisible() can still reorder or drop them.
    while (mRunning < mPool.maxThreadCount() && !mQueue.empty()) {
        const TileKey key = mQueue.front();
        mQueue.pop_front();
        ++mRunning;
        mPool.start([this, key, generation = mGeneration, maker = mMaker] {
            QImage tile;
            try {
                tile = maker(key).tile;
            } catch (const std::exception&) {
                // Out of memory, say: the row keeps its placeholder.
            }
            QMetaObject::invokeMethod(
                this, [this, key, generation, tile] { finished(key, generation, tile); },
                Qt::QueuedConnection);
        });
    }
}

// A result of an older generation is neither stored nor unmarked: its key may have been requested
// again since, and that mark must stay. A null tile of this generation is unmarked, so a later
// request() tries again.
void TileCache::finished(const TileKey& key, quint64 generation, const QImage& tile) {
    --mRunning;
    ++mMade;
    if (generation == mGeneration && !tile.isNull()) {
        mQueued.remove(key);
        keep(key, tile);
        emit tileReady(key);
    } else if (generation == mGeneration) {
        mQueued.remove(key);
    }
    startMore();
}

void TileCache::keep(const TileKey& key, const QImage& tile) {
    if (tile.isNull()) return;
    // QCache owns this copy and deletes it on eviction, or at once when its cost exceeds the
    // limit.
    mTiles.insert(key, new QImage(tile), std::max<qint64>(1, tile.sizeInBytes()));
}

} // namespace slidora
