/*
 * Makes a folder under a random name, writes files into it through one open descriptor and can
 * take it all away again. For a file written in pieces, createFile(), append() and finish() go in
 * that order, and writeFile() runs all three. Two lists carry the state between calls: mCreated
 * holds the names to delete, and mWritten pairs each name with its inode so that openWritten() can
 * recognise the file; renameFile() keeps both in step. Failures in these steps come back as text,
 * with an empty string for success. The free functions at the end choose and judge the parent
 * folder and need no UnpackFolder.
 */
#include "platform/stub/unpackfolder.h"

#include <fcntl.h>
#include <dirent.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace slidora::stub {

namespace {

constexpr int MaxNameAttempts = 100;

// A name with a NUL inside is refused because c_str() ends there for the system calls: "a\0b"
// would make a file "a" while mCreated held the longer name.
bool isBareFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string systemError(int error) {
    return std::strerror(error);
}

/// "~" + seven random upper-case hex digits + ".TMP"; the randomness makes guessing the next
/// name pointless, and mkdir's failure on an existing name keeps the folder new regardless.
std::string randomFolderName() {
    std::uint32_t random = 0;
    // A short read counts as failure too, so the value is never half filled.
    if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // Without the kernel's generator: the clock and the process number still differ
        // between runs, and mkdir refuses names in use.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        random = static_cast<std::uint32_t>(now.tv_nsec) ^ static_cast<std::uint32_t>(getpid()) ^
                 static_cast<std::uint32_t>(now.tv_sec) * 2654435761u;
    }
    char name[16];
    // The mask keeps 28 bits, just what seven hex digits hold, and the padding keeps the length
    // fixed: 0x1A2B gives "~0001A2B.TMP". That is 12 characters and the NUL, within the 16 of the
    // buffer.
    std::snprintf(name, sizeof name, "~%07X.TMP", random & 0x0FFFFFFFu);
    return name;
}

// write() may take only part of the data, so the loop goes on with the rest: of 10 bytes, a write
// of 4 leaves a span of 6. An interrupted call is repeated. `error` is set only when false is
// returned, and an empty span succeeds without a write.
bool writeAll(int fd, std::span<const std::uint8_t> bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

UnpackFolder::UnpackFolder(std::filesystem::path path, UniqueFd folder)
    : mPath(std::move(path)), mFolder(std::move(folder)) {}

UnpackFolder::UnpackFolder(UnpackFolder&& other) noexcept
    : mPath(std::move(other.mPath)), mFolder(std::move(other.mFolder)),
      mCreated(std::move(other.mCreated)), mWritten(std::move(other.mWritten)),
      mKeep(other.mKeep) {
    other.mKeep = true; // the moved-from object owns nothing to remove
}

UnpackFolder& UnpackFolder::operator=(UnpackFolder&& other) noexcept {
    if (this != &other) {
        removeUnlessKept();
        mPath = std::move(other.mPath);
        mFolder = std::move(other.mFolder);
        mCreated = std::move(other.mCreated);
        mWritten = std::move(other.mWritten);
        mKeep = std::exchange(other.mKeep, true);
    }
    return *this;
}

UnpackFolder::~UnpackFolder() {
    removeUnlessKept();
}

// Files go first, by descriptor, since rmdir only removes an empty folder. An invalid mFolder
// means there is nothing left to remove.
void UnpackFolder::removeUnlessKept() {
    if (mKeep || !mFolder.valid())
        return;
    for (const std::string& name : mCreated)
        ::unlinkat(mFolder.get(), name.c_str(), 0);
    mCreated.clear();
    mFolder.reset();
    ::rmdir(mPath.c_str());
}

// Only a name already in use leads to another try; a different mkdir error would most likely
// repeat, so it ends the search at once with its message.
UnpackFolderCreation UnpackFolder::create(const std::filesystem::path& parent) {
    UnpackFolderCreation result;
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        std::filesystem::path path = parent / randomFolderName();
        if (::mkdir(path.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            result.message =
                "cannot create a folder in " + parent.string() + ": " + systemError(errno);
            return result;
        }
        // Opened without following links, then checked: what is opened is the folder made
        // above, and its mode is exactly 0700 whatever the umask.
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        std::string problem;
        if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || ::fchmod(fd.get(), 0700) != 0)
            problem = systemError(errno);
        else if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            problem = "not a folder of this user";
        if (!problem.empty()) {
            // This folder has no UnpackFolder yet, so no destructor would remove it; it must be
            // removed here.
            fd.reset();
            ::rmdir(path.c_str());
            result.message = "cannot use the new folder " + path.string() + ": " + problem;
            return result;
        }
        // The temporary is moved into the optional. The move sets the temporary's mKeep, without
        // which its destructor would delete the folder just made.
        result.folder.emplace(UnpackFolder(std::move(path), std::move(fd)));
        return result;
    }
    result.message = "cannot find an unused folder name in " + parent.string();
    return result;
}

