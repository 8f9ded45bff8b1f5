#pragma once
// Unpacks a self-extracting bundle: the stub program's image, followed directly by an LHA
// archive of the stand-alone show. The archive starts where the image ends (see
// findElfImageEnd); every member is checked (header, safe name, CRC) as it is read and written
// into a new private folder (see UnpackFolder), streamed a chunk at a time so that memory stays
// small whatever a member claims to hold.
//
// The member to start is the one named like the bundle's own file, letter case ignored, since
// member names are stored upper-cased. Recipients rename files ("show (1).exe"), so when no
// member bears the bundle's name the first member is started: the exporter always writes the
// player first. The exporter writes the slide list last, so an archive cut at a member boundary
// is recognised as damaged by its missing last member.
//
// Before anything is written the headers are read through once: the members' total size must
// stay within a sane multiple of the archive's size and within the free space, and their number
// within a bound, so a few kilobytes crafted to expand to gigabytes never reach the disk.
//
// A bundle that is damaged in any way yields a message and no folder: whatever was written is
// removed again.

#include "platform/stub/unpackfolder.h"

#include <csignal>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slidora::stub {

struct BundleArchive {
    bool ok = false;
    std::span<const std::uint8_t> archive; ///< the bytes after the stub's image, when ok
    std::string message;                   ///< when !ok
};

/// The archive part of `bundle`; a bundle with nothing after the stub's image is refused.
BundleArchive locateBundleArchive(std::span<const std::uint8_t> bundle);

/// The member every bundle's archive ends with.
inline constexpr std::string_view ClosingMemberName = "IMAGES.SLD";

struct UnpackLimits {
    std::size_t maxMembers = 4096;
    /// Unpacked bytes per archive byte, at most: shows hold photos that hardly compress.
    std::uint64_t maxExpansion = 128;
    /// Bytes left free in the temporary folder's file system after unpacking.
    std::uint64_t keepFree = 16u << 20;
};

struct UnpackOptions {
    UnpackLimits limits;
    /// Set (to a signal's number) by a signal handler: unpacking stops at the next chunk.
    const volatile std::sig_atomic_t* stop = nullptr;
    /// The free bytes in the folder's file system (freeSpace() when empty; tests replace it).
    std::function<std::int64_t(const std::filesystem::path&)> freeSpace;
};

struct UnpackedBundle {
    std::optional<UnpackFolder> folder; ///< holds every member; removed when dropped unless kept
    std::string programName;            ///< the member to start, as stored
    bool programNamedLikeBundle = false; ///< false: the first member, for a renamed bundle
    std::vector<std::string> members;   ///< every member's name, as stored, in archive order
    std::string message;                ///< why nothing was unpacked, when there is no folder
};

/// Unpacks `bundle`, whose own file name is `bundleName`, into a new folder in `tempParent`.
UnpackedBundle unpackBundle(std::span<const std::uint8_t> bundle, std::string_view bundleName,
                            const std::filesystem::path& tempParent,
                            const UnpackOptions& options = {});

} // namespace slidora::stub
