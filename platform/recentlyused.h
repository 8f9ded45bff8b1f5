#pragma once
// The desktop's list of recently used files (freedesktop "desktop-bookmark" spec): the XBEL
// file $XDG_DATA_HOME/recently-used.xbel that file choosers and launchers read. Every
// program writes its own entries into the one file, so a writer must keep everyone else's:
// the file is read, our entry added or refreshed, and the whole written back atomically.
// A file that cannot be read as XBEL is left alone rather than replaced.
//
// No threads of its own; call from one thread at a time.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace slidora {

/// One use of a file by this program.
struct RecentUse {
    QString filePath;    ///< absolute
    QString mimeType;    ///< e.g. "application/x-slidora-show"
    QString application; ///< the program's name in the list
    QString exec;        ///< how to open the file again, quoted whole: "'slidora %u'"
    QDateTime when;      ///< UTC
};

/// `existing` (the file's bytes; empty for no file) with `use` recorded: the file's bookmark
/// (made when missing) visited and modified now, with our application's count raised.
/// Nothing when `existing` is not an XBEL document (it is then not ours to overwrite).
std::optional<QByteArray> withRecentUse(const QByteArray& existing, const RecentUse& use);

/// Where the desktop keeps the list: $XDG_DATA_HOME (else ~/.local/share)/recently-used.xbel.
QString recentlyUsedFilePath();

struct RecentlyUsedResult {
    bool ok = true;
    QString message; ///< why the list was not written, when !ok
};

/// Records `use` in the list at `listPath`: read, changed and replaced in one rename, so a
/// reader never sees half a file and a failure leaves the old list as it was.
RecentlyUsedResult recordRecentUse(const QString& listPath, const RecentUse& use);

} // namespace slidora
