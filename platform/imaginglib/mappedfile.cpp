/*
 * Checks that a path names a regular file, maps the whole of it read-only and hands out a shared
 * owner whose destructor unmaps it. The descriptor is closed on every return from open, since a
 * mapping stays valid without it.
 */
#include "platform/imaginglib/mappedfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace slidora::imaginglib {

namespace {

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::shared_ptr<const MappedFile> MappedFile::open(const std::string& path, std::string& error) {
    const FdCloser fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat info {};
    // When the open fails, fstat is skipped, so errno still holds the reason for the failed open.
    if (fd.fd < 0 || ::fstat(fd.fd, &info) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read " + path + ": not a regular file";
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size == 0) // mmap refuses an empty length
        return std::make_shared<MappedFile>(nullptr, 0);
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.fd, 0);
    if (data == MAP_FAILED) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_shared<MappedFile>(static_cast<const std::uint8_t*>(data), size);
}

MappedFile::~MappedFile() {
    // Null stands for the empty file, which was never mapped.
    if (mData != nullptr) ::munmap(const_cast<std::uint8_t*>(mData), mSize);
}

} // namespace slidora::imaginglib
