#pragma once
// Replacing a file without ever destroying the old one: the new contents go to a temporary
// file in the same folder (readable by the owner only), every write, the sync to disk and the
// close are checked, and only then is the temporary renamed over the target and the folder
// synced. A failure leaves the target as it was and removes the temporary file; temporaries
// that a killed save left beside the target are removed by the next save.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace slidora {

struct FileWriteResult {
    bool ok = false;
    std::string message; ///< what went wrong, naming the file, when !ok
};

/// Opens a file the way std::fopen does, with a path that keeps its exact spelling on every
/// platform (not through a narrow code page).
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

/// Where replaceFile() puts the new bytes. The default writes a stdio file; tests derive from
/// it to make a write or the close fail part-way, as a full disk would.
class FileSink {
public:
    virtual ~FileSink() = default;
    /// Creates `path`, which must not exist yet, readable and writable by the owner only.
    virtual bool create(const std::filesystem::path& path);
    virtual bool write(std::span<const std::uint8_t> bytes);
    /// Flushes, syncs to disk and closes; false when any byte may not have reached the disk.
    virtual bool close();
    /// Text of the last failure (the system's error text).
    const std::string& error() const { return mError; }

protected:
    void setError(const std::string& text) { mError = text; }

private:
    FilePtr mFile;
    std::string mError;
};

/// Writes `bytes` as the new contents of `target` through a temporary file in its folder.
/// Never throws. With `sink` null a default FileSink is used.
FileWriteResult replaceFile(const std::filesystem::path& target,
                            std::span<const std::uint8_t> bytes, FileSink* sink = nullptr);

} // namespace slidora
