#pragma once
// A file mapped read-only into memory and unmapped when the last owner lets go. Buffers keep
// the file they were loaded from mapped, so decoding again at another size reads only the
// pages of their own picture: a large show file is never read whole.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace slidora::imaginglib {

class MappedFile {
public:
    /// The mapped file, or null with `error` set (missing, unreadable, not a regular file).
    static std::shared_ptr<const MappedFile> open(const std::string& path, std::string& error);

    MappedFile(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {mData, mSize}; }

private:
    const std::uint8_t* mData = nullptr;
    std::size_t mSize = 0;
};

} // namespace slidora::imaginglib
