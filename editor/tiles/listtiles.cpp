/*
 * Serves a table's rows with picture tiles from the tile cache and keeps a flag for each row whose
 * real tile was handed out. tileFor() paints at the table's zoom and falls back to a drawn
 * placeholder, while tileNow() delivers the fixed-size tile. Scrolling and zooming send the cache
 * the keys in view, and an arriving tile triggers a repaint of its rows, which then fetch it
 * through tileFor().
 */
#include "editor/tiles/listtiles.h"

#include "editor/show/slidetile.h"
#include "editor/tiles/thumbnailcache.h"
#include "platform/table/tiletable.h"

#include <QScreen>

namespace slidora {

ListTiles::ListTiles(TileTable& table, const QStringList& paths, QObject* parent)
    : QObject(parent), mTable(table), mPaths(paths),
      mCache(new TileCache(std::make_shared<ThumbnailCache>(ThumbnailCache::defaultRoot()), this)) {
    connect(mCache, &TileCache::tileReady, this, &ListTiles::tileArrived);
    connect(&mTable, &TileTable::topRowChanged, this, &ListTiles::visibleRowsChanged);
}

ListTiles::~ListTiles() = default;

void ListTiles::setThumbnailFolder(const QString& folder) {
    mCache->setThumbnails(folder.isEmpty() ? nullptr : std::make_shared<ThumbnailCache>(folder));
}

TileKey ListTiles::keyOf(int row, qreal dpr, qreal zoom) const {
    return TileKey::forFile(mPaths.at(row), tileDevicePixelRatio(dpr), false, zoom);
}

void ListTiles::setZoom(qreal zoom) {
    if (zoom == mZoom) return;
    mZoom = zoom;
    visibleRowsChanged();
    mTable.refresh();
}

const QImage* ListTiles::tileFor(int row, qreal dpr) {
    if (row < 0 || row >= mPaths.size()) return nullptr;
    mLastDpr = dpr;
    // The key holds pixel ratio and zoom separately. A placeholder is drawn at their product but
    // tagged with the ratio alone, so it is laid out as large as the zoomed tile: ratio 2 and zoom
    // 1.5 ask for 3 pixels per unit, shown at 2.
    const TileKey key = keyOf(row, dpr, mZoom);
    mPainted = mSynchronous ? mCache->tileNow(key) : mCache->request(key);
    if (mPainted.isNull()) {
        // The name line alone: cheap to draw, and the row keeps its place and text.
        mPainted = drawTile({}, mPaths.at(row), false, tileDevicePixelRatio(key.dpr * mZoom));
        mPainted.setDevicePixelRatio(key.dpr);
    } else {
        markShown(row);
    }
    return &mPainted;
}

QImage ListTiles::tileNow(int row, qreal dpr) {
    if (row < 0 || row >= mPaths.size()) return {};
    // The zoom is fixed at 1.0 here, whatever size the table shows.
    const QImage tile = mCache->tileNow(keyOf(row, dpr, 1.0));
    markShown(row);
    return tile;
}

void ListTiles::forget() {
    // The flags are cleared but keep their number; markShown() adds more when a longer list needs
    // them.
    mShown.assign(mShown.size(), false);
    mCache->setVisible({});
    const QScreen* screen = mTable.screen();
    mCache->setScreenDepth(screen ? screen->depth() : 32);
}

bool ListTiles::isShown(int row) const {
    return row >= 0 && row < int(mShown.size()) && mShown[std::size_t(row)];
}

// The row must not be negative; both callers check it first. Rows past the end of the flags read
// as not shown.
void ListTiles::markShown(int row) {
    if (row >= int(mShown.size())) mShown.resize(std::size_t(row) + 1, false);
    mShown[std::size_t(row)] = true;
}

void ListTiles::visibleRowsChanged() {
    QList<TileKey> keys;
    const int first = mTable.topRow();
    const int last = std::min(int(mPaths.size()), first + mTable.visibleRowCount() + 1);
    for (int row = first; row < last; ++row) keys << keyOf(row, mLastDpr, mZoom);
    mCache->setVisible(keys);
}

void ListTiles::tileArrived(const TileKey& key) {
    const int first = mTable.topRow();
    const int last = std::min(int(mPaths.size()), first + mTable.visibleRowCount() + 1);
    // The same file may be listed more than once, so the loop goes on after a match.
    for (int row = first; row < last; ++row)
        if (mPaths.at(row) == key.path) mTable.refreshCell(row, 0);
}

} // namespace slidora
