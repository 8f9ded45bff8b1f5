#pragma once
// Unpacks a self-extracting bundle: the stub program's image, followed directly by an LHA
// archive of the stand-alone show. The archive starts where the image ends (see
// findElfImageEnd); every member is checked (header, safe name, CRC) as it is read and written
// into a new private folder (see UnpackFolder). The member to start is the one named like the
// bundle's own file, letter case ignored, since member names are stored upper-cased.
//
// A bundle that is damaged in any way yields a message and no folder: whatever was written is
// removed again.

#include "platform/stub/unpackfolder.h"

#include <cstdint>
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

struct UnpackedBundle {
    std::optional<UnpackFolder> folder; ///< holds every member; removed when dropped unless kept
    std::string programName;            ///< the member to start, as stored
    std::vector<std::string> members;   ///< every member's name, as stored, in archive order
    std::string message;                ///< why nothing was unpacked, when there is no folder
};

/// Unpacks `bundle`, whose own file name is `bundleName`, into a new folder in `tempParent`.
UnpackedBundle unpackBundle(std::span<const std::uint8_t> bundle, std::string_view bundleName,
                            const std::filesystem::path& tempParent);

} // namespace slidora::stub
