/*
 * Lists the pictures of one folder for the views, reading names on a worker thread and swapping
 * them in with a model reset. Every read(), clear() and setPaths() raises a generation number, and
 * takeResult() drops a result that carries an older one. The worker itself touches none of the
 * list's state.
 */
#include "editor/listing/folderlisting.h"

#include "editor/listing/imagefilelist.h"

#include <QMetaObject>

namespace slidora {

FolderListing::FolderListing(QObject* parent) : QAbstractListModel(parent) {
    setObjectName("FolderListing");
    // With a single thread, a superseded read runs to its end before the next one starts.
    mReader.setMaxThreadCount(1);
}

// The wait keeps the task from posting to a destroyed object; a call still queued is discarded by
// Qt.
FolderListing::~FolderListing() {
    ++mGeneration;
    mReader.waitForDone();
}

int FolderListing::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant FolderListing::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const QString& path = mPaths[index.row()];
    if (role == Qt::DisplayRole)
        return fileNameOf(path);
    if (role == PathRole)
        return path;
    return {};
}

QString FolderListing::path(int row) const {
    return row >= 0 && row < count() ? mPaths[row] : QString();
}

void FolderListing::read(const QString& folder) {
    clear();
    mReading = true;
    // Copied after clear() raised it: if it was 4, this read carries 5, and a later clear() makes
    // that stale.
    const int generation = mGeneration;
    mReader.start([this, generation, folder] {
        QStringList paths;
        for (const QString& name : listImageFiles(folder))
            paths << joinFolderAndName(folder, name);
        // Delivered on the listing's own thread; the destructor waits for this task.
        QMetaObject::invokeMethod(
            this, [this, generation, folder, paths] { takeResult(generation, folder, paths); },
            Qt::QueuedConnection);
    });
}

void FolderListing::clear() {
    ++mGeneration;
    mReading = false;
    if (!mPaths.isEmpty())
        resetTo({});
}

void FolderListing::setPaths(const QStringList& paths) {
    ++mGeneration;
    mReading = false;
    resetTo(paths);
}

void FolderListing::takeResult(int generation, const QString& folder, const QStringList& paths) {
    if (generation != mGeneration)
        return; // superseded or cleared meanwhile
    mReading = false;
    mFolder = folder;
    resetTo(paths);
    emit listed();
}

void FolderListing::resetTo(const QStringList& paths) {
    beginResetModel();
    mPaths = paths;
    endResetModel();
}

} // namespace slidora
