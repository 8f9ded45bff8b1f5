#include "editor/standalone/stagingfolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace slidora {

namespace fs = std::filesystem;

namespace {

constexpr int NameAttempts = 100;

enum class Creation { Created, NameTaken, Failed };

/// Creates `path` only if nothing of that name exists, private from the first moment.
Creation createFolderExclusively(const fs::path& path, std::string& error) {
    if (::mkdir(path.c_str(), 0700) == 0) return Creation::Created;
    error = std::strerror(errno);
    return errno == EEXIST ? Creation::NameTaken : Creation::Failed;
}

/// The marker of a running build, locked until its descriptor is closed (also by a kill).
int createLockedMarker(const fs::path& folder) {
    const fs::path marker = folder / StagingMarkerName;
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        ::unlink(marker.c_str()); // an unlocked marker would mark the folder as abandoned
        return -1;
    }
    return fd;
}

} // namespace

std::string drawTemporaryName(std::uint32_t first, std::uint32_t second, const char* suffix) {
    char name[16];
    std::snprintf(name, sizeof name, "~%04X%03X", first % 0x8000u, second % 0xFFFu);
    return std::string(name) + suffix;
}

NameNumbers randomNameNumbers() {
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine] {
        std::uniform_int_distribution<std::uint32_t> first(0, 0x7FFF), second(0, 0xFFE);
        return std::pair{first(*engine), second(*engine)};
    };
}

StagingFolder::StagingFolder(const fs::path& base, NameNumbers numbers) {
    if (!numbers) numbers = randomNameNumbers();
    std::string why = "no free name";
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const auto [first, second] = numbers();
        const fs::path candidate = base / drawTemporaryName(first, second, ".TMP");
        const Creation made = createFolderExclusively(candidate, why);
        if (made == Creation::Created) {
            mPath = candidate;
            mMarker = createLockedMarker(candidate);
            return;
        }
        if (made == Creation::Failed) break; // not a clash: another name will not help
    }
    mError = "cannot create a working folder in " + base.string() + " (" + why + ")";
}

StagingFolder::~StagingFolder() {
    if (mPath.empty()) return;
    std::error_code ec;
    fs::remove_all(mPath, ec);
    if (mMarker >= 0) ::close(mMarker);
}

} // namespace slidora
