/*
 * Finds and deletes what interrupted builds left on disk. Each candidate must pass three tests in
 * turn: the form of its name, then owner, kind and age, and last a trial lock that shows whether a
 * writer still holds it. A working folder is judged by the marker file inside it, a partial bundle
 * by its own lock. Failures are silent, so an entry that resists removal simply stays.
 */
#include "editor/standalone/exportdebris.h"

#include "editor/standalone/stagingfolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

namespace slidora {

namespace fs = std::filesystem;

namespace {

bool isUpperHex(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

/// An entry of this user's, of the given kind (not a link), older than the minimum age.
bool isOwnOldEntry(const fs::path& path, bool folder) {
    // lstat() looks at a link itself, so a link to an old folder fails the kind test below.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid()) return false;
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) return false;
    // With a minimum of 60 seconds, an entry changed 59 seconds ago stays.
    return std::time(nullptr) - info.st_mtime >= DebrisMinimumAge.count();
}

/// Whether nobody holds the lock of the file at `path` (its writer is gone).
bool lockIsFree(const fs::path& path) {
    // O_NONBLOCK keeps the open from waiting should the name belong to a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    // LOCK_NB fails at once if another holder exists; a lock gained here ends with the close
    // below.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace

bool isStagingFolderName(std::string_view name) {
    // "~0A1B2C3.TMP" fits: 1 + 7 + 4 = 12 characters.
    return name.size() == 12 && name.front() == '~' && name.substr(8) == ".TMP" &&
           isUpperHex(name.substr(1, 7));
}

bool isPartialBundleName(std::string_view name) {
    constexpr std::string_view Suffix = ".part";
    // At least 13 characters, which makes both cuts of six below valid.
    if (name.size() < 8 + Suffix.size() || !name.ends_with(Suffix)) return false;
    // "show.exe.~0A1B2C.part" splits into "show.exe.~" and "0A1B2C".
    const std::string_view stem = name.substr(0, name.size() - Suffix.size());
    const std::string_view hex = stem.substr(stem.size() - 6);
    const std::string_view before = stem.substr(0, stem.size() - 6);
    if (!isUpperHex(hex)) return false;
    if (before.ends_with(".~")) return before.size() > 2; // NAME.~XXXXXX.part
    return name.front() == '.' && before.ends_with('.') && before.size() > 2; // .NAME.XXXXXX.part
}

void removeStaleStagingFolders(const fs::path& temporaryBase) {
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(temporaryBase, ec)) {
        const fs::path path = entry.path();
        if (!isStagingFolderName(path.filename().string()) || !isOwnOldEntry(path, true)) continue;
        const fs::path marker = path / StagingMarkerName;
        // No marker: an unpacked show, or a folder that is not ours to judge.
        if (!isOwnOldEntry(marker, false) || !lockIsFree(marker)) continue;
        std::error_code removal;
        fs::remove_all(path, removal);
    }
}

void removeStalePartialBundles(const fs::path& folder) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const fs::path path = entry.path();
        if (!isPartialBundleName(path.filename().string()) || !isOwnOldEntry(path, false) ||
            !lockIsFree(path))
            continue;
        ::unlink(path.c_str());
    }
}

} // namespace slidora
