#pragma once
// The folder a bundle is unpacked into: a new folder "~XXXXXXX.TMP" (seven random upper-case
// hexadecimal digits) in the temporary folder, made with mkdir so that it is new (never an
// existing folder or a link someone placed there), and open to its owner only (mode 0700).
// The player recognises such a folder by ".tmp" in its path and removes it when it ends.
//
// Files are created through the folder's descriptor with O_EXCL and O_NOFOLLOW, so a name can
// only make a new file directly in this folder. Until keep() is called, the destructor removes
// every file written and the folder itself, so a failed unpack leaves nothing behind.
//
// Only a parent that no other user can change is used (see checkTemporaryParent): in a folder
// that others may write to without the sticky bit, another user could rename the new folder
// away and put one of their own in its place under the same name.

#include "platform/stub/uniquefd.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include <sys/types.h>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slidora::stub {

struct UnpackFolderCreation;

class UnpackFolder {
public:
    /// Makes a new folder in `parent`.
    static UnpackFolderCreation create(const std::filesystem::path& parent);

    UnpackFolder(UnpackFolder&& other) noexcept;
    UnpackFolder& operator=(UnpackFolder&& other) noexcept;
    UnpackFolder(const UnpackFolder&) = delete;
    UnpackFolder& operator=(const UnpackFolder&) = delete;
    ~UnpackFolder();

    /// Writes `contents` to a new file `name`, which must be a bare file name; `executable`
    /// gives it the owner's run bit. Returns an empty string, or why the file was not written
    /// (a name already used here is refused).
    std::string writeFile(std::string_view name, std::span<const std::uint8_t> contents,
                          bool executable);

    /// Creates the new file `name` (a bare file name) for writing in pieces with append();
    /// `executable` gives it the owner's run bit. Returns an empty string, or why not.
    std::string createFile(std::string_view name, bool executable, UniqueFd& file);
    /// Writes `bytes` to a file made by createFile(); an empty string, or why not.
    std::string append(std::string_view name, int file, std::span<const std::uint8_t> bytes);
    /// Closes a file made by createFile(), reporting a failure to write it.
    std::string finish(std::string_view name, UniqueFd& file);

    /// Opens the file `name` written here, for reading, through the folder itself (never by
    /// the folder's path); -1 when it is not the file this object wrote.
    UniqueFd openWritten(std::string_view name) const;
    /// Whether the folder's path still names this folder (nobody moved it or put another in
    /// its place).
    bool stillAtItsPath() const;
    /// Removes everything in the folder, also what was put there after unpacking (the
    /// player's own files), and the folder itself if its path still names it.
    void removeAll();

    /// Renames the file `from`, written here, to the bare name `to`, which must be unused.
    /// Returns an empty string, or why it was not renamed.
    std::string renameFile(std::string_view from, std::string_view to);

    const std::filesystem::path& path() const { return mPath; }
    /// The open folder (closed on exec).
    int descriptor() const { return mFolder.get(); }
    /// Leaves the folder and its files in place when this object goes.
    void keep() { mKeep = true; }

private:
    UnpackFolder(std::filesystem::path path, UniqueFd folder);
    void removeUnlessKept();

    std::filesystem::path mPath;
    UniqueFd mFolder;
    std::vector<std::string> mCreated; ///< files to remove unless kept
    std::vector<std::pair<std::string, ino_t>> mWritten; ///< files written, by inode
    bool mKeep = false;
};

struct UnpackFolderCreation {
    std::optional<UnpackFolder> folder; ///< empty on failure
    std::string message;                ///< why no folder was made
};

/// Where the stub unpacks: $TMPDIR, else /tmp, made absolute (so that the folder can still be
/// named after the stub has entered it).
std::filesystem::path temporaryFolder();

/// Why `parent` may not hold an unpacked show: another user could change what is in it (it is
/// writable by others without the sticky bit, or owned by someone other than this user or
/// the system); empty when it is safe.
std::string checkTemporaryParent(const std::filesystem::path& parent);

/// Bytes that may still be written in the file system holding `folder`; -1 when unknown.
std::int64_t freeSpace(const std::filesystem::path& folder);

/// Whether `name` is a folder name this class makes: "~", seven hex digits, ".TMP".
bool isUnpackFolderName(std::string_view name);

} // namespace slidora::stub
