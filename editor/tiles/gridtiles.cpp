/*
 * Maps grid cells to slide positions and asks the tile cache for each slide's picture at the
 * current zoom. Painting goes through tileFor(), which also records the pixel ratio, so the keys
 * later sent for the visible range match what was painted. Scrolling and zoom changes send a fresh
 * list of keys to the cache, and a finished tile comes back through tileArrived(), which repaints
 * the cells that show its picture.
 */
#include "editor/tiles/gridtiles.h"

#include "editor/document/showdocument.h"
#include "editor/show/slidetile.h"
#include "editor/tiles/thumbnailcache.h"
#include "platform/table/tiletable.h"
#include "slideshow/text/recordtext.h"

namespace slidora {

GridTiles::GridTiles(TileTable& grid, const ShowDocument& document, QObject* parent)
    : QObject(parent), mGrid(grid), mDocument(document),
      mCache(new TileCache(std::make_shared<ThumbnailCache>(ThumbnailCache::defaultRoot()), this)) {
    connect(mCache, &TileCache::tileReady, this, &GridTiles::tileArrived);
    connect(&mGrid, &TileTable::topRowChanged, this, &GridTiles::visibleCellsChanged);
}

void GridTiles::setZoom(qreal zoom) {
    if (zoom == mZoom) return;
    mZoom = zoom;
    // The cache learns the new keys before the repaint starts asking for tiles at the new zoom.
    visibleCellsChanged();
    mGrid.refresh();
}

TileKey GridTiles::keyOf(int position, qreal dpr) const {
    const TSlideRecord& record = mDocument.slide(position);
    // The same picture and audio mark the slide's own tile shows.
    const bool audioMark = !recordPath(record.AudioFile.view()).trimmed().isEmpty();
    return TileKey::forFile(recordPath(record.ImageFile.view()), tileDevicePixelRatio(dpr),
                            audioMark, mZoom);
}

const QImage* GridTiles::tileFor(int row, int column, qreal dpr) {
    const int position = row * mGrid.columnCount() + column;
    if (position < 0 || position >= mDocument.slideCount()) return nullptr;
    mLastDpr = dpr;
    const TileKey key = keyOf(position, dpr);
    mPainted = mSynchronous ? mCache->tileNow(key) : mCache->request(key);
    if (mPainted.isNull()) mPainted = mDocument.tile(position);
    return mPainted.isNull() ? nullptr : &mPainted;
}

void GridTiles::visibleCellsChanged() {
    QList<TileKey> keys;
    const int columns = mGrid.columnCount();
    const int first = mGrid.topRow() * columns;
    // One row beyond visibleRowCount() is included. With 5 columns, top row 2 and 3 visible rows
    // the positions are 10 to 29, cut off at the slide count.
    const int last = std::min(mDocument.slideCount(), first + (mGrid.visibleRowCount() + 1) * columns);
    for (int position = first; position < last; ++position) keys << keyOf(position, mLastDpr);
    mCache->setVisible(keys);
}

// Tiles are matched by path alone, so a picture used by several slides refreshes each of their
// cells in range. A tile made for an earlier zoom merely causes a repaint, which asks again with
// the current key.
void GridTiles::tileArrived(const TileKey& key) {
    const int columns = mGrid.columnCount();
    const int first = mGrid.topRow() * columns;
    const int last = std::min(mDocument.slideCount(), first + (mGrid.visibleRowCount() + 1) * columns);
    for (int position = first; position < last; ++position)
        if (recordPath(mDocument.slide(position).ImageFile.view()) == key.path)
            mGrid.refreshCell(position / columns, position % columns);
}

} // namespace slidora
