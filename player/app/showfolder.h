#pragma once
// The folder a stand-alone show was unpacked into, as the player sees it: the player's own
// folder, holding the slide list, the image data, the imaging library and the sounds. Archive
// member names are stored upper-cased, so names are looked up without regard to letter case.

#include <filesystem>
#include <optional>
#include <string_view>

namespace slidora::player {

inline constexpr std::string_view SlideListName = "images.sld";
inline constexpr std::string_view ImageDataName = "images.dat";

/// The entry of `folder` whose name equals `name` ignoring ASCII letter case (an exact match
/// first); only regular files count. Names with a folder separator are never found.
std::optional<std::filesystem::path> findInFolder(const std::filesystem::path& folder,
                                                  std::string_view name);

/// The file a slide's stored sound name plays from the show folder: a bare file name found in
/// the folder (any letter case). A stored path from the building machine, an empty or blank
/// name, or a missing file gives none.
std::optional<std::filesystem::path> slideSound(const std::filesystem::path& folder,
                                                std::string_view stored);

/// The byte offset a slide's stored image field names in an image data file of `dataSize`
/// bytes: decimal digits only, inside the file. "BLANK" and anything else give none.
std::optional<std::int32_t> imageOffset(std::string_view stored, std::uint64_t dataSize);

} // namespace slidora::player
