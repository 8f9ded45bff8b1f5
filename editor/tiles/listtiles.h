#pragma once
// The tiles of a list of picture files shown in a TileTable: painting never decodes. A row
// whose tile is not ready shows a placeholder (its name line, no picture) while the tile is
// made on a worker; when it arrives the row is repainted. Scrolling tells the tile cache
// which rows are in view, so tiles of rows that scrolled away are dropped before they start.
//
// User-interface thread only. The paths are read from the caller's list on each call.

#include "editor/tiles/tilecache.h"

#include <QImage>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace slidora {

class ThumbnailCache;
class TileTable;

class ListTiles : public QObject {
    Q_OBJECT
public:
    /// Tiles of `paths` (row i shows paths[i]) for `table`; both must outlive this object.
    /// Thumbnails are read from and written to the desktop's shared cache.
    ListTiles(TileTable& table, const QStringList& paths, QObject* parent = nullptr);
    ~ListTiles() override;

    /// The shared thumbnail folder to use (its "thumbnails" folder); empty: decode only.
    void setThumbnailFolder(const QString& folder);
    /// Tiles made at once while painting (for tests that read tiles right after a paint).
    void setSynchronous(bool on) { mSynchronous = on; }
    /// The tile size the table shows (see TileSpec::zoom); tiles of other sizes are no
    /// longer asked for, so the cache lets them go first.
    void setZoom(qreal zoom);
    qreal zoom() const { return mZoom; }

    /// What the table paints for `row` at `dpr`: its tile, or its placeholder while the tile
    /// is made. Valid until the next call.
    const QImage* tileFor(int row, qreal dpr);
    /// Row's tile at the 80 × 70 size a slide keeps, made on this thread when it is not ready.
    QImage tileNow(int row, qreal dpr);

    /// A new list: no row counts as shown, queued tiles are dropped (made tiles are kept for
    /// files that come back unchanged), and the table's screen depth is read again.
    void forget();
    /// Whether row's tile (not its placeholder) was handed out since the last forget().
    bool isShown(int row) const;
    /// How many tiles were made since this object was created.
    int madeCount() const { return mCache->madeCount(); }

    TileCache& cache() { return *mCache; }

private:
    TileKey keyOf(int row, qreal dpr, qreal zoom) const;
    void visibleRowsChanged();
    void tileArrived(const TileKey& key);
    void markShown(int row);

    TileTable& mTable;
    const QStringList& mPaths;
    TileCache* mCache;
    std::vector<bool> mShown;
    QImage mPainted;
    qreal mLastDpr = 1.0;
    qreal mZoom = 1.0;
    bool mSynchronous = false;
};

} // namespace slidora
