/*
 * Keeps the list of recent shows in memory and mirrors it to the settings store. The constructor
 * loads it; used() and forget() edit it and, when it changed, go through store(), which rewrites
 * the slots, flushes them and emits changed().
 */
#include "editor/shell/recentshows.h"

#include "platform/recentlyused.h"
#include "platform/settingsstore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace slidora {

namespace {
const QString ShowMimeType = QStringLiteral("application/x-slidora-show");
} // namespace

QString recentShowKey(int n) { return QStringLiteral("RECENT SHOW %1").arg(n); }

QString recentShowCaption(int n, const QString& path) {
    QString name = QFileInfo(path).fileName();
    // A single '&' would mark a shortcut letter in the menu: "Cats & Dogs" as first entry becomes
    // "&1 Cats && Dogs".
    name.replace('&', "&&");
    // The name is filled in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("&%1 %2").arg(n).arg(name);
}

RecentShows::RecentShows(SettingsStore& store, DesktopRecord desktop, QObject* parent)
    : QObject(parent), mStore(store), mDesktop(std::move(desktop)) {
    for (int n = 1; n <= MaxShows; ++n) {
        // Missing, empty and repeated entries are skipped and the rest move up: slots 1 and 3
        // alone give a list of two.
        const std::optional<QString> path = mStore.readString(recentShowKey(n));
        if (path && !path->isEmpty() && !mPaths.contains(*path)) mPaths << *path;
    }
}

void RecentShows::used(const QString& path) {
    if (path.isEmpty()) return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Told before the early return below, so reopening the newest show still counts as a use.
    if (mDesktop) mDesktop(absolute);
    if (!mPaths.isEmpty() && mPaths.first() == absolute) return;
    mPaths.removeAll(absolute);
    mPaths.prepend(absolute);
    while (mPaths.size() > MaxShows) mPaths.removeLast();
    store();
}

void RecentShows::forget(const QString& path) {
    // Compares the text exactly, so pass the path as paths() gives it.
    if (mPaths.removeAll(path) == 0) return;
    store();
}

void RecentShows::store() {
    for (int n = 1; n <= MaxShows; ++n) {
        // Clearing all eight slots drops leftovers: with three paths, slots 4 to 8 end up absent.
        mStore.remove(recentShowKey(n));
        if (n <= mPaths.size()) mStore.writeString(recentShowKey(n), mPaths[n - 1]);
    }
    const SettingsSyncResult kept = mStore.sync();
    if (!kept.ok)
        std::fprintf(stderr, "slidora: the recent shows could not be kept: %s\n",
                     qPrintable(kept.message));
    // Sent even when the flush failed, because the list in memory did change.
    emit changed(mPaths);
}

void RecentShows::recordOnDesktop(const QString& path) {
    const RecentUse use{path, ShowMimeType, QStringLiteral("Slidora"),
                        QStringLiteral("'slidora %u'"), QDateTime::currentDateTimeUtc()};
    const RecentlyUsedResult recorded = recordRecentUse(recentlyUsedFilePath(), use);
    if (!recorded.ok)
        std::fprintf(stderr, "slidora: the desktop's recent files were not told: %s\n",
                     qPrintable(recorded.message));
}

} // namespace slidora