std::string UnpackFolder::createFile(std::string_view name, bool executable, UniqueFd& file) {
    const std::string fileName(name);
    if (!isBareFileName(fileName))
        return "refused to write \"" + fileName + "\": not a bare file name";
    const mode_t mode = executable ? 0700 : 0600;
    UniqueFd fd(::openat(mFolder.get(), fileName.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid()) {
        // O_EXCL makes a second file of the same name fail with EEXIST, so the first one is never
        // overwritten.
        if (errno == EEXIST)
            return "the archive holds \"" + fileName + "\" twice";
        return "cannot create " + (mPath / fileName).string() + ": " + systemError(errno);
    }
    // Recorded as soon as the file exists, before the calls below can fail, so that cleanup also
    // finds a file whose setup was not completed.
    mCreated.push_back(fileName);
    struct stat info {};
    // The umask may have taken the run bit away; the started member needs it.
    if (::fchmod(fd.get(), mode) != 0 || ::fstat(fd.get(), &info) != 0)
        return "cannot write " + (mPath / fileName).string() + ": " + systemError(errno);
    mWritten.emplace_back(fileName, info.st_ino);
    // The caller's descriptor is replaced only on success; on the earlier returns `fd` closes
    // itself.
    file = std::move(fd);
    return {};
}

// `name` serves only the message; the bytes go to the descriptor `file`, at its current position.
std::string UnpackFolder::append(std::string_view name, int file,
                                 std::span<const std::uint8_t> bytes) {
    int error = 0;
    if (!writeAll(file, bytes, error))
        return "cannot write " + (mPath / std::string(name)).string() + ": " + systemError(error);
    return {};
}

// `file` is invalid afterwards even when the close failed, so its destructor does not close the
// same number again.
std::string UnpackFolder::finish(std::string_view name, UniqueFd& file) {
    if (!file.close())
        return "cannot write " + (mPath / std::string(name)).string() + ": " + systemError(errno);
    return {};
}

// An early return leaves a partly written file behind, but its name is in mCreated, so it goes
// with the folder unless keep() was called.
std::string UnpackFolder::writeFile(std::string_view name, std::span<const std::uint8_t> contents,
                                    bool executable) {
    UniqueFd file;
    if (std::string problem = createFile(name, executable, file); !problem.empty())
        return problem;
    if (std::string problem = append(name, file.get(), contents); !problem.empty())
        return problem;
    return finish(name, file);
}

// The name alone is not enough: if the file was deleted and another put under its name, the inode
// normally differs and an invalid descriptor is returned. An unknown name gives the same result.
UniqueFd UnpackFolder::openWritten(std::string_view name) const {
    const auto written = std::find_if(mWritten.begin(), mWritten.end(),
                                      [name](const auto& entry) { return entry.first == name; });
    if (written == mWritten.end())
        return UniqueFd();
    UniqueFd fd(::openat(mFolder.get(), written->first.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_ino != written->second)
        return UniqueFd();
    return fd;
}

// lstat looks at a link itself, so a link at the path fails the folder test even if it leads to
// this folder. Device and inode are compared together because inode numbers are unique only within
// one file system.
bool UnpackFolder::stillAtItsPath() const {
    struct stat atPath {};
    struct stat opened {};
    return mFolder.valid() && ::lstat(mPath.c_str(), &atPath) == 0 &&
           ::fstat(mFolder.get(), &opened) == 0 && S_ISDIR(atPath.st_mode) &&
           atPath.st_dev == opened.st_dev && atPath.st_ino == opened.st_ino;
}

void UnpackFolder::removeAll() {
    if (!mFolder.valid())
        return;
    // Through the folder's own descriptor: whatever now lies at its path is not touched.
    // The names are listed first: removing entries while reading the folder could skip some.
    std::vector<std::string> names;
    // closedir() also closes the descriptor given to fdopendir(), so the listing gets a duplicate
    // and mFolder stays open for the unlinkat calls.
    const int listing = ::dup(mFolder.get());
    if (DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr) {
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                names.emplace_back(name);
        }
        ::closedir(entries);
    } else if (listing >= 0) {
        ::close(listing);
    }
    for (const std::string& name : names) {
        // Plain unlinkat refuses a folder, with EISDIR on Linux; the second call is its rmdir
        // form.
        if (::unlinkat(mFolder.get(), name.c_str(), 0) != 0 && errno == EISDIR)
            ::unlinkat(mFolder.get(), name.c_str(), AT_REMOVEDIR);
    }
    // Must be asked before mFolder is reset, as the answer compares the path with the open
    // descriptor.
    const bool ours = stillAtItsPath();
    mCreated.clear();
    mFolder.reset();
    if (ours)
        ::rmdir(mPath.c_str());
    // The work is done, so the destructor has nothing to repeat.
    mKeep = true;
}

std::string UnpackFolder::renameFile(std::string_view from, std::string_view to) {
    const auto created = std::find(mCreated.begin(), mCreated.end(), from);
    if (created == mCreated.end())
        return "no file " + std::string(from) + " was unpacked";
    if (!isBareFileName(to))
        return "not a plain file name: " + std::string(to);
    const std::string target(to);
    // RENAME_NOREPLACE makes the kernel refuse a name in use in the same step as the rename,
    // leaving no gap between a check and the change.
    if (::renameat2(mFolder.get(), created->c_str(), mFolder.get(), target.c_str(), RENAME_NOREPLACE) != 0)
        return "cannot rename " + *created + " to " + target + ": " + systemError(errno);
    // Runs before *created changes, because the loop compares with the old name. Afterwards
    // cleanup and openWritten() both look for the new one.
    for (auto& written : mWritten)
        if (written.first == *created)
            written.first = target;
    *created = target;
    return {};
}

// An empty TMPDIR counts as unset. If the path cannot be made absolute, it is returned as it was
// given.
std::filesystem::path temporaryFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::filesystem::path parent = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(parent, ec);
    return ec ? parent : absolute;
}

