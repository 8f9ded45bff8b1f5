#pragma once
// The image list's files as an item model: the pictures of one folder, in list order. A
// folder is read on a worker thread, so a slow or large folder never holds up the window;
// the list changes in one reset when the read is done.
//
// User-interface thread only (the worker only lists names).

#include <QAbstractListModel>
#include <QStringList>
#include <QThreadPool>

namespace slidora {

class FolderListing : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole + 1 };

    explicit FolderListing(QObject* parent = nullptr);
    /// Waits for a read under way; its result is dropped.
    ~FolderListing() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    /// The file name (display) or the full path (PathRole) of a row.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /// Full paths of the listed files, in list order (at most 500). The same object for the
    /// listing's whole life, so views may keep a reference.
    const QStringList& paths() const { return mPaths; }
    /// Row's path; empty outside the list.
    QString path(int row) const;
    int count() const { return int(mPaths.size()); }
    bool isEmpty() const { return mPaths.isEmpty(); }
    /// The folder of the list (absolute); empty before the first read.
    QString folder() const { return mFolder; }

    /// Empties the list at once and lists `folder` (absolute) on a worker thread; listed()
    /// follows when its files are in. A read still under way is superseded.
    void read(const QString& folder);
    bool isReading() const { return mReading; }
    /// Empties the list; a read under way is dropped.
    void clear();
    /// Lists `paths` as given, without reading a folder (a list made elsewhere); a read under
    /// way is dropped.
    void setPaths(const QStringList& paths);

signals:
    /// A read finished and the list holds its files.
    void listed();

private:
    void takeResult(int generation, const QString& folder, const QStringList& paths);
    void resetTo(const QStringList& paths);

    QStringList mPaths;
    QString mFolder;
    QThreadPool mReader;
    int mGeneration = 0;
    bool mReading = false;
};

} // namespace slidora
