#pragma once
// A file mapped read-only into memory, unmapped when the object goes. The stub reads its own
// program file this way, and the imaging library its image data: both can be large, and only
// the pages read are loaded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace slidora::stub {

struct MappedFileOpen;

class MappedFile {
public:
    static MappedFileOpen open(const std::string& path);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::span<const std::uint8_t> bytes() const { return {mData, mSize}; }

private:
    MappedFile(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    void unmap();

    const std::uint8_t* mData = nullptr;
    std::size_t mSize = 0;
};

struct MappedFileOpen {
    std::optional<MappedFile> file; ///< empty on failure
    std::string message;
};

} // namespace slidora::stub