// stat follows links, so a linked temporary folder is judged by its target. A root-owned folder of
// mode 1777 passes, since its sticky bit stops users from renaming each other's entries; the same
// folder with mode 0777 is refused.
std::string checkTemporaryParent(const std::filesystem::path& parent) {
    struct stat info {};
    if (::stat(parent.c_str(), &info) != 0)
        return "cannot use the temporary folder " + parent.string() + ": " + systemError(errno);
    if (!S_ISDIR(info.st_mode))
        return "the temporary folder " + parent.string() + " is not a folder";
    const std::string advice = "; set TMPDIR to a folder only you can change";
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return "the temporary folder " + parent.string() + " belongs to another user" + advice;
    const bool othersWrite = (info.st_mode & S_IWOTH) != 0 ||
                             ((info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getegid());
    if (othersWrite && (info.st_mode & S_ISVTX) == 0)
        return "the temporary folder " + parent.string() +
               " can be changed by other users (others may write to it and it lacks the sticky "
               "bit)" + advice;
    return {};
}

std::int64_t freeSpace(const std::filesystem::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0)
        return -1;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000. Both are widened first so that the product is computed in 64 bits.
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

// The length test comes first because the indexing and substr(8) depend on it. "~0A1B2C3.TMP"
// passes; "~0a1b2c3.TMP" does not, as only upper-case digits are made here.
bool isUnpackFolderName(std::string_view name) {
    if (name.size() != 12 || name[0] != '~' || name.substr(8) != ".TMP")
        return false;
    for (char c : name.substr(1, 7)) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

} // namespace slidora::stub
