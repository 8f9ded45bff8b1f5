#include "model/filesink.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace slidora {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr int CreateAttempts = 16;

std::string systemError() { return std::strerror(errno); }

constexpr std::string_view TemporaryDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t TemporaryRandomLength = 8;

/// A name beside the target that no one else uses: the target's name, ".~", a random part and
/// ".tmp", so a left-over file (after a crash) is recognisable.
fs::path temporaryNameFor(const fs::path& target, std::mt19937& random) {
    std::string suffix = ".~";
    std::uniform_int_distribution<int> pick(0, int(TemporaryDigits.size()) - 1);
    for (std::size_t i = 0; i < TemporaryRandomLength; ++i) suffix += TemporaryDigits[pick(random)];
    suffix += ".tmp";
    fs::path name = target;
    name += suffix;
    return name;
}

/// Whether `name` is one of temporaryNameFor(target)'s names.
bool isTemporaryNameOf(const std::string& name, const std::string& targetName) {
    const std::size_t length = targetName.size() + 2 + TemporaryRandomLength + 4;
    if (name.size() != length || !name.starts_with(targetName + ".~") || !name.ends_with(".tmp"))
        return false;
    const std::string_view random =
        std::string_view(name).substr(targetName.size() + 2, TemporaryRandomLength);
    return random.find_first_not_of(TemporaryDigits) == std::string_view::npos;
}

#ifndef _WIN32
/// The process's umask without changing it (umask() can only be read by setting it, which
/// would race with files other threads create).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Umask:")) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}
#endif

/// The temporary file is private while it is written; the target then gets the permissions of
/// the file it replaces (replacing a document neither widens nor narrows who may read it), or
/// those a newly created file would have.
void giveTargetPermissions(const fs::path& target, const fs::path& temporary) {
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (!ec && fs::is_regular_file(status)) {
        fs::permissions(temporary, status.permissions(), ec);
        return;
    }
#ifndef _WIN32
    ::chmod(temporary.c_str(), 0666 & ~currentUmask());
#endif
}

/// Removes the temporary files an earlier save of `target` left behind when it was killed:
/// plain files of our own name pattern, owned by this user.
void removeLeftoverTemporaries(const fs::path& target) {
    const std::string targetName = target.filename().string();
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (!isTemporaryNameOf(path.filename().string(), targetName)) continue;
#ifndef _WIN32
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
#endif
        std::error_code removeError;
        fs::remove(path, removeError);
    }
}

/// Makes a completed rename durable: the folder's entry reaches the disk too.
void syncFolderOf(const fs::path& target) {
#ifndef _WIN32
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    (void)target;
#endif
}

bool writeAll(FileSink& sink, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const auto chunk = bytes.first(std::min(bytes.size(), ChunkSize));
        if (!sink.write(chunk)) return false;
        bytes = bytes.subspan(chunk.size());
    }
    return true;
}

FileWriteResult failure(const fs::path& target, const std::string& what, const std::string& why) {
    return {false, "Could not save " + target.string() + ": " + what + " (" + why + ")"};
}

void removeQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

} // namespace

std::FILE* openFile(const fs::path& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

bool FileSink::create(const fs::path& path) {
#ifdef _WIN32
    // "x": fail rather than reuse a file that appeared under the same name.
    mFile.reset(openFile(path, "wbx"));
#else
    // Exclusive, and readable by the owner only while the bytes go in: a private show's
    // captions and paths are never open to other users, not even in a crash's leftover.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        mFile.reset(::fdopen(fd, "wb"));
        if (!mFile) ::close(fd);
    }
#endif
    if (!mFile) setError(systemError());
    return mFile != nullptr;
}

bool FileSink::write(std::span<const std::uint8_t> bytes) {
    if (!mFile) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), mFile.get()) == bytes.size()) return true;
    setError(systemError());
    return false;
}

bool FileSink::close() {
    if (!mFile) return false;
    bool flushed = std::fflush(mFile.get()) == 0 && !std::ferror(mFile.get());
#ifndef _WIN32
    // On the disk before the rename, or a crash could leave an empty document in its place.
    flushed = flushed && ::fsync(::fileno(mFile.get())) == 0;
#endif
    const std::string flushError = flushed ? std::string() : systemError();
    const bool closed = std::fclose(mFile.release()) == 0;
    if (!flushed) setError(flushError);
    else if (!closed) setError(systemError());
    return flushed && closed;
}

FileWriteResult replaceFile(const fs::path& target, std::span<const std::uint8_t> bytes,
                            FileSink* sink) {
    FileSink defaultSink;
    FileSink& out = sink ? *sink : defaultSink;
    std::mt19937 random(std::random_device{}());
    removeLeftoverTemporaries(target);

    fs::path temporary;
    bool created = false;
    for (int attempt = 0; attempt < CreateAttempts && !created; ++attempt) {
        temporary = temporaryNameFor(target, random);
        created = out.create(temporary);
        std::error_code ec;
        if (!created && !fs::exists(temporary, ec)) break; // not a name clash: give up
    }
    if (!created) return failure(target, "cannot create a file in its folder", out.error());

    if (!writeAll(out, bytes)) {
        const std::string why = out.error();
        out.close();
        removeQuietly(temporary);
        return failure(target, "writing failed", why);
    }
    if (!out.close()) {
        removeQuietly(temporary);
        return failure(target, "writing failed", out.error());
    }

    giveTargetPermissions(target, temporary);
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        removeQuietly(temporary);
        return failure(target, "cannot replace the file", ec.message());
    }
    syncFolderOf(target);
    return {true, {}};
}

} // namespace slidora
