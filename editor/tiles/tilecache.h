#pragma once
// Tiles of picture files made on worker threads and kept within a memory budget, for lists
// that must paint at once: request() hands out a tile when it is ready and otherwise queues
// its making; tileReady() says when it arrived. The rows in view go first, and queued tiles
// that left the view are dropped before they start.
//
// Threads: the API is for the thread that owns the cache (the user-interface thread); tiles
// are made on the cache's own pool, one thread per core, by a maker that must be safe to
// call from several threads at once. Destroying the cache waits for tiles being made.

#include "editor/tiles/tilemaker.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace slidora {

class ThumbnailCache;

/// What a tile depends on: the file (its path and modification time), the screen's pixel
/// ratio, the audio mark and the tile size it is shown at (see TileSpec::zoom).
struct TileKey {
    QString path;
    qint64 modified = 0; ///< milliseconds since the epoch; 0 for "BLANK" and missing files
    qreal dpr = 1.0;
    bool audioMark = false;
    qreal zoom = 1.0;

    /// The key of `path` as the file is now (its modification time read from the disk).
    static TileKey forFile(const QString& path, qreal dpr, bool audioMark = false,
                           qreal zoom = 1.0);
    bool operator==(const TileKey&) const = default;
};

size_t qHash(const TileKey& key, size_t seed = 0) noexcept;

class TileCache : public QObject {
    Q_OBJECT
public:
    /// Makes the tile of a key; called on worker threads (and by tileNow on the caller's).
    using Maker = std::function<TileResult(const TileKey&)>;

    /// Tiles by makeTile at the screen depth set below, through `thumbnails` when given.
    explicit TileCache(std::shared_ptr<const ThumbnailCache> thumbnails = {},
                       QObject* parent = nullptr);
    /// Tiles by `maker` (tests count and time its calls through it).
    explicit TileCache(Maker maker, QObject* parent = nullptr);
    ~TileCache() override;

    /// Makes the next tiles by makeTile through `thumbnails` (none: decoding only), or by
    /// `maker`; either forgets every tile.
    void setThumbnails(std::shared_ptr<const ThumbnailCache> thumbnails);
    void setMaker(Maker maker);

    static constexpr qint64 DefaultCostLimit = 32 << 20;

    /// The budget of the tiles kept, in bytes of pixels; the least recently used go first.
    void setCostLimit(qint64 bytes);
    qint64 costLimit() const { return mTiles.maxCost(); }
    qint64 totalCost() const { return mTiles.totalCost(); }

    /// The screen depth tiles are made for (below 16 bits they are colour-reduced); a change
    /// forgets every tile.
    void setScreenDepth(int bitsPerPixel);

    /// The tile when it is ready, else a null image; then its making is queued (once).
    QImage request(const TileKey& key);
    /// The ready tile, or a null image; queues nothing.
    QImage find(const TileKey& key) const;
    /// The tile, made on this thread now when it is not ready (and kept).
    QImage tileNow(const TileKey& key);

    /// The keys now in view, most wanted first: queued tiles of other keys are dropped,
    /// and these are made before any other.
    void setVisible(const QList<TileKey>& keys);

    /// Tiles queued or being made.
    int pendingCount() const { return int(mQueue.size()) + mRunning; }
    /// How many tiles the maker made (for tests and counters).
    int madeCount() const { return mMade; }
    /// Forgets every tile; those being made are dropped when they arrive.
    void clear();

signals:
    void tileReady(const slidora::TileKey& key);

private:
    void startMore();
    void finished(const TileKey& key, quint64 generation, const QImage& tile);
    void keep(const TileKey& key, const QImage& tile);

    std::shared_ptr<std::atomic<int>> mScreenDepth;
    Maker mMaker;
    QCache<TileKey, QImage> mTiles;
    std::deque<TileKey> mQueue;
    QHash<TileKey, bool> mQueued; ///< queued or running, for the current generation
    int mRunning = 0;
    int mMade = 0;
    quint64 mGeneration = 0;
    QThreadPool mPool;
};

} // namespace slidora
