#pragma once
// The show grid's tiles at a tile size larger than the 80 × 70 a slide keeps: made from each
// slide's picture at the size shown on the tile cache's workers, so the grid never shows a
// blown-up tile. Until a slide's tile arrives its cell shows the slide's own small tile, as
// it is. Scrolling tells the cache which slides are in view.
//
// User-interface thread only.

#include "editor/tiles/tilecache.h"

#include <QImage>
#include <QObject>

namespace slidora {

class ShowDocument;
class TileTable;

class GridTiles : public QObject {
    Q_OBJECT
public:
    /// Tiles of `document`'s slides for `grid` (five slides a row); both must outlive this.
    GridTiles(TileTable& grid, const ShowDocument& document, QObject* parent = nullptr);

    /// Tiles made at once while painting (for tests).
    void setSynchronous(bool on) { mSynchronous = on; }
    void setZoom(qreal zoom);
    qreal zoom() const { return mZoom; }

    /// What the grid paints for a cell at `dpr`: the slide's tile at the zoom, its small tile
    /// while that is made, nothing past the last slide. Valid until the next call.
    const QImage* tileFor(int row, int column, qreal dpr);

    TileCache& cache() { return *mCache; }

private:
    TileKey keyOf(int position, qreal dpr) const;
    void visibleCellsChanged();
    void tileArrived(const TileKey& key);

    TileTable& mGrid;
    const ShowDocument& mDocument;
    TileCache* mCache;
    QImage mPainted;
    qreal mLastDpr = 1.0;
    qreal mZoom = 1.0;
    bool mSynchronous = false;
};

} // namespace slidora
