/*
 * Makes sure a folder exists and is private before it is used. ensurePrivateFolder creates it if
 * needed, then runs checkOwnership on new and existing folders alike, so its answer rests on the
 * folder as found on disk. Each refusal carries a message with the path in native form.
 */
#include "platform/privatefolder.h"

#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace slidora {

namespace {

constexpr QFile::Permissions OwnerOnly =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
    QFile::WriteUser | QFile::ExeUser;

PrivateFolderResult failure(const QString& text, const QString& path) {
    return {false, text.arg(QDir::toNativeSeparators(path))};
}

// Parents are made first with default permissions; only the last folder gets OwnerOnly. If mkdir
// fails because the folder has appeared meanwhile, that still counts as success.
bool createFolder(const QString& path) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) return false;
    // Made with its final permissions, so it is never open to others, not even for a moment.
    return QDir().mkdir(info.absoluteFilePath(), OwnerOnly) || QFileInfo(path).isDir();
}

#if defined(Q_OS_UNIX)

PrivateFolderResult checkOwnership(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return failure(QStringLiteral("%1 is not a folder"), path);
    if (st.st_uid != ::geteuid())
        return failure(QStringLiteral("%1 belongs to another user"), path);
    // Mode 0755 leaves 0055 under this mask, so it is reset to 0700; a folder already at 0700 is
    // not touched.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 &&
        ::chmod(QFile::encodeName(path).constData(), S_IRWXU) != 0)
        return failure(QStringLiteral("Cannot make %1 private"), path);
    return {true, {}};
}

#else

PrivateFolderResult checkOwnership(const QString& path) {
    if (!QFileInfo(path).isDir()) return failure(QStringLiteral("%1 is not a folder"), path);
    return {true, {}};
}

#endif

} // namespace

PrivateFolderResult ensurePrivateFolder(const QString& path) {
    if (path.isEmpty()) return {false, QStringLiteral("No folder given")};
    if (!QFileInfo(path).exists() && !createFolder(path))
        return failure(QStringLiteral("Cannot create %1"), path);
    return checkOwnership(path);
}

} // namespace slidora
