#pragma once
// The shows opened or saved last, newest first, for the File menu: at most eight, each path
// once, kept in the settings store ("RECENT SHOW 1" to "RECENT SHOW 8") as soon as the list
// changes, so an editor that is killed still remembers them. Each use is also told to the
// desktop's list of recently used files.
//
// Widget-free, user-interface thread only.

#include <QObject>
#include <QStringList>

#include <functional>

namespace slidora {

class SettingsStore;

class RecentShows : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxShows = 8;

    /// Tells the desktop's list of one use of a show.
    using DesktopRecord = std::function<void(const QString& path)>;

    /// Reads the stored list from `store`, which must outlive this object.
    explicit RecentShows(SettingsStore& store, DesktopRecord desktop = recordOnDesktop,
                         QObject* parent = nullptr);

    const QStringList& paths() const { return mPaths; }

    /// A show was opened or saved: it goes to the top (once), the oldest beyond eight goes.
    void used(const QString& path);
    /// A show that is gone is taken off the list.
    void forget(const QString& path);

    /// Records the use in the desktop's list; a failure is only reported on stderr.
    static void recordOnDesktop(const QString& path);

signals:
    void changed(const QStringList& paths);

private:
    void store();

    SettingsStore& mStore;
    DesktopRecord mDesktop;
    QStringList mPaths;
};

/// The stored name of the list's n-th entry (1-based).
QString recentShowKey(int n);

/// The File menu's caption of the n-th show (1-based): "&n name", the name's own '&' doubled.
QString recentShowCaption(int n, const QString& path);

} // namespace slidora
