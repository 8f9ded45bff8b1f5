#pragma once
// What a killed build leaves behind, and its removal at the next build: working folders
// "~XXXXYYY.TMP" in the temporary folder whose marker file is no longer locked (the build
// that locked it is gone), and partial bundles beside the target: the hidden
// ".NAME.XXXXXX.part" that the bundle writer keeps locked while it writes, and the
// "NAME.~XXXXXX.part" the build renames into place. Only this user's own entries are touched,
// only those of exactly these forms, and only once they are older than MinimumAge, so that a
// build that has just created one and not yet locked it is never disturbed.

#include <chrono>
#include <filesystem>
#include <string_view>

namespace slidora {

inline constexpr std::chrono::seconds DebrisMinimumAge{60};

/// Whether `name` has the form of a build's working folder.
bool isStagingFolderName(std::string_view name);
/// Whether `name` has the form of a partial bundle.
bool isPartialBundleName(std::string_view name);

/// Removes stale working folders of killed builds from `temporaryBase`.
void removeStaleStagingFolders(const std::filesystem::path& temporaryBase);
/// Removes stale partial bundles of killed builds from `folder`.
void removeStalePartialBundles(const std::filesystem::path& folder);

} // namespace slidora
