/*
 * Maps a regular file for reading and ties the mapping to a movable object. Opening reports
 * failure through a message and an empty optional, while an empty file succeeds with a null
 * mapping. Moves hand over pointer and size together, so one object unmaps each mapping.
 */
#include "platform/stub/mappedfile.h"

#include "platform/stub/uniquefd.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace slidora::stub {

MappedFileOpen MappedFile::open(const std::string& path) {
    MappedFileOpen result;
    // Needed only until open() returns: a mapping stays valid after its descriptor is closed.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        result.message = "cannot read " + path + ": " + std::strerror(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.message = "cannot read " + path + ": not a regular file";
        return result;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size == 0) { // mmap refuses an empty length
        result.file.emplace(MappedFile(nullptr, 0));
        return result;
    }
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (data == MAP_FAILED) {
        result.message = "cannot read " + path + ": " + std::strerror(errno);
        return result;
    }
    result.file.emplace(MappedFile(static_cast<const std::uint8_t*>(data), size));
    return result;
}

// The source is left null and empty, so its destructor has nothing to unmap.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mSize(std::exchange(other.mSize, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        // The mapping held so far must go before its pointer is overwritten, or it would leak.
        unmap();
        mData = std::exchange(other.mData, nullptr);
        mSize = std::exchange(other.mSize, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    unmap();
}

void MappedFile::unmap() {
    if (mData != nullptr)
        ::munmap(const_cast<std::uint8_t*>(mData), mSize);
    mData = nullptr;
}

} // namespace slidora::stub
