#pragma once
// A folder that only the current user can enter, for sockets and lock files that other users
// must not reach.

#include <QString>

namespace slidora {

struct PrivateFolderResult {
    bool ok = false;
    QString message; ///< why the folder cannot be used, when !ok
};

/// Creates `path` (and its parents) when missing, with access for the owner only. An existing
/// folder must belong to the current user; permissions for group or others are taken away.
/// A folder of another user is refused, since that user could read or replace what lies in it.
PrivateFolderResult ensurePrivateFolder(const QString& path);

} // namespace slidora
